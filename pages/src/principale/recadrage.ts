/**
 * The crop overlay's gestures, in pixels of the oriented image. Pure: no React, no DOM.
 */
import { deplacerRecadrage, recadrageBorne, rectangleEntre, type Point, type Taille } from '../annotation/geometrie';
import { tirerPoignee } from '../annotation/formes';
import type { Recadrage } from '../commun/types';

export type Coin = 'no' | 'ne' | 'so' | 'se';

/** Tested in this order, so that a tiny crop gives its top left corner first. */
export const COINS: readonly Coin[] = ['no', 'ne', 'so', 'se'];

/** Reach of a corner handle, in shown pixels. */
const PORTEE_POIGNEE = 10;

export function coteMinimum(echelle: number): number {
  return 8 * echelle;
}

export function imageEntiere(taille: Taille): Recadrage {
  return { x: 0, y: 0, largeur: taille.largeur, hauteur: taille.hauteur };
}

function coin(r: Recadrage, c: Coin): Point {
  return {
    x: c === 'no' || c === 'so' ? r.x : r.x + r.largeur,
    y: c === 'no' || c === 'ne' ? r.y : r.y + r.hauteur,
  };
}

/** The corner handle under `p`; `k` is shown pixels per image pixel. */
export function coinSousPoint(r: Recadrage, p: Point, k: number): Coin | null {
  const portee = PORTEE_POIGNEE / k;
  return COINS.find((c) => {
    const q = coin(r, c);
    return Math.abs(p.x - q.x) <= portee && Math.abs(p.y - q.y) <= portee;
  }) ?? null;
}

export function dansRecadrage(r: Recadrage, p: Point): boolean {
  return p.x >= r.x && p.x <= r.x + r.largeur && p.y >= r.y && p.y <= r.y + r.hauteur;
}

export type GesteRecadrage =
  | { genre: 'coin'; coin: Coin; depart: Point }
  | { genre: 'deplacer'; depart: Point }
  | { genre: 'tracer'; depart: Point };

/** What a press at `p` starts: a corner of the crop, the crop itself, or a new trace. */
export function gesteAuPoint(recadrage: Recadrage | null, p: Point, k: number): GesteRecadrage {
  if (recadrage !== null) {
    const c = coinSousPoint(recadrage, p, k);
    if (c !== null) return { genre: 'coin', coin: c, depart: p };
    if (dansRecadrage(recadrage, p)) return { genre: 'deplacer', depart: p };
  }
  return { genre: 'tracer', depart: p };
}

/**
 * The rectangle a gesture gives with the pointer at `p`, from the committed crop (the whole
 * image when none); null when it would be smaller than `minimum` on a side.
 */
export function rectangleDuGeste(
  g: GesteRecadrage,
  p: Point,
  recadrage: Recadrage | null,
  image: Taille,
  minimum: number,
): Recadrage | null {
  const base = recadrage ?? imageEntiere(image);
  switch (g.genre) {
    case 'deplacer':
      return deplacerRecadrage(base, p.x - g.depart.x, p.y - g.depart.y, image);
    case 'tracer':
      return recadrageBorne(rectangleEntre(g.depart, p), image, minimum);
    case 'coin': {
      const tire = tirerPoignee({ type: 'rectangle', ...base }, g.coin, p);
      return tire.type === 'rectangle' ? recadrageBorne(tire, image, minimum) : null;
    }
  }
}

/** The crop a finished gesture leaves: null when it covers the whole image. */
export function recadrageRetenu(r: Recadrage, image: Taille): Recadrage | null {
  return r.x === 0 && r.y === 0 && r.largeur === image.largeur && r.hauteur === image.hauteur ? null : r;
}

/** The pointer's shape over the overlay without a press. */
export function curseurRecadrage(recadrage: Recadrage | null, p: Point, k: number): string {
  if (recadrage !== null) {
    const c = coinSousPoint(recadrage, p, k);
    if (c === 'no' || c === 'se') return 'nwse-resize';
    if (c === 'ne' || c === 'so') return 'nesw-resize';
    if (dansRecadrage(recadrage, p)) return 'move';
  }
  return 'crosshair';
}
