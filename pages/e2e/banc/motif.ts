/** The bench's image: every pixel known from its position, so tests can compute what they expect. */
export const IMAGE = { largeur: 400, hauteur: 300 } as const;

export function pixelMotif(x: number, y: number): [number, number, number, number] {
  return [(x * 7 + y * 3) % 256, (x * 13) % 256, (y * 11) % 256, 255];
}
