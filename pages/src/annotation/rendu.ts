/**
 * The one renderer of shapes: draws the image and every shape onto a 2D canvas. The flattened
 * image that the core stores is this drawing, so nothing else may reach the canvas. Texts go
 * through the canvas text calls only, never through markup.
 */
import type { Forme } from '../commun/types';
import { cadreNormal, type Rectangle, type Taille } from './geometrie';
import { TAILLE_TEXTE, epaisseurBase } from './outils';
import { coteBloc, matriceOrientation, pixelliser, rectanglePixels } from './pixels';
import { luminance, styleNormalise } from './style';
import { COTE_TAMPON, RAYON_ETAPE, grandeur } from './toucher';

export type ImageAnnotee = HTMLImageElement | HTMLCanvasElement | ImageBitmap | OffscreenCanvas;

export interface Scene {
  image: ImageAnnotee;
  /** Source rectangle in the image's pixels; the canvas is its size. */
  zone: Rectangle;
  orientation: number;
  echelle: number;
  /** In drawing order: the present list, then the shape being drawn. */
  formes: readonly Forme[];
}

export function police(taillePx: number): string {
  return `600 ${taillePx}px Inter, "Segoe UI", sans-serif`;
}

export function tailleImage(image: ImageAnnotee): Taille {
  if ('naturalWidth' in image) return { largeur: image.naturalWidth, hauteur: image.naturalHeight };
  return { largeur: image.width, hauteur: image.height };
}

/** Colour of a step's number: dark on a light disc, white on a dark one. */
export function couleurNumero(couleur: string): string {
  return luminance(couleur) > 0.5 ? '#1c1c1e' : '#ffffff';
}

/** Halo drawn around a text: white around a near-black text, dark around the others. */
export function couleurHalo(couleur: string): string {
  return luminance(couleur) < 0.1 ? 'rgba(255, 255, 255, 0.7)' : 'rgba(0, 0, 0, 0.55)';
}

/** Font size of a step's number: smaller from two digits on. */
export function tailleNumero(numero: number, rayon: number): number {
  return numero > 9 ? rayon : 1.25 * rayon;
}

type Ctx = CanvasRenderingContext2D;
type DessinForme<T extends Forme['type']> = (ctx: Ctx, f: Forme & { type: T }, s: number) => void;

function trait(ctx: Ctx, x1: number, y1: number, x2: number, y2: number, largeur: number) {
  ctx.lineWidth = largeur;
  ctx.beginPath();
  ctx.moveTo(x1, y1);
  ctx.lineTo(x2, y2);
  ctx.stroke();
}

