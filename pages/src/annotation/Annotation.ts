/** The annotation module as the pages use it: the editor, its toolbar, its state and its helpers. */
export { CanevasAnnotation, type OperationsCanevas, type ProprietesCanevas } from './CanevasAnnotation';
export { BarreAnnotation, type ProprietesBarre } from './BarreAnnotation';
export { utiliserEdition, type Edition } from './edition';
export { tirerPoignee, type IdPoignee } from './formes';
export { COULEURS, OUTILS, TAILLES, TAMPONS, type Outil } from './outils';
export type { ImageAnnotee } from './rendu';
export { CLE_STYLE, type Choix } from './style';
export * from './geometrie';
export { Bouton, variantesBouton } from '../ui/bouton';
export { cn } from '../commun/classes';
