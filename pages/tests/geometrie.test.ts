import { describe, expect, it } from 'vitest';
import {
  cadreEnCss,
  couleurHex,
  deplacerPoint,
  deplacerRecadrage,
  indiceSousPoint,
  margeFond,
  orientationApres,
  recadrageBorne,
  tailleFinale,
  tailleOrientee,
  tournerCadre,
  tournerFormes,
  zoneEnPixels,
  type Geste,
} from '../src/annotation/geometrie';
import type { Forme } from '../src/commun/types';
import { orienter } from './orientation';

const GESTES: Geste[] = ['pivoter', 'horizontal', 'vertical'];

/** A mock text measure: 0.6 of the size per character. */
const mesurer = (texte: string, taille: number) => [...texte].length * taille * 0.6;

const FORMES: Forme[] = [
  { type: 'fleche', x1: 10, y1: 20, x2: 110.5, y2: 60, couleur: '#ff3b30', taille: 2 },
  { type: 'ligne', x1: 0, y1: 0, x2: 300, y2: 200 },
  { type: 'surligneur', x1: 5, y1: 190, x2: 250, y2: 190, taille: 3 },
  { type: 'rectangle', x: 20, y: 30, largeur: 100, hauteur: 50, couleur: '#007aff', taille: 1 },
  { type: 'ellipse', x: 0, y: 0, largeur: 300, hauteur: 10 },
  { type: 'pixellisation', x: 150, y: 100, largeur: 40, hauteur: 60 },
  { type: 'projecteur', x: 1, y: 2, largeur: 3, hauteur: 4 },
  { type: 'loupe', x: 200, y: 50, largeur: 80, hauteur: 80 },
  { type: 'crayon', points: [1, 2, 3.5, 4, 299, 199] },
  { type: 'texte', x: 40, y: 70, texte: 'Bonjour', taille: 3 },
  { type: 'etape', x: 12.3, y: 45.6, numero: 2 },
  { type: 'tampon', x: 280, y: 10, symbole: '✅' },
];

describe('orientations', () => {
  it.each([
    [0, 1, 4, 6],
    [1, 2, 7, 5],
    [2, 3, 6, 4],
    [3, 0, 5, 7],
    [4, 5, 0, 2],
    [5, 6, 3, 1],
    [6, 7, 2, 0],
    [7, 4, 1, 3],
  ])('%d becomes %d, %d, %d after a turn, a left-right flip, a top-bottom flip', (o, p, h, v) => {
    expect([orientationApres(o, 'pivoter'), orientationApres(o, 'horizontal'), orientationApres(o, 'vertical')]).toEqual([
      p,
      h,
      v,
    ]);
  });

  it('swaps the size for odd orientations', () => {
    expect(tailleOrientee({ largeur: 300, hauteur: 200 }, 5)).toEqual({ largeur: 200, hauteur: 300 });
    expect(tailleOrientee({ largeur: 300, hauteur: 200 }, 6)).toEqual({ largeur: 300, hauteur: 200 });
    expect(orientationApres(5, 'horizontal')).toBe(3);
  });

  it('moves a point exactly as the image moves from one orientation to the next', () => {
    const source = { largeur: 300, hauteur: 200 };
    const points = [
      { x: 0, y: 0 },
      { x: 10, y: 20 },
      { x: 299.5, y: 0.25 },
      { x: 300, y: 200 },
    ];
    for (let o = 0; o < 8; o += 1) {
      for (const geste of GESTES) {
        const apres = orientationApres(o, geste);
        for (const p of points) {
          const vu = deplacerPoint(orienter(p, o, source), geste, tailleOrientee(source, o));
          expect(vu, `o ${o}, ${geste}`).toEqual(orienter(p, apres, source));
        }
      }
    }
  });
});

