/**
 * A fake core built from the contract file, of the same shape as the host object that the native
 * host injects. `creerFauxCoeur` references nothing outside its own body, so that the browser
 * tests can inject its source text as an init script.
 */
import type { EvenementHote, HotePixomare, OptionsConfirmation } from '../src/commun/hote';

export type Genre = 'id' | 'u32' | 'entier' | 'nombre' | 'texte' | 'booleen' | 'objet' | 'liste' | 'json';

export interface ArgumentContrat {
  cle: string;
  genre: Genre;
  optionnel: boolean;
}

export interface CommandeContrat {
  nom: string;
  arguments: ArgumentContrat[];
  reponse: 'json' | 'octets';
  synchrone: boolean;
  enveloppe: boolean;
}

export interface EvenementContrat {
  nom: string;
  charge: string;
  cible: string;
}

export interface Contrat {
  commandes: CommandeContrat[];
  evenements: EvenementContrat[];
  csp: Record<string, string>;
}

export interface AppelRecu {
  nom: string;
  args: Record<string, unknown>;
}

export interface OptionsFauxCoeur {
  label: string;
  /** Answers by command name, replacing the defaults; a text starting with "!" rejects with the rest. */
  reponses?: Record<string, unknown>;
  /** What the confirmation box answers. */
  confirmation?: boolean;
}

export interface FauxCoeur extends HotePixomare {
  appels: AppelRecu[];
  confirmations: { message: string; options: OptionsConfirmation }[];
  deplacements: number;
  /** Answer for a command: a value, or a function of the arguments (which may throw to reject). */
  repondre(nom: string, reponse: unknown): void;
  /** Delivers an event as the core would: only when this window is among its targets. */
  emettre(evenement: string, charge: unknown): void;
}

