import { describe, expect, it } from 'vitest';
import { decoderBmp, facteurPage, lireFacon, lireLoupe, placeBarre, placeLoupe } from '../src/selection/regles';

function bmp(largeur: number, hauteur: number, pixel: (x: number, y: number) => [number, number, number]): ArrayBuffer {
  const pas = (3 * largeur + 3) & ~3;
  const b = new ArrayBuffer(54 + pas * hauteur);
  const v = new DataView(b);
  v.setUint8(0, 0x42);
  v.setUint8(1, 0x4d);
  v.setUint32(10, 54, true);
  v.setInt32(18, largeur, true);
  v.setInt32(22, hauteur, true);
  v.setUint16(28, 24, true);
  for (let ligne = 0; ligne < hauteur; ligne += 1) {
    const y = hauteur - 1 - ligne;
    for (let x = 0; x < largeur; x += 1) {
      const [r, g, bl] = pixel(x, y);
      v.setUint8(54 + ligne * pas + 3 * x, bl);
      v.setUint8(54 + ligne * pas + 3 * x + 1, g);
      v.setUint8(54 + ligne * pas + 3 * x + 2, r);
    }
  }
  return b;
}

describe('decoderBmp', () => {
  it('reads bottom-up BGR rows with their padding as top-down RGBA', () => {
    for (const largeur of [1, 2, 3, 4]) {
      const image = decoderBmp(bmp(largeur, 3, (x, y) => [x, y, 7]));
      expect(image?.largeur).toBe(largeur);
      expect(image?.hauteur).toBe(3);
      for (let y = 0; y < 3; y += 1)
        for (let x = 0; x < largeur; x += 1) {
          expect(Array.from(image?.rgba.subarray(4 * (y * largeur + x), 4 * (y * largeur + x) + 4) ?? [])).toEqual([x, y, 7, 255]);
        }
    }
  });

  it('refuses what is not the core BMP', () => {
    expect(decoderBmp(new ArrayBuffer(0))).toBeNull();
    expect(decoderBmp(new ArrayBuffer(53))).toBeNull();
    expect(decoderBmp(bmp(4, 4, () => [0, 0, 0]).slice(0, 60))).toBeNull();
  });
});

describe('lireLoupe', () => {
  it('reads the signed cursor and the centre colour, and only 908 bytes', () => {
    const b = new ArrayBuffer(908);
    const v = new DataView(b);
    v.setInt32(0, -3, true);
    v.setInt32(4, 2_000_000_000, true);
    v.setUint8(456, 0xff);
    v.setUint8(457, 0x08);
    v.setUint8(458, 0x00);
    expect(lireLoupe(b)).toMatchObject({ x: -3, y: 2_000_000_000, couleur: '#ff0800' });
    expect(lireLoupe(new ArrayBuffer(907))).toBeNull();
  });
});

describe('placements', () => {
  const fenetre = { largeur: 1000, hauteur: 600 };
  it('puts the magnifier on the other side near the right and bottom edges', () => {
    expect(placeLoupe({ x: 100, y: 100 }, fenetre)).toEqual({ x: 124, y: 124 });
    expect(placeLoupe({ x: 990, y: 590 }, fenetre)).toEqual({ x: 990 - 144, y: 590 - 188 });
    expect(placeLoupe(null, fenetre).x).toBeLessThan(-1000);
  });

  it('puts the toolbar under the zone, else above, else inside, held between the margins', () => {
    expect(placeBarre({ x: 100, y: 100, largeur: 200, hauteur: 100 }, 300, fenetre)).toEqual({ x: 100, y: 208, palette: 'bas' });
    expect(placeBarre({ x: 900, y: 400, largeur: 100, hauteur: 180 }, 300, fenetre)).toEqual({ x: 692, y: 346, palette: 'bas' });
    expect(placeBarre({ x: -5, y: 0, largeur: 1000, hauteur: 600 }, 300, fenetre)).toEqual({ x: 8, y: 546, palette: 'haut' });
  });

  it('falls back to the device ratio for the factor, and to "bas" for the way', () => {
    expect(facteurPage(1920, 1280, 1)).toBe(1.5);
    expect(facteurPage(undefined, 1280, 2)).toBe(2);
    expect(facteurPage(1920, 0, Number.NaN)).toBe(1);
    expect(lireFacon('droite')).toBe('droite');
    expect(lireFacon('nulle')).toBe('bas');
    expect(lireFacon(null)).toBe('bas');
  });
});
