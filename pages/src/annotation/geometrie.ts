/**
 * Geometry around the annotation editor: turns and flips of a capture with its shapes and crop,
 * crop and frame sizes, and the selection overlay's conversions between page and screen pixels.
 * Pure functions: no React, no DOM.
 */
import type { Capture, Fond, Forme, Recadrage } from '../commun/types';
import { TAILLE_TEXTE } from './outils';
import { styleNormalise } from './style';

declare const espace: unique symbol;

export interface Taille {
  largeur: number;
  hauteur: number;
}

export interface Point {
  x: number;
  y: number;
}

export interface Rectangle {
  x: number;
  y: number;
  largeur: number;
  hauteur: number;
}

// The optional brand keeps page and screen rectangles apart once typed, while plain literals fit either.
export interface RectanglePage extends Rectangle {
  readonly [espace]?: 'page';
}

export interface RectangleEcran extends Rectangle {
  readonly [espace]?: 'ecran';
}

/** A turn or flip of the whole image. */
export type Geste = 'pivoter' | 'horizontal' | 'vertical';

/** Measures a text's width in the annotation text font at a size in pixels. */
export type Mesure = (texte: string, taillePx: number) => number;

/** Rounds halves away from zero, as the core does. */
export function arrondi(v: number): number {
  return Math.sign(v) * Math.round(Math.abs(v));
}

function borne(v: number, min: number, max: number): number {
  return Math.min(Math.max(v, min), max);
}

/** Width and height swap for an odd orientation (an odd number of quarter turns). */
export function tailleOrientee(taille: Taille, orientation: number): Taille {
  return orientation % 2 === 1
    ? { largeur: taille.hauteur, hauteur: taille.largeur }
    : { largeur: taille.largeur, hauteur: taille.hauteur };
}

/** Orientation o = 4m + n: m mirrors left to right first, n counts quarter turns clockwise. */
export function orientationApres(o: number, geste: Geste): number {
  const m = o >= 4 ? 1 : 0;
  const n = o % 4;
  switch (geste) {
    case 'pivoter':
      return 4 * m + ((n + 1) % 4);
    case 'horizontal':
      return 4 * (1 - m) + ((4 - n) % 4);
    case 'vertical':
      return 4 * (1 - m) + ((6 - n) % 4);
  }
}

/** Where a point of the oriented image of size L x H goes with the image. */
export function deplacerPoint(p: Point, geste: Geste, taille: Taille): Point {
  switch (geste) {
    case 'pivoter':
      return { x: taille.hauteur - p.y, y: p.x };
    case 'horizontal':
      return { x: taille.largeur - p.x, y: p.y };
    case 'vertical':
      return { x: p.x, y: taille.hauteur - p.y };
  }
}

export function rectangleEntre(a: Point, b: Point): Rectangle {
  return { x: Math.min(a.x, b.x), y: Math.min(a.y, b.y), largeur: Math.abs(b.x - a.x), hauteur: Math.abs(b.y - a.y) };
}

/** The same rectangle with a non-negative width and height, for shapes drawn leftwards or upwards. */
export function cadreNormal(r: Rectangle): Rectangle {
  return {
    x: Math.min(r.x, r.x + r.largeur),
    y: Math.min(r.y, r.y + r.hauteur),
    largeur: Math.abs(r.largeur),
    hauteur: Math.abs(r.hauteur),
  };
}

function deplacerRectangle(r: Rectangle, geste: Geste, taille: Taille): Rectangle {
  const a = deplacerPoint({ x: r.x, y: r.y }, geste, taille);
  const b = deplacerPoint({ x: r.x + r.largeur, y: r.y + r.hauteur }, geste, taille);
  return rectangleEntre(a, b);
}

/** A display scale that is absent, zero, negative or not finite counts as 1. */
export function echelleSure(echelle: number | null | undefined): number {
  return typeof echelle === 'number' && Number.isFinite(echelle) && echelle > 0 ? echelle : 1;
}

/** Text size of a `texte` shape in pixels, as the renderer and the hit-test size it. */
export function tailleTexte(forme: Forme, echelle: number): number {
  return TAILLE_TEXTE * styleNormalise(forme).facteur * echelleSure(echelle);
}

/** Moves every shape with the image; a text keeps its upright writing around its mapped centre. */
export function tournerFormes(
  formes: readonly Forme[],
  geste: Geste,
  taille: Taille,
  echelle: number,
  mesurer: Mesure,
): Forme[] {
  const p = (x: number, y: number) => deplacerPoint({ x, y }, geste, taille);
  return formes.map((f): Forme => {
    switch (f.type) {
      case 'fleche':
      case 'ligne':
      case 'surligneur': {
        const a = p(f.x1, f.y1);
        const b = p(f.x2, f.y2);
        return { ...f, x1: a.x, y1: a.y, x2: b.x, y2: b.y };
      }
      case 'rectangle':
      case 'ellipse':
      case 'pixellisation':
      case 'projecteur':
      case 'loupe':
        return { ...f, ...deplacerRectangle(f, geste, taille) };
      case 'crayon': {
        const points = f.points.slice();
        for (let i = 0; i + 1 < points.length; i += 2) {
          const q = p(points[i] as number, points[i + 1] as number);
          points[i] = q.x;
          points[i + 1] = q.y;
        }
        return { ...f, points };
      }
      case 'etape':
      case 'tampon': {
        const q = p(f.x, f.y);
        return { ...f, x: q.x, y: q.y };
      }
      case 'texte': {
        const h = tailleTexte(f, echelle);
        const l = mesurer(f.texte, h);
        const c = p(f.x + l / 2, f.y + h / 2);
        return { ...f, x: c.x - l / 2, y: c.y - h / 2 };
      }
      default:
        return f;
    }
  });
}

