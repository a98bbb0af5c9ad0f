/** Pixel-level helpers of the shape renderer. Pure: they work on plain RGBA buffers and numbers. */
import type { Rectangle, Taille } from './geometrie';

/** Canvas transform [a, b, c, d, e, f]: x' = a x + c y + e, y' = b x + d y + f. */
export type Matrice = [number, number, number, number, number, number];

/**
 * Where the image of size W x H lands for orientation o: mirrored left to right first when
 * o >= 4, then o mod 4 quarter turns clockwise, turn i being (x, y) -> (h - y, x) with h = H, W, H.
 */
export function matriceOrientation(image: Taille, orientation: number): Matrice {
  let m: Matrice = orientation >= 4 ? [-1, 0, 0, 1, image.largeur, 0] : [1, 0, 0, 1, 0, 0];
  const hauteurs = [image.hauteur, image.largeur, image.hauteur];
  for (let i = 0; i < orientation % 4; i += 1) {
    const h = hauteurs[i] as number;
    const [a, b, c, d, e, f] = m;
    m = [-b, a, -d, c, h - f, e];
  }
  return m;
}

/**
 * A shape's rectangle as whole canvas pixels: rounded outwards and clipped to the canvas; null
 * when it is under one pixel wide or high, or lies outside.
 */
export function rectanglePixels(r: Rectangle, canevas: Taille): Rectangle | null {
  const bords = [r.x, r.x + r.largeur, r.y, r.y + r.hauteur];
  if (!bords.every(Number.isFinite) || Math.abs(r.largeur) < 1 || Math.abs(r.hauteur) < 1) return null;
  const [xa, xb, ya, yb] = bords as [number, number, number, number];
  const x0 = Math.max(0, Math.floor(Math.min(xa, xb)));
  const x1 = Math.min(canevas.largeur, Math.ceil(Math.max(xa, xb)));
  const y0 = Math.max(0, Math.floor(Math.min(ya, yb)));
  const y1 = Math.min(canevas.hauteur, Math.ceil(Math.max(ya, yb)));
  if (x1 <= x0 || y1 <= y0) return null;
  return { x: x0, y: y0, largeur: x1 - x0, hauteur: y1 - y0 };
}

/** Side of a pixelation block for s = size factor x display scale. */
export function coteBloc(s: number): number {
  return Math.max(10, Math.round(12 * s));
}

/**
 * Replaces every square block of `cote` pixels (cut short at the right and bottom edges) by the
 * rounded mean of each of its four channels, in place.
 */
export function pixelliser(rgba: Uint8ClampedArray, largeur: number, hauteur: number, cote: number): void {
  for (let by = 0; by < hauteur; by += cote) {
    const yFin = Math.min(hauteur, by + cote);
    for (let bx = 0; bx < largeur; bx += cote) {
      const xFin = Math.min(largeur, bx + cote);
      const somme = [0, 0, 0, 0];
      for (let y = by; y < yFin; y += 1) {
        for (let x = bx; x < xFin; x += 1) {
          const i = 4 * (y * largeur + x);
          for (let c = 0; c < 4; c += 1) somme[c] = (somme[c] as number) + (rgba[i + c] as number);
        }
      }
      const n = (yFin - by) * (xFin - bx);
      const moyenne = somme.map((v) => Math.round(v / n));
      for (let y = by; y < yFin; y += 1) {
        for (let x = bx; x < xFin; x += 1) {
          const i = 4 * (y * largeur + x);
          for (let c = 0; c < 4; c += 1) rgba[i + c] = moyenne[c] as number;
        }
      }
    }
  }
}
