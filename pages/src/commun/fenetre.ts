import { hoteRequis } from './hote';

/** Starts dragging the page's window with the pointer that is down. */
export function demarrerDeplacement(): Promise<void> {
  try {
    return hoteRequis('Déplacement de la fenêtre').demarrerDeplacement();
  } catch (e) {
    return Promise.reject(e);
  }
}
