import { useEffect, useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { ecouterCapturesRaccourci } from '../commun/captures-api';
import { cn } from '../commun/classes';
import { Icon } from '../commun/Icon';
import type { EtatsRaccourcis } from '../commun/types';
import { CLE_RACCOURCIS, useEcoute } from './donnees';
import { ongletDuFragment, type Onglet } from './fragment';
import { VueGalerie } from './VueGalerie';
import { VueReglages } from './VueReglages';

const ONGLETS: { onglet: Onglet; libelle: string; icone: string }[] = [
  { onglet: 'galerie', libelle: 'Galerie', icone: 'photo_library' },
  { onglet: 'reglages', libelle: 'Réglages', icone: 'settings' },
];

function useOngletDuFragment(): Onglet {
  const [onglet, setOnglet] = useState(() => ongletDuFragment(window.location.hash));
  useEffect(() => {
    const suivre = () => setOnglet(ongletDuFragment(window.location.hash));
    window.addEventListener('hashchange', suivre);
    return () => window.removeEventListener('hashchange', suivre);
  }, []);
  return onglet;
}

export function PagePrincipale() {
  const onglet = useOngletDuFragment();
  const client = useQueryClient();
  useEcoute(ecouterCapturesRaccourci, (etats: EtatsRaccourcis) => client.setQueryData(CLE_RACCOURCIS, etats));

  return (
    <div className="flex h-screen flex-col text-on-surface">
      <nav aria-labelledby="titre-principal" className="flex items-center gap-4 border-b border-outline bg-surface px-4 py-2">
        <h1 id="titre-principal" className="text-base font-semibold">
          Pixomare
        </h1>
        <div className="flex gap-1">
          {ONGLETS.map(({ onglet: o, libelle, icone }) => (
            <button
              key={o}
              type="button"
              data-testid={`onglet-${o}`}
              aria-current={onglet === o ? 'page' : undefined}
              onClick={() => {
                window.location.hash = o;
              }}
              className={cn(
                'pxm-hover flex items-center gap-1.5 rounded-md px-3 py-1 text-sm font-medium text-on-surface-variant',
                onglet === o && 'bg-surface-highest text-on-surface',
              )}
            >
              <Icon name={icone} size={18} />
              {libelle}
            </button>
          ))}
        </div>
      </nav>
      {onglet === 'galerie' ? (
        <VueGalerie />
      ) : (
        <VueReglages />
      )}
    </div>
  );
}
