import { describe, expect, it } from 'vitest';
import { combinaisonClavier, combinaisonSouris, type ToucheAppuyee } from '../src/principale/combinaison';
import { CLE_FOND, fondParDefaut, lireFondStocke, miseApercu } from '../src/principale/fond';
import { curseurRecadrage, gesteAuPoint, rectangleDuGeste, recadrageRetenu } from '../src/principale/recadrage';
import { descriptionMaj } from '../src/principale/RangeeMaj';

const AZERTY = new Map([
  ['KeyQ', 'a'],
  ['KeyA', 'q'],
  ['KeyM', ','],
  ['Comma', ';'],
  ['Digit3', '"'],
]);

const touche = (code: string, key: string, mods: Partial<ToucheAppuyee> = {}): ToucheAppuyee => ({
  code,
  key,
  ctrlKey: false,
  altKey: false,
  shiftKey: false,
  metaKey: false,
  ...mods,
});

describe('a key press as a combination', () => {
  it.each([
    [touche('KeyQ', 'q', { ctrlKey: true, altKey: true }), 'Ctrl+Alt+KeyA'],
    [touche('Digit3', '#', { ctrlKey: true, shiftKey: true }), 'Ctrl+Shift+Digit3'],
    [touche('F5', 'F5', { altKey: true }), 'Alt+F5'],
    [touche('F12', 'F12', { metaKey: true, shiftKey: true, altKey: true, ctrlKey: true }), 'Ctrl+Alt+Shift+Super+F12'],
    [touche('NumpadAdd', '+', { ctrlKey: true }), 'Ctrl+NumpadAdd'],
    [touche('PrintScreen', 'PrintScreen'), 'PrintScreen'],
    [touche('KeyA', 'Q', { shiftKey: true }), 'Shift+KeyQ'],
    [touche('Comma', ';', { ctrlKey: true }), null],
    [touche('KeyM', ',', { ctrlKey: true }), null],
    [touche('ControlLeft', 'Control', { ctrlKey: true }), null],
    [touche('AltRight', 'AltGraph'), null],
  ])('%j gives %j on AZERTY', (t, attendu) => {
    expect(combinaisonClavier(t, AZERTY)).toBe(attendu);
  });

  it('takes the key itself without a layout map', () => {
    expect(combinaisonClavier(touche('KeyQ', 'q', { ctrlKey: true }), null)).toBe('Ctrl+KeyQ');
    expect(combinaisonClavier(touche('Semicolon', 'é', { ctrlKey: true }), null)).toBeNull();
  });

  it.each([
    [1, { ctrlKey: true }, 'Ctrl+Molette'],
    [3, {}, 'Bouton4'],
    [4, { altKey: true }, 'Alt+Bouton5'],
    [0, { ctrlKey: true }, null],
    [2, {}, null],
  ])('mouse button %i with %j gives %j', (bouton, mods, attendu) => {
    expect(combinaisonSouris(bouton, { ctrlKey: false, altKey: false, shiftKey: false, metaKey: false, ...mods })).toBe(attendu);
  });
});

