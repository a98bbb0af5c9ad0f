import { useEffect, useRef, useState, type ReactNode } from 'react';
import {
  capturesDiffereAnnuler,
  capturesEcranEntier,
  capturesEtatRaccourci,
  capturesOuvrirSelection,
  capturesOuvrirSelectionTexte,
  ecouterCapturesDiffere,
  ecouterCapturesErreur,
  ecouterCapturesInfo,
  ecouterCapturesRaccourci,
  pastilleContractee,
  pastilleContracter,
  pastilleFilmer,
  pastilleMenuDiffere,
  pastilleRanger,
  principaleOuvrir,
  texteErreur,
} from '../commun/captures-api';
import { cn } from '../commun/classes';
import { demarrerDeplacement } from '../commun/fenetre';
import { Icon } from '../commun/Icon';
import type { EtatsRaccourcis } from '../commun/types';
import {
  DUREE_ERREUR_MS,
  DUREE_INFO_MS,
  DUREE_PRISE_MS,
  contenuMessage,
  etatEcran,
  infobulleEcran,
  infobulleTexte,
  infobulleVideo,
  infobulleZone,
} from './message';
import { useTexteExpirant } from './texte-expirant';

function BoutonIcone({
  testid,
  icone,
  titre,
  nom,
  onClick,
  className,
  children,
}: {
  testid: string;
  icone: string;
  titre: string;
  nom?: string;
  onClick: () => void;
  className?: string;
  children?: ReactNode;
}) {
  return (
    <button
      type="button"
      data-testid={testid}
      title={titre}
      aria-label={nom ?? titre}
      onClick={onClick}
      className={cn(
        'pxm-hover relative inline-flex size-8 shrink-0 items-center justify-center rounded-full text-on-surface-variant outline-none focus-visible:ring-2 focus-visible:ring-ring/50',
        className,
      )}
    >
      <Icon name={icone} size={20} />
      {children}
    </button>
  );
}

/** Subscribes for as long as the page lives; StrictMode's second run gets its own subscription. */
function useEcoute<T>(ecouter: (g: (v: T) => void) => Promise<() => void>, gestionnaire: (v: T) => void) {
  const dernier = useRef(gestionnaire);
  dernier.current = gestionnaire;
  useEffect(() => {
    let fin: (() => void) | null = null;
    let fini = false;
    ecouter((v) => dernier.current(v)).then(
      (f) => (fini ? f() : (fin = f)),
      () => undefined,
    );
    return () => {
      fini = true;
      fin?.();
    };
  }, [ecouter]);
}

