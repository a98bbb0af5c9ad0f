/** Key caps of a stored shortcut combination. No React, no DOM. */

const AFFICHAGE = new Map([
  ['Shift', 'Maj'],
  ['Super', 'Win'],
  ['Bouton4', 'Bouton 4'],
  ['Bouton5', 'Bouton 5'],
  ['Molette', 'Clic molette'],
]);

/** One text per key cap, in the combination's order. */
export function touchesAffichees(combinaison: string): string[] {
  return combinaison
    .split('+')
    .filter((partie) => partie !== '')
    .map((partie) => AFFICHAGE.get(partie) ?? partie);
}
