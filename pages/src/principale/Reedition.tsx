import { useEffect, useRef, useState } from 'react';
import { BarreAnnotation } from '../annotation/BarreAnnotation';
import { CanevasAnnotation, type OperationsCanevas } from '../annotation/CanevasAnnotation';
import { utiliserEdition } from '../annotation/edition';
import {
  echelleSure,
  orientationApres,
  tailleOrientee,
  tournerCadre,
  tournerFormes,
  type Geste,
} from '../annotation/geometrie';
import type { ImageAnnotee } from '../annotation/rendu';
import { mesureSansCanevas } from '../annotation/toucher';
import { capturesModifier, texteErreur } from '../commun/captures-api';
import { cn } from '../commun/classes';
import { hote } from '../commun/hote';
import { Icon } from '../commun/Icon';
import type { Capture, Fond, Recadrage } from '../commun/types';
import { Bouton } from '../ui/bouton';
import { CalqueRecadrage } from './CalqueRecadrage';
import { ecrireFond, lireFondStocke, type StockageFond } from './fond';
import { PanneauFond } from './PanneauFond';
import { imageEntiere } from './recadrage';

export interface ProprietesReedition {
  capture: Capture;
  /** The edited record once saved, or null when the user gives up. */
  surFin: (modifiee: Capture | null) => void;
}

const ILLISIBLE = "L'image d'origine est illisible.";

function stockagePage(): StockageFond | undefined {
  try {
    return window.localStorage;
  } catch {
    return undefined;
  }
}

/** The stored original, without a version, readable back from a canvas. */
function chargerOrigine(chemin: string): Promise<HTMLImageElement> {
  const h = hote();
  if (h === undefined) return Promise.reject(new Error(ILLISIBLE));
  const image = new Image();
  image.crossOrigin = 'anonymous';
  image.src = h.urlAsset(chemin);
  return image.decode().then(() => image);
}

function decoderPng(base64: string): Promise<HTMLImageElement> {
  const image = new Image();
  image.src = `data:image/png;base64,${base64}`;
  return image.decode().then(() => image);
}

/** The drawing area's width: the room there is, 58 % of the viewport's height, the logical size. */
function useLargeurDessin(largeur: number, hauteur: number, echelle: number) {
  const zone = useRef<HTMLDivElement>(null);
  const [dispo, setDispo] = useState({ largeur: 0, vh: typeof window === 'undefined' ? 0 : window.innerHeight });
  useEffect(() => {
    const el = zone.current;
    if (el === null) return;
    const suivre = () => setDispo({ largeur: el.clientWidth, vh: window.innerHeight });
    suivre();
    const observateur = new ResizeObserver(suivre);
    observateur.observe(el);
    window.addEventListener('resize', suivre);
    return () => {
      observateur.disconnect();
      window.removeEventListener('resize', suivre);
    };
  }, []);
  const rapport = hauteur > 0 ? largeur / hauteur : 1;
  const l = Math.min(dispo.largeur, 0.58 * dispo.vh * rapport, largeur / echelle);
  return { zone, largeur: Math.max(1, Math.floor(l)) };
}

function BoutonOutil({
  testid,
  icone,
  titre,
  nom,
  actif,
  tourner,
  onClick,
}: {
  testid: string;
  icone: string;
  titre: string;
  nom: string;
  actif?: boolean;
  tourner?: boolean;
  onClick: () => void;
}) {
  return (
    <Bouton
      variant="ghost"
      size="icon-sm"
      data-testid={testid}
      title={titre}
      aria-label={nom}
      aria-pressed={actif}
      className={actif === true ? 'bg-surface-highest text-primary' : undefined}
      onClick={onClick}
    >
      <Icon name={icone} size={16} className={tourner === true ? 'rotate-90' : undefined} />
    </Bouton>
  );
}

