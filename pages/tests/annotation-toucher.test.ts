import { describe, expect, it } from 'vitest';
import { simplifierTrait } from '../src/annotation/crayon';
import { bornesForme, curseurSurvol, formeSousPoint, poigneeSousPoint } from '../src/annotation/toucher';
import type { Forme } from '../src/commun/types';
import { validerFormes } from './valider-formes';

type Cas = [string, Forme, { x: number; y: number }, number, number, boolean];

/**
 * Each case: a shape alone in the list, a point, the display ratio k, the display scale, and
 * whether the point hits. The tolerance is 6 CSS pixels, so 6/k canvas pixels, plus half the
 * shape's stroke (base width x size factor x scale).
 */
const CAS: Cas[] = [
  // A medium arrow: reach 6 + 5/2 = 8.5 at k = 1.
  ['arrow, on the shaft', { type: 'fleche', x1: 0, y1: 0, x2: 100, y2: 0 }, { x: 50, y: 8.4 }, 1, 1, true],
  ['arrow, just beyond the reach', { type: 'fleche', x1: 0, y1: 0, x2: 100, y2: 0 }, { x: 50, y: 8.6 }, 1, 1, false],
  ['arrow, zoomed in twice the tolerance halves', { type: 'fleche', x1: 0, y1: 0, x2: 100, y2: 0 }, { x: 50, y: 5.6 }, 2, 1, false],
  ['arrow, zoomed out the tolerance grows', { type: 'fleche', x1: 0, y1: 0, x2: 100, y2: 0 }, { x: 50, y: 14 }, 0.5, 1, true],
  ['arrow, past its tip counts from the tip', { type: 'fleche', x1: 0, y1: 0, x2: 100, y2: 0 }, { x: 106, y: 6 }, 1, 1, true],
  ['line, a large one on a scale-2 screen', { type: 'ligne', x1: 0, y1: 0, x2: 0, y2: 100, taille: 3 }, { x: 13.9, y: 50 }, 1, 2, true],
  ['highlighter, its wide stroke', { type: 'surligneur', x1: 0, y1: 0, x2: 100, y2: 0 }, { x: 50, y: 14.9 }, 1, 1, true],
  ['highlighter, a fine one', { type: 'surligneur', x1: 0, y1: 0, x2: 100, y2: 0, taille: 1 }, { x: 50, y: 11.5 }, 1, 1, false],
  ['pencil, a single dot', { type: 'crayon', points: [10, 10] }, { x: 17.9, y: 10 }, 1, 1, true],
  ['pencil, between two points', { type: 'crayon', points: [0, 0, 100, 0, 100, 100] }, { x: 92, y: 50 }, 1, 1, true],
  ['pencil, in the open corner', { type: 'crayon', points: [0, 0, 100, 0, 100, 100] }, { x: 50, y: 50 }, 1, 1, false],
  ['rectangle, on the border from outside', { type: 'rectangle', x: 10, y: 10, largeur: 100, hauteur: 50 }, { x: 2.1, y: 30 }, 1, 1, true],
  ['rectangle, near the border inside', { type: 'rectangle', x: 10, y: 10, largeur: 100, hauteur: 50 }, { x: 17.9, y: 30 }, 1, 1, true],
  ['rectangle, its empty middle', { type: 'rectangle', x: 10, y: 10, largeur: 100, hauteur: 50 }, { x: 60, y: 35 }, 1, 1, false],
  ['rectangle, drawn backwards', { type: 'rectangle', x: 110, y: 60, largeur: -100, hauteur: -50 }, { x: 10, y: 30 }, 1, 1, true],
  ['spotlight, only its border', { type: 'projecteur', x: 0, y: 0, largeur: 100, hauteur: 100 }, { x: 6, y: 50 }, 1, 1, true],
  ['spotlight, its inside is free', { type: 'projecteur', x: 0, y: 0, largeur: 100, hauteur: 100 }, { x: 6.5, y: 50 }, 1, 1, false],
  ['ellipse, on the outline', { type: 'ellipse', x: 0, y: 0, largeur: 200, hauteur: 100 }, { x: 100, y: 2 }, 1, 1, true],
  ['ellipse, its centre', { type: 'ellipse', x: 0, y: 0, largeur: 200, hauteur: 100 }, { x: 100, y: 50 }, 1, 1, false],
  ['ellipse, a flat one hit as a rectangle', { type: 'ellipse', x: 0, y: 10, largeur: 100, hauteur: 1 }, { x: 50, y: 18 }, 1, 1, true],
  ['step, the whole disc', { type: 'etape', x: 50, y: 50, numero: 1 }, { x: 50, y: 68.9 }, 1, 1, true],
  ['step, beyond the disc', { type: 'etape', x: 50, y: 50, numero: 1 }, { x: 50, y: 69.1 }, 1, 1, false],
  ['step, a fine one on a scale-2 screen', { type: 'etape', x: 0, y: 0, numero: 1, taille: 1 }, { x: 0, y: 21.5 }, 1, 2, true],
  ['pixelation, anywhere inside', { type: 'pixellisation', x: 0, y: 0, largeur: 100, hauteur: 100 }, { x: 50, y: 50 }, 1, 1, true],
  ['magnifier, within the tolerance outside', { type: 'loupe', x: 0, y: 0, largeur: 100, hauteur: 100 }, { x: 105, y: 50 }, 1, 1, true],
  ['magnifier, beyond it', { type: 'loupe', x: 0, y: 0, largeur: 100, hauteur: 100 }, { x: 107, y: 50 }, 1, 1, false],
  ['stamp, inside its square', { type: 'tampon', x: 50, y: 50, symbole: '✅' }, { x: 73, y: 50 }, 1, 1, true],
  ['stamp, outside', { type: 'tampon', x: 50, y: 50, symbole: '✅' }, { x: 75, y: 50 }, 1, 1, false],
  ['text, within its measured bounds', { type: 'texte', x: 0, y: 0, texte: 'abcd' }, { x: 52, y: 10 }, 1, 1, true],
  ['text, past its end', { type: 'texte', x: 0, y: 0, texte: 'abcd' }, { x: 55, y: 10 }, 1, 1, false],
];

