import { useEffect, useState } from 'react';
import { ecouterVignettesPile, texteErreur, vignettesLister, vignettesToutFermer } from '../commun/captures-api';
import { cn } from '../commun/classes';
import type { PileVignettes } from '../commun/types';
import { CarteVignette } from './CarteVignette';

export function PageVignettes() {
  const [pile, setPile] = useState<PileVignettes>({ cartes: [], dessus: false });
  const [erreur, setErreur] = useState('');

  useEffect(() => {
    let vivant = true;
    const fin = ecouterVignettesPile((p) => {
      setPile(p);
      setErreur('');
    });
    vignettesLister().then(
      (p) => vivant && setPile(p),
      (e: unknown) => vivant && setErreur(texteErreur(e)),
    );
    return () => {
      vivant = false;
      void fin.then((f) => f()).catch(() => undefined);
    };
  }, []);

  const bande = (
    <div className="flex h-8 shrink-0 items-center justify-center px-1">
      {erreur !== '' ? (
        <div role="alert" title={erreur} className="w-full truncate rounded bg-error px-2 py-0.5 text-xs text-white">
          {erreur}
        </div>
      ) : (
        <button
          type="button"
          data-testid="vignettes-tout-fermer"
          className="invisible rounded-full bg-surface px-3 py-1 text-xs text-on-surface shadow group-hover/pile:visible focus:visible hover:bg-surface-high"
          onClick={() => vignettesToutFermer().catch((e: unknown) => setErreur(texteErreur(e)))}
        >
          Tout fermer
        </button>
      )}
    </div>
  );
  const espace = <div className="h-2 shrink-0" />;
  return (
    <div
      data-testid="vignettes-pile"
      data-dessus={pile.dessus}
      className={cn('group/pile flex h-screen w-screen flex-col overflow-hidden opaque:bg-surface-low')}
    >
      {pile.dessus ? bande : espace}
      {pile.cartes.map((c) => (
        <CarteVignette key={c.id} capture={c} dessus={pile.dessus} />
      ))}
      {pile.dessus ? espace : bande}
    </div>
  );
}
