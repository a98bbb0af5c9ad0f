/** Which focused element keeps the window's keys for itself. */

const CHAMPS_SANS_TEXTE = new Set(['button', 'checkbox', 'color', 'file', 'hidden', 'image', 'radio', 'range', 'reset', 'submit']);

export interface ElementFocalise {
  tagName: string;
  type?: string;
  isContentEditable?: boolean;
}

/** True in a text field, a text area or editable content: there Ctrl+C copies the typed text. */
export function estChampTexte(element: ElementFocalise | null): boolean {
  if (element === null) return false;
  if (element.isContentEditable === true) return true;
  const balise = element.tagName.toUpperCase();
  if (balise === 'TEXTAREA') return true;
  return balise === 'INPUT' && !CHAMPS_SANS_TEXTE.has((element.type ?? 'text').toLowerCase());
}
