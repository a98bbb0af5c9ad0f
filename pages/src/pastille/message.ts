/** The pill's pure rules: what its message place holds and what its buttons say. */
import type { EtatsRaccourcis } from '../commun/types';

export const DUREE_ERREUR_MS = 5000;
export const DUREE_INFO_MS = 3000;
export const DUREE_PRISE_MS = 1500;

export type ContenuMessage = 'decompte' | 'erreur' | 'info' | 'ecran';

export interface EtatMessage {
  erreur: string;
  info: string;
  /** Seconds left of a delayed capture, null when none runs. */
  reste: number | null;
  contractee: boolean;
}

/** The one thing the message place holds: the countdown first, then an error, an info, the button. */
export function contenuMessage({ erreur, info, reste, contractee }: EtatMessage): ContenuMessage {
  if (reste !== null) return 'decompte';
  if (contractee) return 'ecran';
  if (erreur !== '') return 'erreur';
  if (info !== '') return 'info';
  return 'ecran';
}

export type EtatEcran = 'erreur' | 'en-cours' | 'prise' | 'pret';

export function etatEcran(erreur: string, occupe: boolean, prise: boolean): EtatEcran {
  if (erreur !== '') return 'erreur';
  if (occupe) return 'en-cours';
  if (prise) return 'prise';
  return 'pret';
}

export function infobulleZone(etats: EtatsRaccourcis | null): string {
  return etats === null ? 'Zone' : `Zone (${etats.principal.combinaison})`;
}

function avecClavier(nom: string, etats: EtatsRaccourcis | null, cle: 'texte' | 'video' | 'ecran'): string {
  const e = etats?.[cle];
  return e !== undefined && e.type === 'clavier' ? `${nom} (${e.combinaison})` : nom;
}

export const infobulleTexte = (etats: EtatsRaccourcis | null) => avecClavier("Texte d'une zone", etats, 'texte');
export const infobulleVideo = (etats: EtatsRaccourcis | null) => avecClavier('Vidéo', etats, 'video');
export const infobulleEcran = (etats: EtatsRaccourcis | null) => avecClavier('Écran entier', etats, 'ecran');
