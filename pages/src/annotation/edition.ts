/** The edition state of one editor view: shapes with their history, style, chosen shape and keys. */
import { useCallback, useEffect, useMemo, useReducer, useRef } from 'react';
import type { Forme } from '../commun/types';
import { actionEdition, cibleEditable } from './clavier';
import { choisieValide, etatInitial, fusionnerChoix, reduireEdition, type ActionEdition } from './edition-etat';
import type { ChampsStyle } from './formes';
import { ecrireChoix, lireChoixStocke, type Choix, type Stockage } from './style';

export interface Edition {
  formes: Forme[];
  choix: Choix;
  /** Index of the chosen shape; never outside the list. */
  choisie: number | null;
  peutAnnuler: boolean;
  peutRetablir: boolean;
  /** A new step with this list. */
  poser(formes: Forme[]): void;
  choisirForme(indice: number | null): void;
  /** Changes the style; restyles the chosen shape unless the tool changes. */
  choisir(champs: ChampsStyle): void;
  annuler(): void;
  retablir(): void;
  supprimerChoisie(): void;
  /** A new history with an empty list: nothing to undo. */
  vider(): void;
  /** Rewrites every list of the history without a new step. */
  remanier(f: (formes: Forme[]) => Forme[]): void;
}

function stockagePage(): Stockage | undefined {
  try {
    return window.localStorage;
  } catch {
    return undefined;
  }
}

export function utiliserEdition(initiales: Forme[] = []): Edition {
  const [etat, envoyer] = useReducer(reduireEdition, null, () =>
    etatInitial(initiales, lireChoixStocke(stockagePage())),
  );
  const dernier = useRef(etat);
  useEffect(() => {
    dernier.current = etat;
  }, [etat]);

  const choisir = useCallback((champs: ChampsStyle) => {
    const choix = fusionnerChoix(dernier.current.choix, champs);
    dernier.current = { ...dernier.current, choix };
    ecrireChoix(stockagePage(), choix);
    envoyer({ type: 'choisir', champs });
  }, []);

  useEffect(() => {
    // Capture phase on the window: the editor's keys go before the page's own handlers.
    const surTouche = (e: KeyboardEvent) => {
      if (cibleEditable(e.target)) return;
      const action = actionEdition(e, choisieValide(dernier.current) !== null);
      if (action === null) return;
      e.preventDefault();
      e.stopImmediatePropagation();
      const actions: Record<typeof action, ActionEdition> = {
        annuler: { type: 'annuler' },
        retablir: { type: 'retablir' },
        supprimer: { type: 'supprimerChoisie' },
        dechoisir: { type: 'choisirForme', indice: null },
      };
      envoyer(actions[action]);
    };
    window.addEventListener('keydown', surTouche, { capture: true });
    return () => window.removeEventListener('keydown', surTouche, { capture: true });
  }, []);

  return useMemo<Edition>(
    () => ({
      formes: etat.historique.present,
      choix: etat.choix,
      choisie: choisieValide(etat),
      peutAnnuler: etat.historique.passe.length > 0,
      peutRetablir: etat.historique.futur.length > 0,
      poser: (formes) => envoyer({ type: 'poser', formes }),
      choisirForme: (indice) => envoyer({ type: 'choisirForme', indice }),
      choisir,
      annuler: () => envoyer({ type: 'annuler' }),
      retablir: () => envoyer({ type: 'retablir' }),
      supprimerChoisie: () => envoyer({ type: 'supprimerChoisie' }),
      vider: () => envoyer({ type: 'vider' }),
      remanier: (f) => envoyer({ type: 'remanier', f }),
    }),
    [etat, choisir],
  );
}
