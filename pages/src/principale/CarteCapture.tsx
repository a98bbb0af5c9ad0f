import type { MouseEvent } from 'react';
import { dureeLisible, urlFichierCapture } from '../commun/captures-api';
import { cn } from '../commun/classes';
import { Icon } from '../commun/Icon';
import type { Capture } from '../commun/types';
import { estVideo, ligneCarte, titreCapture } from './textes';

export interface ProprietesCarte {
  capture: Capture;
  cochee: boolean;
  /** True while at least one card is selected. */
  enSelection: boolean;
  surOuvrir: () => void;
  surCocher: () => void;
  surModifier: () => void;
  surSupprimer: () => void;
  surMenu: () => void;
}

const arreter = (action: () => void) => (e: MouseEvent) => {
  e.stopPropagation();
  action();
};

export function CarteCapture({
  capture,
  cochee,
  enSelection,
  surOuvrir,
  surCocher,
  surModifier,
  surSupprimer,
  surMenu,
}: ProprietesCarte) {
  const titre = titreCapture(capture);
  const video = estVideo(capture);
  return (
    <article
      data-testid="capture-carte"
      data-id={capture.id}
      data-cochee={cochee}
      onClick={() => (enSelection ? surCocher() : surOuvrir())}
      onContextMenu={(e) => {
        e.preventDefault();
        surMenu();
      }}
      className={cn(
        'group relative cursor-pointer overflow-hidden rounded-lg border border-outline bg-surface',
        'transition-[border-color,box-shadow] duration-150 hover:border-on-surface-variant',
        cochee && 'border-primary ring-2 ring-primary/60 hover:border-primary',
      )}
    >
      <div className="relative aspect-[16/10] bg-surface-low">
        <img
          src={urlFichierCapture(capture.vignette, capture.modifieLe)}
          alt=""
          loading="lazy"
          draggable={false}
          className="size-full object-contain"
        />
        {video && (
          <span
            data-testid="carte-duree"
            className="absolute right-2 bottom-2 flex items-center gap-1 rounded bg-bg/80 px-1.5 py-0.5 text-xs"
          >
            <Icon name="videocam" size={14} />
            {capture.dureeMs !== null && dureeLisible(capture.dureeMs)}
          </span>
        )}
      </div>
      {/* The card's keyboard entry; a click anywhere on the card acts the same. */}
      <button type="button" className="block w-full px-3 py-2 text-left outline-none focus-visible:bg-surface-high">
        <span title={titre} className="block truncate text-sm font-medium">
          {titre}
        </span>
        <span className="block truncate text-xs text-muted">{ligneCarte(capture)}</span>
      </button>
      <button
        type="button"
        role="checkbox"
        aria-checked={cochee}
        aria-label={`Sélectionner « ${titre} »`}
        title={cochee ? 'Retirer de la sélection' : 'Sélectionner'}
        data-testid="carte-cocher"
        onClick={arreter(surCocher)}
        className={cn(
          'absolute top-2 left-2 flex size-6 items-center justify-center rounded-full border-2 border-on-surface bg-bg/70',
          'opacity-0 transition-opacity group-focus-within:opacity-100 group-hover:opacity-100',
          enSelection && 'opacity-100',
          cochee && 'border-primary bg-primary text-primary-foreground',
        )}
      >
        {cochee && <Icon name="check" size={16} />}
      </button>
      {!enSelection && (
        <div className="absolute top-2 right-2 flex gap-1 opacity-0 transition-opacity group-focus-within:opacity-100 group-hover:opacity-100">
          {!video && (
            <button
              type="button"
              data-testid="carte-modifier"
              aria-label={`Modifier l'annotation de « ${titre} »`}
              title="Modifier l'annotation"
              onClick={arreter(surModifier)}
              className="flex size-7 items-center justify-center rounded-md bg-bg/80 hover:bg-surface-high"
            >
              <Icon name="draw" size={16} />
            </button>
          )}
          <button
            type="button"
            data-testid="carte-supprimer"
            aria-label={`Supprimer « ${titre} »`}
            title="Supprimer"
            onClick={arreter(surSupprimer)}
            className="flex size-7 items-center justify-center rounded-md bg-bg/80 text-error hover:bg-surface-high"
          >
            <Icon name="delete" size={16} />
          </button>
        </div>
      )}
    </article>
  );
}
