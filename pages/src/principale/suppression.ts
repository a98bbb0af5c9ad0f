/** Deleting several captures one after the other. No React, no DOM. */
import type { Capture } from '../commun/types';

export interface BilanSuppression {
  supprimees: number;
  /** The first capture that could not be deleted, with the reason; the run stopped there. */
  echec: { capture: Capture; raison: unknown } | null;
}

/** Each call waits for the previous one; the first failure ends the run. */
export async function supprimerEnSuite(
  captures: readonly Capture[],
  supprimer: (capture: Capture) => Promise<unknown>,
): Promise<BilanSuppression> {
  let supprimees = 0;
  for (const capture of captures) {
    try {
      await supprimer(capture);
    } catch (raison) {
      return { supprimees, echec: { capture, raison } };
    }
    supprimees += 1;
  }
  return { supprimees, echec: null };
}
