/** Thinning of a pencil stroke. Pure. */

export const POINTS_MAX = 4000;

function eclaircir(points: readonly number[], d: number): number[] {
  const n = Math.floor(points.length / 2);
  const garde: number[] = [];
  let gx = 0;
  let gy = 0;
  for (let i = 0; i < n; i += 1) {
    const x = points[2 * i] as number;
    const y = points[2 * i + 1] as number;
    if (i === 0 || i === n - 1 || Math.hypot(x - gx, y - gy) >= d) {
      garde.push(x, y);
      gx = x;
      gy = y;
    }
  }
  return garde;
}

/**
 * A point stays when it is the first, the last, or at least d = 2 x `echelle` from the last point
 * kept; d doubles until the stroke holds at most 4000 points.
 */
export function simplifierTrait(points: readonly number[], echelle: number): number[] {
  let d = 2 * echelle;
  let resultat = eclaircir(points, d);
  while (resultat.length / 2 > POINTS_MAX) {
    d *= 2;
    // A distance never reaches an infinite step, so only the two ends would stay anyway.
    resultat = Number.isFinite(d) ? eclaircir(resultat, d) : [...resultat.slice(0, 2), ...resultat.slice(-2)];
  }
  return resultat;
}
