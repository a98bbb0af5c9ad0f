/** The undo history of a shape list. Pure: every operation returns a new history. */
import type { Forme } from '../commun/types';

export const PAS_MAX = 100;

export interface Historique {
  /** Earlier lists, oldest first. */
  passe: readonly Forme[][];
  present: Forme[];
  /** Lists undone, next first. */
  futur: readonly Forme[][];
}

export function historiqueNeuf(formes: Forme[] = []): Historique {
  return { passe: [], present: formes, futur: [] };
}

export function poser(h: Historique, formes: Forme[]): Historique {
  const passe = [...h.passe, h.present];
  return { passe: passe.slice(Math.max(0, passe.length - PAS_MAX)), present: formes, futur: [] };
}

export function annuler(h: Historique): Historique {
  if (h.passe.length === 0) return h;
  return {
    passe: h.passe.slice(0, -1),
    present: h.passe[h.passe.length - 1] as Forme[],
    futur: [h.present, ...h.futur],
  };
}

export function retablir(h: Historique): Historique {
  if (h.futur.length === 0) return h;
  return { passe: [...h.passe, h.present], present: h.futur[0] as Forme[], futur: h.futur.slice(1) };
}

/** Rewrites every list of the history (after a turn of the image) without a new step. */
export function remanier(h: Historique, f: (formes: Forme[]) => Forme[]): Historique {
  return { passe: h.passe.map(f), present: f(h.present), futur: h.futur.map(f) };
}
