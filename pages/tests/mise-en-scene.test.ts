import { describe, expect, it } from 'vitest';
import {
  actionTouche,
  choixPeripherique,
  controlerNomScene,
  fileDerniereValeur,
  fileGlisser,
  libelleCible,
  NOTE_CAMERA,
  NOTE_MICRO,
  peripheriqueDuChoix,
  pourcentLisible,
  resumeScene,
} from '../src/commun/mise-en-scene';
import type { Donnees, Mise } from '../src/commun/types';

/** A send whose completion the test decides. */
function envoiManuel() {
  const envoyes: string[] = [];
  const fins: { resoudre: () => void; rejeter: (e: unknown) => void }[] = [];
  const envoyer = (v: string) =>
    new Promise<void>((resoudre, rejeter) => {
      envoyes.push(v);
      fins.push({ resoudre, rejeter });
    });
  return { envoyes, fins, envoyer };
}

const tic = () => new Promise((r) => setTimeout(r, 0));

describe('choixPeripherique and peripheriqueDuChoix', () => {
  const presents = [{ id: 'a' }, { id: 'b' }];
  it.each<[boolean, string | null, { id: string }[], string | undefined, { valeur: string; note: string | null }]>([
    [false, 'a', presents, undefined, { valeur: 'aucun', note: null }],
    [true, null, presents, undefined, { valeur: 'defaut', note: null }],
    [true, 'b', presents, undefined, { valeur: 'b', note: null }],
    [true, 'z', presents, undefined, { valeur: 'defaut', note: NOTE_MICRO }],
    [true, 'z', [], undefined, { valeur: 'defaut', note: NOTE_MICRO }],
    [true, 'z', presents, NOTE_CAMERA, { valeur: 'defaut', note: NOTE_CAMERA }],
  ])('actif %s, id %s', (actif, id, liste, note, attendu) => {
    expect(choixPeripherique(actif, id, liste, note)).toEqual(attendu);
  });

  it('turns every choice back into the stored flag and id', () => {
    expect(peripheriqueDuChoix('aucun')).toEqual({ actif: false, id: null });
    expect(peripheriqueDuChoix('defaut')).toEqual({ actif: true, id: null });
    expect(peripheriqueDuChoix('{0.0.1.00000000}.{abc}')).toEqual({ actif: true, id: '{0.0.1.00000000}.{abc}' });
  });
});

describe('controlerNomScene', () => {
  const ERREUR_VIDE = 'Donnez un nom à la scène.';
  const ERREUR_LONG = "40 caractères au plus pour le nom d'une scène.";
  it.each<[string, string, { nom?: string; erreur?: string }]>([
    ['empty', '', { erreur: ERREUR_VIDE }],
    ['blanks only', ' \t\u00a0 \n', { erreur: ERREUR_VIDE }],
    ['trimmed', '  Démo du lundi  ', { nom: 'Démo du lundi' }],
    ['40 letters', 'é'.repeat(40), { nom: 'é'.repeat(40) }],
    ['41 letters', 'é'.repeat(41), { erreur: ERREUR_LONG }],
    ['40 astral characters (80 UTF-16 units)', '🎬'.repeat(40), { nom: '🎬'.repeat(40) }],
    ['41 astral characters', '🎬'.repeat(41), { erreur: ERREUR_LONG }],
    ['40 letters within spaces', `   ${'a'.repeat(40)}   `, { nom: 'a'.repeat(40) }],
  ])('%s', (_, nom, attendu) => {
    expect(controlerNomScene(nom)).toEqual(attendu);
  });
});

