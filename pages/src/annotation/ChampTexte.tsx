import { useRef, type KeyboardEvent as ToucheReact } from 'react';
import type { Point } from './geometrie';
import { police } from './rendu';

interface ProprietesChamp {
  point: Point;
  k: number;
  taillePx: number;
  couleur: string;
  /** Called once: with the text to add, or null to close without a shape. */
  terminer(texte: string | null): void;
}

/** The text field of the text tool, over the canvas at the click point. */
export function ChampTexte({ point, k, taillePx, couleur, terminer }: ProprietesChamp) {
  const fini = useRef(false);
  const finir = (texte: string | null) => {
    if (fini.current) return;
    fini.current = true;
    terminer(texte);
  };
  const surTouche = (ev: ToucheReact<HTMLInputElement>) => {
    // The page's own keys (Escape closes the overlay) must not see what is typed here.
    ev.stopPropagation();
    if (ev.nativeEvent.isComposing) return;
    if (ev.key === 'Enter') {
      ev.preventDefault();
      finir(ev.currentTarget.value);
    } else if (ev.key === 'Escape') {
      ev.preventDefault();
      finir(null);
    }
  };
  return (
    <input
      data-testid="annotation-texte"
      aria-label="Texte de l'annotation"
      autoFocus
      type="text"
      className="absolute min-w-[6rem] border border-dashed bg-transparent p-0 outline-none"
      style={{ left: point.x * k, top: point.y * k, font: police(taillePx), color: couleur, borderColor: couleur }}
      onKeyDown={surTouche}
      onKeyUp={(ev) => ev.stopPropagation()}
      onBlur={(ev) => finir(ev.currentTarget.value)}
    />
  );
}