describe('tournerFormes and tournerCadre', () => {
  const taille = { largeur: 300, hauteur: 200 };

  function apres(formes: Forme[], gestes: Geste[], echelle = 1.5) {
    let t = taille;
    let f = formes;
    for (const g of gestes) {
      f = tournerFormes(f, g, t, echelle, mesurer);
      if (g === 'pivoter') t = { largeur: t.hauteur, hauteur: t.largeur };
    }
    return f;
  }

  it.each<[string, Geste[]]>([
    ['four quarter turns', ['pivoter', 'pivoter', 'pivoter', 'pivoter']],
    ['two left-right flips', ['horizontal', 'horizontal']],
    ['two top-bottom flips', ['vertical', 'vertical']],
    ['a turn, two flips and a turn', ['pivoter', 'horizontal', 'vertical', 'pivoter']],
  ])('bring every shape back after %s', (_, gestes) => {
    const retour = apres(FORMES, gestes);
    retour.forEach((f, i) => {
      const attendu = FORMES[i] as Forme;
      expect(Object.keys(f)).toEqual(Object.keys(attendu));
      for (const [cle, v] of Object.entries(attendu)) {
        const obtenu = (f as unknown as Record<string, unknown>)[cle];
        if (typeof v === 'number') expect(obtenu, `${f.type}.${cle}`).toBeCloseTo(v, 9);
        else if (Array.isArray(v)) v.forEach((n: number, k) => expect((obtenu as number[])[k]).toBeCloseTo(n, 9));
        else expect(obtenu).toEqual(v);
      }
    });
  });

  it('maps points and keeps rectangles normalised', () => {
    const [fleche, , , rectangle, , , , , crayon] = tournerFormes(FORMES, 'pivoter', taille, 1, mesurer);
    expect(fleche).toMatchObject({ x1: 180, y1: 10, x2: 140, y2: 110.5, couleur: '#ff3b30', taille: 2 });
    expect(rectangle).toEqual({ type: 'rectangle', x: 120, y: 20, largeur: 50, hauteur: 100, couleur: '#007aff', taille: 1 });
    expect(crayon).toEqual({ type: 'crayon', points: [198, 1, 196, 3.5, 1, 299] });
    const [, , , miroir] = tournerFormes(FORMES, 'horizontal', taille, 1, mesurer);
    expect(miroir).toMatchObject({ x: 180, y: 30, largeur: 100, hauteur: 50 });
  });

  it('keeps a text upright around the mapped centre of its bounds', () => {
    const texte: Forme = { type: 'texte', x: 40, y: 70, texte: 'Bonjour', taille: 3 };
    const echelle = 2;
    const h = 20 * 1.6 * echelle;
    const l = mesurer('Bonjour', h);
    const [tourne] = tournerFormes([texte], 'pivoter', taille, echelle, mesurer);
    // Centre (40 + l/2, 70 + h/2) goes to (200 - 70 - h/2, 40 + l/2).
    expect(tourne).toMatchObject({ texte: 'Bonjour' });
    expect((tourne as { x: number }).x).toBeCloseTo(200 - 70 - h / 2 - l / 2, 9);
    expect((tourne as { y: number }).y).toBeCloseTo(40 + l / 2 - h / 2, 9);
    // A scale that is absent or not positive counts as 1.
    const [avec0] = tournerFormes([texte], 'vertical', taille, 0, mesurer);
    const [avec1] = tournerFormes([texte], 'vertical', taille, 1, mesurer);
    expect(avec0).toEqual(avec1);
  });

  it('moves a crop with the image and back', () => {
    const cadre = { x: 10, y: 20, largeur: 100, hauteur: 50 };
    expect(tournerCadre(cadre, 'pivoter', taille)).toEqual({ x: 130, y: 10, largeur: 50, hauteur: 100 });
    expect(tournerCadre(cadre, 'vertical', taille)).toEqual({ x: 10, y: 130, largeur: 100, hauteur: 50 });
    let c = cadre;
    let t = taille;
    for (let i = 0; i < 4; i += 1) {
      c = tournerCadre(c, 'pivoter', t);
      t = { largeur: t.hauteur, hauteur: t.largeur };
    }
    expect(c).toEqual(cadre);
  });
});

