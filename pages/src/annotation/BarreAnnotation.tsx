import { useEffect, useRef, useState, type CSSProperties, type ReactNode } from 'react';
import { cn } from '../commun/classes';
import { Icon } from '../commun/Icon';
import { Bouton } from '../ui/bouton';
import { cibleEditable, outilDeTouche } from './clavier';
import type { Edition } from './edition';
import { COULEURS, OUTILS, TAILLES, TAMPONS } from './outils';
import { styleNormalise } from './style';

export interface ProprietesBarre {
  edition: Edition;
  /** Where the palette opens: above the bar ("haut") or below it ("bas"). */
  palette?: 'haut' | 'bas';
  /** The page's own controls, after the editor's buttons. */
  children?: ReactNode;
  className?: string;
  style?: CSSProperties;
}

function Separateur() {
  return <div role="separator" aria-orientation="vertical" className="mx-1 h-5 w-px shrink-0 bg-outline" />;
}

export function BarreAnnotation({ edition, palette = 'haut', children, className, style }: ProprietesBarre) {
  const [ouverte, setOuverte] = useState(false);
  const zonePalette = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const surTouche = (e: KeyboardEvent) => {
      if (cibleEditable(e.target)) return;
      const outil = outilDeTouche(e);
      if (outil !== null) edition.choisir({ outil });
    };
    window.addEventListener('keydown', surTouche);
    return () => window.removeEventListener('keydown', surTouche);
  }, [edition.choisir]);

  useEffect(() => {
    if (!ouverte) return;
    const surAppui = (e: PointerEvent) => {
      if (!(e.target instanceof Node) || !zonePalette.current?.contains(e.target)) setOuverte(false);
    };
    document.addEventListener('pointerdown', surAppui, { capture: true });
    return () => document.removeEventListener('pointerdown', surAppui, { capture: true });
  }, [ouverte]);

  const choisie = edition.choisie === null ? undefined : edition.formes[edition.choisie];
  const montre = choisie === undefined ? edition.choix : styleNormalise(choisie);
  const symbole = choisie?.type === 'tampon' ? choisie.symbole : edition.choix.symbole;
  const avecTampons = choisie === undefined ? edition.choix.outil === 'tampon' : choisie.type === 'tampon';

  return (
    <div
      role="toolbar"
      aria-label="Outils d'annotation"
      data-testid="annotation-barre"
      className={cn('flex items-center gap-0.5 rounded-lg bg-surface p-1 text-on-surface-variant', className)}
      style={style}
      onPointerDown={(e) => e.stopPropagation()}
    >
      {OUTILS.map((d) => {
        const actif = edition.choix.outil === d.outil;
        return (
          <Bouton
            key={d.outil}
            variant="ghost"
            size="icon-sm"
            title={`${d.libelle} (${d.touche})`}
            aria-label={d.libelle}
            aria-pressed={actif}
            data-testid={`annotation-outil-${d.outil}`}
            className={actif ? 'bg-surface-highest text-primary' : undefined}
            onClick={() => edition.choisir({ outil: d.outil })}
          >
            <Icon name={d.icone} size={16} />
          </Bouton>
        );
      })}
      <Separateur />
      <div ref={zonePalette} className="relative">
        <Bouton
          variant="ghost"
          size="icon-sm"
          data-testid="annotation-style"
          aria-label="Couleur et taille"
          aria-expanded={ouverte}
          title={choisie === undefined ? 'Couleur et taille' : 'Couleur et taille de la forme'}
          onClick={() => setOuverte((o) => !o)}
        >
          <span
            className="rounded-full"
            style={{ width: 6 + 4 * montre.taille, height: 6 + 4 * montre.taille, background: montre.couleur }}
          />
        </Bouton>
        {ouverte && (
          <div
            data-testid="annotation-palette"
            className={cn(
              'pxm-entree absolute left-0 z-10 flex flex-col gap-2 rounded-lg border border-outline bg-surface p-2 shadow-lg',
              palette === 'bas' ? 'top-full mt-2' : 'bottom-full mb-2',
            )}
          >
            <div className="flex gap-1">
              {COULEURS.map((c) => (
                <button
                  key={c.couleur}
                  type="button"
                  title={c.nom}
                  aria-label={c.nom}
                  aria-pressed={montre.couleur === c.couleur}
                  data-testid={`annotation-couleur-${c.couleur.slice(1)}`}
                  className={cn(
                    'size-6 rounded-full border border-outline',
                    montre.couleur === c.couleur && 'outline-2 outline-offset-2 outline-primary',
                  )}
                  style={{ background: c.couleur }}
                  onClick={() => edition.choisir({ couleur: c.couleur })}
                />
              ))}
            </div>
            <div className="flex gap-1">
              {TAILLES.map((t) => (
                <button
                  key={t.taille}
                  type="button"
                  title={`Taille ${t.nom.toLowerCase()}`}
                  aria-label={`Taille ${t.nom.toLowerCase()}`}
                  aria-pressed={montre.taille === t.taille}
                  data-testid={`annotation-taille-${t.taille}`}
                  className={cn(
                    'pxm-hover flex size-7 items-center justify-center rounded-md',
                    montre.taille === t.taille && 'bg-surface-highest',
                  )}
                  onClick={() => edition.choisir({ taille: t.taille })}
                >
                  <span
                    className="rounded-full bg-on-surface"
                    style={{ width: 2 + 4 * t.taille, height: 2 + 4 * t.taille }}
                  />
                </button>
              ))}
            </div>
            {avecTampons && (
              <div data-testid="annotation-symboles" className="grid grid-cols-6 gap-1">
                {TAMPONS.map((t, i) => (
                  <button
                    key={t.symbole}
                    type="button"
                    title={t.nom}
                    aria-label={t.nom}
                    aria-pressed={symbole === t.symbole}
                    data-testid={`annotation-symbole-${i}`}
                    className={cn(
                      'pxm-hover flex size-7 items-center justify-center rounded-md text-base',
                      symbole === t.symbole && 'bg-surface-highest',
                    )}
                    style={{ fontFamily: '"Segoe UI Emoji", sans-serif' }}
                    onClick={() => edition.choisir({ symbole: t.symbole })}
                  >
                    {t.symbole}
                  </button>
                ))}
              </div>
            )}
          </div>
        )}
      </div>
      <Bouton
        variant="ghost"
        size="icon-sm"
        title="Annuler (Ctrl+Z)"
        aria-label="Annuler"
        data-testid="annotation-annuler"
        disabled={!edition.peutAnnuler}
        onClick={edition.annuler}
      >
        <Icon name="undo" size={16} />
      </Bouton>
      <Bouton
        variant="ghost"
        size="icon-sm"
        title="Rétablir (Ctrl+Y)"
        aria-label="Rétablir"
        data-testid="annotation-retablir"
        disabled={!edition.peutRetablir}
        onClick={edition.retablir}
      >
        <Icon name="redo" size={16} />
      </Bouton>
      {choisie !== undefined && (
        <Bouton
          variant="ghost"
          size="icon-sm"
          title="Supprimer la forme (Suppr)"
          aria-label="Supprimer la forme"
          data-testid="annotation-supprimer-forme"
          onClick={edition.supprimerChoisie}
        >
          <Icon name="delete" size={16} />
        </Bouton>
      )}
      {children !== undefined && children !== null && (
        <>
          <Separateur />
          {children}
        </>
      )}
    </div>
  );
}
