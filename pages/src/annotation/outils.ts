/**
 * The annotation tools, colours, sizes and stamps. One table drives the toolbar, the keys, the
 * pointer gestures and the hit reach of every shape type. Pure data: no React, no DOM.
 */
import type { Forme } from '../commun/types';

export type Outil = Forme['type'];

/** How a tool draws: a two-point drag, a free stroke, a click, or a click then typing. */
export type GesteOutil = 'glisser' | 'trait' | 'clic' | 'saisie';

export interface DefinitionOutil {
  outil: Outil;
  libelle: string;
  /** Ligature of the symbols typeface. */
  icone: string;
  /** Key that chooses the tool, in either case. */
  touche: string;
  geste: GesteOutil;
  /** Stroke width in pixels before the size factor and the display scale; 0 when nothing is stroked. */
  epaisseur: number;
}

export const OUTILS: readonly DefinitionOutil[] = [
  { outil: 'fleche', libelle: 'Flèche', icone: 'north_east', touche: 'F', geste: 'glisser', epaisseur: 5 },
  { outil: 'rectangle', libelle: 'Rectangle', icone: 'rectangle', touche: 'R', geste: 'glisser', epaisseur: 4 },
  { outil: 'ellipse', libelle: 'Ellipse', icone: 'circle', touche: 'E', geste: 'glisser', epaisseur: 4 },
  { outil: 'ligne', libelle: 'Ligne', icone: 'horizontal_rule', touche: 'L', geste: 'glisser', epaisseur: 5 },
  { outil: 'crayon', libelle: 'Crayon', icone: 'draw', touche: 'C', geste: 'trait', epaisseur: 4 },
  { outil: 'surligneur', libelle: 'Surligneur', icone: 'ink_highlighter', touche: 'S', geste: 'glisser', epaisseur: 18 },
  { outil: 'texte', libelle: 'Texte', icone: 'title', touche: 'T', geste: 'saisie', epaisseur: 0 },
  { outil: 'etape', libelle: 'Étape numérotée', icone: 'counter_1', touche: 'N', geste: 'clic', epaisseur: 0 },
  { outil: 'pixellisation', libelle: 'Pixellisation', icone: 'blur_on', touche: 'P', geste: 'glisser', epaisseur: 0 },
  { outil: 'projecteur', libelle: 'Projecteur', icone: 'highlight', touche: 'M', geste: 'glisser', epaisseur: 0 },
  { outil: 'loupe', libelle: 'Loupe', icone: 'zoom_in', touche: 'G', geste: 'glisser', epaisseur: 4 },
  { outil: 'tampon', libelle: 'Tampon', icone: 'add_reaction', touche: 'A', geste: 'clic', epaisseur: 0 },
];

const PAR_OUTIL = new Map(OUTILS.map((d) => [d.outil, d]));

export function estOutil(v: unknown): v is Outil {
  return typeof v === 'string' && PAR_OUTIL.has(v as Outil);
}

export function definitionOutil(outil: Outil): DefinitionOutil {
  return PAR_OUTIL.get(outil) as DefinitionOutil;
}

/** Base stroke width of a shape type; an unknown type has none. */
export function epaisseurBase(type: string): number {
  return PAR_OUTIL.get(type as Outil)?.epaisseur ?? 0;
}

/** Text size in pixels before the size factor and the display scale. */
export const TAILLE_TEXTE = 20;

export interface Couleur {
  couleur: string;
  nom: string;
}

export const COULEURS: readonly Couleur[] = [
  { couleur: '#ff3b30', nom: 'Rouge' },
  { couleur: '#ff9500', nom: 'Orange' },
  { couleur: '#ffcc00', nom: 'Jaune' },
  { couleur: '#34c759', nom: 'Vert' },
  { couleur: '#007aff', nom: 'Bleu' },
  { couleur: '#af52de', nom: 'Violet' },
  { couleur: '#1c1c1e', nom: 'Noir' },
  { couleur: '#ffffff', nom: 'Blanc' },
];

export type Taille = 1 | 2 | 3;

export interface DefinitionTaille {
  taille: Taille;
  facteur: number;
  nom: string;
}

export const TAILLES: readonly DefinitionTaille[] = [
  { taille: 1, facteur: 0.6, nom: 'Fine' },
  { taille: 2, facteur: 1, nom: 'Moyenne' },
  { taille: 3, facteur: 1.6, nom: 'Grande' },
];

export interface Tampon {
  symbole: string;
  nom: string;
}

export const TAMPONS: readonly Tampon[] = [
  { symbole: '✅', nom: 'Validé' },
  { symbole: '❌', nom: 'Refusé' },
  { symbole: '⚠️', nom: 'Attention' },
  { symbole: '❓', nom: 'Question' },
  { symbole: '❗', nom: 'Important' },
  { symbole: '👍', nom: "D'accord" },
  { symbole: '👎', nom: "Pas d'accord" },
  { symbole: '⭐', nom: 'Étoile' },
  { symbole: '❤️', nom: 'Cœur' },
  { symbole: '🔥', nom: 'Urgent' },
  { symbole: '👀', nom: 'À regarder' },
  { symbole: '💡', nom: 'Idée' },
];
