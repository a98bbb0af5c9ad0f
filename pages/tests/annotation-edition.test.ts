import { describe, expect, it } from 'vitest';
import { choisieValide, etatInitial, reduireEdition, type ActionEdition, type EtatEdition } from '../src/annotation/edition-etat';
import { formeCliquee, formeTexte, formeTiree, prochainNumero, restyler, tirerPoignee } from '../src/annotation/formes';
import { CHOIX_DEFAUT, type Choix } from '../src/annotation/style';
import type { Forme } from '../src/commun/types';
import { validerFormes } from './valider-formes';

const fleche: Forme = { type: 'fleche', x1: 0, y1: 0, x2: 50, y2: 50, couleur: '#ff3b30', taille: 2 };
const tampon: Forme = { type: 'tampon', x: 10, y: 10, symbole: '✅', couleur: '#ff3b30', taille: 2 };
const etape = (numero: number): Forme => ({ type: 'etape', x: 5, y: 5, numero, couleur: '#007aff', taille: 2 });

function jouer(etat: EtatEdition, ...actions: ActionEdition[]): EtatEdition {
  return actions.reduce(reduireEdition, etat);
}

const neuf = (formes: Forme[] = [], choix: Choix = CHOIX_DEFAUT) => etatInitial(formes, choix);
const peutAnnuler = (e: EtatEdition) => e.historique.passe.length > 0;
const peutRetablir = (e: EtatEdition) => e.historique.futur.length > 0;

describe('undo history', () => {
  it('keeps 100 steps: after 101 steps 100 undos go back to the first step', () => {
    let e = neuf();
    for (let i = 1; i <= 101; i += 1) e = jouer(e, { type: 'poser', formes: [etape(i)] });
    let undos = 0;
    while (peutAnnuler(e)) {
      e = jouer(e, { type: 'annuler' });
      undos += 1;
    }
    expect(undos).toBe(100);
    expect(e.historique.present).toEqual([etape(1)]);
    e = jouer(e, { type: 'annuler' });
    expect(e.historique.present).toEqual([etape(1)]);
  });

  it('undoes and redoes in order; a new step after an undo empties the redo list', () => {
    let e = jouer(neuf(), { type: 'poser', formes: [fleche] }, { type: 'poser', formes: [fleche, tampon] });
    e = jouer(e, { type: 'annuler' }, { type: 'annuler' });
    expect(e.historique.present).toEqual([]);
    e = jouer(e, { type: 'retablir' });
    expect(e.historique.present).toEqual([fleche]);
    expect(peutRetablir(e)).toBe(true);
    e = jouer(e, { type: 'poser', formes: [fleche, etape(1)] });
    expect(peutRetablir(e)).toBe(false);
    e = jouer(e, { type: 'retablir' });
    expect(e.historique.present).toEqual([fleche, etape(1)]);
  });

  it('empties to a new history with nothing to undo', () => {
    const e = jouer(neuf([fleche]), { type: 'poser', formes: [] }, { type: 'choisirForme', indice: 0 }, { type: 'vider' });
    expect(e.historique.present).toEqual([]);
    expect([peutAnnuler(e), peutRetablir(e), e.choisie]).toEqual([false, false, null]);
  });

  it('unchooses on undo and redo', () => {
    const e = jouer(neuf(), { type: 'poser', formes: [fleche] }, { type: 'choisirForme', indice: 0 }, { type: 'annuler' });
    expect(e.choisie).toBeNull();
    expect(jouer(e, { type: 'retablir' }, { type: 'choisirForme', indice: 0 }, { type: 'retablir' }).choisie).toBeNull();
  });

  it('rewrites every list of the history without a new step', () => {
    let e = jouer(neuf([etape(1)]), { type: 'poser', formes: [etape(2)] }, { type: 'poser', formes: [etape(3)] }, { type: 'annuler' });
    e = jouer(e, { type: 'remanier', f: (l) => l.map((f) => ({ ...f, x: 99 }) as Forme) });
    const xs = (l: readonly Forme[][]) => l.map((formes) => formes.map((f) => (f as { x: number }).x));
    expect(xs(e.historique.passe)).toEqual([[99]]);
    expect((e.historique.present[0] as { x: number }).x).toBe(99);
    expect(xs(e.historique.futur)).toEqual([[99]]);
    expect(e.historique.passe).toHaveLength(1);
  });
});

describe('chosen shape', () => {
  it('counts an index outside the list as none', () => {
    const e = jouer(neuf([fleche, tampon]), { type: 'choisirForme', indice: 1 }, { type: 'poser', formes: [fleche] });
    expect(choisieValide(e)).toBeNull();
    expect(choisieValide(jouer(e, { type: 'choisirForme', indice: -1 }))).toBeNull();
  });

  it('deletes the chosen shape as a new step, and does nothing without one', () => {
    const e = jouer(neuf([fleche, tampon]), { type: 'choisirForme', indice: 0 }, { type: 'supprimerChoisie' });
    expect(e.historique.present).toEqual([tampon]);
    expect(e.choisie).toBeNull();
    expect(jouer(e, { type: 'supprimerChoisie' })).toBe(e);
  });
});