export function PagePastille() {
  const [etats, setEtats] = useState<EtatsRaccourcis | null>(null);
  const [contractee, setContractee] = useState(false);
  const [erreur, poserErreur] = useTexteExpirant(DUREE_ERREUR_MS);
  const [info, poserInfo] = useTexteExpirant(DUREE_INFO_MS);
  const [reste, setReste] = useState<number | null>(null);
  const [occupe, setOccupe] = useState(false);
  const [prise, setPrise] = useState(false);
  const occupeRef = useRef(false);
  const minuteurPrise = useRef<ReturnType<typeof setTimeout> | null>(null);

  const echec = (e: unknown) => poserErreur(texteErreur(e));

  useEffect(() => {
    capturesEtatRaccourci().then(setEtats, echec);
    pastilleContractee().then(setContractee, echec);
    return () => {
      if (minuteurPrise.current !== null) clearTimeout(minuteurPrise.current);
    };
  }, []);

  useEcoute(ecouterCapturesRaccourci, setEtats);
  useEcoute(ecouterCapturesErreur, (t) => poserErreur(String(t)));
  useEcoute(ecouterCapturesInfo, (t) => poserInfo(String(t)));
  useEcoute(ecouterCapturesDiffere, (n) => setReste(typeof n === 'number' ? n : null));

  const appeler = (appel: () => Promise<unknown>, avant?: () => void) => () => {
    avant?.();
    appel().catch(echec);
  };

  const ecranEntier = () => {
    if (occupeRef.current) return;
    poserErreur('');
    occupeRef.current = true;
    setOccupe(true);
    capturesEcranEntier()
      .then(() => {
        setPrise(true);
        if (minuteurPrise.current !== null) clearTimeout(minuteurPrise.current);
        minuteurPrise.current = setTimeout(() => setPrise(false), DUREE_PRISE_MS);
      }, echec)
      .finally(() => {
        occupeRef.current = false;
        setOccupe(false);
      });
  };

  const contracter = (valeur: boolean) => () => {
    pastilleContracter(valeur).then(() => setContractee(valeur), echec);
  };

  const principal = etats?.principal;
  const zone = infobulleZone(etats);
  const tooltipEcran = infobulleEcran(etats);
  const etat = etatEcran(erreur, occupe, prise);
  const contenu = contenuMessage({ erreur, info, reste, contractee });

  const point = (
    <span
      data-testid="pastille-raccourci"
      data-etat={principal?.etat ?? 'inconnu'}
      title={principal?.motif ?? 'Raccourci indisponible'}
      className={cn(
        'absolute top-0.5 right-0.5 size-2 rounded-full bg-tertiary',
        principal?.etat !== 'indisponible' && 'hidden',
      )}
    />
  );

  let message: ReactNode;
  if (contenu === 'decompte' && reste !== null) {
    message = (
      <button
        type="button"
        data-testid="pastille-ecran"
        data-etat="differe"
        data-reste={reste}
        title="Annuler la capture différée"
        aria-label={`Capture dans ${reste} s, cliquer pour l'annuler`}
        onClick={appeler(capturesDiffereAnnuler)}
        className="pxm-hover inline-flex h-8 shrink-0 items-center gap-1.5 rounded-full px-2.5 font-semibold text-primary tabular-nums"
      >
        {contractee ? (
          reste
        ) : (
          <>
            <Icon name="timer" size={18} />
            {`Dans ${reste} s`}
          </>
        )}
      </button>
    );
  } else if (contenu === 'erreur') {
    message = (
      <p role="alert" data-testid="pastille-erreur" title={erreur} className="min-w-0 truncate px-1 text-error">
        {erreur}
      </p>
    );
  } else if (contenu === 'info') {
    message = (
      <p role="status" data-testid="pastille-info" className="min-w-0 truncate px-1 text-on-surface">
        {info}
      </p>
    );
  } else {
    const icone = { erreur: 'error', 'en-cours': 'progress_activity', prise: 'check', pret: 'screenshot_monitor' }[etat];
    const libelle = { erreur: 'Écran entier', 'en-cours': 'En cours', prise: 'Enregistrée', pret: 'Écran entier' }[etat];
    const titre = erreur !== '' ? erreur : tooltipEcran;
    message = (
      <button
        type="button"
        data-testid="pastille-ecran"
        data-etat={etat}
        aria-busy={occupe || undefined}
        title={titre}
        aria-label={contractee ? titre : undefined}
        onClick={ecranEntier}
        className={cn(
          'pxm-hover inline-flex h-8 shrink-0 items-center gap-1.5 rounded-full text-on-surface-variant',
          contractee ? 'w-8 justify-center' : 'px-2.5',
        )}
      >
        <Icon
          name={icone}
          size={20}
          className={cn(etat === 'erreur' && 'text-error', etat === 'prise' && 'text-primary', etat === 'en-cours' && 'animate-spin')}
        />
        {!contractee && <span>{libelle}</span>}
      </button>
    );
  }

  return (
    <div
      data-testid="pastille-corps"
      data-contractee={contractee}
      className="flex h-screen w-screen cursor-default items-center gap-0.5 overflow-hidden rounded-full border border-outline/70 bg-surface px-2 text-on-surface select-none opaque:border-outline"
    >
      <span
        data-testid="pastille-poignee"
        title="Déplacer"
        onPointerDown={(e) => {
          if (e.button === 0) demarrerDeplacement().catch(() => undefined);
        }}
        className="inline-flex h-8 w-5 shrink-0 cursor-grab items-center justify-center text-muted"
      >
        <Icon name="drag_indicator" size={18} />
      </span>
      {contractee ? (
        <BoutonIcone
          testid="pastille-zone"
          icone="screenshot_region"
          titre={zone}
          onClick={appeler(capturesOuvrirSelection, () => poserErreur(''))}
          className="text-primary"
        >
          {point}
        </BoutonIcone>
      ) : (
        <button
          type="button"
          data-testid="pastille-zone"
          title={zone}
          onClick={appeler(capturesOuvrirSelection, () => poserErreur(''))}
          className="pxm-hover relative inline-flex h-8 shrink-0 items-center gap-1.5 rounded-full pr-3 pl-2 font-semibold text-on-surface"
        >
          <Icon name="screenshot_region" size={20} className="text-primary" />
          Zone
          {point}
        </button>
      )}
      <div className="flex min-w-0 flex-1 items-center justify-center">{message}</div>
      {contractee ? (
        <BoutonIcone testid="pastille-deplier" icone="keyboard_arrow_right" titre="Déplier" onClick={contracter(false)} />
      ) : (
        <>
          <BoutonIcone
            testid="pastille-texte"
            icone="text_fields"
            titre={infobulleTexte(etats)}
            onClick={appeler(capturesOuvrirSelectionTexte, () => {
              poserErreur('');
              poserInfo('');
            })}
          />
          <BoutonIcone
            testid="pastille-video"
            icone="videocam"
            titre={infobulleVideo(etats)}
            onClick={appeler(pastilleFilmer, () => {
              poserErreur('');
              poserInfo('');
            })}
          />
          <BoutonIcone testid="pastille-differe" icone="timer" titre="Écran entier différé" onClick={appeler(pastilleMenuDiffere)} />
          <BoutonIcone testid="pastille-galerie" icone="photo_library" titre="Galerie" onClick={appeler(() => principaleOuvrir('galerie'))} />
          <BoutonIcone testid="pastille-reglages" icone="settings" titre="Réglages" onClick={appeler(() => principaleOuvrir('reglages'))} />
          <BoutonIcone testid="pastille-contracter" icone="keyboard_arrow_left" titre="Contracter" onClick={contracter(true)} />
        </>
      )}
      <BoutonIcone
        testid="pastille-ranger"
        icone="remove"
        titre="Ranger dans la zone de notification"
        nom="Ranger"
        onClick={appeler(pastilleRanger)}
      />
    </div>
  );
}
