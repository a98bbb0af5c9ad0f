import { expect, test, type Page } from '@playwright/test';
import type { EtatsRaccourcis } from '../src/commun/types';
import { scriptFauxCoeur, type AppelRecu, type FauxCoeur } from '../tests/faux-coeur';
import { DIST, contrat, servirPendantLesTests } from './serveur';

type Fenetre = Window & {
  __PIXOMARE__: FauxCoeur;
  __attente?: { resoudre: (v: unknown) => void; rejeter: (e: unknown) => void };
};

const origine = servirPendantLesTests(DIST, 'index.html', contrat.csp);

async function ouvrirPastille(page: Page, reponses: Record<string, unknown> = {}) {
  const fautes: string[] = [];
  page.on('pageerror', (e) => fautes.push(e.message));
  await page.clock.install({ time: new Date('2026-12-17T10:00:00') });
  await page.setViewportSize({ width: 500, height: 56 });
  await page.addInitScript({ content: scriptFauxCoeur(contrat, { label: 'pastille', reponses }) });
  await page.goto(`${origine()}/pastille.html`);
  await expect(page.getByTestId('pastille-corps')).toBeVisible();
  // Time moves only when a test says so.
  await page.clock.pauseAt(new Date('2026-12-17T10:01:00'));
  return fautes;
}

const emettre = (page: Page, evenement: string, charge: unknown) =>
  page.evaluate(([e, c]) => (window as unknown as Fenetre).__PIXOMARE__.emettre(e as string, c), [evenement, charge] as const);

const appels = (page: Page, nom?: string) =>
  page.evaluate(
    (n) => (window as unknown as Fenetre).__PIXOMARE__.appels.filter((a) => n === undefined || a.nom === n),
    nom,
  ) as Promise<AppelRecu[]>;

/** From now on the command waits until the test settles it. */
async function retenir(page: Page, nom: string) {
  await page.evaluate((n) => {
    const w = window as unknown as Fenetre;
    w.__PIXOMARE__.repondre(n, () => new Promise((resoudre, rejeter) => (w.__attente = { resoudre, rejeter })));
  }, nom);
}
const relacher = (page: Page, comment: 'resoudre' | 'rejeter', valeur: unknown) =>
  page.evaluate(([c, v]) => (window as unknown as Fenetre).__attente?.[c as 'resoudre' | 'rejeter'](v), [comment, valeur] as const);

test('the message place: an error hides an info, the same error twice keeps its 5 s', async ({ page }) => {
  const fautes = await ouvrirPastille(page);
  const erreur = page.getByTestId('pastille-erreur');
  const info = page.getByTestId('pastille-info');

  await emettre(page, 'captures://info', 'Vidéo enregistrée et copiée comme fichier');
  await expect(info).toHaveText('Vidéo enregistrée et copiée comme fichier');
  await expect(info).toHaveAttribute('role', 'status');

  await emettre(page, 'captures://erreur', 'Capture enregistrée, mais pas copiée : presse-papiers occupé');
  await expect(erreur).toHaveText('Capture enregistrée, mais pas copiée : presse-papiers occupé');
  await expect(erreur).toHaveAttribute('role', 'alert');
  await expect(erreur).toHaveAttribute('title', 'Capture enregistrée, mais pas copiée : presse-papiers occupé');
  await expect(info).toHaveCount(0);

  // The info expires (3 s) behind the error; the same error again at 4 s does not extend it.
  await page.clock.runFor(4000);
  await emettre(page, 'captures://erreur', 'Capture enregistrée, mais pas copiée : presse-papiers occupé');
  await page.clock.runFor(1100);
  await expect(erreur).toHaveCount(0);
  await expect(info).toHaveCount(0);
  await expect(page.getByTestId('pastille-ecran')).toHaveAttribute('data-etat', 'pret');

  // A different text restarts the 5 s.
  await emettre(page, 'captures://erreur', 'A');
  await page.clock.runFor(4000);
  await emettre(page, 'captures://erreur', 'B');
  await page.clock.runFor(4000);
  await expect(erreur).toHaveText('B');
  await page.clock.runFor(1100);
  await expect(erreur).toHaveCount(0);
  expect(fautes).toEqual([]);
});

test('the countdown takes the message place and its click cancels', async ({ page }) => {
  await ouvrirPastille(page);
  await emettre(page, 'captures://erreur', 'Une erreur');
  for (const n of [3, 2, 1]) {
    await emettre(page, 'captures://differe', n);
    const bouton = page.getByTestId('pastille-ecran');
    await expect(bouton).toHaveText(`timerDans ${n} s`);
    await expect(bouton).toHaveAttribute('data-etat', 'differe');
    await expect(bouton).toHaveAttribute('data-reste', String(n));
    await expect(bouton).toHaveAccessibleName(`Capture dans ${n} s, cliquer pour l'annuler`);
    await expect(page.getByTestId('pastille-erreur')).toHaveCount(0);
  }
  await page.getByTestId('pastille-ecran').click();
  expect((await appels(page, 'captures_differe_annuler')).length).toBe(1);
  await emettre(page, 'captures://differe', null);
  await expect(page.getByTestId('pastille-erreur')).toHaveText('Une erreur');
});

