import { describe, expect, it } from 'vitest';
import { actionEdition, outilDeTouche, type Touche } from '../src/annotation/clavier';
import { couleurHalo, couleurNumero, tailleNumero } from '../src/annotation/rendu';
import {
  CHOIX_DEFAUT,
  CLE_STYLE,
  ecrireChoix,
  lireChoix,
  lireChoixStocke,
  luminance,
  styleNormalise,
  type Stockage,
} from '../src/annotation/style';

describe('remembered style', () => {
  it.each([
    ['each bad field falls back alone', { outil: 'gomme', couleur: '#123456', taille: 2, symbole: '👀' }, { ...CHOIX_DEFAUT, symbole: '👀' }],
    ['a full valid style is kept', { outil: 'tampon', couleur: '#1c1c1e', taille: 3, symbole: '💡' }, { outil: 'tampon', couleur: '#1c1c1e', taille: 3, symbole: '💡' }],
    ['sizes outside 1 to 3, or written as text, fall back', { outil: 'loupe', taille: '3' }, { ...CHOIX_DEFAUT, outil: 'loupe' }],
    ['a palette colour in capitals is not a palette colour', { couleur: '#FFCC00', taille: 0 }, CHOIX_DEFAUT],
    ['a stamp without its variation selector is not the stamp', { symbole: '\u26a0' }, CHOIX_DEFAUT],
    ['a list is no style', [1, 2], CHOIX_DEFAUT],
    ['null is no style', null, CHOIX_DEFAUT],
  ])('%s', (_, stocke, attendu) => {
    expect(lireChoix(JSON.stringify(stocke))).toEqual(attendu);
  });

  it('gives the whole default for unreadable JSON, an absent key or a failing storage', () => {
    expect(lireChoix('{"outil":')).toEqual(CHOIX_DEFAUT);
    expect(lireChoix(null)).toEqual(CHOIX_DEFAUT);
    const enPanne: Stockage = {
      getItem: () => {
        throw new Error('SecurityError');
      },
      setItem: () => {
        throw new Error('QuotaExceededError');
      },
    };
    expect(lireChoixStocke(enPanne)).toEqual(CHOIX_DEFAUT);
    expect(() => ecrireChoix(enPanne, CHOIX_DEFAUT)).not.toThrow();
  });

  it('writes the whole record under its key and reads it back', () => {
    const valeurs = new Map<string, string>();
    const stockage: Stockage = { getItem: (c) => valeurs.get(c) ?? null, setItem: (c, v) => valeurs.set(c, v) };
    const choix = { outil: 'etape', couleur: '#34c759', taille: 1, symbole: '🔥' } as const;
    ecrireChoix(stockage, choix);
    expect(JSON.parse(valeurs.get(CLE_STYLE) as string)).toEqual(choix);
    expect(CLE_STYLE).toBe('pixomare.annotation');
    expect(lireChoixStocke(stockage)).toEqual(choix);
  });
});

describe('normalised style of a shape', () => {
  it.each([
    [{}, '#ff3b30', 2, 1],
    [{ couleur: '#ABCDEF', taille: 1 }, '#ABCDEF', 1, 0.6],
    [{ couleur: '#abc', taille: 3 }, '#ff3b30', 3, 1.6],
    [{ couleur: ' #abcdef', taille: 2.5 }, '#ff3b30', 2, 1],
    [{ couleur: '#abcdef0', taille: 0 }, '#ff3b30', 2, 1],
  ])('%j draws as %s, size %d (factor %d)', (forme, couleur, taille, facteur) => {
    expect(styleNormalise(forme)).toEqual({ couleur, taille, facteur });
  });
});

describe('contrast of numbers and texts', () => {
  it.each([
    ['#ffcc00', '#1c1c1e'],
    ['#ffffff', '#1c1c1e'],
    ['#34c759', '#ffffff'],
    ['#007aff', '#ffffff'],
    ['#ff3b30', '#ffffff'],
    ['#1c1c1e', '#ffffff'],
  ])('a %s step has a %s number', (couleur, numero) => {
    expect(couleurNumero(couleur)).toBe(numero);
  });

  it('gives a near-black text a white halo and the others a dark one', () => {
    expect(luminance('#1c1c1e')).toBeLessThan(0.1);
    expect(couleurHalo('#1c1c1e')).toBe('rgba(255, 255, 255, 0.7)');
    expect(couleurHalo('#007aff')).toBe('rgba(0, 0, 0, 0.55)');
    expect(luminance('#ffffff')).toBeCloseTo(1, 10);
    expect(luminance('#000000')).toBe(0);
  });

  it('draws numbers from 10 on at the radius, below at 1.25 times it', () => {
    expect([tailleNumero(9, 13), tailleNumero(10, 13), tailleNumero(999, 8)]).toEqual([16.25, 13, 8]);
  });
});

const touche = (key: string, mods: Partial<Touche> = {}): Touche => ({
  key,
  ctrlKey: false,
  shiftKey: false,
  altKey: false,
  metaKey: false,
  ...mods,
});

describe('keys', () => {
  it.each([
    [touche('z', { ctrlKey: true }), false, 'annuler'],
    [touche('Z', { ctrlKey: true, shiftKey: true }), false, 'retablir'],
    [touche('y', { ctrlKey: true }), false, 'retablir'],
    [touche('Delete'), true, 'supprimer'],
    [touche('Backspace'), true, 'supprimer'],
    [touche('Escape'), true, 'dechoisir'],
    [touche('Escape'), false, null],
    [touche('Delete'), false, null],
    [touche('z'), true, null],
  ])('%j with a shape chosen: %s gives %s', (t, choisie, action) => {
    expect(actionEdition(t, choisie)).toBe(action);
  });

  it.each([
    [touche('f'), 'fleche'],
    [touche('N', { shiftKey: true }), 'etape'],
    [touche('g'), 'loupe'],
    [touche('m'), 'projecteur'],
    [touche('a'), 'tampon'],
    [touche('f', { ctrlKey: true }), null],
    [touche('f', { altKey: true }), null],
    [touche('f', { metaKey: true }), null],
    [touche('x'), null],
    [touche('F1'), null],
  ])('%j chooses %s', (t, outil) => {
    expect(outilDeTouche(t)).toBe(outil);
  });
});
