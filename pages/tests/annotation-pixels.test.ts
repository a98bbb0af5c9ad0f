import { describe, expect, it } from 'vitest';
import { coteBloc, matriceOrientation, pixelliser, rectanglePixels, type Matrice } from '../src/annotation/pixels';
import { tailleOrientee, type Point } from '../src/annotation/geometrie';
import { orienter } from './orientation';

const appliquer = ([a, b, c, d, e, f]: Matrice, p: Point): Point => ({ x: a * p.x + c * p.y + e, y: b * p.x + d * p.y + f });

describe('orientation transform', () => {
  const image = { largeur: 300, hauteur: 200 };
  it.each([0, 1, 2, 3, 4, 5, 6, 7])('orientation %d sends every corner where the turns do, inside the oriented canvas', (o) => {
    const m = matriceOrientation(image, o);
    const orientee = tailleOrientee(image, o);
    for (const p of [
      { x: 0, y: 0 },
      { x: 300, y: 0 },
      { x: 0, y: 200 },
      { x: 300, y: 200 },
      { x: 17, y: 42 },
    ]) {
      const q = appliquer(m, p);
      expect(q).toEqual(orienter(p, o, image));
      expect(q.x).toBeGreaterThanOrEqual(0);
      expect(q.x).toBeLessThanOrEqual(orientee.largeur);
      expect(q.y).toBeGreaterThanOrEqual(0);
      expect(q.y).toBeLessThanOrEqual(orientee.hauteur);
    }
  });
});

describe('shape rectangles as whole pixels', () => {
  const canevas = { largeur: 100, hauteur: 50 };
  it.each([
    ['rounded outwards', { x: 10.2, y: 5.7, largeur: 20.1, hauteur: 10 }, { x: 10, y: 5, largeur: 21, hauteur: 11 }],
    ['drawn backwards', { x: 30, y: 20, largeur: -10, hauteur: -10 }, { x: 20, y: 10, largeur: 10, hauteur: 10 }],
    ['clipped to the canvas', { x: -5, y: 40, largeur: 20, hauteur: 30 }, { x: 0, y: 40, largeur: 15, hauteur: 10 }],
    ['under one pixel wide', { x: 10, y: 10, largeur: 0.9, hauteur: 10 }, null],
    ['outside the canvas', { x: 100, y: 0, largeur: 10, hauteur: 10 }, null],
    ['not finite', { x: Number.NaN, y: 0, largeur: 10, hauteur: 10 }, null],
  ])('%s', (_, r, attendu) => {
    expect(rectanglePixels(r, canevas)).toEqual(attendu);
  });
});

describe('pixelation', () => {
  it('uses blocks of 12 x s pixels, never under 10', () => {
    expect([coteBloc(0.6), coteBloc(1), coteBloc(1.6), coteBloc(2), coteBloc(0.6 * 1.25)]).toEqual([10, 12, 19, 24, 10]);
  });

  it('gives every pixel of a block the rounded mean of each channel, the last blocks cut short', () => {
    const largeur = 5;
    const hauteur = 3;
    const rgba = new Uint8ClampedArray(largeur * hauteur * 4);
    for (let y = 0; y < hauteur; y += 1) {
      for (let x = 0; x < largeur; x += 1) {
        rgba.set([x * 10, y * 100, x + y, x === 4 ? 0 : 255], 4 * (y * largeur + x));
      }
    }
    pixelliser(rgba, largeur, hauteur, 2);
    const pixel = (x: number, y: number) => [...rgba.slice(4 * (y * largeur + x), 4 * (y * largeur + x) + 4)];
    // Block (0..1, 0..1): red 0,10 -> 5; green 0,100 -> 50; blue 0,1,1,2 -> 1.
    expect([pixel(0, 0), pixel(1, 1)]).toEqual([
      [5, 50, 1, 255],
      [5, 50, 1, 255],
    ]);
    // Block (2..3, 0..1): blue 2,3,3,4 -> 3.
    expect(pixel(3, 0)).toEqual([25, 50, 3, 255]);
    // Cut short on the right: one column (x = 4), two rows; alpha 0.
    expect(pixel(4, 1)).toEqual([40, 50, 5, 0]);
    // Cut short at the bottom: one row (y = 2), blue 2,3 -> 2.5 rounds to 3.
    expect([pixel(0, 2), pixel(1, 2)]).toEqual([
      [5, 200, 3, 255],
      [5, 200, 3, 255],
    ]);
    // The corner block is one pixel and keeps its value.
    expect(pixel(4, 2)).toEqual([40, 200, 6, 0]);
  });
});
