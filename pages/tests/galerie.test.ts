import { describe, expect, it, vi } from 'vitest';
import type { Capture } from '../src/commun/types';
import { estChampTexte } from '../src/principale/clavier';
import { captureDuFragment, ongletDuFragment } from '../src/principale/fragment';
import { supprimerEnSuite } from '../src/principale/suppression';
import {
  compteCaptures,
  compteSelectionnees,
  dateFrancaise,
  descriptionCapture,
  ligneCarte,
  texteEchecSuppression,
  titreCapture,
} from '../src/principale/textes';
import { touchesAffichees } from '../src/principale/touches';
import { captureExemple as capture } from './capture-exemple';

describe('the URL fragment', () => {
  it.each([
    ['#reglages', 'reglages'],
    ['reglages', 'reglages'],
    ['#galerie', 'galerie'],
    ['', 'galerie'],
    ['#capture-3', 'galerie'],
    ['#reglages-x', 'galerie'],
    ['#Reglages', 'galerie'],
  ])('%j shows the tab %s', (fragment, onglet) => {
    expect(ongletDuFragment(fragment)).toBe(onglet);
  });

  it.each([
    ['#capture-12', { id: 12, edition: false }],
    ['#modifier-7', { id: 7, edition: true }],
    ['#capture-007', { id: 7, edition: false }],
    ['#capture-12x', null],
    ['#xcapture-12', null],
    ['#capture-', null],
    ['#capture--1', null],
    ['#capture-1.5', null],
    ['#modifier- 3', null],
    ['#capture-١٢', null],
    ['#capture-99999999999999999999', null],
    ['#galerie', null],
    ['', null],
  ])('%j names %j', (fragment, attendu) => {
    expect(captureDuFragment(fragment)).toEqual(attendu);
  });
});

describe('dateFrancaise', () => {
  it.each([
    ['2026-12-14T20:15:30', '14 déc. 2026, 20:15'],
    ['2026-01-05T08:04:09.123', '5 janv. 2026, 08:04'],
    ['2026-08-31T00:00:00', '31 août 2026, 00:00'],
    ['2024-02-29T23:59:59', '29 févr. 2024, 23:59'],
    ['2026-07-01T12:30', '1 juil. 2026, 12:30'],
  ])('%s reads %s', (stocke, texte) => {
    expect(dateFrancaise(stocke)).toBe(texte);
  });

  it.each([
    '',
    'hier',
    '2026-13-01T10:00:00',
    '2026-02-29T10:00:00',
    '1900-02-29T10:00:00',
    '2026-04-31T10:00:00',
    '2026-12-14T24:00:00',
    '2026-12-14T20:60:00',
    '2026-12-14',
    '2026-12-14T20:15:30+02:00',
    '2026-12-14T20:15:30Z',
  ])('%j is shown as stored', (stocke) => {
    expect(dateFrancaise(stocke)).toBe(stocke);
  });

  it('writes the stored clock time, even one that a daylight-saving jump skips', () => {
    const avant = process.env.TZ;
    try {
      for (const tz of ['Europe/Paris', 'America/Los_Angeles', 'UTC']) {
        process.env.TZ = tz;
        expect(dateFrancaise('2026-03-29T02:30:00')).toBe('29 mars 2026, 02:30');
      }
    } finally {
      process.env.TZ = avant;
    }
  });
});

describe('counts and titles', () => {
  it.each([
    [0, '0 capture', '0 sélectionnée'],
    [1, '1 capture', '1 sélectionnée'],
    [2, '2 captures', '2 sélectionnées'],
    [31, '31 captures', '31 sélectionnées'],
  ])('%d', (n, captures, selectionnees) => {
    expect(compteCaptures(n)).toBe(captures);
    expect(compteSelectionnees(n)).toBe(selectionnees);
  });

  it('names a capture without a window title "Fenêtre sans titre"', () => {
    expect(titreCapture({ fenetre: '' })).toBe('Fenêtre sans titre');
    expect(titreCapture({ fenetre: ' ' })).toBe(' ');
  });

  it.each([
    [1, 3, '1 supprimée sur 3. « Facture » n\'a pas pu l\'être : Capture 4 introuvable.'],
    [0, 1, '0 supprimée sur 1. « Facture » n\'a pas pu l\'être : Capture 4 introuvable.'],
    [2, 3, '2 supprimées sur 3. « Facture » n\'a pas pu l\'être : Capture 4 introuvable.'],
  ])('a deletion stopped after %d of %d', (k, n, texte) => {
    expect(texteEchecSuppression(k, n, 'Facture', 'Capture 4 introuvable.')).toBe(texte);
  });

  it('puts the note after the date on a card only when there is one', () => {
    expect(ligneCarte({ creeLe: '2026-12-14T20:15:30', note: '' })).toBe('14 déc. 2026, 20:15');
    expect(ligneCarte({ creeLe: 'x', note: 'à relire' })).toBe('x · à relire');
  });
});