export function Reedition({ capture, surFin }: ProprietesReedition) {
  const edition = utiliserEdition(capture.formes);
  const [recadrage, setRecadrage] = useState<Recadrage | null>(capture.recadrage);
  const [fond, setFond] = useState<Fond | null>(capture.fond);
  const [orientation, setOrientation] = useState(capture.orientation);
  const [modeRecadrage, setModeRecadrage] = useState(false);
  const [panneau, setPanneau] = useState(false);
  const [source, setSource] = useState<HTMLImageElement | null>(null);
  const [apercu, setApercu] = useState<ImageAnnotee | null>(null);
  const [erreur, setErreur] = useState<string | null>(null);
  const [enCours, setEnCours] = useState(false);
  const canevas = useRef<OperationsCanevas>(null);

  const echelle = echelleSure(capture.echelle);
  const taille = tailleOrientee(capture, orientation);
  const { zone, largeur } = useLargeurDessin(taille.largeur, taille.hauteur, echelle);

  useEffect(() => {
    let vivant = true;
    chargerOrigine(capture.origine).then(
      (image) => {
        if (vivant) setSource(image);
      },
      () => {
        if (vivant) setErreur(ILLISIBLE);
      },
    );
    return () => {
      vivant = false;
    };
  }, [capture.origine]);

  // In crop mode Entrée and Échap end it and nothing else: before the dialog and the editor see them.
  useEffect(() => {
    if (!modeRecadrage) return;
    const surTouche = (e: KeyboardEvent) => {
      if (e.key !== 'Enter' && e.key !== 'Escape') return;
      e.preventDefault();
      e.stopImmediatePropagation();
      setModeRecadrage(false);
    };
    window.addEventListener('keydown', surTouche, { capture: true });
    return () => window.removeEventListener('keydown', surTouche, { capture: true });
  }, [modeRecadrage]);

  // The preview follows the shapes and the orientation while the panel is open.
  const formes = edition.formes;
  useEffect(() => {
    if (!panneau || source === null) return;
    if (formes.length === 0 && orientation === 0) {
      setApercu(source);
      return;
    }
    let vivant = true;
    const png = canevas.current?.aplatir() ?? '';
    const suite = png === '' ? Promise.reject(new Error('vide')) : decoderPng(png);
    suite.then(
      (image) => {
        if (vivant) setApercu(image);
      },
      () => {
        if (vivant) setApercu(source);
      },
    );
    return () => {
      vivant = false;
    };
  }, [panneau, source, formes, orientation]);

  function tourner(geste: Geste) {
    const avant = tailleOrientee(capture, orientation);
    const mesurer = canevas.current?.mesurer ?? mesureSansCanevas;
    edition.remanier((liste) => tournerFormes(liste, geste, avant, echelle, mesurer));
    setRecadrage((r) => (r === null ? null : tournerCadre(r, geste, avant)));
    setOrientation(orientationApres(orientation, geste));
    setModeRecadrage(false);
  }

  function basculerRecadrage() {
    edition.choisirForme(null);
    setModeRecadrage((m) => !m);
  }

  function basculerPanneau() {
    if (!panneau && fond === null) setFond(lireFondStocke(stockagePage()));
    setModeRecadrage(false);
    setPanneau((p) => !p);
  }

  function changerFond(modifier: (base: Fond) => Fond) {
    const nouveau = modifier(fond ?? lireFondStocke(stockagePage()));
    ecrireFond(stockagePage(), nouveau);
    setFond(nouveau);
  }

  async function enregistrer() {
    setEnCours(true);
    setErreur(null);
    // Without shapes the core orients the source itself.
    const rendu = formes.length > 0 ? canevas.current?.aplatir() || null : null;
    try {
      const modifiee = await capturesModifier(capture.id, formes, recadrage, fond, orientation, rendu);
      surFin(modifiee);
    } catch (raison) {
      setErreur(texteErreur(raison));
      setEnCours(false);
    }
  }

  return (
    <div data-testid="capture-reedition" className="flex min-h-0 flex-col gap-3">
      <BarreAnnotation edition={edition} palette="bas" className="flex-wrap self-start">
        <BoutonOutil
          testid="reedition-recadrer"
          icone="crop"
          titre={modeRecadrage ? 'Finir le recadrage (Entrée)' : 'Recadrer'}
          nom="Recadrer"
          actif={modeRecadrage}
          onClick={basculerRecadrage}
        />
        {modeRecadrage && recadrage !== null && (
          <BoutonOutil
            testid="reedition-image-entiere"
            icone="crop_free"
            titre="Image entière"
            nom="Image entière"
            onClick={() => setRecadrage(null)}
          />
        )}
        <BoutonOutil
          testid="reedition-pivoter"
          icone="rotate_90_degrees_cw"
          titre="Pivoter d'un quart de tour (sens horaire)"
          nom="Pivoter"
          onClick={() => tourner('pivoter')}
        />
        <BoutonOutil
          testid="reedition-retourner-h"
          icone="flip"
          titre="Retourner horizontalement"
          nom="Retourner horizontalement"
          onClick={() => tourner('horizontal')}
        />
        <BoutonOutil
          testid="reedition-retourner-v"
          icone="flip"
          tourner
          titre="Retourner verticalement"
          nom="Retourner verticalement"
          onClick={() => tourner('vertical')}
        />
        <BoutonOutil
          testid="reedition-fond"
          icone="wallpaper"
          titre="Fond"
          nom="Fond"
          actif={panneau || fond !== null}
          onClick={basculerPanneau}
        />
        <div role="separator" aria-orientation="vertical" className="mx-1 h-5 w-px shrink-0 bg-outline" />
        <Bouton variant="ghost" size="sm" data-testid="reedition-annuler" onClick={() => surFin(null)}>
          Annuler
        </Bouton>
        <Bouton
          size="sm"
          data-testid="reedition-enregistrer"
          disabled={enCours || source === null}
          onClick={() => void enregistrer()}
        >
          Enregistrer
        </Bouton>
      </BarreAnnotation>
      {panneau && (
        <PanneauFond
          fond={fond}
          changer={changerFond}
          retirer={() => setFond(null)}
          cadre={recadrage ?? imageEntiere(taille)}
          apercu={apercu}
        />
      )}
      <div ref={zone} className="flex w-full justify-center">
        {source !== null && (
          <div className={cn('relative [&>div]:!block')} style={{ width: largeur }}>
            <CanevasAnnotation
              ref={canevas}
              image={source}
              zone={{ x: 0, y: 0, largeur: taille.largeur, hauteur: taille.hauteur }}
              echelle={capture.echelle}
              edition={edition}
              orientation={orientation}
              className="h-auto w-full"
            />
            <CalqueRecadrage
              taille={taille}
              echelle={echelle}
              recadrage={recadrage}
              actif={modeRecadrage}
              surRecadrage={setRecadrage}
            />
          </div>
        )}
      </div>
      {erreur !== null && (
        <div
          role="alert"
          data-testid="reedition-erreur"
          className="rounded-md border border-error/50 bg-error/10 px-3 py-2 text-sm break-words whitespace-pre-wrap text-error"
        >
          {erreur}
        </div>
      )}
    </div>
  );
}