const DESSINS: { [T in Forme['type']]: DessinForme<T> } = {
  rectangle(ctx, f, s) {
    ctx.lineWidth = epaisseurBase(f.type) * s;
    const r = cadreNormal(f);
    ctx.strokeRect(r.x, r.y, r.largeur, r.hauteur);
  },
  ellipse(ctx, f, s) {
    const r = cadreNormal(f);
    ctx.lineWidth = epaisseurBase(f.type) * s;
    ctx.beginPath();
    ctx.ellipse(r.x + r.largeur / 2, r.y + r.hauteur / 2, r.largeur / 2, r.hauteur / 2, 0, 0, 2 * Math.PI);
    ctx.stroke();
  },
  pixellisation(ctx, f, s) {
    const r = rectanglePixels(f, { largeur: ctx.canvas.width, hauteur: ctx.canvas.height });
    if (r === null) return;
    const pixels = ctx.getImageData(r.x, r.y, r.largeur, r.hauteur);
    pixelliser(pixels.data, r.largeur, r.hauteur, coteBloc(s));
    ctx.putImageData(pixels, r.x, r.y);
  },
  projecteur() {
    // Spotlights act on the whole canvas before any shape: see `eclairer`.
  },
  loupe(ctx, f, s) {
    const r = cadreNormal(f);
    if (r.largeur >= 1 && r.hauteur >= 1) {
      const l = ctx.canvas.width;
      const h = ctx.canvas.height;
      // The source half must overlap the canvas, or there is nothing to enlarge.
      const sx = r.x + r.largeur / 4;
      const sy = r.y + r.hauteur / 4;
      if (sx < l && sy < h && sx + r.largeur / 2 > 0 && sy + r.hauteur / 2 > 0) {
        ctx.drawImage(ctx.canvas, sx, sy, r.largeur / 2, r.hauteur / 2, r.x, r.y, r.largeur, r.hauteur);
      }
    }
    ctx.lineWidth = epaisseurBase(f.type) * s;
    ctx.strokeRect(r.x, r.y, r.largeur, r.hauteur);
  },
  tampon(ctx, f, s) {
    ctx.font = `${Math.round(COTE_TAMPON * s * 0.85)}px "Segoe UI Emoji", sans-serif`;
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    ctx.fillText(f.symbole, f.x, f.y);
  },
  surligneur(ctx, f, s) {
    ctx.globalAlpha = 0.35;
    ctx.lineCap = 'butt';
    trait(ctx, f.x1, f.y1, f.x2, f.y2, epaisseurBase(f.type) * s);
  },
  ligne(ctx, f, s) {
    trait(ctx, f.x1, f.y1, f.x2, f.y2, epaisseurBase(f.type) * s);
  },
  crayon(ctx, f, s) {
    const n = Math.floor(f.points.length / 2);
    if (n === 0) return;
    ctx.lineWidth = epaisseurBase(f.type) * s;
    ctx.beginPath();
    ctx.moveTo(f.points[0] as number, f.points[1] as number);
    if (n === 1) ctx.lineTo(f.points[0] as number, f.points[1] as number);
    for (let i = 1; i < n; i += 1) ctx.lineTo(f.points[2 * i] as number, f.points[2 * i + 1] as number);
    ctx.stroke();
  },
  fleche(ctx, f, s) {
    const a = Math.atan2(f.y2 - f.y1, f.x2 - f.x1);
    const h = 18 * s;
    trait(ctx, f.x1, f.y1, f.x2 - 0.6 * h * Math.cos(a), f.y2 - 0.6 * h * Math.sin(a), epaisseurBase(f.type) * s);
    ctx.beginPath();
    ctx.moveTo(f.x2, f.y2);
    ctx.lineTo(f.x2 - h * Math.cos(a - 0.45), f.y2 - h * Math.sin(a - 0.45));
    ctx.lineTo(f.x2 - h * Math.cos(a + 0.45), f.y2 - h * Math.sin(a + 0.45));
    ctx.closePath();
    ctx.fill();
  },
  etape(ctx, f, s) {
    const r = RAYON_ETAPE * s;
    ctx.beginPath();
    ctx.arc(f.x, f.y, r, 0, 2 * Math.PI);
    ctx.fill();
    ctx.font = police(tailleNumero(f.numero, r));
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    ctx.fillStyle = couleurNumero(styleNormalise(f).couleur);
    ctx.fillText(String(f.numero), f.x, f.y + 0.05 * r);
  },
  texte(ctx, f, s) {
    const couleur = styleNormalise(f).couleur;
    ctx.font = police(TAILLE_TEXTE * s);
    ctx.textAlign = 'left';
    ctx.textBaseline = 'top';
    ctx.lineWidth = 3 * s;
    ctx.strokeStyle = couleurHalo(couleur);
    ctx.strokeText(f.texte, f.x, f.y);
    ctx.fillText(f.texte, f.x, f.y);
  },
};

/** Dims the whole canvas but the spotlights' rectangles, whatever their place in the list. */
function eclairer(ctx: Ctx, formes: readonly Forme[]) {
  if (!formes.some((f) => f.type === 'projecteur')) return;
  const canevas = { largeur: ctx.canvas.width, hauteur: ctx.canvas.height };
  const gardes: { r: Rectangle; pixels: ImageData }[] = [];
  for (const f of formes) {
    if (f.type !== 'projecteur') continue;
    const r = rectanglePixels(f, canevas);
    if (r !== null) gardes.push({ r, pixels: ctx.getImageData(r.x, r.y, r.largeur, r.hauteur) });
  }
  ctx.fillStyle = 'rgba(0, 0, 0, 0.55)';
  ctx.fillRect(0, 0, canevas.largeur, canevas.hauteur);
  for (const { r, pixels } of gardes) ctx.putImageData(pixels, r.x, r.y);
}

function dessinerImage(ctx: Ctx, scene: Scene) {
  const { image, zone, orientation } = scene;
  if (orientation === 0) {
    ctx.drawImage(image, zone.x, zone.y, zone.largeur, zone.hauteur, 0, 0, zone.largeur, zone.hauteur);
    return;
  }
  ctx.save();
  ctx.setTransform(...matriceOrientation(tailleImage(image), orientation));
  ctx.drawImage(image, 0, 0);
  ctx.restore();
}

export function dessinerScene(ctx: Ctx, scene: Scene): void {
  ctx.save();
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = 'source-over';
  ctx.clearRect(0, 0, ctx.canvas.width, ctx.canvas.height);
  dessinerImage(ctx, scene);
  eclairer(ctx, scene.formes);
  for (const f of scene.formes) {
    const dessin = DESSINS[f.type] as DessinForme<Forme['type']> | undefined;
    if (dessin === undefined) continue;
    const couleur = styleNormalise(f).couleur;
    ctx.save();
    ctx.lineJoin = 'round';
    ctx.lineCap = 'round';
    ctx.globalAlpha = 1;
    ctx.strokeStyle = couleur;
    ctx.fillStyle = couleur;
    dessin(ctx, f, grandeur(f, scene.echelle));
    ctx.restore();
  }
  ctx.restore();
}

/** The canvas size for a zone, or for a whole oriented image. */
export function tailleCanevas(zone: Rectangle): Taille {
  return { largeur: Math.max(0, Math.round(zone.largeur)), hauteur: Math.max(0, Math.round(zone.hauteur)) };
}
