import { afterEach, describe, expect, it, vi } from 'vitest';
import contratJson from '../../contrat/contrat.json';
import * as api from '../src/commun/captures-api';
import { creerFauxCoeur, type Contrat, type FauxCoeur, type Genre } from './faux-coeur';

const contrat = contratJson as Contrat;

const GENRES: Genre[] = ['id', 'u32', 'entier', 'nombre', 'texte', 'booleen', 'objet', 'liste', 'json'];
const FENETRES = ['principale', 'pastille', 'capture-selection', 'vignettes', 'epingle-*', 'video-barre', 'video-dessin', 'video-camera'];
const AIDES = ['confirmer', 'texteErreur', 'urlFichierCapture', 'urlFondSelection', 'dureeLisible', 'dansLeCadre', 'sansAttendre'];
/** What a wrapper sends for an argument left out, where it is not null. */
const ABSENTS: Record<string, unknown> = { 'captures_selection_enregistrer.epingler': false };

const majuscule = (s: string) => s.charAt(0).toUpperCase() + s.slice(1);
const nomEnveloppe = (commande: string) => commande.replace(/_([a-z])/g, (_, c: string) => c.toUpperCase());
const nomEcoute = (evenement: string) => `ecouter${evenement.split(/:\/\/|_/).map(majuscule).join('')}`;

function exemple(genre: Genre, i: number): unknown {
  switch (genre) {
    case 'id':
      return 9_007_199_254_740_000 + i;
    case 'u32':
      return 4_294_967_290 + i;
    case 'entier':
      return -3 - i;
    case 'nombre':
      return 1.25 + i;
    case 'texte':
      return `« valeur ${i} »`;
    case 'booleen':
      return i % 2 === 0;
    case 'objet':
      return { x: i, largeur: 2 };
    case 'liste':
      return [i, { a: i }];
    case 'json':
      return { j: [i] };
  }
}

const fonctions = api as unknown as Record<string, unknown>;

