/**
 * The pages' only road to the core: one wrapper per command a page calls, one subscription per
 * event a page listens to, and the small helpers every page shares. Wrappers return the host's
 * promise as it is: no time-out, retry, cache or conversion; failures reach the caller.
 */
import { dansLeCadre, hote, hoteRequis, type EvenementHote } from './hote';
import type {
  Capture,
  CaseRaccourci,
  Camera,
  ConfigBulle,
  DossierChoisi,
  EtatsRaccourcis,
  FaconDefilement,
  FenetreSelection,
  Fond,
  Forme,
  GlisserFini,
  IdCapture,
  InfosEpingle,
  InfosSelection,
  ListeScenes,
  ModeSelection,
  OutilVideo,
  Peripheriques,
  PileVignettes,
  ProgressionDefile,
  Recadrage,
  Reglages,
  ResultatScene,
  SectionPrincipale,
  Survol,
  Trait,
  TypeDeclencheur,
  VueEtatVideo,
  VueMaj,
  ZoneCss,
} from './types';

export { dansLeCadre };
export type { EvenementHote };

function appeler<T>(nom: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return hoteRequis(`Commande ${nom}`).invoke(nom, args) as Promise<T>;
  } catch (e) {
    return Promise.reject(e);
  }
}

// Shortcut slots.
export const capturesEtatRaccourci = () => appeler<EtatsRaccourcis>('captures_etat_raccourci');
export const capturesSuspendreRaccourci = (suspendu: boolean) =>
  appeler<EtatsRaccourcis>('captures_suspendre_raccourci', { suspendu });
export const capturesReglerRaccourci = (caseRaccourci: CaseRaccourci, type: TypeDeclencheur, combinaison: string) =>
  appeler<EtatsRaccourcis>('captures_regler_raccourci', { case: caseRaccourci, type, combinaison });

// Selection overlay.
export const capturesOuvrirSelection = () => appeler<null>('captures_ouvrir_selection');
export const capturesOuvrirSelectionTexte = () => appeler<null>('captures_ouvrir_selection_texte');
export const capturesSelectionTexte = (trace: number) => appeler<null>('captures_selection_texte', { trace });
export const capturesCopierTexte = (id: IdCapture) => appeler<null>('captures_copier_texte', { id });
export const capturesSelectionInfos = () => appeler<InfosSelection>('captures_selection_infos');
/** Raw bytes: a 24-bit BMP of the zone, or no bytes in text mode. */
export const capturesSelectionPrendre = (zone: ZoneCss, facteur: number, trace: number, fenetre?: number | null) =>
  appeler<ArrayBuffer>('captures_selection_prendre', { zone, facteur, trace, fenetre: fenetre ?? null });
export const capturesSelectionFenetres = () => appeler<FenetreSelection[]>('captures_selection_fenetres');
/** Raw bytes: cursor x, y and 15 x 15 RGBA pixels. */
export const capturesSelectionLoupe = () => appeler<ArrayBuffer>('captures_selection_loupe');
/**
 * The frozen monitor as a picture (PNG), physical pixels: loaded by address under the page's own
 * origin, as bytes the web view decodes itself, and answered to the overlay's window only. One
 * address per page life, so no cache ever gives an older opening's screen.
 */
export const urlFondSelection = () => `/coeur/selection-fond.png?ouverture=${encodeURIComponent(String(performance.timeOrigin))}`;
export const capturesSelectionCurseur = (dx: number, dy: number) =>
  appeler<null>('captures_selection_curseur', { dx, dy });
export const capturesSelectionPrete = () => appeler<null>('captures_selection_prete');
export const capturesSelectionGarder = (trace: number) => appeler<boolean>('captures_selection_garder', { trace });
export const capturesSelectionAnnuler = () => appeler<null>('captures_selection_annuler');
export const capturesSelectionJeter = () => appeler<null>('captures_selection_jeter');
export const capturesSelectionDefiler = (facon: FaconDefilement) =>
  appeler<null>('captures_selection_defiler', { facon });
