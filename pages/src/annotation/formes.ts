/**
 * Building and changing shapes: the shape a gesture makes, step numbers, moves, handle drags and
 * restyling. Pure: no React, no DOM. Coordinates are canvas pixels.
 */
import type { Forme, FormeCadre, FormeSegment, TypeCadre, TypeSegment } from '../commun/types';
import { rectangleEntre, type Point } from './geometrie';
import type { Outil } from './outils';
import type { Choix } from './style';

/** Ends of a segment, corners of a rectangle-type shape. */
export type IdPoignee = 'a' | 'b' | 'no' | 'ne' | 'so' | 'se';

export interface Poignee {
  id: IdPoignee;
  x: number;
  y: number;
}

const SEGMENTS: readonly string[] = ['fleche', 'ligne', 'surligneur'] satisfies TypeSegment[];
const CADRES: readonly string[] = ['rectangle', 'ellipse', 'pixellisation', 'projecteur', 'loupe'] satisfies TypeCadre[];

export function estSegment(f: Forme): f is FormeSegment {
  return SEGMENTS.includes(f.type);
}

export function estCadre(f: Forme): f is FormeCadre {
  return CADRES.includes(f.type);
}

/** Positions placed by a click and pencil points keep one decimal. */
export function auDixieme(v: number): number {
  return Math.round(v * 10) / 10;
}

/** The shape a drag of a two-point tool makes from `depart` to `point`; null for the other tools. */
export function formeTiree(choix: Choix, depart: Point, point: Point): Forme | null {
  const style = { couleur: choix.couleur, taille: choix.taille };
  const outil = choix.outil;
  if (SEGMENTS.includes(outil)) {
    return { type: outil as TypeSegment, x1: depart.x, y1: depart.y, x2: point.x, y2: point.y, ...style };
  }
  if (CADRES.includes(outil)) {
    return { type: outil as TypeCadre, ...rectangleEntre(depart, point), ...style };
  }
  return null;
}

export function traitCrayon(choix: Choix, points: number[]): Forme {
  return { type: 'crayon', points, couleur: choix.couleur, taille: choix.taille };
}

/** One more than the largest step number of the list, 1 when there is none. */
export function prochainNumero(formes: readonly Forme[]): number {
  let max = 0;
  for (const f of formes) {
    if (f.type === 'etape' && Number.isFinite(f.numero) && f.numero > max) max = f.numero;
  }
  return Math.floor(max) + 1;
}

/** The shape a click of the step or stamp tool adds at `point`; null for the other tools. */
export function formeCliquee(choix: Choix, formes: readonly Forme[], point: Point): Forme | null {
  const x = auDixieme(point.x);
  const y = auDixieme(point.y);
  const style = { couleur: choix.couleur, taille: choix.taille };
  if (choix.outil === 'etape') return { type: 'etape', x, y, numero: prochainNumero(formes), ...style };
  if (choix.outil === 'tampon') return { type: 'tampon', x, y, symbole: choix.symbole, ...style };
  return null;
}

/** A typed text at the click point, trimmed; null when nothing is left. */
export function formeTexte(choix: Choix, point: Point, texte: string): Forme | null {
  const propre = texte.trim();
  if (propre === '') return null;
  return { type: 'texte', x: point.x, y: point.y, texte: propre, couleur: choix.couleur, taille: choix.taille };
}

export function translater(f: Forme, dx: number, dy: number): Forme {
  if (estSegment(f)) return { ...f, x1: f.x1 + dx, y1: f.y1 + dy, x2: f.x2 + dx, y2: f.y2 + dy };
  if (f.type === 'crayon') return { ...f, points: f.points.map((v, i) => v + (i % 2 === 0 ? dx : dy)) };
  return { ...f, x: f.x + dx, y: f.y + dy };
}

export function poignees(f: Forme): Poignee[] {
  if (estSegment(f)) {
    return [
      { id: 'a', x: f.x1, y: f.y1 },
      { id: 'b', x: f.x2, y: f.y2 },
    ];
  }
  if (estCadre(f)) {
    const droite = f.x + f.largeur;
    const bas = f.y + f.hauteur;
    return [
      { id: 'no', x: f.x, y: f.y },
      { id: 'ne', x: droite, y: f.y },
      { id: 'so', x: f.x, y: bas },
      { id: 'se', x: droite, y: bas },
    ];
  }
  return [];
}

const OPPOSES: Record<string, IdPoignee> = { no: 'se', ne: 'so', so: 'ne', se: 'no' };

/** The shape with one handle dragged to `point`; a handle the shape does not have changes nothing. */
export function tirerPoignee(f: Forme, poignee: IdPoignee, point: Point): Forme {
  if (estSegment(f)) {
    if (poignee === 'a') return { ...f, x1: point.x, y1: point.y };
    if (poignee === 'b') return { ...f, x2: point.x, y2: point.y };
    return f;
  }
  if (estCadre(f)) {
    const oppose = poignees(f).find((p) => p.id === OPPOSES[poignee]);
    if (oppose === undefined) return f;
    return { ...f, ...rectangleEntre(oppose, point) };
  }
  return f;
}

export interface ChampsStyle {
  outil?: Outil;
  couleur?: string;
  taille?: Choix['taille'];
  symbole?: string;
}

/** The shape recoloured and resized with the fields given; the same object when nothing changes. */
export function restyler(f: Forme, champs: ChampsStyle): Forme {
  const nouvelle: Forme = { ...f };
  if (champs.couleur !== undefined) nouvelle.couleur = champs.couleur;
  if (champs.taille !== undefined) nouvelle.taille = champs.taille;
  if (nouvelle.type === 'tampon' && champs.symbole !== undefined) nouvelle.symbole = champs.symbole;
  const change =
    nouvelle.couleur !== f.couleur ||
    nouvelle.taille !== f.taille ||
    (f.type === 'tampon' && nouvelle.type === 'tampon' && nouvelle.symbole !== f.symbole);
  return change ? nouvelle : f;
}
