/** The gallery grid's arithmetic: columns of at least 220 px, rows of cards, and which rows stay in the page. */

export const LARGEUR_MIN_COLONNE = 220;
/** The grid's gap and padding, in CSS pixels (Tailwind's gap-3 and p-4). */
export const ECART = 12;
export const MARGE = 16;
/** The card's text block under its 16:10 thumbnail, borders included. */
export const HAUTEUR_TEXTE_CARTE = 54;

/** As many columns as fit in `largeur` (the grid's width, padding included), at least one. */
export function colonnesPour(largeur: number): number {
  const utile = largeur - 2 * MARGE;
  if (!Number.isFinite(utile) || utile <= 0) return 1;
  return Math.max(1, Math.floor((utile + ECART) / (LARGEUR_MIN_COLONNE + ECART)));
}

/** A row's height before the first one is measured: the thumbnail's box plus the text. */
export function hauteurRangeeEstimee(largeur: number, colonnes: number): number {
  const utile = Math.max(0, largeur - 2 * MARGE);
  const colonne = colonnes > 0 ? Math.max(0, (utile - ECART * (colonnes - 1)) / colonnes) : utile;
  return Math.round((colonne * 10) / 16) + HAUTEUR_TEXTE_CARTE;
}

export const nombreRangees = (cartes: number, colonnes: number): number => Math.ceil(cartes / Math.max(1, colonnes));

/** The cards of row `rangee`, as [first, end) indexes of the list. */
export function cartesDeLaRangee(rangee: number, colonnes: number, cartes: number): [number, number] {
  const debut = rangee * colonnes;
  return [debut, Math.min(cartes, debut + colonnes)];
}

/**
 * The rows to keep in the page: the visible ones and their margin, plus the row that holds the
 * keyboard focus, so that scrolling away never takes the focused card out of the page.
 */
export function rangeesGardees(visibles: readonly number[], rangeeFocus: number | null, rangees: number): number[] {
  if (rangeeFocus === null || rangeeFocus < 0 || rangeeFocus >= rangees || visibles.includes(rangeeFocus)) {
    return [...visibles];
  }
  return [...visibles, rangeeFocus].sort((a, b) => a - b);
}
