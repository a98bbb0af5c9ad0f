/**
 * The remembered drawing style and the normalised style of a shape. Pure: page storage is reached
 * through the small `Stockage` interface that the editor hands in.
 */
import type { Forme } from '../commun/types';
import { COULEURS, TAILLES, TAMPONS, estOutil, type Outil, type Taille } from './outils';

export interface Choix {
  outil: Outil;
  couleur: string;
  taille: Taille;
  symbole: string;
}

export const CLE_STYLE = 'pixomare.annotation';

export const CHOIX_DEFAUT: Readonly<Choix> = { outil: 'fleche', couleur: '#ff3b30', taille: 2, symbole: '✅' };

/** The part of page storage the editor uses; either call may throw. */
export interface Stockage {
  getItem(cle: string): string | null;
  setItem(cle: string, valeur: string): void;
}

function estTaille(v: unknown): v is Taille {
  return v === 1 || v === 2 || v === 3;
}

/** A stored style, each field kept only when it is one of the table's values. */
export function lireChoix(texte: string | null): Choix {
  if (texte === null) return { ...CHOIX_DEFAUT };
  let brut: unknown;
  try {
    brut = JSON.parse(texte);
  } catch {
    return { ...CHOIX_DEFAUT };
  }
  if (brut === null || typeof brut !== 'object' || Array.isArray(brut)) return { ...CHOIX_DEFAUT };
  const v = brut as Record<string, unknown>;
  return {
    outil: estOutil(v.outil) ? v.outil : CHOIX_DEFAUT.outil,
    couleur: COULEURS.some((c) => c.couleur === v.couleur) ? (v.couleur as string) : CHOIX_DEFAUT.couleur,
    taille: estTaille(v.taille) ? v.taille : CHOIX_DEFAUT.taille,
    symbole: TAMPONS.some((t) => t.symbole === v.symbole) ? (v.symbole as string) : CHOIX_DEFAUT.symbole,
  };
}

export function lireChoixStocke(stockage: Stockage | undefined): Choix {
  try {
    return lireChoix(stockage?.getItem(CLE_STYLE) ?? null);
  } catch {
    return { ...CHOIX_DEFAUT };
  }
}

export function ecrireChoix(stockage: Stockage | undefined, choix: Choix): void {
  try {
    stockage?.setItem(CLE_STYLE, JSON.stringify(choix));
  } catch {
    // Storage full or refused: the style is only a convenience.
  }
}

const HEX = /^#[0-9a-fA-F]{6}$/;

export interface StyleNormalise {
  couleur: string;
  taille: Taille;
  /** Size factor of `taille`. */
  facteur: number;
}

/** The style a shape is drawn, hit and shown with, whatever its stored fields hold. */
export function styleNormalise(forme: Pick<Forme, 'couleur' | 'taille'>): StyleNormalise {
  const couleur = typeof forme.couleur === 'string' && HEX.test(forme.couleur) ? forme.couleur : CHOIX_DEFAUT.couleur;
  const taille: Taille = forme.taille === 1 || forme.taille === 3 ? forme.taille : 2;
  const facteur = (TAILLES.find((t) => t.taille === taille) as { facteur: number }).facteur;
  return { couleur, taille, facteur };
}

/** Relative luminance of a "#rrggbb" colour. */
export function luminance(hex: string): number {
  const canal = (i: number) => {
    const c = parseInt(hex.slice(i, i + 2), 16) / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  };
  return 0.2126 * canal(1) + 0.7152 * canal(3) + 0.0722 * canal(5);
}
