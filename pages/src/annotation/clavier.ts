/** What the editor's keys do. Pure: the caller hands in the key's fields. */
import { OUTILS, type Outil } from './outils';

export interface Touche {
  key: string;
  ctrlKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
  metaKey: boolean;
}

export type ActionClavier = 'annuler' | 'retablir' | 'supprimer' | 'dechoisir';

/** The edition state's keys; null lets the key pass on to the page. */
export function actionEdition(t: Touche, formeChoisie: boolean): ActionClavier | null {
  const lettre = t.key.toLowerCase();
  if (t.ctrlKey && lettre === 'z') return t.shiftKey ? 'retablir' : 'annuler';
  if (t.ctrlKey && lettre === 'y') return 'retablir';
  if (!formeChoisie) return null;
  if (t.key === 'Delete' || t.key === 'Backspace') return 'supprimer';
  if (t.key === 'Escape') return 'dechoisir';
  return null;
}

/** The tool a key chooses, in either case, without Ctrl, Alt or the system key. */
export function outilDeTouche(t: Touche): Outil | null {
  if (t.ctrlKey || t.altKey || t.metaKey || t.key.length !== 1) return null;
  const lettre = t.key.toUpperCase();
  return OUTILS.find((d) => d.touche === lettre)?.outil ?? null;
}

/** Keys typed into a text field, a text area or an editable element are left alone. */
export function cibleEditable(cible: EventTarget | null): boolean {
  if (cible === null || typeof cible !== 'object' || !('tagName' in cible)) return false;
  const element = cible as { tagName: string; isContentEditable?: boolean };
  return element.tagName === 'INPUT' || element.tagName === 'TEXTAREA' || element.isContentEditable === true;
}
