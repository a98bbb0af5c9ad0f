import { useEffect, useRef, useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import {
  capturesCopierPlusieurs,
  capturesMenu,
  capturesSupprimer,
  confirmer,
  dansLeCadre,
  ecouterCapturesChangee,
  texteErreur,
} from '../commun/captures-api';
import { Icon } from '../commun/Icon';
import type { Capture, IdCapture } from '../commun/types';
import { BarreSelection } from './BarreSelection';
import { BoutonRaccourci } from './BoutonRaccourci';
import { CarteCapture } from './CarteCapture';
import { estChampTexte } from './clavier';
import { invaliderCaptures, requeteCaptures, useCaptures, useEcoute } from './donnees';
import { FicheCapture } from './FicheCapture';
import { GrilleCaptures } from './GrilleCaptures';
import { captureDuFragment } from './fragment';
import { Section } from './Section';
import { supprimerEnSuite } from './suppression';
import { compteCaptures, confirmationSuppression, texteEchecSuppression, titreCapture } from './textes';

interface CibleFiche {
  capture: Capture;
  edition: boolean;
}

interface ListeAffichee {
  /** The trimmed search text the list answers. */
  texte: string;
  captures: Capture[];
}

const DUREE_COPIEE_MS = 2000;

function Alerte({ testid, texte }: { testid: string; texte: string }) {
  return (
    <div className="mx-4 mt-3 flex items-start gap-2 rounded-md border border-error/50 bg-error/10 px-3 py-2 text-sm text-error">
      <Icon name="error" size={18} className="mt-px" />
      <span role="alert" data-testid={testid} className="min-w-0 break-words whitespace-pre-wrap">
        {texte}
      </span>
    </div>
  );
}

function Vide({ icone, titre, texte }: { icone: string; titre: string; texte: string }) {
  return (
    <div className="flex flex-col items-center gap-2 px-6 py-16 text-center">
      <Icon name={icone} size={40} className="text-muted" />
      <p className="text-base font-medium">{titre}</p>
      <p className="max-w-md text-on-surface-variant">{texte}</p>
    </div>
  );
}

/** Ids of `selection` still in `captures`; the same set when none left. */
function garderPresentes(selection: ReadonlySet<IdCapture>, captures: readonly Capture[]): ReadonlySet<IdCapture> {
  if (selection.size === 0) return selection;
  const presents = new Set(captures.map((c) => c.id));
  const gardees = [...selection].filter((id) => presents.has(id));
  return gardees.length === selection.size ? selection : new Set(gardees);
}

export function VueGalerie() {
  const client = useQueryClient();
  const [recherche, setRecherche] = useState('');
  const requete = useCaptures(recherche);
  const [affichee, setAffichee] = useState<ListeAffichee | null>(null);
  const [selection, setSelection] = useState<ReadonlySet<IdCapture>>(() => new Set());
  const [cible, setCible] = useState<CibleFiche | null>(null);
  const [erreurGalerie, setErreurGalerie] = useState<string | null>(null);
  const [copiees, setCopiees] = useState<number | null>(null);
  const minuterieCopie = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const [defilement, setDefilement] = useState<HTMLDivElement | null>(null);

  // The list on screen changes only when an answer for the current text arrives.
  if (requete.data !== undefined && requete.data !== affichee?.captures) {
    const captures = requete.data;
    setAffichee({ texte: recherche.trim(), captures });
    setSelection((s) => garderPresentes(s, captures));
  }
  const captures = affichee?.captures ?? [];
  // Nothing selected: no pass over the whole list at each render.
  const selectionnees = selection.size === 0 ? [] : captures.filter((c) => selection.has(c.id));

  useEcoute(ecouterCapturesChangee, () => invaliderCaptures(client));

  useEffect(() => () => clearTimeout(minuterieCopie.current), []);

  useEffect(() => {
    const ouvrirPointee = () => {
      const pointee = captureDuFragment(window.location.hash);
      if (pointee === null) return;
      // A replacement raises no hashchange, so the same fragment set again opens the sheet again.
      history.replaceState(history.state, '', '#galerie');
      if (!dansLeCadre()) return;
      client.fetchQuery(requeteCaptures('')).then(
        (toutes) => {
          const capture = toutes.find((c) => c.id === pointee.id);
          if (capture !== undefined) setCible({ capture, edition: pointee.edition });
        },
        (raison) => setErreurGalerie(texteErreur(raison)),
      );
    };
    ouvrirPointee();
    window.addEventListener('hashchange', ouvrirPointee);
    return () => window.removeEventListener('hashchange', ouvrirPointee);
  }, [client]);

  async function copierSelection(aCopier: Capture[]) {
    setErreurGalerie(null);
    clearTimeout(minuterieCopie.current);
    try {
      await capturesCopierPlusieurs(aCopier.map((c) => c.id));
      setCopiees(aCopier.length);
      minuterieCopie.current = setTimeout(() => setCopiees(null), DUREE_COPIEE_MS);
    } catch (raison) {
      setCopiees(null);
      setErreurGalerie(texteErreur(raison));
    }
  }

  async function supprimer(aSupprimer: Capture[]) {
    const total = aSupprimer.length;
    if (!(await confirmer(confirmationSuppression(total)))) return;
    setErreurGalerie(null);
    const bilan = await supprimerEnSuite(aSupprimer, (c) => capturesSupprimer(c.id));
    if (bilan.echec !== null) {
      const { capture, raison } = bilan.echec;
      setErreurGalerie(texteEchecSuppression(bilan.supprimees, total, titreCapture(capture), texteErreur(raison)));
    }
    invaliderCaptures(client);
  }

  const basculer = (id: IdCapture) =>
    setSelection((s) => {
      const nouvelle = new Set(s);
      if (!nouvelle.delete(id)) nouvelle.add(id);
      return nouvelle;
    });

  // Subscribed again at each render, so the handler always sees the current selection.
  const clavierActif = selection.size > 0 && cible === null;
  useEffect(() => {
    if (!clavierActif) return;
    const surTouche = (e: KeyboardEvent) => {
      if (e.key === 'Escape') {
        setSelection(new Set());
      } else if (e.ctrlKey && e.key.toLowerCase() === 'c' && !estChampTexte(document.activeElement)) {
        e.preventDefault();
        void copierSelection(selectionnees);
      }
    };
    window.addEventListener('keydown', surTouche);
    return () => window.removeEventListener('keydown', surTouche);
  });

  const actions = (
    <>
      <label className="relative flex min-w-60 flex-1 items-center sm:max-w-md">
        <Icon name="search" size={18} className="pointer-events-none absolute left-2.5 text-muted" />
        <input
          type="text"
          value={recherche}
          onChange={(e) => setRecherche(e.target.value)}
          placeholder="Note, fenêtre, application, date, texte"
          aria-label="Chercher dans les captures"
          data-testid="captures-recherche"
          className="h-8 w-full rounded-md border border-outline bg-surface-high pr-2 pl-8 text-sm outline-none placeholder:text-muted focus-visible:ring-[3px] focus-visible:ring-ring/50"
        />
      </label>
      {affichee !== null && (
        <span data-testid="captures-compteur" className="text-sm text-on-surface-variant">
          {compteCaptures(captures.length)}
        </span>
      )}
      <BoutonRaccourci />
    </>
  );

  return (
    <Section titre="Captures" actions={actions} refDefilement={setDefilement}>
      {captures.length > 0 && (
        <BarreSelection
          cachee={selection.size === 0}
          nombre={selectionnees.length}
          toutCoche={selectionnees.length === captures.length}
          copiees={copiees}
          surToutSelectionner={() => setSelection(new Set(captures.map((c) => c.id)))}
          surCopier={() => void copierSelection(selectionnees)}
          surSupprimer={() => void supprimer(selectionnees)}
          surAnnuler={() => setSelection(new Set())}
        />
      )}
      {requete.error !== null && <Alerte testid="captures-erreur" texte={texteErreur(requete.error)} />}
      {erreurGalerie !== null && <Alerte testid="galerie-erreur" texte={erreurGalerie} />}
      {affichee !== null &&
        captures.length === 0 &&
        (affichee.texte !== '' ? (
          <Vide
            icone="search_off"
            titre="Aucune capture ne correspond"
            texte="La recherche porte sur la note, la fenêtre d'origine, l'application et la date."
          />
        ) : (
          <Vide
            icone="screenshot_region"
            titre="Aucune capture"
            texte="Le raccourci ouvre la sélection : tracez la zone, annotez, Entrée."
          />
        ))}
      {captures.length > 0 && (
        <GrilleCaptures
          captures={captures}
          defilement={defilement}
          carte={(capture) => (
            <CarteCapture
              key={capture.id}
              capture={capture}
              cochee={selection.has(capture.id)}
              enSelection={selection.size > 0}
              surOuvrir={() => setCible({ capture, edition: false })}
              surCocher={() => basculer(capture.id)}
              surModifier={() => setCible({ capture, edition: true })}
              surSupprimer={() => void supprimer([capture])}
              surMenu={() => {
                capturesMenu(capture.id).catch((raison: unknown) => setErreurGalerie(texteErreur(raison)));
              }}
            />
          )}
        />
      )}
      {cible !== null && (
        <FicheCapture
          key={cible.capture.id}
          capture={cible.capture}
          edition={cible.edition}
          surFermer={() => setCible(null)}
        />
      )}
    </Section>
  );
}
