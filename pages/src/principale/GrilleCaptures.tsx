import { useLayoutEffect, useRef, useState, type FocusEvent, type ReactNode } from 'react';
import { defaultRangeExtractor, useVirtualizer } from '@tanstack/react-virtual';
import type { Capture } from '../commun/types';
import {
  cartesDeLaRangee,
  colonnesPour,
  ECART,
  hauteurRangeeEstimee,
  nombreRangees,
  rangeesGardees,
} from './grille';

export interface ProprietesGrille {
  captures: readonly Capture[];
  /** The scrolling area that holds the grid; null until it is in the page. */
  defilement: HTMLElement | null;
  carte: (capture: Capture) => ReactNode;
}

/** Rows drawn beyond each edge of the view, so that Tab always finds the next card in the page. */
const RANGEES_EN_MARGE = 2;

const rangeeDe = (e: EventTarget | null): number | null => {
  const rangee = e instanceof Element ? e.closest('[data-rangee]') : null;
  return rangee === null ? null : Number(rangee.getAttribute('data-rangee'));
};

/**
 * The cards in rows of as many columns as fit; only the rows in view (and a margin) are in the
 * page, so that a library of any size opens and scrolls as fast as a small one.
 */
export function GrilleCaptures({ captures, defilement, carte }: ProprietesGrille) {
  const grille = useRef<HTMLDivElement>(null);
  const [largeur, setLargeur] = useState(() => window.innerWidth);
  const [hauteurCarte, setHauteurCarte] = useState<number | null>(null);
  const [decalage, setDecalage] = useState(0);
  const [rangeeFocus, setRangeeFocus] = useState<number | null>(null);

  const colonnes = colonnesPour(largeur);
  const rangees = nombreRangees(captures.length, colonnes);
  const hauteur = hauteurCarte ?? hauteurRangeeEstimee(largeur, colonnes);

  const virtualiseur = useVirtualizer({
    count: rangees,
    getScrollElement: () => defilement,
    estimateSize: () => hauteur,
    gap: ECART,
    overscan: RANGEES_EN_MARGE,
    scrollMargin: decalage,
    initialRect: { width: window.innerWidth, height: window.innerHeight },
    rangeExtractor: (r) => rangeesGardees(defaultRangeExtractor(r), rangeeFocus, rangees),
  });

  useLayoutEffect(() => {
    const el = grille.current;
    if (el === null) return;
    const suivre = () => setLargeur(el.clientWidth);
    suivre();
    const observateur = new ResizeObserver(suivre);
    observateur.observe(el);
    return () => observateur.disconnect();
  }, []);

  // Every row is as tall as one card: one measured card sizes them all. The layout's height,
  // not the drawn box: far down the list the rows' offsets lose the fractions of a pixel,
  // and over thousands of rows a quarter pixel is a screen.
  useLayoutEffect(() => {
    const premiere = grille.current?.querySelector('[data-testid="capture-carte"]');
    if (premiere instanceof HTMLElement) {
      const h = Number.parseFloat(getComputedStyle(premiere).height);
      if (Number.isFinite(h) && h > 0 && Math.abs(h - (hauteurCarte ?? 0)) > 0.1) setHauteurCarte(h);
    }
    // Alerts and the selection bar above the grid move it within the scrolling area.
    const interieur = grille.current?.firstElementChild;
    if (defilement !== null && interieur instanceof HTMLElement) {
      const haut = interieur.getBoundingClientRect().top - defilement.getBoundingClientRect().top + defilement.scrollTop;
      if (Math.abs(haut - decalage) > 0.5) setDecalage(haut);
    }
  });

  useLayoutEffect(() => {
    virtualiseur.measure();
  }, [virtualiseur, hauteur, colonnes]);

  // A new number of columns moves every card: the first one in view stays first.
  const ancre = useRef<{ colonnes: number; carte: number } | null>(null);
  useLayoutEffect(() => {
    const avant = ancre.current;
    if (avant !== null && avant.colonnes !== colonnes) {
      virtualiseur.scrollToIndex(Math.floor(avant.carte / colonnes), { align: 'start' });
      ancre.current = { colonnes, carte: avant.carte };
    } else if (virtualiseur.range !== null) {
      ancre.current = { colonnes, carte: virtualiseur.range.startIndex * colonnes };
    }
  });

  const suivreFocus = (e: FocusEvent) => setRangeeFocus(rangeeDe(e.target));
  // Focus that leaves the window comes back to the same card, so its row stays; a move
  // elsewhere in the page lets it go. The window's own blur is known only once it is over.
  const perdreFocus = (e: FocusEvent) => {
    const rangees = e.currentTarget;
    setTimeout(() => {
      if (document.hasFocus() && !rangees.contains(document.activeElement)) setRangeeFocus(null);
    });
  };

  return (
    // Rows come and go while scrolling: the browser must not pick one as its scroll anchor.
    <div ref={grille} className="p-4 [overflow-anchor:none]">
      <div
        className="relative"
        style={{ height: virtualiseur.getTotalSize() }}
        onFocus={suivreFocus}
        onBlur={perdreFocus}
      >
        {virtualiseur.getVirtualItems().map((rangee) => {
          const [debut, fin] = cartesDeLaRangee(rangee.index, colonnes, captures.length);
          return (
            <div
              key={rangee.key}
              data-rangee={rangee.index}
              className="absolute inset-x-0 top-0 grid gap-3"
              style={{
                transform: `translateY(${rangee.start - decalage}px)`,
                gridTemplateColumns: `repeat(${colonnes}, minmax(0, 1fr))`,
              }}
            >
              {captures.slice(debut, fin).map(carte)}
            </div>
          );
        })}
      </div>
    </div>
  );
}
