import { useEffect, useState } from 'react';
import { dansLeCadre, ecouterMajEtat, majEtat, majInstaller, majRechercher, texteErreur } from '../commun/captures-api';
import type { VueMaj } from '../commun/types';
import { Bouton } from '../ui/bouton';
import { useEcoute } from './donnees';
import { LigneErreur, RangeeReglage } from './RangeeReglage';

export const VERSION = '0.24.0';

export function descriptionMaj(vue: VueMaj | null): string {
  if (vue === null) return '…';
  if (vue.dev) return "Pas de vérification dans l'instance de développement.";
  if (vue.disponible !== null) return `La version ${vue.disponible} est disponible.`;
  if (vue.erreur !== null) return vue.erreur;
  if (vue.verifiee !== null) return `Pixomare ${VERSION} est à jour (vérifié à ${vue.verifiee}).`;
  return 'Vérifiée au lancement, puis une fois par jour.';
}

export function RangeeMaj() {
  const [vue, setVue] = useState<VueMaj | null>(null);
  const [enCours, setEnCours] = useState<'rechercher' | 'installer' | null>(null);
  const [erreur, setErreur] = useState<string | null>(null);

  useEffect(() => {
    if (!dansLeCadre()) return;
    let vivant = true;
    majEtat().then(
      (v) => {
        if (vivant) setVue(v);
      },
      (raison: unknown) => {
        if (vivant) setErreur(texteErreur(raison));
      },
    );
    return () => {
      vivant = false;
    };
  }, []);
  useEcoute(ecouterMajEtat, setVue);

  async function lancer(genre: 'rechercher' | 'installer') {
    setEnCours(genre);
    setErreur(null);
    try {
      if (genre === 'rechercher') setVue(await majRechercher());
      else await majInstaller();
    } catch (raison) {
      setErreur(texteErreur(raison));
    }
    setEnCours(null);
  }

  return (
    <RangeeReglage
      testid="settings-maj-rangee"
      icone="system_update"
      libelle="Mises à jour"
      description={descriptionMaj(vue)}
      controles={
        vue?.disponible != null ? (
          <Bouton size="sm" data-testid="settings-maj-installer" disabled={enCours !== null} onClick={() => void lancer('installer')}>
            {enCours === 'installer' ? 'Installation…' : 'Installer'}
          </Bouton>
        ) : (
          <Bouton
            variant="ghost"
            size="sm"
            data-testid="settings-maj-rechercher"
            disabled={enCours !== null || vue === null || vue.dev}
            onClick={() => void lancer('rechercher')}
          >
            {enCours === 'rechercher' ? 'Recherche…' : 'Rechercher'}
          </Bouton>
        )
      }
    >
      <LigneErreur testid="settings-maj-erreur" texte={erreur} />
    </RangeeReglage>
  );
}
