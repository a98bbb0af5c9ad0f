import { useEffect, useRef, useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import {
  capturesEtatRaccourci,
  capturesReglerRaccourci,
  capturesSuspendreRaccourci,
  texteErreur,
} from '../commun/captures-api';
import { cn } from '../commun/classes';
import { Icon } from '../commun/Icon';
import type { CaseRaccourci, EtatRaccourci, EtatsRaccourcis, TypeDeclencheur } from '../commun/types';
import { Bouton } from '../ui/bouton';
import {
  combinaisonClavier,
  combinaisonSouris,
  estModificateur,
  modificateurTenu,
  type CarteClavier,
} from './combinaison';
import { CLE_RACCOURCIS, useRaccourcis } from './donnees';
import { DUREE_ENREGISTRE_MS, RangeeReglage } from './RangeeReglage';
import { Touches } from './Touches';

interface DefinitionCase {
  slot: CaseRaccourci;
  nom: string;
  libelle: string;
  icone: string;
  description: string;
}

const CASES: readonly DefinitionCase[] = [
  {
    slot: 'principal',
    nom: 'Principal',
    libelle: 'Raccourci de capture',
    icone: 'keyboard',
    description: 'Ouvre la sélection, au clavier ou à la souris.',
  },
  { slot: 'secondaire', nom: 'Secondaire', libelle: '', icone: '', description: '' },
  {
    slot: 'derniere',
    nom: 'Dernière zone',
    libelle: 'Reprendre la dernière zone',
    icone: 'history',
    description: 'Prend la dernière zone figée, sans sélection.',
  },
  {
    slot: 'texte',
    nom: "Texte d'une zone",
    libelle: "Texte d'une zone",
    icone: 'text_fields',
    description: "Trace une zone et copie son texte, pas l'image.",
  },
  {
    slot: 'video',
    nom: 'Vidéo',
    libelle: 'Filmer une zone',
    icone: 'videocam',
    description: "Ouvre la sélection en mode vidéo ; pendant un enregistrement, l'arrête.",
  },
  {
    slot: 'ecran',
    nom: 'Écran entier',
    libelle: 'Écran entier',
    icone: 'screenshot_monitor',
    description: "Prend tout l'écran sous la souris, sans sélection.",
  },
];

const INDICE_DISPOSITION =
  "Cette touche change de nom d'un clavier à l'autre : prenez une lettre, un chiffre ou une touche de fonction.";
const INDICE_MODIFICATEURS =
  "Aucune touche n'est arrivée après les modificateurs. Si vous en avez frappé une, une autre application tient cette combinaison : essayez-en une autre.";

const suffixe = (slot: CaseRaccourci) => (slot === 'principal' ? '' : `-${slot}`);
const modifie = (e: EtatRaccourci) => e.type !== e.defautType || e.combinaison !== e.defaut;

interface Clavier {
  getLayoutMap(): Promise<CarteClavier>;
}

/** The layout map, asked once; none when the engine has none or refuses. */
function useCarteClavier() {
  const carte = useRef<CarteClavier | null>(null);
  useEffect(() => {
    const clavier = (navigator as Navigator & { keyboard?: Clavier }).keyboard;
    if (clavier === undefined || typeof clavier.getLayoutMap !== 'function') return;
    let vivant = true;
    clavier.getLayoutMap().then(
      (c) => {
        if (vivant) carte.current = c;
      },
      () => undefined,
    );
    return () => {
      vivant = false;
    };
  }, []);
  return carte;
}

export function RangeeRaccourcis() {
  const client = useQueryClient();
  const { data: etats, error: echecLecture } = useRaccourcis();
  const [ecoute, setEcoute] = useState<CaseRaccourci | null>(null);
  const [recent, setRecent] = useState<CaseRaccourci | null>(null);
  const [erreur, setErreur] = useState<string | null>(null);
  const [indice, setIndice] = useState<string | null>(null);
  const ecouteRef = useRef<CaseRaccourci | null>(null);
  const suspension = useRef<Promise<unknown>>(Promise.resolve());
  const modificateurDernier = useRef(false);
  const boutons = useRef(new Map<CaseRaccourci, HTMLButtonElement>());
  const minuterie = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  const carte = useCarteClavier();

  const poserEtats = (e: EtatsRaccourcis | null) => {
    if (e !== null && typeof e === 'object') client.setQueryData(CLE_RACCOURCIS, e);
  };

  function arreterEcoute() {
    ecouteRef.current = null;
    modificateurDernier.current = false;
    setEcoute(null);
    setIndice(null);
  }

  function commencer(slot: CaseRaccourci) {
    if (ecouteRef.current !== null) return;
    setErreur(null);
    setIndice(null);
    ecouteRef.current = slot;
    modificateurDernier.current = false;
    setEcoute(slot);
    const appel = capturesSuspendreRaccourci(true);
    suspension.current = appel.then(
      () => undefined,
      () => undefined,
    );
    appel.then(poserEtats, (raison: unknown) => {
      if (ecouteRef.current === slot) arreterEcoute();
      setErreur(texteErreur(raison));
    });
  }

  // At most once per listening; the suspension is lifted once it has been answered.
  function annuler() {
    if (ecouteRef.current === null) return;
    arreterEcoute();
    void suspension.current.then(() => capturesSuspendreRaccourci(false).then(poserEtats, () => undefined));
  }

  async function enregistrer(slot: CaseRaccourci, type: TypeDeclencheur, combinaison: string) {
    arreterEcoute();
    setErreur(null);
    await suspension.current;
    try {
      poserEtats(await capturesReglerRaccourci(slot, type, combinaison));
      setRecent(slot);
      clearTimeout(minuterie.current);
      minuterie.current = setTimeout(() => setRecent(null), DUREE_ENREGISTRE_MS);
    } catch (raison) {
      setErreur(texteErreur(raison));
      capturesEtatRaccourci().then(poserEtats, () => undefined);
    }
  }

  // The latest handlers for the window listeners below.
  const actions = useRef({ annuler, enregistrer });
  actions.current = { annuler, enregistrer };

  useEffect(() => () => clearTimeout(minuterie.current), []);
  // Leaving the view while listening lifts the suspension.
  useEffect(() => () => actions.current.annuler(), []);

  useEffect(() => {
    if (ecoute === null) return;
    const slot = ecoute;
    const dansBouton = (cible: EventTarget | null) =>
      cible instanceof Node && boutons.current.get(slot)?.contains(cible) === true;

    const surToucheAppuyee = (e: KeyboardEvent) => {
      e.preventDefault();
      e.stopImmediatePropagation();
      if (e.key === 'Escape') {
        actions.current.annuler();
        return;
      }
      if (estModificateur(e.key)) {
        modificateurDernier.current = true;
        return;
      }
      modificateurDernier.current = false;
      const combinaison = combinaisonClavier(e, carte.current);
      if (combinaison === null) setIndice(INDICE_DISPOSITION);
      else void actions.current.enregistrer(slot, 'clavier', combinaison);
    };
    const surToucheRelachee = (e: KeyboardEvent) => {
      if (modificateurDernier.current && estModificateur(e.key) && !modificateurTenu(e)) setIndice(INDICE_MODIFICATEURS);
    };
    const surAppui = (e: PointerEvent) => {
      if (!dansBouton(e.target)) {
        actions.current.annuler();
        return;
      }
      const combinaison = combinaisonSouris(e.button, e);
      if (combinaison === null) return;
      e.preventDefault();
      e.stopImmediatePropagation();
      void actions.current.enregistrer(slot, 'souris', combinaison);
    };
    // The back and forward buttons must not act on the page when they are the shortcut.
    const surBoutonSouris = (e: MouseEvent) => {
      if (dansBouton(e.target) && e.button !== 0) e.preventDefault();
    };
    const surMenu = (e: MouseEvent) => {
      if (dansBouton(e.target)) e.preventDefault();
    };
    const surPerte = () => actions.current.annuler();

    window.addEventListener('keydown', surToucheAppuyee, { capture: true });
    window.addEventListener('keyup', surToucheRelachee, { capture: true });
    window.addEventListener('pointerdown', surAppui, { capture: true });
    window.addEventListener('mouseup', surBoutonSouris, { capture: true });
    window.addEventListener('auxclick', surBoutonSouris, { capture: true });
    window.addEventListener('contextmenu', surMenu, { capture: true });
    window.addEventListener('blur', surPerte);
    return () => {
      window.removeEventListener('keydown', surToucheAppuyee, { capture: true });
      window.removeEventListener('keyup', surToucheRelachee, { capture: true });
      window.removeEventListener('pointerdown', surAppui, { capture: true });
      window.removeEventListener('mouseup', surBoutonSouris, { capture: true });
      window.removeEventListener('auxclick', surBoutonSouris, { capture: true });
      window.removeEventListener('contextmenu', surMenu, { capture: true });
      window.removeEventListener('blur', surPerte);
    };
  }, [ecoute, carte]);

  function ligneCase(def: DefinitionCase) {
    const { slot, nom } = def;
    const etat = etats?.[slot];
    const ecoutee = ecoute === slot;
    const s = suffixe(slot);
    const statut = ecoutee
      ? 'Échap annule'
      : recent === slot
        ? 'Enregistré'
        : etat?.etat === 'indisponible'
          ? 'Indisponible'
          : null;
    const nomBouton = ecoutee
      ? 'Faites la nouvelle combinaison, au clavier ou à la souris, Échap annule'
      : `Raccourci ${nom.toLowerCase()} : ${etat === undefined || etat.type === 'aucun' ? 'aucun' : etat.combinaison}. Cliquer pour le changer`;
    return (
      <div key={slot} className="flex items-center justify-end gap-2">
        <span
          data-testid={`settings-captures-raccourci${s}-etat`}
          aria-live="polite"
          className={cn('text-xs', etat?.etat === 'indisponible' && !ecoutee ? 'text-tertiary' : 'text-primary')}
        >
          {statut}
        </span>
        {etat !== undefined && modifie(etat) && !ecoutee && (
          <Bouton
            variant="ghost"
            size="icon-xs"
            title="Revenir au défaut"
            aria-label={slot === 'principal' ? 'Revenir au défaut' : `${nom} par défaut`}
            onClick={() => void enregistrer(slot, etat.defautType, etat.defaut)}
          >
            <Icon name="undo" size={14} />
          </Bouton>
        )}
        <span className="text-xs text-muted">{nom}</span>
        <button
          ref={(b) => {
            if (b === null) boutons.current.delete(slot);
            else boutons.current.set(slot, b);
          }}
          type="button"
          data-testid={`settings-captures-raccourci${s}`}
          data-ecoute={ecoutee ? 'true' : 'false'}
          aria-label={nomBouton}
          disabled={etats === undefined}
          onClick={() => commencer(slot)}
          className={cn(
            'pxm-hover flex h-7 min-w-32 items-center justify-center rounded-md border border-outline px-2 text-xs disabled:opacity-50',
            ecoutee && 'border-primary text-primary',
          )}
        >
          {ecoutee ? (
            'Faites la combinaison'
          ) : etat === undefined ? (
            '…'
          ) : etat.type === 'aucun' ? (
            'Aucun'
          ) : (
            <Touches combinaison={etat.combinaison} />
          )}
        </button>
        {slot === 'principal' ? (
          <span aria-hidden="true" className="invisible">
            <Bouton variant="ghost" size="sm" tabIndex={-1}>
              Retirer
            </Bouton>
          </span>
        ) : (
          <Bouton
            variant="ghost"
            size="sm"
            data-testid={slot === 'secondaire' ? 'settings-captures-raccourci-retirer' : `settings-captures-raccourci${s}-retirer`}
            className={etat === undefined || etat.type === 'aucun' || ecoutee ? 'invisible' : undefined}
            onClick={() => void enregistrer(slot, 'aucun', '')}
          >
            Retirer
          </Bouton>
        )}
      </div>
    );
  }

  const premiere = CASES.slice(0, 2);
  const autres = CASES.slice(2);
  const motifIndisponible = CASES.map((c) => etats?.[c.slot]).find((e) => e?.etat === 'indisponible')?.motif ?? null;
  const texteBas = erreur ?? (echecLecture === null ? null : texteErreur(echecLecture)) ?? motifIndisponible;
  const basDeBloc =
    ecoute !== null ? (
      indice !== null && (
        <p role="status" data-testid="settings-captures-raccourci-indice" className="px-4 text-xs text-on-surface-variant">
          {indice}
        </p>
      )
    ) : (
      texteBas !== null && (
        <p role="alert" data-testid="settings-captures-raccourci-erreur" className="px-4 text-xs break-words text-error">
          {texteBas}
        </p>
      )
    );

  const def0 = CASES[0] as DefinitionCase;
  return (
    <div data-testid="settings-captures-rangee" className="flex flex-col">
      <RangeeReglage
        icone={def0.icone}
        libelle={def0.libelle}
        description={def0.description}
        modifie={etats !== undefined && (modifie(etats.principal) || modifie(etats.secondaire))}
        controles={<div className="flex flex-col gap-1">{premiere.map(ligneCase)}</div>}
      />
      {autres.map((def) => (
        <RangeeReglage
          key={def.slot}
          icone={def.icone}
          libelle={def.libelle}
          description={def.description}
          modifie={etats !== undefined && modifie(etats[def.slot])}
          controles={ligneCase(def)}
        />
      ))}
      {basDeBloc}
    </div>
  );
}
