import { expect, test, type Page } from '@playwright/test';
import { scriptFauxCoeur, type AppelRecu, type FauxCoeur } from '../tests/faux-coeur';
import { DIST, contrat, servirPendantLesTests } from './serveur';

type Fenetre = Window & {
  __PIXOMARE__: FauxCoeur;
  __attente?: { resoudre: (v: unknown) => void; rejeter: (e: unknown) => void };
};

const origine = servirPendantLesTests(DIST, 'epingle.html', contrat.csp);

// A 1 x 1 opaque PNG.
const PNG = Buffer.from(
  'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==',
  'base64',
);
const INFOS = { id: 4, rendu: '/captures/a.rendu.png', version: '2026-12-17T10:00:00.000', pourcent: 100 };

/** Opens the pin page; `fichiers` answers each image download in turn (status codes). */
async function ouvrirEpingle(page: Page, fichiers: number[] = [200]) {
  const fautes: string[] = [];
  page.on('pageerror', (e) => fautes.push(e.message));
  await page.setViewportSize({ width: 200, height: 120 });
  await page.addInitScript({
    content: scriptFauxCoeur(contrat, {
      label: 'epingle-1',
      reponses: { epingle_infos: INFOS, epingle_taille: (a: Record<string, unknown>) => a.pourcent },
    }),
  });
  // Files come from the test server, as the asset scheme would serve them.
  await page.addInitScript(() => {
    const coeur = (window as unknown as Fenetre).__PIXOMARE__;
    coeur.urlAsset = (chemin: string) => `${location.origin}/fichier${chemin}`;
  });
  const statuts = [...fichiers];
  await page.route('**/fichier/**', (route) => {
    const statut = statuts.shift() ?? 200;
    return statut === 200
      ? route.fulfill({ status: 200, contentType: 'image/png', body: PNG })
      : route.fulfill({ status: statut, body: '' });
  });
  await page.goto(`${origine()}/epingle.html`);
  return fautes;
}

/**
 * Opens the pin and stops the page's timers once its image shows: the
 * indications fade after a second, and on a busy machine one could be gone
 * before the test reads it.
 */
async function ouvrirEpingleSansMinuteries(page: Page) {
  await page.clock.install({ time: new Date('2026-12-17T10:00:00') });
  const fautes = await ouvrirEpingle(page);
  await expect(page.getByTestId('epingle-image')).toBeVisible();
  await page.clock.pauseAt(new Date('2026-12-17T10:10:00'));
  return fautes;
}

const appels = (page: Page, nom?: string) =>
  page.evaluate(
    (n) => (window as unknown as Fenetre).__PIXOMARE__.appels.filter((a) => n === undefined || a.nom === n),
    nom,
  ) as Promise<AppelRecu[]>;

const deplacements = (page: Page) => page.evaluate(() => (window as unknown as Fenetre).__PIXOMARE__.deplacements);

const emettre = (page: Page, evenement: string, charge: unknown) =>
  page.evaluate(([e, c]) => (window as unknown as Fenetre).__PIXOMARE__.emettre(e as string, c), [evenement, charge] as const);

/** From now on the command waits until the test settles it. */
async function retenir(page: Page, nom: string) {
  await page.evaluate((n) => {
    const w = window as unknown as Fenetre;
    w.__PIXOMARE__.repondre(n, () => new Promise((resoudre, rejeter) => (w.__attente = { resoudre, rejeter })));
  }, nom);
}
const relacher = (page: Page, comment: 'resoudre' | 'rejeter', valeur: unknown) =>
  page.evaluate(([c, v]) => (window as unknown as Fenetre).__attente?.[c as 'resoudre' | 'rejeter'](v), [comment, valeur] as const);

test('the wheel zooms one step at a time around the pointer, each from the last answer', async ({ page }) => {
  const fautes = await ouvrirEpingleSansMinuteries(page);
  await retenir(page, 'epingle_taille');
  await page.mouse.move(50, 30);
  for (let i = 0; i < 3; i++) await page.mouse.wheel(0, -100);

  const tailles = () => appels(page, 'epingle_taille').then((l) => l.map((a) => a.args));
  await expect.poll(tailles).toEqual([{ pourcent: 110, ancreX: 0.25, ancreY: 0.25 }]);
  await relacher(page, 'resoudre', 110);
  await expect.poll(tailles).toHaveLength(2);
  expect((await tailles())[1]).toEqual({ pourcent: 120, ancreX: 0.25, ancreY: 0.25 });
  // A failed step leaves the zoom where it was, with its text.
  await relacher(page, 'rejeter', 'Cette épingle n’existe plus.');
  await expect(page.getByTestId('epingle-indication')).toHaveText('Cette épingle n’existe plus.');
  await expect.poll(tailles).toHaveLength(3);
  expect((await tailles())[2]?.pourcent).toBe(120);
  // The core's limits win: its answer is the zoom now.
  await relacher(page, 'resoudre', 117.5);
  await expect(page.getByTestId('epingle-indication')).toHaveText('118 %');
  await page.mouse.wheel(0, 100);
  await expect.poll(tailles).toHaveLength(4);
  expect((await tailles())[3]?.pourcent).toBe(107.5);
  expect(fautes).toEqual([]);
});

