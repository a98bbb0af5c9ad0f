import { describe, expect, it } from 'vitest';
import { formeCliquee, formeTexte, formeTiree, traitCrayon } from '../src/annotation/formes';
import { OUTILS, TAMPONS } from '../src/annotation/outils';
import { CHOIX_DEFAUT } from '../src/annotation/style';
import type { Forme } from '../src/commun/types';
import { validerFormes } from './valider-formes';

const fleche = { type: 'fleche', x1: 0, y1: 0, x2: 1, y2: 1 };

/** The mirror must refuse what the core refuses, or the editor's tests would prove nothing. */
describe('the mirrored checks', () => {
  it.each([
    ['an empty list', [], null],
    ['a text rather than a list', '[]', "Les formes d'une capture sont une liste."],
    ['null', null, "Les formes d'une capture sont une liste."],
    ['501 shapes', Array.from({ length: 501 }, () => ({})), 'Trop de formes sur une seule capture (500 au plus).'],
    ['an empty object', [{}], 'Forme 1 refusée : le type manque.'],
    ['not an object', [fleche, 3], "Forme 2 refusée : ce n'est pas un objet."],
    ['an arrow without y2', [{ type: 'fleche', x1: 0, y1: 0, x2: 1 }], "Forme 1 refusée : « y2 » manque ou n'est pas un nombre."],
    ['an x1 given as text', [{ ...fleche, x1: '0' }], "Forme 1 refusée : « x1 » manque ou n'est pas un nombre."],
    ['a coordinate that is not finite', [{ ...fleche, x2: Number.NaN }], "Forme 1 refusée : « x2 » manque ou n'est pas un nombre."],
    ['the second and fourth bad', [fleche, {}, fleche, 7], 'Forme 2 refusée : le type manque.'],
    ['a bad colour and an unknown type', [{ type: 'Fleche', couleur: '#fff' }], "Forme 1 refusée : la couleur s'écrit #rrggbb."],
    ['a bad size and an unknown type', [{ type: 'Fleche', taille: 4 }], 'Forme 1 refusée : la taille vaut 1, 2 ou 3.'],
    ['a null colour', [{ ...fleche, couleur: null }], "Forme 1 refusée : la couleur s'écrit #rrggbb."],
    ['an upper-case colour', [{ ...fleche, couleur: '#ABCDEF' }], null],
    ['a capitalised type', [{ type: 'Fleche' }], 'Forme 1 refusée : type « Fleche » inconnu.'],
    ['an empty type', [{ type: '' }], 'Forme 1 refusée : type «  » inconnu.'],
    ['500 accented letters', [{ type: 'texte', x: 0, y: 0, texte: 'é'.repeat(500) }], null],
    ['501 letters', [{ type: 'texte', x: 0, y: 0, texte: 'a'.repeat(501) }], 'Forme 1 refusée : le texte compte de 1 à 500 caractères.'],
    ['a step 0', [{ type: 'etape', x: 0, y: 0, numero: 0 }], "Forme 1 refusée : le numéro d'une étape va de 1 à 999."],
    ['a step 1000', [{ type: 'etape', x: 0, y: 0, numero: 1000 }], "Forme 1 refusée : le numéro d'une étape va de 1 à 999."],
    ['a flag stamp', [{ type: 'tampon', x: 0, y: 0, symbole: '🇫🇷' }], null],
    ['a stamp with a tab', [{ type: 'tampon', x: 0, y: 0, symbole: 'a\tb' }], "Forme 1 refusée : le symbole d'un tampon compte de 1 à 16 caractères."],
    ['17 code points', [{ type: 'tampon', x: 0, y: 0, symbole: '😀'.repeat(17) }], "Forme 1 refusée : le symbole d'un tampon compte de 1 à 16 caractères."],
    ['a pencil of one point', [{ type: 'crayon', points: [1, 2] }], null],
    ['a pencil of 3 numbers', [{ type: 'crayon', points: [1, 2, 3] }], 'Forme 1 refusée : un crayon porte de 1 à 4000 points, x puis y.'],
    ['a pencil of 8002 numbers', [{ type: 'crayon', points: new Array(8002).fill(0) }], 'Forme 1 refusée : un crayon porte de 1 à 4000 points, x puis y.'],
    ['a pencil without points', [{ type: 'crayon' }], 'Forme 1 refusée : un crayon porte une liste de points.'],
  ])('%s', (_, formes, attendu) => {
    expect(validerFormes(formes)).toBe(attendu);
  });
});

describe("the editor's shapes", () => {
  it('every tool with every style makes shapes the core accepts', () => {
    const formes: Forme[] = [];
    for (const { outil } of OUTILS) {
      for (const taille of [1, 2, 3] as const) {
        for (const { symbole } of TAMPONS) {
          const choix = { ...CHOIX_DEFAUT, outil, taille, symbole, couleur: '#af52de' };
          const depart = { x: 120.25, y: -3 };
          const point = { x: 7, y: 64.5 };
          const forme =
            formeTiree(choix, depart, point) ??
            formeCliquee(choix, formes, point) ??
            (outil === 'crayon' ? traitCrayon(choix, [7, 64.5, 7, 64.5]) : formeTexte(choix, point, ' « Léa » <img> '));
          expect(forme, outil).not.toBeNull();
          formes.push(forme as Forme);
        }
      }
    }
    expect(formes).toHaveLength(OUTILS.length * 3 * TAMPONS.length);
    expect(validerFormes(formes)).toBeNull();
    expect(validerFormes(formes.slice(0, 500))).toBeNull();
  });
});