describe('style changes', () => {
  it('a new tool unchooses the shape and changes nothing else', () => {
    const e = jouer(neuf([fleche]), { type: 'choisirForme', indice: 0 }, { type: 'choisir', champs: { outil: 'ellipse', couleur: '#007aff' } });
    expect(e.choisie).toBeNull();
    expect(e.historique.present).toEqual([fleche]);
    expect(e.choix).toEqual({ ...CHOIX_DEFAUT, outil: 'ellipse', couleur: '#007aff' });
  });

  it('a colour with a stamp chosen recolours the stamp as a new step', () => {
    const e = jouer(neuf([fleche, tampon]), { type: 'choisirForme', indice: 1 }, { type: 'choisir', champs: { couleur: '#ffcc00' } });
    expect(e.historique.present).toEqual([fleche, { ...tampon, couleur: '#ffcc00' }]);
    expect(e.choisie).toBe(1);
    expect(jouer(e, { type: 'annuler' }).historique.present).toEqual([fleche, tampon]);
  });

  it('a stamp symbol with an arrow chosen changes only the remembered style', () => {
    const e = jouer(neuf([fleche]), { type: 'choisirForme', indice: 0 }, { type: 'choisir', champs: { symbole: '🔥' } });
    expect(e.historique.present).toEqual([fleche]);
    expect(peutAnnuler(e)).toBe(false);
    expect(e.choix.symbole).toBe('🔥');
  });

  it('a symbol and a size with a stamp chosen change both', () => {
    expect(restyler(tampon, { symbole: '💡', taille: 3 })).toEqual({ ...tampon, symbole: '💡', taille: 3 });
    expect(restyler(tampon, { couleur: '#ff3b30' })).toBe(tampon);
  });
});

describe('step numbers', () => {
  it.each([
    [[], 1],
    [[etape(1), etape(2), etape(7)], 8],
    [[etape(3), fleche, etape(1)], 4],
    [[fleche, tampon], 1],
  ])('a step placed among %j gets %d', (formes, numero) => {
    expect(prochainNumero(formes)).toBe(numero);
  });

  it('after deleting the 8, the next step gets 8 again', () => {
    const choix: Choix = { ...CHOIX_DEFAUT, outil: 'etape' };
    let formes = [etape(1), etape(2), etape(7)];
    const huit = formeCliquee(choix, formes, { x: 12.345, y: 6.789 }) as Forme;
    expect(huit).toEqual({ type: 'etape', x: 12.3, y: 6.8, numero: 8, couleur: '#ff3b30', taille: 2 });
    let e = jouer(neuf(formes), { type: 'poser', formes: [...formes, huit] }, { type: 'choisirForme', indice: 3 }, { type: 'supprimerChoisie' });
    formes = e.historique.present;
    expect(formeCliquee(choix, formes, { x: 0, y: 0 })).toMatchObject({ numero: 8 });
    e = jouer(e, { type: 'poser', formes });
    expect(validerFormes(e.historique.present)).toBeNull();
  });
});

describe('shapes made by gestures', () => {
  const style = { couleur: '#af52de', taille: 3 } as const;
  it.each([
    ['fleche', { type: 'fleche', x1: 40, y1: 30, x2: 10.5, y2: 5, ...style }],
    ['surligneur', { type: 'surligneur', x1: 40, y1: 30, x2: 10.5, y2: 5, ...style }],
    ['rectangle', { type: 'rectangle', x: 10.5, y: 5, largeur: 29.5, hauteur: 25, ...style }],
    ['loupe', { type: 'loupe', x: 10.5, y: 5, largeur: 29.5, hauteur: 25, ...style }],
    ['texte', null],
    ['crayon', null],
  ] as const)('a drag of the %s tool from the bottom right makes %j', (outil, attendue) => {
    const forme = formeTiree({ ...CHOIX_DEFAUT, ...style, outil }, { x: 40, y: 30 }, { x: 10.5, y: 5 });
    expect(forme).toEqual(attendue);
    if (forme !== null) expect(Object.keys(forme).slice(-2)).toEqual(['couleur', 'taille']);
  });

  it('a text is trimmed, kept at the click point unrounded, and blank adds nothing', () => {
    expect(formeTexte(CHOIX_DEFAUT, { x: 1.234, y: 5.678 }, '  Bonjour <b>vous</b>\t')).toEqual({
      type: 'texte',
      x: 1.234,
      y: 5.678,
      texte: 'Bonjour <b>vous</b>',
      couleur: '#ff3b30',
      taille: 2,
    });
    expect(formeTexte(CHOIX_DEFAUT, { x: 0, y: 0 }, ' \n ')).toBeNull();
  });

  it('a stamp takes the style symbol at the point rounded to one decimal', () => {
    expect(formeCliquee({ ...CHOIX_DEFAUT, outil: 'tampon', symbole: '⚠️' }, [], { x: 3.06, y: -0.04 })).toEqual({
      type: 'tampon',
      x: 3.1,
      y: -0,
      symbole: '⚠️',
      couleur: '#ff3b30',
      taille: 2,
    });
  });
});

describe('handle drags', () => {
  const cadre: Forme = { type: 'ellipse', x: 10, y: 20, largeur: 30, hauteur: 40 };
  it.each([
    [cadre, 'se', { x: 50, y: 70 }, { ...cadre, largeur: 40, hauteur: 50 }],
    [cadre, 'no', { x: 60, y: 0 }, { ...cadre, x: 40, y: 0, largeur: 20, hauteur: 60 }],
    [cadre, 'ne', { x: 0, y: 100 }, { ...cadre, x: 0, y: 60, largeur: 10, hauteur: 40 }],
    [cadre, 'so', { x: 45, y: 25 }, { ...cadre, x: 40, y: 20, largeur: 5, hauteur: 5 }],
    [cadre, 'a', { x: 0, y: 0 }, cadre],
    [fleche, 'a', { x: 7, y: 8 }, { ...fleche, x1: 7, y1: 8 }],
    [fleche, 'b', { x: -1, y: 2 }, { ...fleche, x2: -1, y2: 2 }],
    [fleche, 'se', { x: 0, y: 0 }, fleche],
    [tampon, 'no', { x: 0, y: 0 }, tampon],
  ] as const)('%j dragged by %s to %j', (forme, poignee, point, attendue) => {
    expect(tirerPoignee(forme, poignee, point)).toEqual(attendue);
  });
});
