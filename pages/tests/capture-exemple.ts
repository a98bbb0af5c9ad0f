import type { Capture } from '../src/commun/types';

/**
 * A complete capture record with plausible values; `champs` replaces any of them. The key order
 * stays that of the base record, so records sent through JSON look the same whatever is replaced.
 */
export function captureExemple(champs: Partial<Capture> = {}): Capture {
  return {
    id: 1,
    creeLe: '2026-12-14T20:15:30',
    modifieLe: '2026-12-14T20:15:30',
    origine: '/c/2026-12/20261214-201530-000.png',
    rendu: '/c/2026-12/20261214-201530-000.rendu.png',
    vignette: '/c/2026-12/20261214-201530-000.vignette.png',
    largeur: 1200,
    hauteur: 800,
    ecran: 'HDMI-1',
    echelle: 1,
    fenetre: 'Facture',
    application: 'Firefox',
    note: '',
    formes: [],
    recadrage: null,
    texte: null,
    fond: null,
    dureeMs: null,
    orientation: 0,
    ...champs,
  };
}
