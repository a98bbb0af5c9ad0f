/**
 * The edition state as a pure reducer: the undo history, the style and the chosen shape.
 * The React hook in `edition.ts` wraps it and adds page storage and keys.
 */
import type { Forme } from '../commun/types';
import { restyler, type ChampsStyle } from './formes';
import * as historique from './historique';
import type { Choix } from './style';

export interface EtatEdition {
  historique: historique.Historique;
  choix: Choix;
  choisie: number | null;
}

export type ActionEdition =
  | { type: 'poser'; formes: Forme[] }
  | { type: 'choisirForme'; indice: number | null }
  | { type: 'choisir'; champs: ChampsStyle }
  | { type: 'annuler' }
  | { type: 'retablir' }
  | { type: 'supprimerChoisie' }
  | { type: 'vider' }
  | { type: 'remanier'; f: (formes: Forme[]) => Forme[] };

export function etatInitial(formes: Forme[], choix: Choix): EtatEdition {
  return { historique: historique.historiqueNeuf(formes), choix, choisie: null };
}

/** The chosen index, or null when it no longer points inside the present list. */
export function choisieValide(etat: EtatEdition): number | null {
  const i = etat.choisie;
  return i !== null && Number.isInteger(i) && i >= 0 && i < etat.historique.present.length ? i : null;
}

/** The style with the given fields merged in. */
export function fusionnerChoix(choix: Choix, champs: ChampsStyle): Choix {
  return {
    outil: champs.outil ?? choix.outil,
    couleur: champs.couleur ?? choix.couleur,
    taille: champs.taille ?? choix.taille,
    symbole: champs.symbole ?? choix.symbole,
  };
}

export function reduireEdition(etat: EtatEdition, action: ActionEdition): EtatEdition {
  switch (action.type) {
    case 'poser':
      return { ...etat, historique: historique.poser(etat.historique, action.formes) };
    case 'choisirForme':
      return { ...etat, choisie: action.indice };
    case 'choisir': {
      const choix = fusionnerChoix(etat.choix, action.champs);
      if (action.champs.outil !== undefined) return { ...etat, choix, choisie: null };
      const i = choisieValide(etat);
      if (i === null) return { ...etat, choix };
      const present = etat.historique.present;
      const forme = present[i] as Forme;
      const nouvelle = restyler(forme, action.champs);
      if (nouvelle === forme) return { ...etat, choix };
      const formes = present.map((f, j) => (j === i ? nouvelle : f));
      return { ...etat, choix, historique: historique.poser(etat.historique, formes) };
    }
    case 'annuler':
      return { ...etat, choisie: null, historique: historique.annuler(etat.historique) };
    case 'retablir':
      return { ...etat, choisie: null, historique: historique.retablir(etat.historique) };
    case 'supprimerChoisie': {
      const i = choisieValide(etat);
      if (i === null) return etat;
      const formes = etat.historique.present.filter((_, j) => j !== i);
      return { ...etat, choisie: null, historique: historique.poser(etat.historique, formes) };
    }
    case 'vider':
      return { ...etat, choisie: null, historique: historique.historiqueNeuf([]) };
    case 'remanier':
      return { ...etat, historique: historique.remanier(etat.historique, action.f) };
  }
}
