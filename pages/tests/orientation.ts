import type { Point, Taille } from '../src/annotation/geometrie';

/**
 * Where a source pixel lands once the image of size W x H is drawn with orientation o, worked out
 * step by step so that the code's closed forms have something independent to agree with.
 */
export function orienter(p: Point, o: number, { largeur: W, hauteur: H }: Taille): Point {
  let q = o >= 4 ? { x: W - p.x, y: p.y } : { ...p };
  const hauteurs = [H, W, H];
  for (let i = 0; i < o % 4; i += 1) q = { x: (hauteurs[i] as number) - q.y, y: q.x };
  return q;
}