describe('hit-testing', () => {
  it.each(CAS)('%s', (_, forme, point, k, echelle, touche) => {
    expect(formeSousPoint([forme], point, k, echelle)).toBe(touche ? 0 : null);
  });

  it('answers the topmost shape under the point', () => {
    const formes: Forme[] = [
      { type: 'pixellisation', x: 0, y: 0, largeur: 100, hauteur: 100 },
      { type: 'etape', x: 50, y: 50, numero: 1 },
      { type: 'fleche', x1: 200, y1: 0, x2: 300, y2: 0 },
    ];
    expect(formeSousPoint(formes, { x: 50, y: 50 }, 1, 1)).toBe(1);
    expect(formeSousPoint(formes, { x: 10, y: 10 }, 1, 1)).toBe(0);
    expect(formeSousPoint(formes, { x: 150, y: 150 }, 1, 1)).toBeNull();
  });

  it('measures texts with the canvas when it can', () => {
    const texte: Forme = { type: 'texte', x: 10, y: 10, texte: 'abc', taille: 3 };
    expect(bornesForme(texte, 1.25, () => 123)).toEqual({ x: 10, y: 10, largeur: 123, hauteur: 40 });
    expect(bornesForme(texte, 1.25)).toEqual({ x: 10, y: 10, largeur: 72, hauteur: 40 });
    expect(formeSousPoint([texte], { x: 130, y: 20 }, 1, 1.25, () => 123)).toBe(0);
    expect(formeSousPoint([texte], { x: 130, y: 20 }, 1, 1.25)).toBeNull();
  });
});

describe('handles and the hover cursor', () => {
  const cadre: Forme = { type: 'rectangle', x: 100, y: 100, largeur: 200, hauteur: 100 };
  const ligne: Forme = { type: 'ligne', x1: 0, y1: 0, x2: 50, y2: 0 };

  it('takes a handle within 8 CSS pixels, the nearest first', () => {
    expect(poigneeSousPoint(cadre, { x: 305, y: 205 }, 1)).toBe('se');
    expect(poigneeSousPoint(cadre, { x: 305, y: 205 }, 2)).toBeNull();
    expect(poigneeSousPoint({ ...cadre, largeur: 4, hauteur: 4 }, { x: 103, y: 101 }, 1)).toBe('ne');
    expect(poigneeSousPoint(ligne, { x: 52, y: 3 }, 1)).toBe('b');
  });

  it.each([
    [[cadre], 0, { x: 98, y: 99 }, 'rectangle', 'nwse-resize'],
    [[cadre], 0, { x: 301, y: 101 }, 'rectangle', 'nesw-resize'],
    [[cadre], null, { x: 301, y: 101 }, 'rectangle', 'move'],
    [[ligne], 0, { x: 0, y: 1 }, 'fleche', 'grab'],
    [[ligne], 0, { x: 25, y: 1 }, 'fleche', 'move'],
    [[cadre], 0, { x: 200, y: 150 }, 'texte', 'text'],
    [[cadre], null, { x: 200, y: 150 }, 'crayon', 'crosshair'],
  ] as const)('%j chosen %s, at %j with the %s tool: %s', (formes, choisie, p, outil, curseur) => {
    expect(curseurSurvol(formes, choisie, p, 1, 1, outil)).toBe(curseur);
  });
});

describe('pencil simplification', () => {
  const droite = (n: number, pas: number) => Array.from({ length: n }, (_, i) => [i * pas, 0]).flat();

  it('keeps a click as a stroke of two equal points', () => {
    expect(simplifierTrait([12.3, 4.5, 12.3, 4.5], 1)).toEqual([12.3, 4.5, 12.3, 4.5]);
  });

  it.each([
    ['points closer than 2 x scale drop', [0, 0, 1, 0, 1.9, 0, 2, 0, 3, 0, 4.5, 0], 1, [0, 0, 2, 0, 4.5, 0]],
    ['the step grows with the scale', [0, 0, 2, 0, 3.9, 0, 4, 0, 5, 0], 2, [0, 0, 4, 0, 5, 0]],
    ['distance counts from the last point kept', [0, 0, 1.5, 0, 3, 0, 3.5, 2, 4, 0], 1, [0, 0, 3, 0, 3.5, 2, 4, 0]],
  ])('%s', (_, points, echelle, attendu) => {
    expect(simplifierTrait(points, echelle)).toEqual(attendu);
  });

  it.each([
    ['a long stroke of spaced points', droite(9000, 3), 1],
    ['a long stroke on a scale-1.5 screen', droite(20_000, 3.1), 1.5],
    ['a dense scribble', Array.from({ length: 30_000 }, (_, i) => [i % 2 === 0 ? 0 : 500, (i * 7) % 300]).flat(), 1],
  ])('holds %s to at most 4000 points, keeping both ends, and the core accepts it', (_, points, echelle) => {
    const r = simplifierTrait(points, echelle);
    expect(r.length / 2).toBeLessThanOrEqual(4000);
    expect(r.length / 2).toBeGreaterThanOrEqual(2);
    expect(r.slice(0, 2)).toEqual(points.slice(0, 2));
    expect(r.slice(-2)).toEqual(points.slice(-2));
    expect(validerFormes([{ type: 'crayon', points: r, couleur: '#ff3b30', taille: 2 }])).toBeNull();
  });
});
