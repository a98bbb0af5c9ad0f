/** The selection overlay's rules, apart from React and the DOM: magnifier bytes, the zone BMP, placements. */
import { couleurHex, type Point, type RectanglePage, type Taille } from '../annotation/geometrie';
import type { FaconDefilement } from '../commun/types';

export const LOUPE_COTE = 15;
export const LOUPE_AFFICHEE = 120;
export const LOUPE_ECART = 24;
/** Room of the two lines under the magnifier's picture. */
export const LOUPE_LIGNES = 44;
export const LOUPE_INTERVALLE_MS = 33;
export const TRACE_MIN = 4;
export const BARRE_HAUTEUR = 46;
export const PALETTE_HAUTEUR = 90;
export const MARGE = 8;

export interface LectureLoupe {
  /** The cursor on the overlay's monitor, screen pixels. */
  x: number;
  y: number;
  /** 15 x 15 RGBA. */
  pixels: Uint8ClampedArray;
  couleur: string;
}

/** The core's 908 bytes; null for any other length. */
export function lireLoupe(octets: ArrayBuffer): LectureLoupe | null {
  if (octets.byteLength !== 8 + LOUPE_COTE * LOUPE_COTE * 4) return null;
  const vue = new DataView(octets);
  const pixels = new Uint8ClampedArray(octets, 8);
  return { x: vue.getInt32(0, true), y: vue.getInt32(4, true), pixels, couleur: couleurHex(pixels.subarray(448, 451)) };
}

export interface ImageBrute {
  largeur: number;
  hauteur: number;
  rgba: Uint8ClampedArray;
}

/** The core's 24-bit BMP (bottom-up, BGR, rows padded to 4 bytes) as opaque RGBA; null when it is not one. */
export function decoderBmp(octets: ArrayBuffer): ImageBrute | null {
  if (octets.byteLength < 54) return null;
  const v = new DataView(octets);
  if (v.getUint8(0) !== 0x42 || v.getUint8(1) !== 0x4d || v.getUint16(28, true) !== 24) return null;
  const debut = v.getUint32(10, true);
  const largeur = v.getInt32(18, true);
  const hauteur = v.getInt32(22, true);
  if (largeur <= 0 || hauteur <= 0) return null;
  const pas = (3 * largeur + 3) & ~3;
  if (debut + pas * hauteur > octets.byteLength) return null;
  const src = new Uint8Array(octets);
  const rgba = new Uint8ClampedArray(largeur * hauteur * 4);
  for (let y = 0; y < hauteur; y += 1) {
    const ligne = debut + (hauteur - 1 - y) * pas;
    for (let x = 0; x < largeur; x += 1) {
      const s = ligne + 3 * x;
      const d = 4 * (y * largeur + x);
      rgba[d] = src[s + 2] ?? 0;
      rgba[d + 1] = src[s + 1] ?? 0;
      rgba[d + 2] = src[s] ?? 0;
      rgba[d + 3] = 255;
    }
  }
  return { largeur, hauteur, rgba };
}

/** Page-to-screen factor: the monitor's width over the page's; the device pixel ratio before the infos. */
export function facteurPage(largeurEcran: number | undefined, largeurPage: number, ratio: number): number {
  if (largeurEcran !== undefined && largeurPage > 0) {
    const f = largeurEcran / largeurPage;
    if (Number.isFinite(f) && f > 0) return f;
  }
  return Number.isFinite(ratio) && ratio > 0 ? ratio : 1;
}

export function rectangleNormal(a: Point, b: Point): RectanglePage {
  return { x: Math.min(a.x, b.x), y: Math.min(a.y, b.y), largeur: Math.abs(b.x - a.x), hauteur: Math.abs(b.y - a.y) };
}

/** Top-left corner of the magnifier beside the pointer, turned to the other side near the edges. */
export function placeLoupe(p: Point | null, fenetre: Taille): Point {
  if (p === null) return { x: -10_000, y: -10_000 };
  const x = p.x + LOUPE_ECART + LOUPE_AFFICHEE > fenetre.largeur ? p.x - LOUPE_ECART - LOUPE_AFFICHEE : p.x + LOUPE_ECART;
  const y =
    p.y + LOUPE_ECART + LOUPE_AFFICHEE + LOUPE_LIGNES > fenetre.hauteur
      ? p.y - LOUPE_ECART - LOUPE_AFFICHEE - LOUPE_LIGNES
      : p.y + LOUPE_ECART;
  return { x, y };
}

/** Where the toolbar stands for a zone, and on which side its palette opens. */
export function placeBarre(
  zone: RectanglePage,
  largeurBarre: number,
  fenetre: Taille,
): { x: number; y: number; palette: 'haut' | 'bas' } {
  const bas = zone.y + zone.hauteur;
  let y = bas + MARGE;
  if (y + BARRE_HAUTEUR > fenetre.hauteur) y = zone.y - MARGE - BARRE_HAUTEUR;
  if (y < 0) y = bas - MARGE - BARRE_HAUTEUR;
  const max = fenetre.largeur - largeurBarre - MARGE;
  const x = Math.max(MARGE, Math.min(zone.x, max));
  return { x, y, palette: y + BARRE_HAUTEUR + PALETTE_HAUTEUR < fenetre.hauteur ? 'bas' : 'haut' };
}

export const FACONS: { facon: FaconDefilement; libelle: string }[] = [
  { facon: 'bas', libelle: 'Vers le bas' },
  { facon: 'haut', libelle: 'Vers le haut' },
  { facon: 'droite', libelle: 'Vers la droite' },
  { facon: 'manuel', libelle: 'Je fais défiler moi-même' },
];

export const CLE_FACON = 'pixomare.defilante.facon';

export function lireFacon(valeur: string | null | undefined): FaconDefilement {
  return FACONS.find((f) => f.facon === valeur)?.facon ?? 'bas';
}
