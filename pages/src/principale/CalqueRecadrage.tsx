import { useRef, useState, type PointerEvent as PointeurReact } from 'react';
import type { Point, Taille } from '../annotation/geometrie';
import { cn } from '../commun/classes';
import type { Recadrage } from '../commun/types';
import {
  COINS,
  coteMinimum,
  curseurRecadrage,
  gesteAuPoint,
  imageEntiere,
  rectangleDuGeste,
  recadrageRetenu,
  type Coin,
  type GesteRecadrage,
} from './recadrage';

export interface ProprietesCalque {
  /** The oriented image's size in pixels. */
  taille: Taille;
  echelle: number;
  recadrage: Recadrage | null;
  actif: boolean;
  surRecadrage: (r: Recadrage | null) => void;
}

interface Trace {
  pointeur: number;
  geste: GesteRecadrage;
  rectangle: Recadrage | null;
}

const POSITIONS: Record<Coin, string> = {
  no: '-left-1.5 -top-1.5',
  ne: '-right-1.5 -top-1.5',
  so: '-left-1.5 -bottom-1.5',
  se: '-right-1.5 -bottom-1.5',
};

/** Lies over the annotation canvas; takes the pointer only in crop mode. */
export function CalqueRecadrage({ taille, echelle, recadrage, actif, surRecadrage }: ProprietesCalque) {
  const calque = useRef<HTMLDivElement>(null);
  const traceRef = useRef<Trace | null>(null);
  const [trace, setTraceEtat] = useState<Trace | null>(null);
  const setTrace = (t: Trace | null) => {
    traceRef.current = t;
    setTraceEtat(t);
  };

  /** Shown pixels per image pixel, and the pointer in image pixels. */
  const mesure = (ev: { clientX: number; clientY: number }): { k: number; p: Point } => {
    const r = (calque.current as HTMLDivElement).getBoundingClientRect();
    const k = taille.largeur > 0 && r.width > 0 ? r.width / taille.largeur : 1;
    return { k, p: { x: (ev.clientX - r.left) / k, y: (ev.clientY - r.top) / k } };
  };

  const surAppui = (ev: PointeurReact<HTMLDivElement>) => {
    if (!actif || ev.button !== 0) return;
    ev.preventDefault();
    const { k, p } = mesure(ev);
    ev.currentTarget.setPointerCapture(ev.pointerId);
    setTrace({ pointeur: ev.pointerId, geste: gesteAuPoint(recadrage, p, k), rectangle: null });
  };

  const surMouvement = (ev: PointeurReact<HTMLDivElement>) => {
    if (!actif) return;
    const { k, p } = mesure(ev);
    const t = traceRef.current;
    if (t === null || t.pointeur !== ev.pointerId) {
      ev.currentTarget.style.cursor = curseurRecadrage(recadrage, p, k);
      return;
    }
    const r = rectangleDuGeste(t.geste, p, recadrage, taille, coteMinimum(echelle));
    // A rectangle below the minimum is refused: the last one stays shown.
    if (r !== null) setTrace({ ...t, rectangle: r });
  };

  const surRelache = (ev: PointeurReact<HTMLDivElement>) => {
    const t = traceRef.current;
    if (t === null || t.pointeur !== ev.pointerId) return;
    setTrace(null);
    if (t.rectangle !== null) surRecadrage(recadrageRetenu(t.rectangle, taille));
  };

  const montre = trace?.rectangle ?? recadrage ?? (actif ? imageEntiere(taille) : null);
  const pc = (v: number, total: number) => `${total > 0 ? (100 * v) / total : 0}%`;

  return (
    <div
      ref={calque}
      data-testid="recadrage-calque"
      className={cn('absolute inset-0 touch-none overflow-hidden', actif ? 'pointer-events-auto' : 'pointer-events-none')}
      onPointerDown={surAppui}
      onPointerMove={surMouvement}
      onPointerUp={surRelache}
      onPointerCancel={() => setTrace(null)}
    >
      {montre !== null && (
        <div
          data-testid="recadrage-cadre"
          data-recadrage={`${montre.x},${montre.y},${montre.largeur},${montre.hauteur}`}
          className={cn('pointer-events-none absolute', actif && 'border border-dashed border-white')}
          style={{
            left: pc(montre.x, taille.largeur),
            top: pc(montre.y, taille.hauteur),
            width: pc(montre.largeur, taille.largeur),
            height: pc(montre.hauteur, taille.hauteur),
            // Darkens everything outside the frame.
            boxShadow: '0 0 0 9999px rgba(0, 0, 0, 0.55)',
          }}
        >
          {actif &&
            recadrage !== null &&
            COINS.map((c) => (
              <div
                key={c}
                data-testid={`recadrage-poignee-${c}`}
                className={cn('absolute size-3 border border-primary bg-white', POSITIONS[c])}
              />
            ))}
        </div>
      )}
    </div>
  );
}
