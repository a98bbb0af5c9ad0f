import type { EtatRaccourci } from '../commun/types';
import { useRaccourcis } from './donnees';
import { Touches } from './Touches';

function Indisponible({ etat }: { etat: EtatRaccourci }) {
  return etat.etat === 'indisponible' ? <span className="text-tertiary">indisponible</span> : null;
}

/** The capture shortcut, shown once known; a click leads to the settings. */
export function BoutonRaccourci() {
  const { data: etats } = useRaccourcis();
  if (etats === undefined) return null;
  const { principal, secondaire } = etats;
  const bulle = principal.motif || secondaire.motif || 'Changer le raccourci dans les Réglages';
  return (
    <button
      type="button"
      data-testid="captures-raccourci"
      data-etat={principal.etat}
      title={bulle}
      onClick={() => {
        window.location.hash = 'reglages';
      }}
      className="pxm-hover ml-auto flex items-center gap-1.5 rounded-md px-2 py-1 text-xs text-on-surface-variant"
    >
      <Touches combinaison={principal.combinaison} />
      <Indisponible etat={principal} />
      {secondaire.type !== 'aucun' && (
        <>
          <span>ou</span>
          <span data-testid="captures-raccourci-secondaire" className="inline-flex items-center gap-1.5">
            <Touches combinaison={secondaire.combinaison} />
            <Indisponible etat={secondaire} />
          </span>
        </>
      )}
    </button>
  );
}
