import { useEffect, useRef, type ReactNode } from 'react';
import type { ImageAnnotee } from '../annotation/rendu';
import { cn } from '../commun/classes';
import { Icon } from '../commun/Icon';
import type { Fond, Recadrage } from '../commun/types';
import { Bouton } from '../ui/bouton';
import { ARRONDIS, MARGES, PREREGLAGES_FOND, memesCouleurs, miseApercu } from './fond';

export interface ProprietesPanneau {
  fond: Fond | null;
  /** Applied over the current background, or over the stored style when there is none. */
  changer: (modifier: (base: Fond) => Fond) => void;
  retirer: () => void;
  /** The area framed: the crop, or the whole oriented image. */
  cadre: Recadrage;
  apercu: ImageAnnotee | null;
}

function cheminArrondi(ctx: CanvasRenderingContext2D, x: number, y: number, l: number, h: number, r: number) {
  ctx.beginPath();
  if (r > 0) ctx.roundRect(x, y, l, h, r);
  else ctx.rect(x, y, l, h);
}

function dessinerApercu(canevas: HTMLCanvasElement, image: ImageAnnotee, cadre: Recadrage, fond: Fond | null) {
  const w = cadre.largeur;
  const h = cadre.hauteur;
  const mise = miseApercu({ largeur: w, hauteur: h }, fond);
  canevas.width = mise.largeur;
  canevas.height = mise.hauteur;
  const ctx = canevas.getContext('2d');
  if (ctx === null) return;
  const { marge: m, rayon: r, echelle: s } = mise;
  ctx.save();
  ctx.scale(s, s);
  if (fond !== null) {
    const W = w + 2 * m;
    const H = h + 2 * m;
    const degrade = ctx.createLinearGradient(0, 0, (W + H) / 2, (W + H) / 2);
    try {
      degrade.addColorStop(0, fond.couleurs[0]);
      degrade.addColorStop(1, fond.couleurs[1]);
      ctx.fillStyle = degrade;
      ctx.fillRect(0, 0, W, H);
    } catch {
      // A hand-edited stored colour: the core refuses it on saving, the preview just goes without.
    }
    if (fond.ombre && m > 0) {
      ctx.save();
      ctx.shadowColor = 'rgba(0, 0, 0, 0.45)';
      ctx.shadowBlur = ((2 * m) / 3) * s;
      ctx.shadowOffsetY = Math.floor(m / 4) * s;
      ctx.fillStyle = '#000000';
      cheminArrondi(ctx, m, m, w, h, r);
      ctx.fill();
      ctx.restore();
    }
  }
  cheminArrondi(ctx, m, m, w, h, r);
  ctx.clip();
  ctx.drawImage(image, cadre.x, cadre.y, w, h, m, m, w, h);
  ctx.restore();
}

function RangeeChoix({ titre, children }: { titre: string; children: ReactNode }) {
  return (
    <div className="flex items-center gap-2">
      <span className="w-14 text-xs text-muted">{titre}</span>
      <div role="radiogroup" aria-label={titre} className="flex gap-1">
        {children}
      </div>
    </div>
  );
}

export function PanneauFond({ fond, changer, retirer, cadre, apercu }: ProprietesPanneau) {
  const canevas = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    if (apercu !== null && canevas.current !== null) dessinerApercu(canevas.current, apercu, cadre, fond);
  }, [apercu, cadre, fond]);

  const choix = (genre: 'marge' | 'arrondi', nom: string, valeur: number) => {
    const choisi = fond !== null && fond[genre] === valeur;
    return (
      <button
        key={valeur}
        type="button"
        role="radio"
        aria-checked={choisi}
        data-testid={`fond-${genre}-${valeur}`}
        className={cn('pxm-hover rounded-md px-2 py-0.5 text-xs', choisi && 'bg-surface-highest text-primary')}
        onClick={() => changer((base) => ({ ...base, [genre]: valeur }))}
      >
        {nom}
      </button>
    );
  };

  return (
    <div data-testid="fond-panneau" className="flex flex-wrap items-start gap-4 rounded-lg border border-outline bg-surface-low p-3">
      <div className="flex flex-col gap-2">
        <div className="flex gap-1.5">
          {PREREGLAGES_FOND.map((couleurs, i) => (
            <button
              key={i}
              type="button"
              aria-label={`Fond ${i + 1}`}
              title={`Fond ${i + 1}`}
              aria-pressed={memesCouleurs(fond, couleurs)}
              data-testid={`fond-prereglage-${i}`}
              className={cn(
                'size-6 rounded-full border border-outline',
                memesCouleurs(fond, couleurs) && 'outline-2 outline-offset-2 outline-primary',
              )}
              style={{ background: `linear-gradient(135deg, ${couleurs[0]}, ${couleurs[1]})` }}
              onClick={() => changer((base) => ({ ...base, couleurs: [couleurs[0], couleurs[1]] }))}
            />
          ))}
        </div>
        <RangeeChoix titre="Marge">{MARGES.map((m) => choix('marge', m.nom, m.valeur))}</RangeeChoix>
        <RangeeChoix titre="Coins">{ARRONDIS.map((a) => choix('arrondi', a.nom, a.valeur))}</RangeeChoix>
        <div className="flex gap-2">
          <Bouton
            variant="ghost"
            size="sm"
            data-testid="fond-ombre"
            aria-pressed={fond?.ombre === true}
            className={fond?.ombre === true ? 'bg-surface-highest text-primary' : undefined}
            onClick={() => changer((base) => ({ ...base, ombre: !base.ombre }))}
          >
            <Icon name="shadow" size={16} />
            Ombre
          </Bouton>
          <Bouton variant="ghost" size="sm" data-testid="fond-retirer" disabled={fond === null} onClick={retirer}>
            <Icon name="hide_image" size={16} />
            Sans fond
          </Bouton>
        </div>
      </div>
      <canvas ref={canevas} data-testid="fond-apercu" aria-label="Aperçu du fond" role="img" className="rounded-sm" />
    </div>
  );
}