export const capturesSelectionArreter = () => appeler<null>('captures_selection_arreter');
export const capturesSelectionEnregistrer = (formes: Forme[], rendu?: string | null, epingler?: boolean) =>
  appeler<null>('captures_selection_enregistrer', { formes, rendu: rendu ?? null, epingler: epingler ?? false });
export const capturesSelectionEcranEntier = () => appeler<Capture>('captures_selection_ecran_entier');
export const capturesEcranEntier = () => appeler<Capture>('captures_ecran_entier');
export const capturesDiffereAnnuler = () => appeler<null>('captures_differe_annuler');

// The library.
export const capturesLister = (recherche?: string | null) =>
  appeler<Capture[]>('captures_lister', { recherche: recherche ?? null });
export const capturesNoter = (id: IdCapture, note: string) => appeler<null>('captures_noter', { id, note });
export const capturesRenommer = (id: IdCapture, titre: string) => appeler<null>('captures_renommer', { id, titre });
export const capturesModifier = (
  id: IdCapture,
  formes: Forme[],
  recadrage?: Recadrage | null,
  fond?: Fond | null,
  orientation?: number | null,
  rendu?: string | null,
) =>
  appeler<Capture>('captures_modifier', {
    id,
    formes,
    recadrage: recadrage ?? null,
    fond: fond ?? null,
    orientation: orientation ?? null,
    rendu: rendu ?? null,
  });
export const capturesSupprimer = (id: IdCapture) => appeler<null>('captures_supprimer', { id });
export const capturesCopierCouleur = (couleur: string) => appeler<null>('captures_copier_couleur', { couleur });
export const capturesCopier = (id: IdCapture) => appeler<null>('captures_copier', { id });
export const capturesCopierPlusieurs = (ids: IdCapture[]) => appeler<null>('captures_copier_plusieurs', { ids });
export const capturesDossier = () => appeler<string>('captures_dossier');
export const capturesOuvrirDossier = () => appeler<string>('captures_ouvrir_dossier');
export const capturesMontrer = (id: IdCapture) => appeler<null>('captures_montrer', { id });
export const capturesMenu = (id: IdCapture) => appeler<null>('captures_menu', { id });
export const capturesChoisirDossier = () => appeler<DossierChoisi | null>('captures_choisir_dossier');
export const capturesDeplacerDossier = (cible: string) => appeler<string>('captures_deplacer_dossier', { cible });

// Thumbnail stack.
export const vignettesLister = () => appeler<PileVignettes>('vignettes_lister');
export const vignetteFermer = (id: IdCapture) => appeler<null>('vignette_fermer', { id });
export const vignettesToutFermer = () => appeler<null>('vignettes_tout_fermer');
export const vignetteGlisser = (id: IdCapture) => appeler<GlisserFini>('vignette_glisser', { id });
export const vignettesActives = () => appeler<boolean>('vignettes_actives');
export const vignettesActiver = (actif: boolean) => appeler<boolean>('vignettes_activer', { actif });
export const vignettesAvecPastille = () => appeler<boolean>('vignettes_avec_pastille');
export const vignettesRangerAvecPastille = (actif: boolean) =>
  appeler<boolean>('vignettes_ranger_avec_pastille', { actif });

// Pins.
export const epingleInfos = () => appeler<InfosEpingle>('epingle_infos');
export const epingleTaille = (pourcent: number, ancreX: number, ancreY: number) =>
  appeler<number>('epingle_taille', { pourcent, ancreX, ancreY });
export const epingleCopier = () => appeler<null>('epingle_copier');
export const epingleMenu = () => appeler<null>('epingle_menu');
export const epingleFermer = () => appeler<null>('epingle_fermer');
export const epingleOuvrir = (id: IdCapture) => appeler<null>('epingle_ouvrir', { id });

