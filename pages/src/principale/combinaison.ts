/**
 * A key or mouse press turned into the combination text the core checks. Pure: the caller
 * hands in the event's fields and the keyboard layout map.
 */

export interface Modificateurs {
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  metaKey: boolean;
}

export interface ToucheAppuyee extends Modificateurs {
  key: string;
  code: string;
}

/** What the user's layout prints on each physical key, by key code. */
export interface CarteClavier {
  get(code: string): string | undefined;
}

const MODIFICATEURS = new Set(['Control', 'Alt', 'Shift', 'Meta', 'AltGraph']);

// Keys whose code names them whatever the layout.
const CODE_DIRECT =
  /^(Digit[0-9]|F[0-9]{1,2}|ArrowUp|ArrowDown|ArrowLeft|ArrowRight|Numpad.*|Space|Enter|Tab|Backspace|Delete|Insert|Home|End|PageUp|PageDown|PrintScreen|Pause)$/;

export function estModificateur(key: string): boolean {
  return MODIFICATEURS.has(key);
}

export function modificateurTenu(m: Modificateurs): boolean {
  return m.ctrlKey || m.altKey || m.shiftKey || m.metaKey;
}

function avecModificateurs(m: Modificateurs, partie: string): string {
  const parties: string[] = [];
  if (m.ctrlKey) parties.push('Ctrl');
  if (m.altKey) parties.push('Alt');
  if (m.shiftKey) parties.push('Shift');
  if (m.metaKey) parties.push('Super');
  parties.push(partie);
  return parties.join('+');
}

/** The combination of a key press; null for a modifier alone or a key that names nothing sure. */
export function combinaisonClavier(t: ToucheAppuyee, carte: CarteClavier | null): string | null {
  if (estModificateur(t.key)) return null;
  if (CODE_DIRECT.test(t.code)) return avecModificateurs(t, t.code);
  const imprime = (carte === null ? undefined : carte.get(t.code)) ?? t.key;
  if (!/^[a-zA-Z]$/.test(imprime)) return null;
  return avecModificateurs(t, `Key${imprime.toUpperCase()}`);
}

const BOUTONS = new Map([
  [1, 'Molette'],
  [3, 'Bouton4'],
  [4, 'Bouton5'],
]);

/** The combination of a press of mouse button `bouton` (as `MouseEvent.button` numbers it). */
export function combinaisonSouris(bouton: number, m: Modificateurs): string | null {
  const nom = BOUTONS.get(bouton);
  return nom === undefined ? null : avecModificateurs(m, nom);
}