describe('the crop gestures', () => {
  const image = { largeur: 800, hauteur: 600 };
  const crop = { x: 100, y: 100, largeur: 200, hauteur: 150 };

  it('chooses a corner first, then the inside, else a new trace', () => {
    expect(gesteAuPoint(crop, { x: 105, y: 96 }, 1)).toMatchObject({ genre: 'coin', coin: 'no' });
    expect(gesteAuPoint(crop, { x: 295, y: 255 }, 1)).toMatchObject({ genre: 'coin', coin: 'se' });
    // At half a shown pixel per pixel, the handles reach 20 picture pixels.
    expect(gesteAuPoint(crop, { x: 318, y: 118 }, 0.5)).toMatchObject({ genre: 'coin', coin: 'ne' });
    expect(gesteAuPoint(crop, { x: 200, y: 200 }, 1)).toMatchObject({ genre: 'deplacer' });
    expect(gesteAuPoint(crop, { x: 400, y: 400 }, 1)).toMatchObject({ genre: 'tracer' });
    expect(gesteAuPoint(null, { x: 100, y: 100 }, 1)).toMatchObject({ genre: 'tracer' });
  });

  it('refuses a side under the minimum, keeps a moved crop inside, and a whole image is no crop', () => {
    const tracer = { genre: 'tracer' as const, depart: { x: 10, y: 10 } };
    expect(rectangleDuGeste(tracer, { x: 25, y: 200 }, null, image, 16)).toBeNull();
    expect(rectangleDuGeste(tracer, { x: 26, y: 200 }, null, image, 16)).toEqual({ x: 10, y: 10, largeur: 16, hauteur: 190 });
    const deplacer = { genre: 'deplacer' as const, depart: { x: 200, y: 200 } };
    expect(rectangleDuGeste(deplacer, { x: 900, y: -50 }, crop, image, 16)).toEqual({ x: 600, y: 0, largeur: 200, hauteur: 150 });
    const coin = { genre: 'coin' as const, coin: 'se' as const, depart: { x: 300, y: 250 } };
    expect(rectangleDuGeste(coin, { x: 2000, y: 2000 }, crop, image, 16)).toEqual({ x: 100, y: 100, largeur: 700, hauteur: 500 });
    expect(rectangleDuGeste(coin, { x: 105, y: 300 }, crop, image, 16)).toBeNull();
    expect(recadrageRetenu({ x: 0, y: 0, largeur: 800, hauteur: 600 }, image)).toBeNull();
    expect(recadrageRetenu(crop, image)).toBe(crop);
  });

  it.each([
    [{ x: 100, y: 100 }, 'nwse-resize'],
    [{ x: 300, y: 250 }, 'nwse-resize'],
    [{ x: 300, y: 100 }, 'nesw-resize'],
    [{ x: 100, y: 250 }, 'nesw-resize'],
    [{ x: 200, y: 180 }, 'move'],
    [{ x: 500, y: 500 }, 'crosshair'],
  ])('the pointer over %j is %s', (p, curseur) => {
    expect(curseurRecadrage(crop, p, 1)).toBe(curseur);
  });
});

describe('the background style', () => {
  const stockage = (texte: string | null, echoue = false) => ({
    getItem: (cle: string) => {
      if (echoue) throw new Error('refus');
      return cle === CLE_FOND ? texte : null;
    },
    setItem: () => undefined,
  });

  it.each([
    [null],
    ['pas du json'],
    ['null'],
    ['[]'],
    ['{"couleurs":["#000000"],"marge":8,"arrondi":2,"ombre":true}'],
    ['{"couleurs":["#000000","#ffffff"],"marge":"8","arrondi":2,"ombre":true}'],
    ['{"couleurs":["#000000","#ffffff"],"marge":8,"arrondi":2,"ombre":1}'],
  ])('%j gives the default', (texte) => {
    expect(lireFondStocke(stockage(texte))).toEqual(fondParDefaut());
  });

  it('reads a usable style as stored, and a storage failure gives the default', () => {
    const fond = { couleurs: ['#0ea5e9', '#22d3ee'], marge: 14, arrondi: 5, ombre: false };
    expect(lireFondStocke(stockage(JSON.stringify(fond)))).toEqual(fond);
    expect(lireFondStocke(stockage(JSON.stringify(fond), true))).toEqual(fondParDefaut());
    expect(lireFondStocke(undefined)).toEqual(fondParDefaut());
  });

  it('fits the framed preview in 280 x 160', () => {
    expect(miseApercu({ largeur: 800, hauteur: 600 }, null)).toMatchObject({ marge: 0, rayon: 0, largeur: 213, hauteur: 160 });
    expect(miseApercu({ largeur: 1000, hauteur: 100 }, fondParDefaut())).toMatchObject({
      marge: 80,
      rayon: 2,
      largeur: 280,
      hauteur: 63,
    });
  });
});

describe('the update row', () => {
  const vue = { disponible: null, verifiee: null, erreur: null, dev: false };
  it.each([
    [null, '…'],
    [{ ...vue, dev: true, disponible: '0.25.0' }, "Pas de vérification dans l'instance de développement."],
    [{ ...vue, disponible: '0.25.0', erreur: 'hors ligne' }, 'La version 0.25.0 est disponible.'],
    [{ ...vue, erreur: 'Vérification impossible : hors ligne', verifiee: '10:00' }, 'Vérification impossible : hors ligne'],
    [{ ...vue, verifiee: '10:00' }, 'Pixomare 0.24.0 est à jour (vérifié à 10:00).'],
    [vue, 'Vérifiée au lancement, puis une fois par jour.'],
  ])('%j reads %s', (v, texte) => {
    expect(descriptionMaj(v)).toBe(texte);
  });
});