// Pill.
export const pastilleRanger = () => appeler<null>('pastille_ranger');
export const pastilleMenuDiffere = () => appeler<null>('pastille_menu_differe');
export const pastilleFilmer = () => appeler<null>('pastille_filmer');
export const pastilleContractee = () => appeler<boolean>('pastille_contractee');
export const pastilleContracter = (contractee: boolean) => appeler<null>('pastille_contracter', { contractee });

// Main window.
export const principaleOuvrir = (section: SectionPrincipale) => appeler<null>('principale_ouvrir', { section });
export const principaleModifier = (id: IdCapture) => appeler<null>('principale_modifier', { id });

// Recording.
export const videoDemarrer = (zone: ZoneCss | null | undefined, facteur: number, fenetre?: number | null) =>
  appeler<null>('video_demarrer', { zone: zone ?? null, facteur, fenetre: fenetre ?? null });
export const videoLancer = () => appeler<null>('video_lancer');
export const videoPeripheriques = () => appeler<Peripheriques>('video_peripheriques');
export const videoArreter = () => appeler<null>('video_arreter');
export const videoAbandonner = () => appeler<null>('video_abandonner');
export const videoPauser = (pause: boolean) => appeler<null>('video_pauser', { pause });
export const videoEffet = (zoom: boolean) => appeler<null>('video_effet', { zoom });
export const videoOutil = (outil: OutilVideo) => appeler<null>('video_outil', { outil });
export const videoDessin = (traits: Trait[]) => appeler<null>('video_dessin', { traits });
export const videoEtat = () => appeler<VueEtatVideo>('video_etat');
export const videoReglages = () => appeler<Reglages>('video_reglages');
export const videoRegler = (reglages: Reglages) => appeler<Reglages>('video_regler', { reglages });
export const videoDossier = () => appeler<string>('video_dossier');
export const videoOuvrirDossier = () => appeler<string>('video_ouvrir_dossier');
export const videoGif = (id: IdCapture) => appeler<string>('video_gif', { id });
export const videoBulleConfig = () => appeler<ConfigBulle>('video_bulle_config');
export const videoBulleCameras = (cameras: Camera[]) => appeler<null>('video_bulle_cameras', { cameras });
/** dx, dy: pointer travel since the drag began, in page pixels. */
export const videoBulleDeplacer = (dx: number, dy: number, fini: boolean) =>
  appeler<null>('video_bulle_deplacer', { dx, dy, fini });
export const videoBullePerdue = (motif: string) => appeler<null>('video_bulle_perdue', { motif });
export const videoScenes = () => appeler<ListeScenes>('video_scenes');
export const videoSceneEnregistrer = (nom: string, aTracer: boolean, remplacer: boolean) =>
  appeler<ResultatScene>('video_scene_enregistrer', { nom, aTracer, remplacer });
export const videoSceneRenommer = (id: number, nom: string) => appeler<null>('video_scene_renommer', { id, nom });
export const videoSceneSupprimer = (id: number) => appeler<null>('video_scene_supprimer', { id });
export const videoSceneAppliquer = (id: number) => appeler<Reglages>('video_scene_appliquer', { id });

// Shell.
export const demarrageLire = () => appeler<boolean>('demarrage_lire');
export const demarrageRegler = (actif: boolean) => appeler<boolean>('demarrage_regler', { actif });
export const majEtat = () => appeler<VueMaj>('maj_etat');
export const majRechercher = () => appeler<VueMaj>('maj_rechercher');
export const majInstaller = () => appeler<null>('maj_installer');

// Events. A subscription resolves with the function that ends it.

type FinEcoute = Promise<() => void>;

function ecouter(nom: string, gestionnaire: (e: EvenementHote) => void): FinEcoute {
  try {
    return hoteRequis(`Écoute de ${nom}`).listen(nom, gestionnaire);
  } catch (e) {
    return Promise.reject(e);
  }
}

