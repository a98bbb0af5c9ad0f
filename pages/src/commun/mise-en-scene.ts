/** Recording set-up helpers shared by the recording bar, the camera bubble and the settings. */
import type { Cible, Donnees } from './types';

export const NOTE_MICRO = "Le micro choisi n'est plus branché : micro par défaut.";
export const NOTE_SORTIE = "La sortie son choisie n'est plus branchée : sortie par défaut.";
export const NOTE_CAMERA = "La caméra choisie n'est plus branchée : caméra par défaut.";

export const CHOIX_AUCUN = 'aucun';
export const CHOIX_DEFAUT = 'defaut';

export interface ChoixPeripherique {
  valeur: string;
  note: string | null;
}

/** The value of a device choice list from the stored flag and device. */
export function choixPeripherique(
  actif: boolean,
  id: string | null,
  presents: readonly { id: string }[],
  note: string = NOTE_MICRO,
): ChoixPeripherique {
  if (!actif) return { valeur: CHOIX_AUCUN, note: null };
  if (id === null) return { valeur: CHOIX_DEFAUT, note: null };
  if (presents.some((p) => p.id === id)) return { valeur: id, note: null };
  return { valeur: CHOIX_DEFAUT, note };
}

export function peripheriqueDuChoix(valeur: string): { actif: boolean; id: string | null } {
  if (valeur === CHOIX_AUCUN) return { actif: false, id: null };
  if (valeur === CHOIX_DEFAUT) return { actif: true, id: null };
  return { actif: true, id: valeur };
}

export interface FileDerniereValeur<T> {
  pousser(valeur: T): void;
  /** Completes when the running drain ends; an already completed promise when none runs. */
  fini(): Promise<void>;
}

/**
 * A send queue that keeps only the latest value: at most one send is in flight, and values
 * pushed meanwhile collapse into the newest one. A failed send goes to `surEchec` and the
 * drain goes on.
 */
export function fileDerniereValeur<T>(
  envoyer: (valeur: T) => Promise<unknown>,
  surEchec: (raison: unknown) => void,
): FileDerniereValeur<T> {
  let enAttente: { valeur: T } | null = null;
  let enCours = false;
  let vidange: Promise<void> = Promise.resolve();

  async function vider(): Promise<void> {
    try {
      while (enAttente !== null) {
        const { valeur } = enAttente;
        enAttente = null;
        try {
          await envoyer(valeur);
        } catch (raison) {
          surEchec(raison);
        }
      }
    } finally {
      // Cleared in the same step as the last check, so a push never lands in a finished drain.
      enCours = false;
    }
  }

  return {
    pousser(valeur) {
      enAttente = { valeur };
      if (!enCours) {
        enCours = true;
        vidange = vider();
      }
    },
    fini() {
      return vidange;
    },
  };
}

export interface FileGlisser<T> {
  /** At the start of a drag: the drag's moves wait for the previous drag's last move. */
  appui(): void;
  pousser(valeur: T): void;
}

/** A latest-value queue for drags; failures are ignored. */
export function fileGlisser<T>(envoyer: (valeur: T) => Promise<unknown>): FileGlisser<T> {
  const file = fileDerniereValeur(envoyer, () => undefined);
  let attente: Promise<void> = Promise.resolve();
  return {
    appui() {
      attente = attente.then(() => file.fini());
    },
    pousser(valeur) {
      void attente.then(() => file.pousser(valeur));
    },
  };
}

/** A volume factor as text: 1 gives "100 %". */
export function pourcentLisible(v: number): string {
  return `${Math.round(v * 100)} %`;
}

export const NOM_SCENE_MAX = 40;

export type ControleNomScene = { nom: string; erreur?: undefined } | { erreur: string; nom?: undefined };

/** Characters are counted as code points, spaces around the name left out. */
export function controlerNomScene(nom: string): ControleNomScene {
  const net = nom.trim();
  const n = [...net].length;
  if (n === 0) return { erreur: 'Donnez un nom à la scène.' };
  if (n > NOM_SCENE_MAX) return { erreur: `${NOM_SCENE_MAX} caractères au plus pour le nom d'une scène.` };
  return { nom: net };
}

export function libelleCible(cible: Pick<Cible, 'genre'>): string {
  return cible.genre === 'ecran' ? 'Cet écran' : 'Cette zone';
}

export type ActionTouche = 'valider' | 'fermer' | 'lancer' | 'abandonner';

export function actionTouche(touche: string, dialogueOuvert: boolean): ActionTouche | null {
  if (touche === 'Enter') return dialogueOuvert ? 'valider' : 'lancer';
  if (touche === 'Escape') return dialogueOuvert ? 'fermer' : 'abandonner';
  return null;
}

function texteCible(cible: Cible): string {
  switch (cible.genre) {
    case 'aTracer':
      return 'Zone à tracer';
    case 'ecran':
      return `Écran entier ${cible.ecran.taille[0]} x ${cible.ecran.taille[1]}`;
    case 'zone':
      return `Zone ${cible.zone[2]} x ${cible.zone[3]}`;
  }
}

/** One-line summary of a stored scene. */
export function resumeScene({ cible, mise }: Donnees): string {
  const micro = mise.micro ? `micro ${pourcentLisible(mise.volumeMicro)}` : 'sans micro';
  const son = mise.sonSysteme ? `son de l'ordinateur ${pourcentLisible(mise.volumeSon)}` : "sans son de l'ordinateur";
  const camera = mise.camera ? `caméra ${mise.cameraTaille}` : 'sans caméra';
  return `${texteCible(cible)} · ${micro}, ${son} · ${camera}`;
}
