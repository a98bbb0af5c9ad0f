/** Pure rules of the pin page: no React, no DOM. */

export const PAS_ZOOM = 10;
export const PAS_OPACITE = 10;
export const SEUIL_GLISSER = 3;

/** +1 for a wheel turned away from the user (negative vertical delta), −1 otherwise. */
export function sensMolette(deltaY: number): 1 | -1 {
  return deltaY < 0 ? 1 : -1;
}

export function opaciteSuivante(opacite: number, sens: 1 | -1): number {
  return Math.min(100, Math.max(10, opacite + sens * PAS_OPACITE));
}

/** A point of the window as fractions of its size (the core clamps them). */
export function ancres(x: number, y: number, largeur: number, hauteur: number): [number, number] {
  return [largeur > 0 ? x / largeur : 0.5, hauteur > 0 ? y / hauteur : 0.5];
}

/** Strictly more than the threshold, Euclidean, in screen pixels. */
export function depasseSeuil(depart: { x: number; y: number }, x: number, y: number): boolean {
  return Math.hypot(x - depart.x, y - depart.y) > SEUIL_GLISSER;
}

export type IssueZoom = { ok: true; pourcent: number } | { ok: false; raison: unknown };

/**
 * Zoom requests one at a time: each waits for the one before to settle, then computes its
 * percentage from the zoom then in force, so fast wheel turns never send two sizes at once.
 */
export function creerFileZoom(
  actuel: () => number,
  appliquer: (pourcent: number, ancreX: number, ancreY: number) => Promise<number>,
  issue: (r: IssueZoom) => void,
) {
  let chaine: Promise<void> = Promise.resolve();
  return (calcul: (zoom: number) => number, ancreX: number, ancreY: number): Promise<void> => {
    chaine = chaine.then(async () => {
      try {
        issue({ ok: true, pourcent: await appliquer(calcul(actuel()), ancreX, ancreY) });
      } catch (raison) {
        issue({ ok: false, raison });
      }
    });
    return chaine;
  };
}
