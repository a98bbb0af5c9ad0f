import { describe, expect, it } from 'vitest';
import { cartesDeLaRangee, colonnesPour, hauteurRangeeEstimee, nombreRangees, rangeesGardees } from '../src/principale/grille';

describe('the gallery grid', () => {
  it.each([
    // width with padding, columns: at least 220 px each, 12 px apart, 16 px padding each side
    [0, 1],
    [100, 1],
    [Number.NaN, 1],
    [32 + 220, 1],
    [32 + 220 + 12 + 219, 1],
    [32 + 220 + 12 + 220, 2],
    [1100, 4],
    [1280, 5],
    [3840, 16],
  ])('a grid %d px wide has %d columns', (largeur, colonnes) => {
    expect(colonnesPour(largeur)).toBe(colonnes);
  });

  it('cuts the list into rows whose last one may be short', () => {
    expect(nombreRangees(0, 5)).toBe(0);
    expect(nombreRangees(100_000, 5)).toBe(20_000);
    expect(nombreRangees(100_001, 5)).toBe(20_001);
    expect(cartesDeLaRangee(0, 5, 12)).toEqual([0, 5]);
    expect(cartesDeLaRangee(2, 5, 12)).toEqual([10, 12]);
  });

  it('estimates a row as a 16:10 thumbnail over the text block', () => {
    // 1280 px: five columns of (1248 - 48) / 5 = 240 px.
    expect(hauteurRangeeEstimee(1280, 5)).toBe(150 + 54);
  });

  it.each([
    { visibles: [10, 11, 12], focus: null, attendues: [10, 11, 12] },
    { visibles: [10, 11, 12], focus: 11, attendues: [10, 11, 12] },
    { visibles: [10, 11, 12], focus: 2, attendues: [2, 10, 11, 12] },
    { visibles: [10, 11, 12], focus: 99, attendues: [10, 11, 12, 99] },
    // A row the list no longer has is not drawn.
    { visibles: [0, 1], focus: 100, attendues: [0, 1] },
  ])('keeps the focused row $focus beside the visible rows', ({ visibles, focus, attendues }) => {
    expect(rangeesGardees(visibles, focus, 100)).toEqual(attendues);
  });
});