test('Ctrl and the wheel fade the image, a middle click brings 100 % and full opacity back', async ({ page }) => {
  await ouvrirEpingleSansMinuteries(page);
  const image = page.getByTestId('epingle-image');
  await page.mouse.move(150, 90);
  await page.keyboard.down('Control');
  await page.mouse.wheel(0, 100);
  await expect(image).toHaveCSS('opacity', '0.9');
  await expect(page.getByTestId('epingle-indication')).toHaveText('Opacité 90 %');
  for (let i = 0; i < 10; i++) await page.mouse.wheel(0, 100);
  await expect(image).toHaveCSS('opacity', '0.1');
  await expect(page.getByTestId('epingle-indication')).toHaveText('Opacité 10 %');
  await page.keyboard.up('Control');
  expect(await appels(page, 'epingle_taille')).toEqual([]);

  await page.mouse.down({ button: 'middle' });
  await page.mouse.up({ button: 'middle' });
  await expect(image).toHaveCSS('opacity', '1');
  await expect.poll(() => appels(page, 'epingle_taille').then((l) => l.map((a) => a.args))).toEqual([
    { pourcent: 100, ancreX: 0.75, ancreY: 0.75 },
  ]);
  await expect(page.getByTestId('epingle-indication')).toHaveText('100 %');

  // "Taille d'origine" from the menu: 100 % around the centre.
  await emettre(page, 'epingle://origine', null);
  await expect.poll(() => appels(page, 'epingle_taille').then((l) => l.at(-1)?.args)).toEqual({
    pourcent: 100,
    ancreX: 0.5,
    ancreY: 0.5,
  });
});

test('Échap and a double click close, Ctrl+C copies, a right click asks for the menu', async ({ page }) => {
  await ouvrirEpingleSansMinuteries(page);
  await page.keyboard.press('Escape');
  await expect.poll(() => appels(page, 'epingle_fermer').then((l) => l.length)).toBe(1);
  await page.mouse.dblclick(100, 60);
  await expect.poll(() => appels(page, 'epingle_fermer').then((l) => l.length)).toBe(2);

  await page.keyboard.press('Control+c');
  await expect(page.getByTestId('epingle-indication')).toHaveText('Copiée');
  await page.evaluate(() =>
    (window as unknown as Fenetre).__PIXOMARE__.repondre('epingle_copier', '!Copie dans le presse-papiers impossible : occupé'),
  );
  await page.keyboard.press('Control+c');
  await expect(page.getByTestId('epingle-indication')).toHaveText('Copie dans le presse-papiers impossible : occupé');

  await page.mouse.click(100, 60, { button: 'right' });
  await expect.poll(() => appels(page, 'epingle_menu').then((l) => l.length)).toBe(1);
});

test('a press moved by more than 3 px drags the window, 3 px does not', async ({ page }) => {
  await ouvrirEpingle(page);
  await expect(page.getByTestId('epingle-image')).toBeVisible();
  await page.mouse.move(100, 60);
  await page.mouse.down();
  await page.mouse.move(103, 60);
  await page.mouse.up();
  expect(await deplacements(page)).toBe(0);
  await page.mouse.down();
  await page.mouse.move(107, 60);
  await expect.poll(() => deplacements(page)).toBe(1);
  await page.mouse.move(120, 60);
  await page.mouse.up();
  expect(await deplacements(page)).toBe(1);
});

test('a failed download asks where the image is again, once', async ({ page }) => {
  await ouvrirEpingle(page, [404, 200]);
  await expect(page.getByTestId('epingle-image')).toBeVisible();
  expect((await appels(page, 'epingle_infos')).length).toBe(2);

  const autre = await page.context().newPage();
  await ouvrirEpingle(autre, [404, 404]);
  await expect(autre.getByTestId('epingle-indication')).toHaveText('Image de la capture illisible.');
  await expect(autre.getByTestId('epingle-image')).toHaveCount(0);
});
