/**
 * The core's checks of a shapes list, mirrored for the page tests: what the editor produces must
 * pass them once it has travelled as JSON. Answers null when the list passes, else the core's
 * refusal text.
 */

const TYPES: Record<string, string[]> = {
  ligne: ['x1', 'y1', 'x2', 'y2'],
  fleche: ['x1', 'y1', 'x2', 'y2'],
  surligneur: ['x1', 'y1', 'x2', 'y2'],
  rectangle: ['x', 'y', 'largeur', 'hauteur'],
  ellipse: ['x', 'y', 'largeur', 'hauteur'],
  loupe: ['x', 'y', 'largeur', 'hauteur'],
  projecteur: ['x', 'y', 'largeur', 'hauteur'],
  pixellisation: ['x', 'y', 'largeur', 'hauteur'],
  texte: ['x', 'y'],
  etape: ['x', 'y'],
  tampon: ['x', 'y'],
  crayon: [],
};

const estNombre = (v: unknown) => typeof v === 'number' && Number.isFinite(v);
/** JSON writes a finite integer of this range without a fraction or an exponent. */
const estEntier = (v: unknown, min: number, max: number) =>
  typeof v === 'number' && Number.isInteger(v) && v >= min && v <= max;
const caracteres = (s: string) => [...s].length;
const CONTROLE = /[\u0000-\u001f\u007f-\u009f]/u;

function raison(forme: unknown): string | null {
  if (forme === null || typeof forme !== 'object' || Array.isArray(forme)) return "ce n'est pas un objet.";
  const f = forme as Record<string, unknown>;
  if ('couleur' in f && !(typeof f.couleur === 'string' && /^#[0-9a-fA-F]{6}$/.test(f.couleur))) {
    return "la couleur s'écrit #rrggbb.";
  }
  if ('taille' in f && !estEntier(f.taille, 1, 3)) return 'la taille vaut 1, 2 ou 3.';
  if (typeof f.type !== 'string') return 'le type manque.';
  const requis = Object.prototype.hasOwnProperty.call(TYPES, f.type) ? TYPES[f.type] : undefined;
  if (requis === undefined) return `type « ${f.type} » inconnu.`;
  for (const k of requis) {
    if (!estNombre(f[k])) return `« ${k} » manque ou n'est pas un nombre.`;
  }
  switch (f.type) {
    case 'texte':
      if (typeof f.texte !== 'string' || caracteres(f.texte) < 1 || caracteres(f.texte) > 500) {
        return 'le texte compte de 1 à 500 caractères.';
      }
      break;
    case 'etape':
      if (!estEntier(f.numero, 1, 999)) return "le numéro d'une étape va de 1 à 999.";
      break;
    case 'tampon':
      if (
        typeof f.symbole !== 'string' ||
        caracteres(f.symbole) < 1 ||
        caracteres(f.symbole) > 16 ||
        CONTROLE.test(f.symbole)
      ) {
        return "le symbole d'un tampon compte de 1 à 16 caractères.";
      }
      break;
    case 'crayon': {
      if (!Array.isArray(f.points)) return 'un crayon porte une liste de points.';
      const p = f.points as unknown[];
      if (p.length === 0 || p.length > 8000 || p.length % 2 !== 0 || !p.every(estNombre)) {
        return 'un crayon porte de 1 à 4000 points, x puis y.';
      }
      break;
    }
  }
  return null;
}

export function validerFormes(valeur: unknown): string | null {
  // The list reaches the core as JSON: NaN becomes null, undefined members vanish.
  const recue: unknown = valeur === undefined ? undefined : JSON.parse(JSON.stringify(valeur));
  if (!Array.isArray(recue)) return "Les formes d'une capture sont une liste.";
  if (recue.length > 500) return 'Trop de formes sur une seule capture (500 au plus).';
  for (let n = 0; n < recue.length; n += 1) {
    const pourquoi = raison(recue[n]);
    if (pourquoi !== null) return `Forme ${n + 1} refusée : ${pourquoi}`;
  }
  return null;
}