describe('descriptionCapture', () => {
  it.each<[string, Partial<Capture>, string]>([
    ['an image', {}, 'Firefox · 14 déc. 2026, 20:15 · 1200 × 800 px · HDMI-1'],
    [
      'a video, its device prefix dropped',
      { dureeMs: 83_000, ecran: '\\\\.\\DISPLAY1', largeur: 1920, hauteur: 1080 },
      'Firefox · 14 déc. 2026, 20:15 · Vidéo de 1:23 · 1920 × 1080 px · DISPLAY1',
    ],
    ['empty parts left out', { application: '', ecran: '' }, '14 déc. 2026, 20:15 · 1200 × 800 px'],
    ['a quarter turn', { orientation: 1 }, 'Firefox · 14 déc. 2026, 20:15 · 800 × 1200 px · HDMI-1'],
    ['a mirrored half turn', { orientation: 6 }, 'Firefox · 14 déc. 2026, 20:15 · 1200 × 800 px · HDMI-1'],
    [
      'a crop of the turned image',
      { orientation: 3, recadrage: { x: 10, y: 10, largeur: 300, hauteur: 200 } },
      'Firefox · 14 déc. 2026, 20:15 · 300 × 200 px · HDMI-1',
    ],
    [
      'a background margin on the longer side',
      { fond: { couleurs: ['#000000', '#ffffff'], marge: 5, arrondi: 0, ombre: false } },
      'Firefox · 14 déc. 2026, 20:15 · 1320 × 920 px · HDMI-1',
    ],
    ['a device prefix only at the start', { ecran: 'a\\\\.\\b' }, 'Firefox · 14 déc. 2026, 20:15 · 1200 × 800 px · a\\\\.\\b'],
  ])('of %s', (_, champs, texte) => {
    expect(descriptionCapture(capture(champs))).toBe(texte);
  });
});

describe('touchesAffichees', () => {
  it.each([
    ['Ctrl+Alt+Shift+S', ['Ctrl', 'Alt', 'Maj', 'S']],
    ['Alt+Super+F5', ['Alt', 'Win', 'F5']],
    ['Ctrl+Bouton4', ['Ctrl', 'Bouton 4']],
    ['Alt+Bouton5', ['Alt', 'Bouton 5']],
    ['Ctrl+Shift+Molette', ['Ctrl', 'Maj', 'Clic molette']],
    ['Ctrl+Alt+PrintScreen', ['Ctrl', 'Alt', 'PrintScreen']],
    ['', []],
    ['Ctrl+constructor+toString', ['Ctrl', 'constructor', 'toString']],
  ])('%j', (combinaison, touches) => {
    expect(touchesAffichees(combinaison)).toEqual(touches);
  });
});

describe('supprimerEnSuite', () => {
  it('deletes in order, one at a time, and stops at the first failure', async () => {
    const captures = [capture({ id: 1 }), capture({ id: 2 }), capture({ id: 3 })];
    const journal: string[] = [];
    let enCours = 0;
    const supprimer = vi.fn(async (c: Capture) => {
      enCours += 1;
      journal.push(`début ${c.id} (${enCours} en cours)`);
      await new Promise((r) => setTimeout(r, 5));
      enCours -= 1;
      if (c.id === 2) throw 'Capture 2 introuvable.';
    });
    const bilan = await supprimerEnSuite(captures, supprimer);
    expect(journal).toEqual(['début 1 (1 en cours)', 'début 2 (1 en cours)']);
    expect(bilan.supprimees).toBe(1);
    expect(bilan.echec?.capture.id).toBe(2);
    expect(bilan.echec?.raison).toBe('Capture 2 introuvable.');
  });

  it('counts every deletion when none fails', async () => {
    const bilan = await supprimerEnSuite([capture({ id: 1 }), capture({ id: 2 })], () => Promise.resolve(null));
    expect(bilan).toEqual({ supprimees: 2, echec: null });
  });
});

describe('estChampTexte', () => {
  it.each<[string, Parameters<typeof estChampTexte>[0], boolean]>([
    ['nothing focused', null, false],
    ['the body', { tagName: 'BODY', isContentEditable: false }, false],
    ['a text field', { tagName: 'INPUT', type: 'text' }, true],
    ['a search field', { tagName: 'INPUT', type: 'search' }, true],
    ['an input of no type', { tagName: 'INPUT' }, true],
    ['a text area', { tagName: 'TEXTAREA' }, true],
    ['editable content', { tagName: 'DIV', isContentEditable: true }, true],
    ['a button', { tagName: 'BUTTON' }, false],
    ['a checkbox input', { tagName: 'INPUT', type: 'checkbox' }, false],
  ])('%s', (_, element, attendu) => {
    expect(estChampTexte(element)).toBe(attendu);
  });
});
