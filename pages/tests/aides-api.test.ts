import { afterEach, describe, expect, it, vi } from 'vitest';
import contratJson from '../../contrat/contrat.json';
import { confirmer, dansLeCadre, dureeLisible, texteErreur, urlFichierCapture } from '../src/commun/captures-api';
import { creerFauxCoeur, type Contrat } from './faux-coeur';

const contrat = contratJson as Contrat;

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('dureeLisible', () => {
  it.each([
    [0, '0:00'],
    [999, '0:00'],
    [59_999, '0:59'],
    [61_000, '1:01'],
    [600_000, '10:00'],
    [3_599_999, '59:59'],
    [3_600_000, '1:00:00'],
    [3_723_000, '1:02:03'],
    [36_005_000, '10:00:05'],
    [-5, '0:00'],
    [Number.NaN, '0:00'],
  ])('%d ms reads %s', (ms, texte) => {
    expect(dureeLisible(ms)).toBe(texte);
  });
});

describe('texteErreur', () => {
  it.each<[string, unknown, string]>([
    ['a core text', 'Capture 4 introuvable.', 'Capture 4 introuvable.'],
    ['an empty text', '', ''],
    ['an error object', new TypeError('Failed to fetch'), 'Failed to fetch'],
    ['null', null, 'Erreur inattendue.'],
    ['undefined', undefined, 'Erreur inattendue.'],
    ['a number', 42, 'Erreur inattendue.'],
    ['an object that looks like an error', { message: 'non' }, 'Erreur inattendue.'],
  ])('of %s', (_, raison, texte) => {
    expect(texteErreur(raison)).toBe(texte);
  });
});

describe('urlFichierCapture', () => {
  it('puts the percent-encoded version after the asset URL', () => {
    const coeur = creerFauxCoeur(contrat, { label: 'principale' });
    vi.stubGlobal('window', { __PIXOMARE__: coeur });
    const chemin = '/home/léa/Images/Pixomare/2025-06/capture 1.png';
    const url = urlFichierCapture(chemin, '2025-06-01T10:20:30.456+02:00 #2&x=1');
    expect(url).toBe(`${coeur.urlAsset(chemin)}?v=2025-06-01T10%3A20%3A30.456%2B02%3A00%20%232%26x%3D1`);
    const version = url.slice(url.indexOf('?v=') + 3);
    expect(version).not.toMatch(/[:+ #&=]/);
    expect(decodeURIComponent(version)).toBe('2025-06-01T10:20:30.456+02:00 #2&x=1');
  });
});

describe('confirmer', () => {
  it('asks the host with the fixed title and buttons, true only on "Confirmer"', async () => {
    for (const reponse of [true, false]) {
      const coeur = creerFauxCoeur(contrat, { label: 'principale', confirmation: reponse });
      vi.stubGlobal('window', { __PIXOMARE__: coeur });
      expect(dansLeCadre()).toBe(true);
      await expect(confirmer('Supprimer cette capture ?')).resolves.toBe(reponse);
      expect(coeur.confirmations).toEqual([
        {
          message: 'Supprimer cette capture ?',
          options: { titre: 'Pixomare', genre: 'avertissement', ok: 'Confirmer', annuler: 'Annuler' },
        },
      ]);
    }
  });

  it('treats any answer but true from the host as a refusal', async () => {
    const coeur = creerFauxCoeur(contrat, { label: 'principale' });
    coeur.confirmer = () => Promise.resolve('Confirmer' as unknown as boolean);
    vi.stubGlobal('window', { __PIXOMARE__: coeur });
    await expect(confirmer('Vider ?')).resolves.toBe(false);
  });

  it("falls back to the browser's own box outside Pixomare", async () => {
    const confirm = vi.fn(() => true);
    vi.stubGlobal('window', { confirm });
    expect(dansLeCadre()).toBe(false);
    await expect(confirmer('Vider ?')).resolves.toBe(true);
    expect(confirm).toHaveBeenCalledWith('Vider ?');
  });
});