function installer(label = 'principale'): FauxCoeur {
  const coeur = creerFauxCoeur(contrat, { label });
  vi.stubGlobal('window', { __PIXOMARE__: coeur });
  return coeur;
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('the contract file', () => {
  it('names each of the 95 commands once, with known argument kinds', () => {
    const noms = contrat.commandes.map((c) => c.nom);
    expect(new Set(noms).size).toBe(noms.length);
    expect(noms).toHaveLength(95);
    for (const c of contrat.commandes) {
      expect(c.nom).toMatch(/^[a-z]+(_[a-z]+)+$/);
      expect(c.nom.length).toBeGreaterThanOrEqual(8);
      expect(c.nom.length).toBeLessThanOrEqual(31);
      expect(['json', 'octets']).toContain(c.reponse);
      const cles = c.arguments.map((a) => a.cle);
      expect(new Set(cles).size).toBe(cles.length);
      for (const a of c.arguments) expect(GENRES).toContain(a.genre);
    }
    expect(contrat.commandes.filter((c) => c.enveloppe)).toHaveLength(86);
  });

  it('sends every event to every window or to a window that exists', () => {
    const noms = contrat.evenements.map((e) => e.nom);
    expect(new Set(noms).size).toBe(noms.length);
    for (const e of contrat.evenements) {
      expect(e.nom).toMatch(/^[a-z]+:\/\/[a-z]+$/);
      expect(['tous', ...FENETRES]).toContain(e.cible);
      expect(e.charge.length).toBeGreaterThan(0);
    }
  });
});

describe('the command wrappers', () => {
  it('exist exactly for the commands the pages call, and nothing else is exported', () => {
    const attendues = new Set([
      ...contrat.commandes.filter((c) => c.enveloppe).map((c) => nomEnveloppe(c.nom)),
      ...contrat.evenements.map((e) => nomEcoute(e.nom)),
      ...AIDES,
    ]);
    for (const c of contrat.commandes) {
      expect(typeof fonctions[nomEnveloppe(c.nom)], c.nom).toBe(c.enveloppe ? 'function' : 'undefined');
    }
    const exportees = Object.keys(fonctions).filter((k) => typeof fonctions[k] === 'function');
    expect(exportees.filter((k) => !attendues.has(k))).toEqual([]);
  });

  it.each(contrat.commandes.filter((c) => c.enveloppe))(
    '$nom sends its name and its keys in order, from positional arguments',
    async (commande) => {
      const coeur = installer();
      const enveloppe = fonctions[nomEnveloppe(commande.nom)] as (...a: unknown[]) => Promise<unknown>;
      expect(enveloppe.length).toBe(commande.arguments.length);

      const valeurs = commande.arguments.map((a, i) => exemple(a.genre, i));
      await enveloppe(...valeurs);
      expect(coeur.appels).toHaveLength(1);
      const [appel] = coeur.appels;
      expect(appel?.nom).toBe(commande.nom);
      expect(Object.keys(appel?.args ?? {})).toEqual(commande.arguments.map((a) => a.cle));
      expect(Object.values(appel?.args ?? {})).toEqual(valeurs);

      if (commande.arguments.some((a) => a.optionnel)) {
        const sans = commande.arguments.map((a, i) => (a.optionnel ? undefined : exemple(a.genre, i)));
        await enveloppe(...sans);
        const args = coeur.appels[1]?.args ?? {};
        expect(Object.keys(args)).toEqual(commande.arguments.map((a) => a.cle));
        for (const a of commande.arguments.filter((x) => x.optionnel)) {
          expect(args[a.cle], a.cle).toEqual(ABSENTS[`${commande.nom}.${a.cle}`] ?? null);
        }
      }
    },
  );

  it('hand back the raw bytes and the rejection text unchanged', async () => {
    const coeur = installer('capture-selection');
    const octets = await api.capturesSelectionLoupe();
    expect(octets).toBeInstanceOf(ArrayBuffer);
    expect(octets.byteLength).toBe(908);

    coeur.repondre('captures_noter', '!Enregistrement de la note impossible : disque plein');
    await expect(api.capturesNoter(3, 'x')).rejects.toBe('Enregistrement de la note impossible : disque plein');
  });

  it('reject, without throwing, outside Pixomare', async () => {
    vi.stubGlobal('window', {});
    const appel = api.capturesLister('chat');
    await expect(appel).rejects.toThrow(/hors de Pixomare/);
    await expect(api.ecouterMajEtat(() => {})).rejects.toThrow(/hors de Pixomare/);
  });
});

describe('the event subscriptions', () => {
  const SANS_ARGUMENT = new Set(['epingle://origine', 'video://scenes']);
  const RECORD_ENTIER = new Set(['captures://changee']);

  it.each(contrat.evenements)('$nom reaches its handler until the subscription ends', async (evenement) => {
    const label = evenement.cible === 'tous' ? 'principale' : evenement.cible.replace('*', '7');
    const coeur = installer(label);
    const recus: unknown[][] = [];
    const ecouter = fonctions[nomEcoute(evenement.nom)] as (g: (...a: unknown[]) => void) => Promise<() => void>;
    const fin = await ecouter((...a) => recus.push(a));

    coeur.emettre(evenement.nom, { charge: 1 });
    fin();
    coeur.emettre(evenement.nom, { charge: 2 });

    expect(recus).toHaveLength(1);
    if (SANS_ARGUMENT.has(evenement.nom)) expect(recus[0]).toEqual([]);
    else if (RECORD_ENTIER.has(evenement.nom)) expect(recus[0]).toEqual([{ event: evenement.nom, payload: { charge: 1 } }]);
    else expect(recus[0]).toEqual([{ charge: 1 }]);
  });
});

describe('the fake core', () => {
  it('refuses what the core refuses', async () => {
    const coeur = installer();
    const table: [string, Record<string, unknown>, RegExp][] = [
      ['Captures_lister', {}, /^La commande Captures_lister n'est pas disponible dans cette version\.$/],
      ['captures_lister ', {}, /^La commande captures_lister  n'est pas disponible dans cette version\.$/],
      ['principale_modifier', { id: 12.5 }, /`id`.*principale_modifier/],
      ['principale_modifier', {}, /`id`.*missing/],
      ['captures_selection_garder', { trace: -1 }, /`trace`/],
      ['epingle_taille', { pourcent: 'grand', ancreX: 0, ancreY: 0 }, /`pourcent`/],
    ];
    for (const [nom, args, motif] of table) {
      await expect(coeur.invoke(nom, args), nom).rejects.toMatch(motif);
    }
    await expect(coeur.invoke('principale_modifier', { id: 12 })).resolves.toBeNull();
    await expect(coeur.invoke('captures_lister', {})).resolves.toEqual([]);
    await expect(coeur.invoke('captures_lister', { recherche: null })).resolves.toEqual([]);
  });

  it('delivers a targeted event to its window only', async () => {
    const table: [string, string, boolean][] = [
      ['captures://mode', 'capture-selection', true],
      ['captures://mode', 'pastille', false],
      ['epingle://origine', 'epingle-12', true],
      ['epingle://origine', 'vignettes', false],
      ['maj://etat', 'video-camera', true],
    ];
    for (const [evenement, label, recu] of table) {
      const coeur = creerFauxCoeur(contrat, { label });
      const g = vi.fn();
      await coeur.listen(evenement, g);
      coeur.emettre(evenement, null);
      expect(g.mock.calls.length, `${evenement} → ${label}`).toBe(recu ? 1 : 0);
    }
  });
});
