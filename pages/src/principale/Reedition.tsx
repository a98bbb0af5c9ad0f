import { urlFichierCapture } from '../commun/captures-api';
import type { Capture } from '../commun/types';
import { Bouton } from '../ui/bouton';

export interface ProprietesReedition {
  capture: Capture;
  /** The edited record once saved, or null when the user gives up. */
  surFin: (modifiee: Capture | null) => void;
}

/** Holds the place of the capture editor in the sheet: the capture, and a way back. */
export function Reedition({ capture, surFin }: ProprietesReedition) {
  return (
    <div data-testid="capture-reedition" className="flex min-h-0 flex-col gap-3">
      <img
        src={urlFichierCapture(capture.rendu, capture.modifieLe)}
        alt=""
        className="max-h-[58vh] w-full rounded-md bg-surface-low object-contain"
      />
      <p className="text-on-surface-variant">L'éditeur d'annotation arrive bientôt.</p>
      <div>
        <Bouton variant="ghost" onClick={() => surFin(null)}>
          Annuler
        </Bouton>
      </div>
    </div>
  );
}
