/**
 * Test bench of the annotation editor, built only for the browser tests: the editor over a known
 * image, saved through the host object as the selection overlay saves a zone.
 */
import '../../src/styles/base.css';
import { useEffect, useRef, useState } from 'react';
import {
  BarreAnnotation,
  Bouton,
  CanevasAnnotation,
  tailleOrientee,
  utiliserEdition,
  type OperationsCanevas,
  type Rectangle,
} from '../../src/annotation/Annotation';
import { capturesSelectionEnregistrer, texteErreur } from '../../src/commun/captures-api';
import { monterPage } from '../../src/commun/monter';
import type { Forme } from '../../src/commun/types';
import { IMAGE, pixelMotif } from './motif';

export interface Banc {
  formes(): Forme[];
  choisie(): number | null;
  poser(formes: Forme[]): void;
  aplatir(): string;
  /** Keys that reached the page's own handler. */
  touchesPage: string[];
  /** Pointer presses that reached the page. */
  appuisPage: number;
}

declare global {
  interface Window {
    __banc?: Banc;
  }
}

const parametres = new URLSearchParams(window.location.search);
const echelle = Number(parametres.get('echelle') ?? '1');
const orientation = Number(parametres.get('orientation') ?? '0');
/** Twice the canvas's pixel width: two CSS pixels per canvas pixel. */
const AFFICHAGE = orientation % 2 === 1 ? 'w-[600px]' : 'w-[640px]';

async function imageMotif(): Promise<HTMLImageElement> {
  const source = document.createElement('canvas');
  source.width = IMAGE.largeur;
  source.height = IMAGE.hauteur;
  const ctx = source.getContext('2d') as CanvasRenderingContext2D;
  const pixels = ctx.createImageData(IMAGE.largeur, IMAGE.hauteur);
  for (let y = 0; y < IMAGE.hauteur; y += 1) {
    for (let x = 0; x < IMAGE.largeur; x += 1) pixels.data.set(pixelMotif(x, y), 4 * (y * IMAGE.largeur + x));
  }
  ctx.putImageData(pixels, 0, 0);
  const png = await new Promise<Blob>((ok, ko) => source.toBlob((b) => (b ? ok(b) : ko(new Error('PNG'))), 'image/png'));
  const image = new Image();
  image.src = URL.createObjectURL(png);
  await image.decode();
  return image;
}

function Editeur({ image }: { image: HTMLImageElement }) {
  const edition = utiliserEdition();
  const canevas = useRef<OperationsCanevas>(null);
  const derniere = useRef(edition);
  const [message, setMessage] = useState('');
  useEffect(() => {
    derniere.current = edition;
  }, [edition]);

  const zone: Rectangle =
    orientation === 0
      ? { x: 40, y: 30, largeur: 320, hauteur: 240 }
      : { x: 0, y: 0, ...tailleOrientee(IMAGE, orientation) };

  useEffect(() => {
    const banc: Banc = {
      formes: () => derniere.current.formes,
      choisie: () => derniere.current.choisie,
      poser: (formes) => derniere.current.poser(formes),
      aplatir: () => canevas.current?.aplatir() ?? '',
      touchesPage: [],
      appuisPage: 0,
    };
    window.__banc = banc;
    const surTouche = (e: KeyboardEvent) => banc.touchesPage.push(e.key);
    const surAppui = () => {
      banc.appuisPage += 1;
    };
    window.addEventListener('keydown', surTouche);
    window.addEventListener('pointerdown', surAppui);
    return () => {
      window.removeEventListener('keydown', surTouche);
      window.removeEventListener('pointerdown', surAppui);
    };
  }, []);

  const enregistrer = () => {
    const formes = edition.formes;
    const rendu = formes.length > 0 ? (canevas.current?.aplatir() ?? null) : null;
    capturesSelectionEnregistrer(formes, rendu).then(
      () => setMessage('Enregistrée'),
      (e: unknown) => setMessage(texteErreur(e)),
    );
  };

  return (
    <main className="flex flex-col items-start gap-3 p-4">
      <BarreAnnotation edition={edition} palette="bas">
        <Bouton size="sm" data-testid="banc-enregistrer" onClick={enregistrer}>
          Enregistrer
        </Bouton>
      </BarreAnnotation>
      <CanevasAnnotation
        ref={canevas}
        image={image}
        zone={zone}
        echelle={echelle}
        orientation={orientation}
        edition={edition}
        className={AFFICHAGE}
      />
      <p data-testid="banc-message">{message}</p>
    </main>
  );
}

void imageMotif().then((image) => monterPage(<Editeur image={image} />));
