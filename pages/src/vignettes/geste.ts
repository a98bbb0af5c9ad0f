/** A card's left-button press, turned into a click or a drag. */

export const SEUIL_GLISSER_PX = 4;
export const DUREE_COPIE_MS = 1500;

export interface Appui {
  x: number;
  y: number;
}

/** Beyond the threshold (Euclidean, screen pixels) a held press becomes a drag: 4 px is still a click. */
export function depasseSeuil(appui: Appui, x: number, y: number): boolean {
  return Math.hypot(x - appui.x, y - appui.y) > SEUIL_GLISSER_PX;
}
