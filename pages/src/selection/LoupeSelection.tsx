import { useEffect, useRef } from 'react';
import { capturesSelectionLoupe } from '../commun/captures-api';
import { LOUPE_AFFICHEE, LOUPE_COTE, LOUPE_INTERVALLE_MS, lireLoupe, placeLoupe, type LectureLoupe } from './regles';
import type { Point } from '../annotation/geometrie';

interface ProprietesLoupe {
  pointeur: Point | null;
  lecture: LectureLoupe | null;
  couleurCopiee: string | null;
  /** Each reading, in the order they come. */
  surLecture(l: LectureLoupe): void;
}

/** The magnifier: one reading in flight at a time, at most one every 33 ms, while it is shown. */
export function LoupeSelection({ pointeur, lecture, couleurCopiee, surLecture }: ProprietesLoupe) {
  const toile = useRef<HTMLCanvasElement>(null);
  const rappel = useRef(surLecture);
  rappel.current = surLecture;

  useEffect(() => {
    let vivante = true;
    let minuteur: ReturnType<typeof setTimeout> | undefined;
    const tour = async () => {
      const ctx = toile.current?.getContext('2d');
      if (!vivante || !ctx) return;
      const debut = performance.now();
      try {
        const l = lireLoupe(await capturesSelectionLoupe());
        if (l !== null && vivante) {
          ctx.putImageData(new ImageData(new Uint8ClampedArray(l.pixels), LOUPE_COTE, LOUPE_COTE), 0, 0);
          rappel.current(l);
        }
      } catch {
        // A failed reading keeps the last picture; the loop goes on.
      }
      if (!vivante) return;
      minuteur = setTimeout(() => void tour(), Math.max(0, LOUPE_INTERVALLE_MS - (performance.now() - debut)));
    };
    void tour();
    return () => {
      vivante = false;
      if (minuteur !== undefined) clearTimeout(minuteur);
    };
  }, []);

  const place = placeLoupe(pointeur, { largeur: window.innerWidth, hauteur: window.innerHeight });
  return (
    <div
      data-testid="selection-loupe"
      className="pointer-events-none fixed z-30 flex flex-col items-center gap-1"
      style={{ left: place.x, top: place.y, width: LOUPE_AFFICHEE }}
    >
      <div className="relative overflow-hidden rounded-md border border-outline bg-black shadow-lg" style={{ width: LOUPE_AFFICHEE, height: LOUPE_AFFICHEE }}>
        <canvas
          ref={toile}
          data-testid="selection-loupe-toile"
          width={LOUPE_COTE}
          height={LOUPE_COTE}
          style={{ width: LOUPE_AFFICHEE, height: LOUPE_AFFICHEE, imageRendering: 'pixelated' }}
        />
        <div className="absolute border-2 border-white mix-blend-difference" style={{ left: 56, top: 56, width: 8, height: 8 }} />
      </div>
      <div data-testid="selection-loupe-curseur" className="rounded bg-black/70 px-1.5 font-mono text-xs text-white">
        {lecture === null ? '…' : `${lecture.x}, ${lecture.y}`}
      </div>
      <div
        data-testid="selection-loupe-couleur"
        title="C copie la couleur"
        className="flex items-center gap-1 rounded bg-black/70 px-1.5 font-mono text-xs text-white"
      >
        <span className="inline-block size-2.5 rounded-sm border border-white/60" style={{ background: lecture?.couleur ?? 'transparent' }} />
        {couleurCopiee !== null ? `${couleurCopiee} copiée` : (lecture?.couleur ?? '…')}
      </div>
    </div>
  );
}
