/**
 * The background frame's choices, its stored style and the preview's geometry. No React, no DOM.
 */
import { margeFond, type Taille } from '../annotation/geometrie';
import type { Fond } from '../commun/types';

export const PREREGLAGES_FOND: readonly [string, string][] = [
  ['#6366f1', '#ec4899'],
  ['#0ea5e9', '#22d3ee'],
  ['#f97316', '#facc15'],
  ['#10b981', '#84cc16'],
  ['#7c3aed', '#2563eb'],
  ['#1e293b', '#475569'],
  ['#f1f5f9', '#f1f5f9'],
  ['#0f172a', '#0f172a'],
];

export const MARGES: readonly { nom: string; valeur: number }[] = [
  { nom: 'Petite', valeur: 4 },
  { nom: 'Moyenne', valeur: 8 },
  { nom: 'Grande', valeur: 14 },
];

export const ARRONDIS: readonly { nom: string; valeur: number }[] = [
  { nom: 'Droits', valeur: 0 },
  { nom: 'Légers', valeur: 2 },
  { nom: 'Ronds', valeur: 5 },
];

export const CLE_FOND = 'pixomare.fond';

export function fondParDefaut(): Fond {
  const [a, b] = PREREGLAGES_FOND[0] as [string, string];
  return { couleurs: [a, b], marge: 8, arrondi: 2, ombre: true };
}

export interface StockageFond {
  getItem(cle: string): string | null;
  setItem(cle: string, valeur: string): void;
}

/** The last style chosen, or the default for anything missing, unreadable or unusable. */
export function lireFondStocke(stockage: StockageFond | undefined): Fond {
  try {
    const texte = stockage?.getItem(CLE_FOND);
    if (texte === null || texte === undefined) return fondParDefaut();
    const v = JSON.parse(texte) as Record<string, unknown> | null;
    if (v === null || typeof v !== 'object') return fondParDefaut();
    const { couleurs, marge, arrondi, ombre } = v;
    if (
      !Array.isArray(couleurs) ||
      couleurs.length !== 2 ||
      typeof marge !== 'number' ||
      typeof arrondi !== 'number' ||
      typeof ombre !== 'boolean'
    ) {
      return fondParDefaut();
    }
    // The core checks the colours and the ranges when the frame is saved.
    return { couleurs: [couleurs[0] as string, couleurs[1] as string], marge, arrondi, ombre };
  } catch {
    return fondParDefaut();
  }
}

export function ecrireFond(stockage: StockageFond | undefined, fond: Fond): void {
  try {
    stockage?.setItem(CLE_FOND, JSON.stringify(fond));
  } catch {
    // A page that cannot store keeps its frame for this edit only.
  }
}

export function memesCouleurs(fond: Fond | null, couleurs: readonly [string, string]): boolean {
  return fond !== null && fond.couleurs[0] === couleurs[0] && fond.couleurs[1] === couleurs[1];
}

export interface MiseApercu {
  /** Margin in frame pixels. */
  marge: number;
  rayon: number;
  /** Frame pixels to preview pixels. */
  echelle: number;
  largeur: number;
  hauteur: number;
}

/** The preview canvas for a frame of size `cadre` with a background, or none. */
export function miseApercu(cadre: Taille, fond: Fond | null): MiseApercu {
  const m = fond === null ? 0 : margeFond(cadre, fond);
  const W = cadre.largeur + 2 * m;
  const H = cadre.hauteur + 2 * m;
  const s = Math.min(280 / W, 160 / H);
  const echelle = Number.isFinite(s) && s > 0 ? s : 1;
  return {
    marge: m,
    rayon: fond === null ? 0 : Math.round((Math.min(cadre.largeur, cadre.hauteur) * fond.arrondi) / 100),
    echelle,
    largeur: Math.max(1, Math.round(W * echelle)),
    hauteur: Math.max(1, Math.round(H * echelle)),
  };
}
