/** The main window's cached command results and event subscriptions. */
import { useEffect, useRef } from 'react';
import { useQuery, type QueryClient } from '@tanstack/react-query';
import { capturesEtatRaccourci, capturesLister, dansLeCadre } from '../commun/captures-api';

export const cleCaptures = (recherche: string) => ['captures', recherche.trim()] as const;
export const CLE_RACCOURCIS = ['captures-raccourci'] as const;

export function requeteCaptures(recherche: string) {
  const net = recherche.trim();
  return { queryKey: cleCaptures(net), queryFn: () => capturesLister(net) };
}

export function useCaptures(recherche: string) {
  return useQuery({ ...requeteCaptures(recherche), enabled: dansLeCadre() });
}

export function useRaccourcis() {
  return useQuery({ queryKey: CLE_RACCOURCIS, queryFn: capturesEtatRaccourci, enabled: dansLeCadre() });
}

/** Every list of captures, whatever its search, is stale; the shown one is fetched again. */
export function invaliderCaptures(client: QueryClient): void {
  void client.invalidateQueries({ queryKey: ['captures'] });
}

/**
 * Listens to one event while the component lives; nothing outside Pixomare. The handler may
 * change between renders without a new subscription.
 */
export function useEcoute<T>(
  ecouter: (gestionnaire: (valeur: T) => void) => Promise<() => void>,
  gestionnaire: (valeur: T) => void,
): void {
  const courant = useRef(gestionnaire);
  useEffect(() => {
    courant.current = gestionnaire;
  });
  useEffect(() => {
    if (!dansLeCadre()) return;
    let fini = false;
    let arreter: (() => void) | null = null;
    ecouter((v) => courant.current(v)).then(
      (fin) => {
        // The component may have gone before the subscription was in place.
        if (fini) fin();
        else arreter = fin;
      },
      () => undefined,
    );
    return () => {
      fini = true;
      arreter?.();
    };
  }, [ecouter]);
}
