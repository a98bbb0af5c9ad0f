import { useState } from 'react';
import { useQuery, useQueryClient, type QueryKey } from '@tanstack/react-query';
import { dansLeCadre, texteErreur } from '../commun/captures-api';
import { Interrupteur, LigneErreur, RangeeReglage, useEnregistre } from './RangeeReglage';

export interface ProprietesInterrupteur {
  id: string;
  defaut: boolean;
  icone: string;
  libelle: string;
  description: string;
  cle: QueryKey;
  lire: () => Promise<boolean>;
  /** Answers the stored value. */
  ecrire: (valeur: boolean) => Promise<boolean>;
}

/** An on/off setting read from the core and written back at once. */
export function InterrupteurReglage({ id, defaut, icone, libelle, description, cle, lire, ecrire }: ProprietesInterrupteur) {
  const client = useQueryClient();
  const requete = useQuery({ queryKey: cle, queryFn: lire, enabled: dansLeCadre() });
  const [erreur, setErreur] = useState<string | null>(null);
  const [enregistre, montrerEnregistre] = useEnregistre();
  const valeur = requete.data;

  async function poser(v: boolean) {
    setErreur(null);
    try {
      client.setQueryData(cle, await ecrire(v));
      montrerEnregistre();
    } catch (raison) {
      setErreur(texteErreur(raison));
    }
  }

  const echecLecture = requete.error === null ? null : texteErreur(requete.error);
  return (
    <RangeeReglage
      testid={`${id}-rangee`}
      icone={icone}
      libelle={libelle}
      description={description}
      modifie={valeur !== undefined && valeur !== defaut}
      surDefaut={() => void poser(defaut)}
      controles={
        <>
          <span data-testid={`${id}-etat`} role="status" aria-live="polite" className="text-xs text-primary">
            {enregistre ? 'Enregistré' : null}
          </span>
          <Interrupteur
            testid={id}
            libelle={libelle}
            valeur={valeur}
            disabled={valeur === undefined}
            onClick={() => valeur !== undefined && void poser(!valeur)}
          />
        </>
      }
    >
      <LigneErreur testid={`${id}-erreur`} texte={erreur ?? echecLecture} />
    </RangeeReglage>
  );
}
