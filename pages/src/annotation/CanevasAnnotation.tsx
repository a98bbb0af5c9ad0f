import {
  useCallback,
  useEffect,
  useImperativeHandle,
  useLayoutEffect,
  useRef,
  useState,
  type MouseEvent as SourisReact,
  type PointerEvent as PointeurReact,
  type Ref,
} from 'react';
import { cn } from '../commun/classes';
import type { Forme } from '../commun/types';
import { simplifierTrait } from './crayon';
import type { Edition } from './edition';
import {
  auDixieme,
  formeCliquee,
  formeTexte,
  formeTiree,
  poignees,
  tirerPoignee,
  traitCrayon,
  translater,
  type IdPoignee,
} from './formes';
import { echelleSure, type Point, type Rectangle } from './geometrie';
import { TAILLE_TEXTE, definitionOutil } from './outils';
import { ChampTexte } from './ChampTexte';
import { dessinerScene, police, tailleCanevas, type ImageAnnotee } from './rendu';
import { styleNormalise, type Choix } from './style';
import { bornesForme, curseurSurvol, formeSousPoint, mesureSansCanevas, poigneeSousPoint } from './toucher';

/** What the canvas editor offers its page. */
export interface OperationsCanevas {
  /** The canvas as last drawn, a PNG in base64 without the "data:" prefix; "" without a canvas. */
  aplatir(): string;
  /** Width of a text in the text font at a size in pixels. */
  mesurer(texte: string, taillePx: number): number;
}

export interface ProprietesCanevas {
  image: ImageAnnotee;
  /** Source rectangle in the image's pixels; the canvas has its size. */
  zone: Rectangle;
  echelle?: number | null;
  edition: Edition;
  /** 0 to 7. */
  orientation?: number;
  className?: string;
  ref?: Ref<OperationsCanevas>;
}

type Geste =
  | { genre: 'deplacer'; pointeur: number; forme: number; origine: Forme; depart: Point; poignee: IdPoignee | null; actuelle: Forme }
  | { genre: 'dessiner'; pointeur: number; choix: Choix; depart: Point; points: number[]; actuelle: Forme | null };

/** CSS pixels per canvas pixel. */
function ratio(canevas: HTMLCanvasElement): number {
  if (canevas.width === 0) return 1;
  const k = canevas.getBoundingClientRect().width / canevas.width;
  return k > 0 && Number.isFinite(k) ? k : 1;
}

function pointDe(e: { clientX: number; clientY: number }, canevas: HTMLCanvasElement, k: number): Point {
  const r = canevas.getBoundingClientRect();
  return { x: (e.clientX - r.left) / k, y: (e.clientY - r.top) / k };
}

/** The shape of a move or handle drag with the pointer at `p`. */
function formeDeplacee(g: Extract<Geste, { genre: 'deplacer' }>, p: Point): Forme {
  return g.poignee !== null ? tirerPoignee(g.origine, g.poignee, p) : translater(g.origine, p.x - g.depart.x, p.y - g.depart.y);
}

function remplacer(formes: readonly Forme[], i: number, f: Forme): Forme[] {
  return formes.map((g, j) => (j === i ? f : g));
}