export function creerFauxCoeur(contrat: Contrat, options: OptionsFauxCoeur): FauxCoeur {
  const commandes = new Map(contrat.commandes.map((c) => [c.nom, c]));
  const evenements = new Map(contrat.evenements.map((e) => [e.nom, e]));
  const ecouteurs = new Map<string, Set<(e: EvenementHote) => void>>();

  const aucunRaccourci = { type: 'aucun', combinaison: '', defautType: 'aucun', defaut: '', etat: 'enregistre', motif: null };
  const reglages = {
    micro: true, sonSysteme: false, curseur: true, microId: null, sortieId: null, volumeMicro: 1, volumeSon: 1,
    camera: false, cameraId: null, cameraTaille: 'moyenne', cameraMiroir: true, cameraPlace: null, onde: true,
    trainee: true, curseurTaille: 1, touches: 'raccourcis', zoomAuto: false, curseurLisse: false,
  };
  const defauts: Record<string, unknown> = {
    captures_etat_raccourci: Object.fromEntries(
      ['principal', 'secondaire', 'derniere', 'texte', 'video', 'ecran'].map((c) => [c, aucunRaccourci]),
    ),
    captures_selection_infos: { largeur: 1920, hauteur: 1080, echelle: 1, delaiMs: null, mode: 'image' },
    captures_selection_fenetres: [],
    captures_selection_loupe: () => new ArrayBuffer(908),
    captures_selection_prendre: () => new ArrayBuffer(0),
    captures_selection_garder: true,
    captures_lister: [],
    captures_dossier: '/tmp/pixomare/captures',
    captures_ouvrir_dossier: '/tmp/pixomare/captures',
    vignettes_lister: { cartes: [], dessus: false },
    vignette_glisser: { depose: false, dureeMs: 0 },
    vignettes_actives: true,
    vignettes_avec_pastille: false,
    pastille_contractee: false,
    epingle_taille: 100,
    video_peripheriques: { micros: [], sorties: [], microDefaut: null, sortieDefaut: null },
    video_etat: {
      phase: 'aucun', reste: 0, actifMs: 0, avertissement: null, niveaux: { micro: 0, son: 0 }, notes: [],
      cameras: [], cible: null, zoom: false, projecteur: false, outil: 'souris', raccourcisEffets: ['', '', ''],
    },
    video_reglages: reglages,
    video_regler: (args: Record<string, unknown>) => args.reglages,
    video_dossier: '/tmp/pixomare/videos',
    video_ouvrir_dossier: '/tmp/pixomare/videos',
    video_bulle_config: { cameraId: null, miroir: true, diametre: 200 },
    video_scenes: { scenes: [], illisibles: [] },
    video_scene_enregistrer: { etat: 'enregistree' },
    video_scene_appliquer: reglages,
    demarrage_lire: true,
    demarrage_regler: (args: Record<string, unknown>) => args.actif,
    vignettes_activer: (args: Record<string, unknown>) => args.actif,
    vignettes_ranger_avec_pastille: (args: Record<string, unknown>) => args.actif,
    maj_etat: { disponible: null, verifiee: null, erreur: null, dev: false },
    maj_rechercher: { disponible: null, verifiee: null, erreur: null, dev: false },
    pixomare_instance: { dev: false, dataDir: '/tmp/pixomare' },
  };
  const reponses: Record<string, unknown> = { ...defauts, ...(options.reponses ?? {}) };

  function defautGenre(genre: Genre, v: unknown): string | null {
    const entier = typeof v === 'number' && Number.isInteger(v);
    switch (genre) {
      case 'id':
      case 'entier':
        return entier ? null : 'un entier est attendu';
      case 'u32':
        return entier && (v as number) >= 0 && (v as number) <= 0xffffffff ? null : 'un entier de 0 à 4294967295 est attendu';
      case 'nombre':
        return typeof v === 'number' && Number.isFinite(v) ? null : 'un nombre est attendu';
      case 'texte':
        return typeof v === 'string' ? null : 'un texte est attendu';
      case 'booleen':
        return typeof v === 'boolean' ? null : 'un booléen est attendu';
      case 'objet':
        return v !== null && typeof v === 'object' && !Array.isArray(v) ? null : 'un objet est attendu';
      case 'liste':
        return Array.isArray(v) ? null : 'une liste est attendue';
      case 'json':
        return null;
    }
  }

  function ciblee(cible: string, label: string): boolean {
    if (cible === 'tous') return true;
    if (cible.endsWith('*')) return label.startsWith(cible.slice(0, -1));
    return cible === label;
  }

  const coeur: FauxCoeur = {
    label: options.label,
    appels: [],
    confirmations: [],
    deplacements: 0,

    invoke(nom, argsBruts) {
      const commande = commandes.get(nom);
      if (commande === undefined) {
        return Promise.reject(`La commande ${nom} n'est pas disponible dans cette version.`);
      }
      // The real channel carries JSON: keys holding undefined vanish on the way.
      const args = JSON.parse(JSON.stringify(argsBruts ?? {})) as Record<string, unknown>;
      coeur.appels.push({ nom, args });
      for (const a of commande.arguments) {
        const v = args[a.cle];
        if (v === undefined || v === null) {
          if (a.optionnel) continue;
          return Promise.reject(`invalid args \`${a.cle}\` for command \`${nom}\`: missing field`);
        }
        const faute = defautGenre(a.genre, v);
        if (faute !== null) {
          return Promise.reject(`invalid args \`${a.cle}\` for command \`${nom}\`: ${faute}`);
        }
      }
      let reponse = Object.prototype.hasOwnProperty.call(reponses, nom) ? reponses[nom] : null;
      try {
        if (typeof reponse === 'function') reponse = (reponse as (a: Record<string, unknown>) => unknown)(args);
      } catch (e) {
        return Promise.reject(typeof e === 'string' ? e : String(e));
      }
      if (typeof reponse === 'string' && reponse.startsWith('!')) {
        return Promise.reject(reponse.slice(1));
      }
      if (commande.reponse === 'octets') {
        // A test may hold a raw answer back: the promise must still give bytes.
        return Promise.resolve(reponse).then((r) =>
          r instanceof ArrayBuffer ? r : Promise.reject(`${nom} : la réponse du faux cœur n'est pas faite d'octets`),
        );
      }
      return Promise.resolve(reponse);
    },

    listen(evenement, gestionnaire) {
      if (!evenements.has(evenement)) {
        return Promise.reject(`événement inconnu : ${evenement}`);
      }
      let liste = ecouteurs.get(evenement);
      if (liste === undefined) {
        liste = new Set();
        ecouteurs.set(evenement, liste);
      }
      const enregistre = (e: EvenementHote) => gestionnaire(e);
      liste.add(enregistre);
      return Promise.resolve(() => {
        liste.delete(enregistre);
      });
    },

    urlAsset(chemin) {
      return `asset://localhost/${encodeURIComponent(chemin)}`;
    },

    demarrerDeplacement() {
      coeur.deplacements += 1;
      return Promise.resolve();
    },

    confirmer(message, opts) {
      coeur.confirmations.push({ message, options: opts });
      return Promise.resolve(options.confirmation ?? false);
    },

    repondre(nom, reponse) {
      reponses[nom] = reponse;
    },

    emettre(evenement, chargeUtile) {
      const e = evenements.get(evenement);
      if (e === undefined) throw new Error(`événement inconnu : ${evenement}`);
      if (!ciblee(e.cible, coeur.label)) return;
      for (const g of [...(ecouteurs.get(evenement) ?? [])]) {
        g({ event: evenement, payload: chargeUtile });
      }
    },
  };
  return coeur;
}

/** Script text that installs the fake core as the page's host object before any page script runs. */
export function scriptFauxCoeur(contrat: Contrat, options: OptionsFauxCoeur): string {
  return `window.__PIXOMARE__ = (${creerFauxCoeur.toString()})(${JSON.stringify(contrat)}, ${JSON.stringify(options)});`;
}
