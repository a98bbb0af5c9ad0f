import { useEffect, useState } from 'react';
import { capturesChoisirDossier, capturesDeplacerDossier, dansLeCadre, texteErreur } from '../commun/captures-api';
import type { DossierChoisi } from '../commun/types';
import { Bouton } from '../ui/bouton';
import { LigneErreur, RangeeReglage } from './RangeeReglage';

export interface ProprietesDossier {
  id: string;
  libelle: string;
  lire: () => Promise<string>;
  ouvrir: () => Promise<string>;
  /** The captures folder only: it may be chosen and moved. */
  changeable?: boolean;
}

export function RangeeDossier({ id, libelle, lire, ouvrir, changeable = false }: ProprietesDossier) {
  const [chemin, setChemin] = useState<string | null>(null);
  const [erreur, setErreur] = useState<string | null>(null);
  const [propose, setPropose] = useState<DossierChoisi | null>(null);
  const [deplacement, setDeplacement] = useState(false);
  const [deplace, setDeplace] = useState(false);

  useEffect(() => {
    if (!dansLeCadre()) return;
    let vivant = true;
    lire().then(
      (c) => {
        if (vivant) setChemin(c);
      },
      (raison: unknown) => {
        if (vivant) setErreur(texteErreur(raison));
      },
    );
    return () => {
      vivant = false;
    };
  }, [lire]);

  async function agir<T>(appel: () => Promise<T>): Promise<T | undefined> {
    setErreur(null);
    try {
      return await appel();
    } catch (raison) {
      setErreur(texteErreur(raison));
      return undefined;
    }
  }

  async function changer() {
    setDeplace(false);
    const choisi = await agir(capturesChoisirDossier);
    if (choisi !== undefined && choisi !== null) setPropose(choisi);
  }

  async function deplacer(cible: string) {
    setDeplacement(true);
    const nouveau = await agir(() => capturesDeplacerDossier(cible));
    setDeplacement(false);
    if (nouveau === undefined) return;
    setChemin(nouveau);
    setPropose(null);
    setDeplace(true);
  }

  return (
    <RangeeReglage
      testid={`${id}-rangee`}
      icone="folder"
      libelle={libelle}
      description={<span data-testid={`${id}-chemin`}>{chemin ?? '…'}</span>}
      controles={
        <>
          {deplace && (
            <span data-testid={`${id}-etat`} role="status" className="text-xs text-primary">
              Déplacé
            </span>
          )}
          <Bouton
            variant="ghost"
            size="sm"
            data-testid={`${id}-ouvrir`}
            onClick={() =>
              void agir(ouvrir).then((c) => {
                if (c !== undefined) setChemin(c);
              })
            }
          >
            Ouvrir
          </Bouton>
          {changeable && (
            <Bouton variant="ghost" size="sm" data-testid={`${id}-changer`} disabled={deplacement} onClick={() => void changer()}>
              Changer…
            </Bouton>
          )}
        </>
      }
    >
      {propose !== null && (
        <div data-testid={`${id}-confirmation`} className="flex flex-wrap items-center gap-2 pl-8 text-xs">
          <span className="min-w-0 flex-1 break-words">
            {propose.fichiers === 0
              ? `Aucune capture à déplacer. Les prochaines iront dans ${propose.cible}.`
              : `Déplacer ${propose.fichiers} ${propose.fichiers >= 2 ? 'fichiers' : 'fichier'} vers ${propose.cible} ?`}
          </span>
          <Bouton
            size="sm"
            data-testid={`${id}-deplacer`}
            disabled={deplacement}
            onClick={() => void deplacer(propose.cible)}
          >
            {deplacement ? 'Déplacement…' : propose.fichiers === 0 ? 'Utiliser' : 'Déplacer'}
          </Bouton>
          <Bouton
            variant="ghost"
            size="sm"
            data-testid={`${id}-annuler`}
            disabled={deplacement}
            onClick={() => setPropose(null)}
          >
            Annuler
          </Bouton>
        </div>
      )}
      <LigneErreur testid={`${id}-erreur`} texte={erreur} />
    </RangeeReglage>
  );
}