const charge =
  <T>(g: (charge: T) => void) =>
  (e: EvenementHote) =>
    g(e.payload as T);

/** Receives the whole event record; its payload means nothing. */
export const ecouterCapturesChangee = (g: (e: EvenementHote) => void) => ecouter('captures://changee', g);
export const ecouterCapturesRaccourci = (g: (etats: EtatsRaccourcis) => void) =>
  ecouter('captures://raccourci', charge(g));
export const ecouterCapturesMode = (g: (mode: ModeSelection) => void) => ecouter('captures://mode', charge(g));
export const ecouterCapturesErreur = (g: (texte: string) => void) => ecouter('captures://erreur', charge(g));
export const ecouterCapturesInfo = (g: (texte: string) => void) => ecouter('captures://info', charge(g));
export const ecouterCapturesDefile = (g: (progression: ProgressionDefile) => void) =>
  ecouter('captures://defile', charge(g));
/** Seconds left, or null when the delayed capture ends or is cancelled. */
export const ecouterCapturesDiffere = (g: (secondes: number | null) => void) =>
  ecouter('captures://differe', charge(g));
export const ecouterEpingleOrigine = (g: () => void) => ecouter('epingle://origine', () => g());
export const ecouterVignettesReglage = (g: (actif: boolean) => void) => ecouter('vignettes://reglage', charge(g));
export const ecouterVignettesPile = (g: (pile: PileVignettes) => void) => ecouter('vignettes://pile', charge(g));
export const ecouterVideoEtat = (g: (vue: VueEtatVideo) => void) => ecouter('video://etat', charge(g));
export const ecouterVideoOutil = (g: (outil: 'pointeur' | 'crayon') => void) => ecouter('video://outil', charge(g));
export const ecouterVideoSurvol = (g: (survol: Survol) => void) => ecouter('video://survol', charge(g));
export const ecouterVideoBulle = (g: (config: ConfigBulle) => void) => ecouter('video://bulle', charge(g));
export const ecouterVideoScenes = (g: () => void) => ecouter('video://scenes', () => g());
export const ecouterMajEtat = (g: (vue: VueMaj) => void) => ecouter('maj://etat', charge(g));

// Helpers.

/** Asks the user to confirm; true only for an explicit "Confirmer". */
export async function confirmer(message: string): Promise<boolean> {
  const h = hote();
  if (h === undefined) {
    return window.confirm(message);
  }
  const reponse = await h.confirmer(message, {
    titre: 'Pixomare',
    genre: 'avertissement',
    ok: 'Confirmer',
    annuler: 'Annuler',
  });
  return reponse === true;
}

/** The text a page shows for a failure: the core's own texts pass unchanged. */
export function texteErreur(raison: unknown): string {
  if (typeof raison === 'string') {
    return raison;
  }
  if (raison instanceof Error) {
    return raison.message;
  }
  return 'Erreur inattendue.';
}

/**
 * URL of a capture or video file; the version (a capture's `modifieLe`) makes an edited
 * capture's files bypass the page's cache.
 */
export function urlFichierCapture(chemin: string, version: string): string {
  return `${hoteRequis('Adresse de fichier').urlAsset(chemin)}?v=${encodeURIComponent(version)}`;
}

/** m:ss below an hour, h:mm:ss from an hour on. */
export function dureeLisible(ms: number): string {
  const total = Number.isFinite(ms) && ms > 0 ? Math.floor(ms / 1000) : 0;
  const h = Math.floor(total / 3600);
  const m = Math.floor((total % 3600) / 60);
  const s = String(total % 60).padStart(2, '0');
  return h > 0 ? `${h}:${String(m).padStart(2, '0')}:${s}` : `${m}:${s}`;
}

/** For the calls whose failures a page deliberately ignores (drawing strokes, camera bubble). */
export function sansAttendre(appel: Promise<unknown>): void {
  appel.catch(() => undefined);
}