describe('crops and frame sizes', () => {
  const image = { largeur: 300, hauteur: 200 };

  it.each<[string, Parameters<typeof recadrageBorne>[0], number, ReturnType<typeof recadrageBorne>]>([
    ['traced backwards', { x: 50, y: 50, largeur: -30, hauteur: -30 }, 8, { x: 20, y: 20, largeur: 30, hauteur: 30 }],
    ['rounded edges', { x: 10.4, y: 10.5, largeur: 20.2, hauteur: 19.4 }, 1, { x: 10, y: 11, largeur: 21, hauteur: 19 }],
    ['clipped to the image', { x: -20, y: 150, largeur: 400, hauteur: 100 }, 8, { x: 0, y: 150, largeur: 300, hauteur: 50 }],
    ['too narrow', { x: 10, y: 10, largeur: 7, hauteur: 100 }, 8, null],
    ['outside the image', { x: 310, y: 10, largeur: 50, hauteur: 50 }, 1, null],
    ['not a number', { x: Number.NaN, y: 10, largeur: 50, hauteur: 50 }, 1, null],
  ])('recadrageBorne: %s', (_, r, minimum, attendu) => {
    expect(recadrageBorne(r, image, minimum)).toEqual(attendu);
  });

  it.each<[number, number, { x: number; y: number }]>([
    [5.6, -3.2, { x: 16, y: 17 }],
    [-100, -100, { x: 0, y: 0 }],
    [1000, 1000, { x: 200, y: 150 }],
  ])('deplacerRecadrage by (%d, %d) stays inside', (dx, dy, coin) => {
    expect(deplacerRecadrage({ x: 10, y: 20, largeur: 100, hauteur: 50 }, dx, dy, image)).toEqual({
      ...coin,
      largeur: 100,
      hauteur: 50,
    });
  });

  it('sizes the finished image from the crop or the orientation, plus the margins', () => {
    const fond = { couleurs: ['#000000', '#ffffff'] as [string, string], marge: 10, arrondi: 0, ombre: false };
    expect(margeFond({ largeur: 305, hauteur: 100 }, fond)).toBe(31);
    expect(margeFond({ largeur: 305, hauteur: 100 }, { marge: 0 })).toBe(0);
    const capture = { largeur: 300, hauteur: 200, recadrage: null, fond: null, orientation: 1 };
    expect(tailleFinale(capture)).toEqual({ largeur: 200, hauteur: 300 });
    expect(tailleFinale({ ...capture, fond })).toEqual({ largeur: 260, hauteur: 360 });
    expect(tailleFinale({ ...capture, recadrage: { x: 0, y: 0, largeur: 120, hauteur: 80 }, fond })).toEqual({
      largeur: 144,
      hauteur: 104,
    });
  });
});

describe('zone conversions of the selection overlay', () => {
  const moniteur = { largeur: 1920, hauteur: 1080 };

  it.each<[string, Parameters<typeof zoneEnPixels>[0], number, ReturnType<typeof zoneEnPixels>]>([
    ['both edges round to 15', { x: 10, y: 10, largeur: 0.2, hauteur: 20 }, 1.5, null],
    ['one pixel wide', { x: 10, y: 10, largeur: 0.5, hauteur: 20 }, 1.5, { x: 15, y: 15, largeur: 1, hauteur: 30 }],
    ['halves away from zero', { x: 10.3, y: 0, largeur: 1, hauteur: 1 }, 1.5, { x: 15, y: 0, largeur: 2, hauteur: 2 }],
    ['clipped to the monitor', { x: -10, y: 1000, largeur: 2000, hauteur: 500 }, 1, { x: 0, y: 1000, largeur: 1920, hauteur: 80 }],
    ['outside the monitor', { x: 2000, y: 0, largeur: 50, hauteur: 50 }, 1, null],
    ['traced backwards', { x: 100, y: 100, largeur: -50, hauteur: 50 }, 1, null],
    ['factor 0', { x: 0, y: 0, largeur: 50, hauteur: 50 }, 0, null],
    ['negative factor', { x: 0, y: 0, largeur: 50, hauteur: 50 }, -1, null],
    ['factor not finite', { x: 0, y: 0, largeur: 50, hauteur: 50 }, Number.POSITIVE_INFINITY, null],
    ['factor not a number', { x: 0, y: 0, largeur: 50, hauteur: 50 }, Number.NaN, null],
  ])('zoneEnPixels: %s', (_, zone, facteur, attendu) => {
    expect(zoneEnPixels(zone, facteur, moniteur)).toEqual(attendu);
  });

  it('converts screen rectangles back to page pixels', () => {
    expect(cadreEnCss({ x: 15, y: 30, largeur: 300, hauteur: 3 }, 1.5)).toEqual({ x: 10, y: 20, largeur: 200, hauteur: 2 });
  });

  it('finds the first rectangle under a point, edges left and top included', () => {
    const fenetres = [
      { x: 100, y: 100, largeur: 50, hauteur: 50 },
      { x: 0, y: 0, largeur: 400, hauteur: 300 },
    ];
    expect(indiceSousPoint(fenetres, { x: 100, y: 100 })).toBe(0);
    expect(indiceSousPoint(fenetres, { x: 149.9, y: 120 })).toBe(0);
    expect(indiceSousPoint(fenetres, { x: 150, y: 120 })).toBe(1);
    expect(indiceSousPoint(fenetres, { x: 400, y: 10 })).toBeNull();
    expect(indiceSousPoint([], { x: 0, y: 0 })).toBeNull();
  });

  it('writes the first three bytes as a colour', () => {
    expect(couleurHex(new Uint8Array([0, 15, 255, 128]))).toBe('#000fff');
    expect(couleurHex([171, 205, 239])).toBe('#abcdef');
  });
});
