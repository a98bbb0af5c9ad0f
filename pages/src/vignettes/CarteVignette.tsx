import { useEffect, useRef, useState, type MouseEvent, type PointerEvent } from 'react';
import {
  capturesCopier,
  capturesMenu,
  capturesSupprimer,
  dureeLisible,
  principaleModifier,
  principaleOuvrir,
  texteErreur,
  urlFichierCapture,
  vignetteFermer,
  vignetteGlisser,
} from '../commun/captures-api';
import { cn } from '../commun/classes';
import { Icon } from '../commun/Icon';
import type { Capture } from '../commun/types';
import { DUREE_COPIE_MS, depasseSeuil, type Appui } from './geste';

export interface ProprietesCarteVignette {
  capture: Capture;
  /** The stack stands above the pill: the card's gap goes on top. */
  dessus: boolean;
}

// A press on a button never reaches the card: no copy, no drag.
const seul = (e: PointerEvent | MouseEvent) => e.stopPropagation();

export function CarteVignette({ capture, dessus }: ProprietesCarteVignette) {
  const [erreur, setErreur] = useState('');
  const [copie, setCopie] = useState(false);
  const appui = useRef<Appui | null>(null);
  // A drag runs in the core until the drop or the cancel: no second one, and no click.
  const glisse = useRef(false);
  const minuterie = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(minuterie.current), []);

  const agir = (appel: () => Promise<unknown>) => {
    setErreur('');
    appel().catch((e: unknown) => setErreur(texteErreur(e)));
  };
  const copier = () => {
    setErreur('');
    capturesCopier(capture.id).then(
      () => {
        setCopie(true);
        clearTimeout(minuterie.current);
        minuterie.current = setTimeout(() => setCopie(false), DUREE_COPIE_MS);
      },
      (e: unknown) => setErreur(texteErreur(e)),
    );
  };
  const video = capture.dureeMs !== null && capture.dureeMs !== undefined;
  const bouton = 'pointer-events-auto flex items-center gap-1 rounded-md bg-surface/90 px-1.5 py-1 text-xs text-on-surface hover:bg-surface-high';

  return (
    <div className={cn('h-[140px] shrink-0 px-1', dessus ? 'pt-2' : 'pb-2')}>
      <div
        data-testid="vignette-carte"
        data-id={capture.id}
        data-pressable={appui.current !== null}
        title="Cliquer pour copier, glisser vers une application"
        className="pxm-entree group relative h-full w-full cursor-pointer overflow-hidden rounded-lg border border-outline bg-surface select-none"
        onPointerDown={(e) => {
          if (e.button !== 0 || glisse.current) return;
          appui.current = { x: e.screenX, y: e.screenY };
          // A quick flick leaves the card before its first move is seen: keep the moves coming.
          e.currentTarget.setPointerCapture(e.pointerId);
        }}
        onPointerMove={(e) => {
          if (!appui.current || glisse.current || (e.buttons & 1) !== 1) return;
          if (!depasseSeuil(appui.current, e.screenX, e.screenY)) return;
          glisse.current = true;
          setErreur('');
          vignetteGlisser(capture.id)
            .catch((x: unknown) => setErreur(texteErreur(x)))
            .finally(() => {
              glisse.current = false;
              appui.current = null;
            });
        }}
        onPointerUp={(e) => {
          if (e.button !== 0) return;
          const clic = appui.current !== null && !glisse.current;
          appui.current = null;
          if (clic) copier();
        }}
        onContextMenu={(e) => {
          e.preventDefault();
          agir(() => capturesMenu(capture.id));
        }}
      >
        <img
          data-testid="vignette-image"
          src={urlFichierCapture(capture.vignette, capture.modifieLe)}
          alt={capture.fenetre || 'Capture'}
          draggable={false}
          className="pointer-events-none h-full w-full bg-surface-low object-contain"
        />
        {video && (
          <div
            data-testid="vignette-duree"
            className="absolute top-1 left-1/2 flex -translate-x-1/2 items-center gap-1 rounded-full bg-black/70 px-2 py-0.5 text-xs text-white"
          >
            <Icon name="videocam" size={14} />
            {dureeLisible(capture.dureeMs ?? 0)}
          </div>
        )}
        {erreur !== '' && (
          <div role="alert" title={erreur} className="absolute inset-x-0 top-0 truncate bg-error px-2 py-0.5 text-xs text-white">
            {erreur}
          </div>
        )}
        <div className="pointer-events-none absolute inset-0 hidden group-hover:block">
          <button
            type="button"
            data-testid="vignette-fermer"
            title="Fermer"
            aria-label="Fermer la vignette"
            className={cn(bouton, 'absolute top-1 right-1')}
            onPointerDown={seul}
            onPointerUp={seul}
            onClick={() => agir(() => vignetteFermer(capture.id))}
          >
            <Icon name="close" size={16} />
          </button>
          <button
            type="button"
            data-testid="vignette-supprimer"
            title="Supprimer la capture"
            aria-label="Supprimer la capture"
            className={cn(bouton, 'absolute top-1 left-1')}
            onPointerDown={seul}
            onPointerUp={seul}
            onClick={() => agir(() => capturesSupprimer(capture.id))}
          >
            <Icon name="delete" size={16} />
          </button>
          <div className="absolute inset-x-0 bottom-1 flex justify-center gap-1">
            <button type="button" data-testid="vignette-copier" className={bouton} onPointerDown={seul} onPointerUp={seul} onClick={copier}>
              <Icon name="content_copy" size={16} />
              Copier
            </button>
            {!video && (
              <button
                type="button"
                data-testid="vignette-modifier"
                title="Modifier l'annotation"
                aria-label="Modifier l'annotation"
                className={bouton}
                onPointerDown={seul}
                onPointerUp={seul}
                onClick={() => agir(() => principaleModifier(capture.id))}
              >
                <Icon name="draw" size={16} />
              </button>
            )}
            <button
              type="button"
              data-testid="vignette-galerie"
              title="Ouvrir dans la galerie"
              aria-label="Ouvrir dans la galerie"
              className={bouton}
              onPointerDown={seul}
              onPointerUp={seul}
              onClick={() => agir(() => principaleOuvrir('galerie'))}
            >
              <Icon name="photo_library" size={16} />
            </button>
          </div>
        </div>
        {copie && (
          <div
            data-testid="vignette-copie"
            role="status"
            className="absolute inset-0 flex items-center justify-center bg-primary/80 text-sm font-medium text-primary-foreground"
          >
            Copié
          </div>
        )}
      </div>
    </div>
  );
}
