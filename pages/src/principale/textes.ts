/** The gallery's and the sheet's texts built from capture records. No React, no DOM. */
import { dureeLisible } from '../commun/captures-api';
import type { Capture } from '../commun/types';
import { tailleFinale } from '../annotation/geometrie';

export const SANS_TITRE = 'Fenêtre sans titre';

const MOIS = ['janv.', 'févr.', 'mars', 'avr.', 'mai', 'juin', 'juil.', 'août', 'sept.', 'oct.', 'nov.', 'déc.'];

const DATE_LOCALE = /^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.\d+)?)?$/;

function joursDuMois(annee: number, mois: number): number {
  if (mois === 2) return (annee % 4 === 0 && annee % 100 !== 0) || annee % 400 === 0 ? 29 : 28;
  return [4, 6, 9, 11].includes(mois) ? 30 : 31;
}

const deuxChiffres = (n: number) => String(n).padStart(2, '0');

/**
 * A stored local time ("2026-12-14T20:15:30") in French: "14 déc. 2026, 20:15". The stored text
 * is already local time, so its fields are written as they are; a text that is not such a date
 * comes back unchanged.
 */
export function dateFrancaise(texte: string): string {
  const m = DATE_LOCALE.exec(texte);
  if (m === null) return texte;
  const [annee, mois, jour, heure, minute, seconde] = m.slice(1).map((v) => (v === undefined ? 0 : Number(v))) as [
    number,
    number,
    number,
    number,
    number,
    number,
  ];
  const valide =
    mois >= 1 && mois <= 12 && jour >= 1 && jour <= joursDuMois(annee, mois) && heure < 24 && minute < 60 && seconde < 60;
  if (!valide) return texte;
  return `${jour} ${MOIS[mois - 1]} ${annee}, ${deuxChiffres(heure)}:${deuxChiffres(minute)}`;
}

const pluriel = (n: number, mot: string) => `${n} ${mot}${n >= 2 ? 's' : ''}`;

export const compteCaptures = (n: number) => pluriel(n, 'capture');
export const compteSelectionnees = (n: number) => pluriel(n, 'sélectionnée');

export function titreCapture(capture: Pick<Capture, 'fenetre'>): string {
  return capture.fenetre === '' ? SANS_TITRE : capture.fenetre;
}

export const estVideo = (capture: Pick<Capture, 'dureeMs'>) => capture.dureeMs !== null;

export function confirmationSuppression(n: number): string {
  return n === 1
    ? 'Supprimer cette capture ? Ses fichiers passent dans la corbeille du dossier des captures.'
    : `Supprimer ces ${n} captures ? Leurs fichiers passent dans la corbeille du dossier des captures.`;
}

export function confirmationSuppressionFiche(capture: Pick<Capture, 'dureeMs'>): string {
  return estVideo(capture)
    ? 'Supprimer cette vidéo ? Ses fichiers passent dans la corbeille du dossier des vidéos.'
    : confirmationSuppression(1);
}

/** After `supprimees` of `total` deletions, the one of `titre` failed with `erreur`. */
export function texteEchecSuppression(supprimees: number, total: number, titre: string, erreur: string): string {
  const mot = supprimees > 1 ? 'supprimées' : 'supprimée';
  return `${supprimees} ${mot} sur ${total}. « ${titre} » n'a pas pu l'être : ${erreur}`;
}

const PREFIXE_PERIPHERIQUE = '\\\\.\\';

/** The sheet's description line: application, date, duration, final size and screen. */
export function descriptionCapture(capture: Capture): string {
  const taille = tailleFinale(capture);
  const ecran = capture.ecran.startsWith(PREFIXE_PERIPHERIQUE)
    ? capture.ecran.slice(PREFIXE_PERIPHERIQUE.length)
    : capture.ecran;
  return [
    capture.application,
    dateFrancaise(capture.creeLe),
    capture.dureeMs !== null ? `Vidéo de ${dureeLisible(capture.dureeMs)}` : '',
    `${taille.largeur} × ${taille.hauteur} px`,
    ecran,
  ]
    .filter((partie) => partie !== '')
    .join(' · ');
}

/** The line under a card's title: the date, then the note when there is one. */
export function ligneCarte(capture: Pick<Capture, 'creeLe' | 'note'>): string {
  const date = dateFrancaise(capture.creeLe);
  return capture.note === '' ? date : `${date} · ${capture.note}`;
}