describe('fileDerniereValeur', () => {
  it('sends a, then only the newest of the values pushed meanwhile', async () => {
    const { envoyes, fins, envoyer } = envoiManuel();
    const file = fileDerniereValeur(envoyer, () => {});
    file.pousser('a');
    file.pousser('b');
    file.pousser('c');
    expect(envoyes).toEqual(['a']);
    fins[0]?.resoudre();
    await tic();
    expect(envoyes).toEqual(['a', 'c']);
    fins[1]?.resoudre();
    await file.fini();
    expect(envoyes).toEqual(['a', 'c']);
  });

  it('goes on after a rejected send and hands the reason to the failure handler', async () => {
    const { envoyes, fins, envoyer } = envoiManuel();
    const echecs: unknown[] = [];
    const file = fileDerniereValeur(envoyer, (e) => echecs.push(e));
    file.pousser('a');
    file.pousser('b');
    fins[0]?.rejeter('Aucune mise en scène ouverte.');
    await tic();
    expect(envoyes).toEqual(['a', 'b']);
    fins[1]?.resoudre();
    await file.fini();
    expect(echecs).toEqual(['Aucune mise en scène ouverte.']);
  });

  it('starts a new drain after the last one ended, even after a send that threw at once', async () => {
    const envoyes: string[] = [];
    const file = fileDerniereValeur((v: string) => {
      envoyes.push(v);
      if (v === 'a') throw new Error('synchrone');
      return Promise.resolve();
    }, () => {});
    await file.fini();
    file.pousser('a');
    await file.fini();
    file.pousser('b');
    await file.fini();
    expect(envoyes).toEqual(['a', 'b']);
  });
});

describe('fileGlisser', () => {
  it("never sends a new drag's moves before the previous drag's last move", async () => {
    const { envoyes, fins, envoyer } = envoiManuel();
    const file = fileGlisser(envoyer);
    file.appui();
    file.pousser('1a');
    file.pousser('1b');
    await tic();
    file.appui();
    file.pousser('2a');
    await tic();
    // 1a in flight, 1b pending: the second drag waits.
    expect(envoyes).toEqual(['1a']);
    fins[0]?.rejeter('ignorée');
    await tic();
    expect(envoyes).toEqual(['1a', '1b']);
    fins[1]?.resoudre();
    await tic();
    await tic();
    expect(envoyes).toEqual(['1a', '1b', '2a']);
  });
});

describe('texts of the recording bar', () => {
  it.each([
    [1, '100 %'],
    [0.8, '80 %'],
    [2, '200 %'],
    [1.234, '123 %'],
    [0, '0 %'],
  ])('pourcentLisible(%d) is %s', (v, texte) => {
    expect(pourcentLisible(v)).toBe(texte);
  });

  it('names the target and maps the keys', () => {
    expect(libelleCible({ genre: 'ecran' })).toBe('Cet écran');
    expect(libelleCible({ genre: 'zone' })).toBe('Cette zone');
    expect(libelleCible({ genre: 'aTracer' })).toBe('Cette zone');
    expect([
      actionTouche('Enter', true),
      actionTouche('Escape', true),
      actionTouche('Enter', false),
      actionTouche('Escape', false),
      actionTouche('a', false),
      actionTouche('Tab', true),
    ]).toEqual(['valider', 'fermer', 'lancer', 'abandonner', null, null]);
  });

  const mise: Mise = {
    micro: true, sonSysteme: false, microId: null, sortieId: null, volumeMicro: 0.8, volumeSon: 1.5,
    camera: true, cameraId: null, cameraTaille: 'moyenne', cameraMiroir: true, cameraPlace: null, onde: true,
    trainee: true, curseurTaille: 1, touches: 'raccourcis', zoomAuto: false, curseurLisse: false,
  };
  const ecran = { nom: '\\\\.\\DISPLAY1', position: [0, 0] as [number, number], taille: [1920, 1080] as [number, number] };

  it.each<[string, Donnees, string]>([
    [
      'a zone',
      { cible: { genre: 'zone', ecran, zone: [10, 20, 640, 360] }, mise },
      'Zone 640 x 360 · micro 80 %, sans son de l\'ordinateur · caméra moyenne',
    ],
    [
      'a screen, no micro, computer sound, no camera',
      { cible: { genre: 'ecran', ecran }, mise: { ...mise, micro: false, sonSysteme: true, camera: false } },
      "Écran entier 1920 x 1080 · sans micro, son de l'ordinateur 150 % · sans caméra",
    ],
    [
      'a zone to trace',
      { cible: { genre: 'aTracer' }, mise: { ...mise, cameraTaille: 'petite' } },
      "Zone à tracer · micro 80 %, sans son de l'ordinateur · caméra petite",
    ],
  ])('resumeScene of %s', (_, donnees, texte) => {
    expect(resumeScene(donnees)).toBe(texte);
  });
});