export function CanevasAnnotation({ image, zone, echelle, edition, orientation = 0, className, ref }: ProprietesCanevas) {
  const canevasRef = useRef<HTMLCanvasElement>(null);
  const contexteRef = useRef<CanvasRenderingContext2D | null>(null);
  const gesteRef = useRef<Geste | null>(null);
  const avalerClic = useRef(false);
  /** The press's point: a click's own coordinates are whole CSS pixels. */
  const appui = useRef<Point | null>(null);
  const [geste, setGesteEtat] = useState<Geste | null>(null);
  const [saisie, setSaisie] = useState<Point | null>(null);
  const [k, setK] = useState(1);
  const [, setPolices] = useState(0);
  const e = echelleSure(echelle);
  const taille = tailleCanevas(zone);

  const setGeste = (g: Geste | null) => {
    gesteRef.current = g;
    setGesteEtat(g);
  };

  const contexte = useCallback((): CanvasRenderingContext2D | null => {
    if (contexteRef.current === null && canevasRef.current !== null) {
      // Pixelation and spotlights read the canvas back on every drawing.
      contexteRef.current = canevasRef.current.getContext('2d', { willReadFrequently: true });
    }
    return contexteRef.current;
  }, []);

  const mesurer = useCallback(
    (texte: string, taillePx: number) => {
      const ctx = contexte();
      if (ctx === null) return mesureSansCanevas(texte, taillePx);
      ctx.save();
      ctx.font = police(taillePx);
      const largeur = ctx.measureText(texte).width;
      ctx.restore();
      return largeur;
    },
    [contexte],
  );

  useImperativeHandle(
    ref,
    () => ({
      aplatir: () => canevasRef.current?.toDataURL('image/png').split(',')[1] ?? '',
      mesurer,
    }),
    [mesurer],
  );

  const formes = edition.formes;
  const formesMontrees: Forme[] =
    geste?.genre === 'deplacer' && geste.forme < formes.length ? remplacer(formes, geste.forme, geste.actuelle) : formes;

  useLayoutEffect(() => {
    const ctx = contexte();
    if (ctx === null) return;
    const enCours = geste?.genre === 'dessiner' && geste.actuelle !== null ? [geste.actuelle] : [];
    dessinerScene(ctx, { image, zone, orientation, echelle: e, formes: [...formesMontrees, ...enCours] });
  });

  useEffect(() => {
    // Text drawn before its font arrives uses a fallback: draw again once it is there.
    let vivant = true;
    const encore = () => {
      if (vivant) setPolices((n) => n + 1);
    };
    document.fonts.addEventListener('loadingdone', encore);
    void document.fonts.load(police(20)).then(encore, () => {});
    return () => {
      vivant = false;
      document.fonts.removeEventListener('loadingdone', encore);
    };
  }, []);

  useEffect(() => {
    const canevas = canevasRef.current;
    if (canevas === null) return;
    const suivre = () => setK(ratio(canevas));
    suivre();
    const observateur = new ResizeObserver(suivre);
    observateur.observe(canevas);
    return () => observateur.disconnect();
  }, [taille.largeur]);

  const surAppui = (ev: PointeurReact<HTMLCanvasElement>) => {
    if (ev.button !== 0) return;
    const canevas = ev.currentTarget;
    const kk = ratio(canevas);
    const p = pointDe(ev, canevas, kk);
    avalerClic.current = false;
    appui.current = p;
    const choisie = edition.choisie;
    const deplacer = (i: number, poignee: IdPoignee | null) => {
      const origine = formes[i] as Forme;
      avalerClic.current = true;
      canevas.setPointerCapture(ev.pointerId);
      setGeste({ genre: 'deplacer', pointeur: ev.pointerId, forme: i, origine, depart: p, poignee, actuelle: origine });
    };
    if (choisie !== null) {
      const poignee = poigneeSousPoint(formes[choisie] as Forme, p, kk);
      if (poignee !== null) {
        deplacer(choisie, poignee);
        return;
      }
    }
    const sous = formeSousPoint(formes, p, kk, e, mesurer);
    if (sous !== null) {
      edition.choisirForme(sous);
      deplacer(sous, null);
      return;
    }
    if (choisie !== null) {
      edition.choisirForme(null);
      avalerClic.current = true;
      return;
    }
    // The stroke keeps the style of its press, even if a key changes the tool meanwhile.
    const choix = edition.choix;
    const { geste: gesteOutil } = definitionOutil(choix.outil);
    if (gesteOutil !== 'glisser' && gesteOutil !== 'trait') return;
    const points = gesteOutil === 'trait' ? [auDixieme(p.x), auDixieme(p.y)] : [];
    canevas.setPointerCapture(ev.pointerId);
    setGeste({
      genre: 'dessiner',
      pointeur: ev.pointerId,
      choix,
      depart: p,
      points,
      actuelle: gesteOutil === 'trait' ? traitCrayon(choix, points) : null,
    });
  };

  const surMouvement = (ev: PointeurReact<HTMLCanvasElement>) => {
    const canevas = ev.currentTarget;
    const kk = ratio(canevas);
    const p = pointDe(ev, canevas, kk);
    const g = gesteRef.current;
    if (g !== null && g.pointeur === ev.pointerId) {
      if (g.genre === 'deplacer') {
        setGeste({ ...g, actuelle: formeDeplacee(g, p) });
      } else if (definitionOutil(g.choix.outil).geste === 'trait') {
        const points = [...g.points, auDixieme(p.x), auDixieme(p.y)];
        setGeste({ ...g, points, actuelle: traitCrayon(g.choix, points) });
      } else {
        setGeste({ ...g, actuelle: formeTiree(g.choix, g.depart, p) });
      }
      return;
    }
    if (ev.buttons === 0) {
      canevas.style.cursor = curseurSurvol(formes, edition.choisie, p, kk, e, edition.choix.outil, mesurer);
    }
  };

  const surRelache = (ev: PointeurReact<HTMLCanvasElement>) => {
    const g = gesteRef.current;
    if (g === null || g.pointeur !== ev.pointerId) return;
    const canevas = ev.currentTarget;
    const kk = ratio(canevas);
    const p = pointDe(ev, canevas, kk);
    setGeste(null);
    if (g.genre === 'deplacer') {
      if (kk * Math.hypot(p.x - g.depart.x, p.y - g.depart.y) < 2 || g.forme >= formes.length) return;
      edition.poser(remplacer(formes, g.forme, formeDeplacee(g, p)));
      return;
    }
    if (definitionOutil(g.choix.outil).geste === 'trait') {
      const points = simplifierTrait([...g.points, auDixieme(p.x), auDixieme(p.y)], e);
      edition.poser([...formes, traitCrayon(g.choix, points)]);
      return;
    }
    if (Math.hypot(p.x - g.depart.x, p.y - g.depart.y) < 4 * e) return;
    const forme = formeTiree(g.choix, g.depart, p);
    if (forme !== null) edition.poser([...formes, forme]);
  };

  const surAbandon = (ev: PointeurReact<HTMLCanvasElement>) => {
    if (gesteRef.current?.pointeur === ev.pointerId) setGeste(null);
  };

  const surClic = (ev: SourisReact<HTMLCanvasElement>) => {
    if (avalerClic.current) {
      avalerClic.current = false;
      return;
    }
    if (ev.button !== 0) return;
    const canevas = ev.currentTarget;
    const p = appui.current ?? pointDe(ev, canevas, ratio(canevas));
    appui.current = null;
    if (edition.choix.outil === 'texte') {
      setSaisie(p);
      return;
    }
    const forme = formeCliquee(edition.choix, formes, p);
    if (forme !== null) edition.poser([...formes, forme]);
  };

  const terminerSaisie = (texte: string | null) => {
    if (saisie === null) return;
    const forme = texte === null ? null : formeTexte(edition.choix, saisie, texte);
    setSaisie(null);
    if (forme !== null) edition.poser([...formes, forme]);
  };

  const choisie = edition.choisie === null ? undefined : formesMontrees[edition.choisie];
  const bornes = choisie === undefined ? null : bornesForme(choisie, e, mesurer);

  return (
    <div className="relative inline-block leading-none" onPointerDown={(ev) => ev.stopPropagation()}>
      <canvas
        ref={canevasRef}
        data-testid="annotation-canevas"
        width={taille.largeur}
        height={taille.hauteur}
        className={cn('block touch-none cursor-crosshair', className)}
        onPointerDown={surAppui}
        onPointerMove={surMouvement}
        onPointerUp={surRelache}
        onPointerCancel={surAbandon}
        onClick={surClic}
      />
      {choisie !== undefined && bornes !== null && (
        <>
          <div
            data-testid="annotation-choisie"
            data-forme={choisie.type}
            className="pointer-events-none absolute border border-dashed border-primary"
            style={{
              left: bornes.x * k - 6,
              top: bornes.y * k - 6,
              width: bornes.largeur * k + 12,
              height: bornes.hauteur * k + 12,
            }}
          />
          {poignees(choisie).map((h) => (
            <div
              key={h.id}
              data-testid={`annotation-poignee-${h.id}`}
              className="pointer-events-none absolute size-[10px] border border-primary bg-white"
              style={{ left: h.x * k - 5, top: h.y * k - 5 }}
            />
          ))}
        </>
      )}
      {saisie !== null && (
        <ChampTexte
          point={saisie}
          k={k}
          taillePx={TAILLE_TEXTE * styleNormalise(edition.choix).facteur * e * k}
          couleur={edition.choix.couleur}
          terminer={terminerSaisie}
        />
      )}
    </div>
  );
}