test('collapsing changes the layout only once the core accepts', async ({ page }) => {
  await ouvrirPastille(page);
  const corps = page.getByTestId('pastille-corps');
  await expect(corps).toHaveAttribute('data-contractee', 'false');

  await retenir(page, 'pastille_contracter');
  await page.getByTestId('pastille-contracter').click();
  expect((await appels(page, 'pastille_contracter')).map((a) => a.args)).toEqual([{ contractee: true }]);
  await expect(corps).toHaveAttribute('data-contractee', 'false');
  await relacher(page, 'resoudre', null);
  await expect(corps).toHaveAttribute('data-contractee', 'true');
  await expect(page.getByTestId('pastille-texte')).toHaveCount(0);
  await expect(page.getByTestId('pastille-deplier')).toBeVisible();

  // A refusal leaves the layout and shows as the whole-screen button's state.
  await retenir(page, 'pastille_contracter');
  await page.getByTestId('pastille-deplier').click();
  await relacher(page, 'rejeter', 'Pastille impossible à redimensionner : délai');
  const ecran = page.getByTestId('pastille-ecran');
  await expect(ecran).toHaveAttribute('data-etat', 'erreur');
  await expect(ecran).toHaveAccessibleName('Pastille impossible à redimensionner : délai');
  await expect(corps).toHaveAttribute('data-contractee', 'true');
  await expect(page.getByTestId('pastille-erreur')).toHaveCount(0);
});

test('the whole-screen button: busy, taken for 1.5 s, a second click while busy sends nothing', async ({ page }) => {
  await ouvrirPastille(page);
  await retenir(page, 'captures_ecran_entier');
  const ecran = page.getByTestId('pastille-ecran');
  await ecran.click();
  await expect(ecran).toHaveText(/En cours/);
  await expect(ecran).toHaveAttribute('aria-busy', 'true');
  await ecran.click();
  expect((await appels(page, 'captures_ecran_entier')).length).toBe(1);
  await relacher(page, 'resoudre', {});
  await expect(ecran).toHaveText(/Enregistrée/);
  await page.clock.runFor(1600);
  await expect(ecran).toHaveAttribute('data-etat', 'pret');
});

test('each button calls its command, and a refusal shows in the message place', async ({ page }) => {
  await ouvrirPastille(page, {
    captures_ouvrir_selection: "!Sélection d'une zone : pas encore disponible dans cette version.",
  });
  const attendus: [string, string, Record<string, unknown>][] = [
    ['pastille-texte', 'captures_ouvrir_selection_texte', {}],
    ['pastille-video', 'pastille_filmer', {}],
    ['pastille-differe', 'pastille_menu_differe', {}],
    ['pastille-galerie', 'principale_ouvrir', { section: 'galerie' }],
    ['pastille-reglages', 'principale_ouvrir', { section: 'reglages' }],
    ['pastille-ranger', 'pastille_ranger', {}],
    ['pastille-zone', 'captures_ouvrir_selection', {}],
  ];
  for (const [testid, nom, args] of attendus) {
    await page.getByTestId(testid).click();
    const dernier = (await appels(page)).at(-1);
    expect(dernier, testid).toEqual({ nom, args });
  }
  await expect(page.getByTestId('pastille-erreur')).toHaveText("Sélection d'une zone : pas encore disponible dans cette version.");
});

test('the tooltips name the shortcuts; the dot marks an unavailable main shortcut', async ({ page }) => {
  const raccourci = (type: string, combinaison: string, etat = 'enregistre', motif: string | null = null) => ({
    type, combinaison, defautType: type, defaut: combinaison, etat, motif,
  });
  const etats = {
    principal: raccourci('souris', 'Ctrl+Bouton 4', 'indisponible', 'Déjà pris par une autre application.'),
    secondaire: raccourci('aucun', ''),
    derniere: raccourci('aucun', ''),
    texte: raccourci('souris', 'Alt+Bouton 5'),
    video: raccourci('clavier', 'Ctrl+Maj+V'),
    ecran: raccourci('clavier', 'Impr. écran'),
  } as unknown as EtatsRaccourcis;
  await ouvrirPastille(page, { captures_etat_raccourci: etats });
  await expect(page.getByTestId('pastille-zone')).toHaveAttribute('title', 'Zone (Ctrl+Bouton 4)');
  await expect(page.getByTestId('pastille-texte')).toHaveAttribute('title', "Texte d'une zone");
  await expect(page.getByTestId('pastille-video')).toHaveAttribute('title', 'Vidéo (Ctrl+Maj+V)');
  await expect(page.getByTestId('pastille-ecran')).toHaveAttribute('title', 'Écran entier (Impr. écran)');
  const point = page.getByTestId('pastille-raccourci');
  await expect(point).toHaveAttribute('data-etat', 'indisponible');
  await expect(point).toBeVisible();
  await expect(point).toHaveAttribute('title', 'Déjà pris par une autre application.');
  await emettre(page, 'captures://raccourci', { ...etats, principal: raccourci('clavier', 'Ctrl+Maj+S') });
  await expect(point).toBeHidden();
  await expect(page.getByTestId('pastille-zone')).toHaveAttribute('title', 'Zone (Ctrl+Maj+S)');
  // No text of the pill can be selected.
  expect(await page.evaluate(() => getComputedStyle(document.querySelector('[data-testid="pastille-corps"]')!).userSelect)).toBe('none');
});
