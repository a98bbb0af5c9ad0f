/**
 * Bounds of shapes, hit-testing at a point, handles under the pointer and the hover cursor.
 * Pure: the canvas hands in its text measure. Points are canvas pixels; k is the display ratio
 * (CSS pixels per canvas pixel), so tolerances given in CSS pixels are divided by it.
 */
import type { Forme } from '../commun/types';
import { cadreNormal, echelleSure, rectangleEntre, type Mesure, type Point, type Rectangle } from './geometrie';
import { estCadre, estSegment, poignees, type IdPoignee } from './formes';
import { TAILLE_TEXTE, epaisseurBase, type Outil } from './outils';
import { styleNormalise } from './style';

export const TOLERANCE_CSS = 6;
export const PRISE_POIGNEE_CSS = 8;
export const RAYON_ETAPE = 13;
export const COTE_TAMPON = 36;

/** Without a canvas a text is as wide as its characters at 0.6 of the size each. */
export const mesureSansCanevas: Mesure = (texte, taille) => [...texte].length * taille * 0.6;

/** s: the shape's size factor times the display scale. */
export function grandeur(f: Forme, echelle: number): number {
  return styleNormalise(f).facteur * echelleSure(echelle);
}

export function bornesForme(f: Forme, echelle: number, mesurer: Mesure = mesureSansCanevas): Rectangle {
  const s = grandeur(f, echelle);
  if (estSegment(f)) return rectangleEntre({ x: f.x1, y: f.y1 }, { x: f.x2, y: f.y2 });
  if (estCadre(f)) return cadreNormal(f);
  switch (f.type) {
    case 'crayon': {
      const xs = f.points.filter((_, i) => i % 2 === 0);
      const ys = f.points.filter((_, i) => i % 2 === 1);
      if (xs.length === 0 || ys.length === 0) return { x: 0, y: 0, largeur: 0, hauteur: 0 };
      const x = Math.min(...xs);
      const y = Math.min(...ys);
      return { x, y, largeur: Math.max(...xs) - x, hauteur: Math.max(...ys) - y };
    }
    case 'etape': {
      const r = RAYON_ETAPE * s;
      return { x: f.x - r, y: f.y - r, largeur: 2 * r, hauteur: 2 * r };
    }
    case 'tampon': {
      const c = COTE_TAMPON * s;
      return { x: f.x - c / 2, y: f.y - c / 2, largeur: c, hauteur: c };
    }
    case 'texte': {
      const taille = TAILLE_TEXTE * s;
      return { x: f.x, y: f.y, largeur: mesurer(f.texte, taille), hauteur: taille };
    }
  }
}

export function distanceSegment(p: Point, a: Point, b: Point): number {
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const l2 = dx * dx + dy * dy;
  const t = l2 === 0 ? 0 : Math.min(1, Math.max(0, ((p.x - a.x) * dx + (p.y - a.y) * dy) / l2));
  return Math.hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

/** Distance to a rectangle's border: to the rectangle from outside, to the nearest side from inside. */
export function distanceBord(p: Point, r: Rectangle): number {
  const droite = r.x + r.largeur;
  const bas = r.y + r.hauteur;
  const dedans = p.x >= r.x && p.x <= droite && p.y >= r.y && p.y <= bas;
  if (dedans) return Math.min(p.x - r.x, droite - p.x, p.y - r.y, bas - p.y);
  const dx = Math.max(r.x - p.x, 0, p.x - droite);
  const dy = Math.max(r.y - p.y, 0, p.y - bas);
  return Math.hypot(dx, dy);
}

function dansRectangle(p: Point, r: Rectangle, marge: number): boolean {
  return p.x >= r.x - marge && p.x <= r.x + r.largeur + marge && p.y >= r.y - marge && p.y <= r.y + r.hauteur + marge;
}

/** Whether the point at tolerance t (canvas pixels) hits the shape. */
export function atteint(f: Forme, p: Point, t: number, echelle: number, mesurer: Mesure = mesureSansCanevas): boolean {
  const portee = t + (epaisseurBase(f.type) * grandeur(f, echelle)) / 2;
  if (estSegment(f)) return distanceSegment(p, { x: f.x1, y: f.y1 }, { x: f.x2, y: f.y2 }) <= portee;
  switch (f.type) {
    case 'crayon': {
      const n = Math.floor(f.points.length / 2);
      const pt = (i: number) => ({ x: f.points[2 * i] as number, y: f.points[2 * i + 1] as number });
      if (n === 1) return Math.hypot(p.x - pt(0).x, p.y - pt(0).y) <= portee;
      for (let i = 0; i + 1 < n; i += 1) {
        if (distanceSegment(p, pt(i), pt(i + 1)) <= portee) return true;
      }
      return false;
    }
    case 'rectangle':
    case 'projecteur':
      return distanceBord(p, cadreNormal(f)) <= portee;
    case 'ellipse': {
      const r = cadreNormal(f);
      const a = r.largeur / 2;
      const b = r.hauteur / 2;
      if (a < 1 || b < 1) return distanceBord(p, r) <= portee;
      const ecart = Math.abs(Math.hypot((p.x - (r.x + a)) / a, (p.y - (r.y + b)) / b) - 1) * Math.min(a, b);
      return ecart <= portee;
    }
    case 'etape':
      return Math.hypot(p.x - f.x, p.y - f.y) <= RAYON_ETAPE * grandeur(f, echelle) + t;
    default:
      return dansRectangle(p, bornesForme(f, echelle, mesurer), t);
  }
}

/** Index of the topmost shape under the point, or null. */
export function formeSousPoint(
  formes: readonly Forme[],
  p: Point,
  k: number,
  echelle: number,
  mesurer: Mesure = mesureSansCanevas,
): number | null {
  const t = TOLERANCE_CSS / k;
  for (let i = formes.length - 1; i >= 0; i -= 1) {
    if (atteint(formes[i] as Forme, p, t, echelle, mesurer)) return i;
  }
  return null;
}

/** The nearest handle of the shape within 8 CSS pixels of the point, or null. */
export function poigneeSousPoint(f: Forme, p: Point, k: number): IdPoignee | null {
  let meilleure: IdPoignee | null = null;
  let plusPres = PRISE_POIGNEE_CSS / k;
  for (const h of poignees(f)) {
    const d = Math.hypot(p.x - h.x, p.y - h.y);
    if (d <= plusPres) {
      plusPres = d;
      meilleure = h.id;
    }
  }
  return meilleure;
}

const CURSEURS_POIGNEE: Record<IdPoignee, string> = {
  no: 'nwse-resize',
  se: 'nwse-resize',
  ne: 'nesw-resize',
  so: 'nesw-resize',
  a: 'grab',
  b: 'grab',
};

/** What a press would do, told by the cursor shown while no button is held. */
export function curseurSurvol(
  formes: readonly Forme[],
  choisie: number | null,
  p: Point,
  k: number,
  echelle: number,
  outil: Outil,
  mesurer: Mesure = mesureSansCanevas,
): string {
  const forme = choisie === null ? undefined : formes[choisie];
  const poignee = forme === undefined ? null : poigneeSousPoint(forme, p, k);
  if (poignee !== null) return CURSEURS_POIGNEE[poignee];
  if (formeSousPoint(formes, p, k, echelle, mesurer) !== null) return 'move';
  return outil === 'texte' ? 'text' : 'crosshair';
}
