/** Records exchanged with the core, with their JSON keys. */

export type IdCapture = number;

export interface Recadrage {
  x: number;
  y: number;
  largeur: number;
  hauteur: number;
}

export interface Fond {
  /** Top-left and bottom-right colours of the diagonal gradient, "#rrggbb". */
  couleurs: [string, string];
  /** Percent of the longer side, 0 to 25. */
  marge: number;
  /** Percent of the shorter side, 0 to 10. */
  arrondi: number;
  ombre: boolean;
}

interface StyleForme {
  couleur?: string;
  taille?: number;
}

export type TypeSegment = 'fleche' | 'ligne' | 'surligneur';
export type TypeCadre = 'rectangle' | 'ellipse' | 'pixellisation' | 'projecteur' | 'loupe';

export interface FormeSegment extends StyleForme {
  type: TypeSegment;
  x1: number;
  y1: number;
  x2: number;
  y2: number;
}

export interface FormeCadre extends StyleForme {
  type: TypeCadre;
  x: number;
  y: number;
  largeur: number;
  hauteur: number;
}

export interface FormeCrayon extends StyleForme {
  type: 'crayon';
  /** Flat list x0, y0, x1, y1, ... */
  points: number[];
}

export interface FormeTexte extends StyleForme {
  type: 'texte';
  x: number;
  y: number;
  texte: string;
}

export interface FormeEtape extends StyleForme {
  type: 'etape';
  x: number;
  y: number;
  numero: number;
}

export interface FormeTampon extends StyleForme {
  type: 'tampon';
  x: number;
  y: number;
  symbole: string;
}

export type Forme = FormeSegment | FormeCadre | FormeCrayon | FormeTexte | FormeEtape | FormeTampon;

export interface Capture {
  id: IdCapture;
  creeLe: string;
  /** Changes on every edit; serves as the version of the capture's files. */
  modifieLe: string;
  origine: string;
  rendu: string;
  vignette: string;
  largeur: number;
  hauteur: number;
  ecran: string;
  echelle: number;
  fenetre: string;
  application: string;
  note: string;
  formes: Forme[];
  recadrage: Recadrage | null;
  texte: string | null;
  fond: Fond | null;
  /** Present only for a video. */
  dureeMs: number | null;
  orientation: number;
}

/** A zone in page pixels of the selection overlay, always sent with its page-to-screen factor. */
export interface ZoneCss {
  x: number;
  y: number;
  largeur: number;
  hauteur: number;
}

export type CaseRaccourci = 'principal' | 'secondaire' | 'derniere' | 'texte' | 'video' | 'ecran';
export type TypeDeclencheur = 'clavier' | 'souris' | 'aucun';

export interface EtatRaccourci {
  type: TypeDeclencheur;
  combinaison: string;
  defautType: TypeDeclencheur;
  defaut: string;
  etat: 'enregistre' | 'indisponible';
  motif: string | null;
}

export type EtatsRaccourcis = Record<CaseRaccourci, EtatRaccourci>;

export type ModeSelection = 'image' | 'texte' | 'video';

export interface InfosSelection {
  largeur: number;
  hauteur: number;
  echelle: number | null;
  delaiMs: number | null;
  mode: ModeSelection;
}

/** A window offered on the overlay, in screen pixels of the overlay's monitor. */
export interface FenetreSelection {
  x: number;
  y: number;
  largeur: number;
  hauteur: number;
  bureau: [number, number];
  titre: string;
}

export type FaconDefilement = 'bas' | 'haut' | 'droite' | 'manuel';

export interface ProgressionDefile {
  vues: number;
  longueur: number;
  perdue: boolean;
}

export interface DossierChoisi {
  cible: string;
  fichiers: number;
}

export interface PileVignettes {
  cartes: Capture[];
  dessus: boolean;
}

export interface GlisserFini {
  depose: boolean;
  dureeMs: number;
}

export interface InfosEpingle {
  id: IdCapture;
  rendu: string;
  version: string;
  pourcent: number;
}

export type SectionPrincipale = 'galerie' | 'reglages';

export interface Peripherique {
  id: string;
  nom: string;
}

export interface Peripheriques {
  micros: Peripherique[];
  sorties: Peripherique[];
  microDefaut: string | null;
  sortieDefaut: string | null;
}

export type TailleCamera = 'petite' | 'moyenne' | 'grande';
export type Touches = 'aucune' | 'raccourcis' | 'toutes';

export interface Reglages {
  micro: boolean;
  sonSysteme: boolean;
  curseur: boolean;
  microId: string | null;
  sortieId: string | null;
  volumeMicro: number;
  volumeSon: number;
  camera: boolean;
  cameraId: string | null;
  cameraTaille: TailleCamera;
  cameraMiroir: boolean;
  cameraPlace: [number, number] | null;
  onde: boolean;
  trainee: boolean;
  curseurTaille: number;
  touches: Touches;
  zoomAuto: boolean;
  curseurLisse: boolean;
}

export type Mise = Omit<Reglages, 'curseur'>;

export interface Ecran {
  nom: string;
  position: [number, number];
  taille: [number, number];
}

export type Cible =
  | { genre: 'ecran'; ecran: Ecran }
  | { genre: 'zone'; ecran: Ecran; zone: [number, number, number, number] }
  | { genre: 'aTracer' };

export interface Donnees {
  cible: Cible;
  mise: Mise;
}

export interface Scene extends Donnees {
  id: number;
  nom: string;
  maj: string;
}

export interface SceneIllisible {
  id: number;
  nom: string;
  motif: string;
}

export interface ListeScenes {
  scenes: Scene[];
  illisibles: SceneIllisible[];
}

export interface ResultatScene {
  etat: 'enregistree' | 'nomPris';
}

export type OutilVideo = 'souris' | 'pointeur' | 'crayon';
export type PhaseVideo = 'aucun' | 'prepare' | 'decompte' | 'filme' | 'pause';

export interface Camera {
  id: string;
  nom: string;
}

export interface VueEtatVideo {
  phase: PhaseVideo;
  reste: number;
  actifMs: number;
  avertissement: string | null;
  niveaux: { micro: number; son: number };
  notes: string[];
  cameras: Camera[];
  cible: Cible | null;
  zoom: boolean;
  projecteur: boolean;
  outil: OutilVideo;
  raccourcisEffets: string[];
}

export interface ConfigBulle {
  cameraId: string | null;
  miroir: boolean;
  /** Screen pixels. */
  diametre: number;
}

/** One stroke of the recording's drawing overlay, in device pixels of the drawing window. */
export interface Trait {
  outil: 'stylo' | 'fleche' | 'rectangle';
  /** Red, green, blue, each 0 to 1. */
  couleur: [number, number, number];
  epaisseur: number;
  points: [number, number][];
  largeurs?: number[];
  opacite?: number;
}

export type Survol = 'normale' | 'effacee' | 'rendue';

export interface VueMaj {
  disponible: string | null;
  verifiee: string | null;
  erreur: string | null;
  dev: boolean;
}