/** Moves a crop rectangle with the image. */
export function tournerCadre(r: Recadrage, geste: Geste, taille: Taille): Recadrage {
  return deplacerRectangle(r, geste, taille);
}

/**
 * A crop traced in any direction, with its edges rounded to whole pixels and clipped to the
 * image; null when less than `minimum` wide or high.
 */
export function recadrageBorne(r: Rectangle, image: Taille, minimum: number): Recadrage | null {
  const bords = [r.x, r.x + r.largeur, r.y, r.y + r.hauteur];
  if (!bords.every(Number.isFinite)) return null;
  const [xa, xb, ya, yb] = bords as [number, number, number, number];
  const x0 = borne(arrondi(Math.min(xa, xb)), 0, image.largeur);
  const x1 = borne(arrondi(Math.max(xa, xb)), 0, image.largeur);
  const y0 = borne(arrondi(Math.min(ya, yb)), 0, image.hauteur);
  const y1 = borne(arrondi(Math.max(ya, yb)), 0, image.hauteur);
  if (x1 - x0 < minimum || y1 - y0 < minimum) return null;
  return { x: x0, y: y0, largeur: x1 - x0, hauteur: y1 - y0 };
}

/** The crop moved by (dx, dy), kept wholly inside the image. */
export function deplacerRecadrage(r: Recadrage, dx: number, dy: number, image: Taille): Recadrage {
  return {
    x: borne(arrondi(r.x + dx), 0, Math.max(0, image.largeur - r.largeur)),
    y: borne(arrondi(r.y + dy), 0, Math.max(0, image.hauteur - r.hauteur)),
    largeur: r.largeur,
    hauteur: r.hauteur,
  };
}

/** The background margin in pixels: a percentage of the longer side. */
export function margeFond(taille: Taille, fond: Pick<Fond, 'marge'>): number {
  return arrondi((Math.max(taille.largeur, taille.hauteur) * fond.marge) / 100);
}

/** Size of the finished image: the crop or the oriented image, with the background margins. */
export function tailleFinale(
  capture: Pick<Capture, 'largeur' | 'hauteur' | 'recadrage' | 'fond' | 'orientation'>,
): Taille {
  const base: Taille = capture.recadrage
    ? { largeur: capture.recadrage.largeur, hauteur: capture.recadrage.hauteur }
    : tailleOrientee(capture, capture.orientation);
  if (!capture.fond) return base;
  const m = margeFond(base, capture.fond);
  return { largeur: base.largeur + 2 * m, hauteur: base.hauteur + 2 * m };
}

/**
 * A zone in page pixels to screen pixels of a monitor of the given size, as the core cuts it:
 * each edge scaled, rounded and clipped; null for a bad factor or an empty result.
 */
export function zoneEnPixels(zone: RectanglePage, facteur: number, moniteur: Taille): RectangleEcran | null {
  if (!Number.isFinite(facteur) || facteur <= 0) return null;
  const bords = [zone.x, zone.x + zone.largeur, zone.y, zone.y + zone.hauteur].map((v) => v * facteur);
  if (!bords.every(Number.isFinite)) return null;
  const [g, d, h, b] = bords as [number, number, number, number];
  const x0 = borne(arrondi(g), 0, moniteur.largeur);
  const x1 = borne(arrondi(d), 0, moniteur.largeur);
  const y0 = borne(arrondi(h), 0, moniteur.hauteur);
  const y1 = borne(arrondi(b), 0, moniteur.hauteur);
  if (x1 <= x0 || y1 <= y0) return null;
  return { x: x0, y: y0, largeur: x1 - x0, hauteur: y1 - y0 };
}

export function cadreEnCss(r: RectangleEcran, facteur: number): RectanglePage {
  return { x: r.x / facteur, y: r.y / facteur, largeur: r.largeur / facteur, hauteur: r.hauteur / facteur };
}

/** Index of the first rectangle holding the point (left and top edges in, right and bottom out). */
export function indiceSousPoint(rectangles: readonly Rectangle[], p: Point): number | null {
  const i = rectangles.findIndex((r) => p.x >= r.x && p.x < r.x + r.largeur && p.y >= r.y && p.y < r.y + r.hauteur);
  return i < 0 ? null : i;
}

export function couleurHex(octets: ArrayLike<number>): string {
  let texte = '#';
  for (let i = 0; i < 3; i += 1) {
    texte += ((octets[i] ?? 0) & 0xff).toString(16).padStart(2, '0');
  }
  return texte;
}
