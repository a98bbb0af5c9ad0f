/** The one object the native host injects at document start; pages reach the core only through it. */

export interface EvenementHote {
  event: string;
  payload: unknown;
}

export interface OptionsConfirmation {
  titre: string;
  genre: 'avertissement';
  ok: string;
  annuler: string;
}

export interface HotePixomare {
  /** The label of the window the page runs in. */
  label: string;
  /** The window shows no transparency (nothing composes the screen): the page paints its background. */
  opaque?: boolean;
  /**
   * Resolves with the command's JSON value (an ArrayBuffer for the two raw-bytes commands);
   * rejects with the core's error text unchanged.
   */
  invoke(nom: string, args: Record<string, unknown>): Promise<unknown>;
  /** Resolves once the handler is registered, with the function that ends the subscription. */
  listen(evenement: string, gestionnaire: (e: EvenementHote) => void): Promise<() => void>;
  /** URL of a local file through the asset protocol; its form is the host's. */
  urlAsset(chemin: string): string;
  demarrerDeplacement(): Promise<void>;
  confirmer(message: string, options: OptionsConfirmation): Promise<boolean>;
}

declare global {
  interface Window {
    __PIXOMARE__?: HotePixomare;
  }
}

export function hote(): HotePixomare | undefined {
  return typeof window === 'undefined' ? undefined : window.__PIXOMARE__;
}

/** True when the page runs inside Pixomare (the host object is present). */
export function dansLeCadre(): boolean {
  return hote() !== undefined;
}

/** The host, or an error naming what could not be done without it. */
export function hoteRequis(action: string): HotePixomare {
  const h = hote();
  if (h === undefined) {
    throw new Error(`${action} impossible hors de Pixomare.`);
  }
  return h;
}
