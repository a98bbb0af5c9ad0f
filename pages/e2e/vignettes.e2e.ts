import { expect, test, type Page } from '@playwright/test';
import { captureExemple } from '../tests/capture-exemple';
import { scriptFauxCoeur, type AppelRecu, type FauxCoeur } from '../tests/faux-coeur';
import { DIST, contrat, servirPendantLesTests } from './serveur';

type Fenetre = Window & { __PIXOMARE__: FauxCoeur };

const origine = servirPendantLesTests(DIST, 'index.html', contrat.csp);

const pile = (ids: number[], dessus = false) => ({
  cartes: ids.map((id) => captureExemple({ id, dureeMs: id === 3 ? 65000 : null })),
  dessus,
});

async function ouvrirPile(page: Page, reponses: Record<string, unknown> = {}) {
  const fautes: string[] = [];
  page.on('pageerror', (e) => fautes.push(e.message));
  await page.clock.install({ time: new Date('2026-12-17T10:00:00') });
  await page.setViewportSize({ width: 216, height: 460 });
  await page.addInitScript({
    content: scriptFauxCoeur(contrat, { label: 'vignettes', reponses: { vignettes_lister: pile([1, 2]), ...reponses } }),
  });
  await page.goto(`${origine()}/vignettes.html`);
  await expect(page.getByTestId('vignette-carte')).toHaveCount(2);
  await page.clock.pauseAt(new Date('2026-12-17T10:01:00'));
  return fautes;
}

const emettre = (page: Page, evenement: string, charge: unknown) =>
  page.evaluate(([e, c]) => (window as unknown as Fenetre).__PIXOMARE__.emettre(e as string, c), [evenement, charge] as const);

const appels = (page: Page, nom: string) =>
  page.evaluate((n) => (window as unknown as Fenetre).__PIXOMARE__.appels.filter((a) => a.nom === n), nom) as Promise<AppelRecu[]>;

test('a click copies and shows "Copié" for 1.5 s; a press that travels more than 4 px drags the card instead', async ({ page }) => {
  const fautes = await ouvrirPile(page);
  const carte = page.getByTestId('vignette-carte').first();
  const boite = (await carte.boundingBox())!;
  const x = boite.x + 30;
  const y = boite.y + 30;

  // 4 px of travel is still a click.
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + 4, y);
  await page.mouse.up();
  expect(await appels(page, 'captures_copier')).toEqual([{ nom: 'captures_copier', args: { id: 1 } }]);
  const copie = page.getByTestId('vignette-copie');
  await expect(copie).toHaveText('Copié');
  await expect(copie).toHaveAttribute('role', 'status');
  await page.clock.runFor(1400);
  await expect(copie).toBeVisible();
  await page.clock.runFor(200);
  await expect(copie).toHaveCount(0);

  // 5 px: the card is carried out as a file, once for the whole press, and the release is no click.
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.move(x + 5, y);
  await page.mouse.move(x + 40, y + 10);
  await page.mouse.up();
  expect(await appels(page, 'vignette_glisser')).toEqual([{ nom: 'vignette_glisser', args: { id: 1 } }]);
  expect(await appels(page, 'captures_copier')).toHaveLength(1);

  // After the drag, a press that stays put is a click again.
  await page.mouse.move(x, y);
  await page.mouse.down();
  await page.mouse.up();
  expect(await appels(page, 'captures_copier')).toHaveLength(2);
  expect(await appels(page, 'vignette_glisser')).toHaveLength(1);
  expect(fautes).toEqual([]);
});

test('a drag that fails shows its error on the card', async ({ page }) => {
  const fautes = await ouvrirPile(page, { vignette_glisser: '!Glisser impossible : fichier absent' });
  const carte = page.getByTestId('vignette-carte').nth(1);
  const boite = (await carte.boundingBox())!;
  await page.mouse.move(boite.x + 30, boite.y + 30);
  await page.mouse.down();
  await page.mouse.move(boite.x + 30, boite.y + 36);
  await page.mouse.up();
  await expect(carte.getByRole('alert')).toHaveText('Glisser impossible : fichier absent');
  expect(await appels(page, 'vignette_glisser')).toEqual([{ nom: 'vignette_glisser', args: { id: 2 } }]);
  expect(await appels(page, 'captures_copier')).toHaveLength(0);
  expect(fautes).toEqual([]);
});

test('the hover buttons call their commands without copying; right click asks for the menu', async ({ page }) => {
  const fautes = await ouvrirPile(page, { captures_supprimer: '!Suppression impossible : disque plein' });
  const carte = page.getByTestId('vignette-carte').first();
  await carte.hover();
  await carte.getByTestId('vignette-fermer').click();
  await carte.getByTestId('vignette-modifier').click();
  await carte.getByTestId('vignette-galerie').click();
  await carte.getByTestId('vignette-supprimer').click();
  expect(await appels(page, 'vignette_fermer')).toEqual([{ nom: 'vignette_fermer', args: { id: 1 } }]);
  expect(await appels(page, 'principale_modifier')).toEqual([{ nom: 'principale_modifier', args: { id: 1 } }]);
  expect(await appels(page, 'principale_ouvrir')).toEqual([{ nom: 'principale_ouvrir', args: { section: 'galerie' } }]);
  expect(await appels(page, 'captures_supprimer')).toEqual([{ nom: 'captures_supprimer', args: { id: 1 } }]);
  expect(await appels(page, 'captures_copier')).toHaveLength(0);
  await expect(carte.getByRole('alert')).toHaveText('Suppression impossible : disque plein');
  await expect(page.getByTestId('vignette-carte').nth(1).getByRole('alert')).toHaveCount(0);

  await carte.getByTestId('vignette-copier').click();
  expect(await appels(page, 'captures_copier')).toEqual([{ nom: 'captures_copier', args: { id: 1 } }]);

  await page.getByTestId('vignette-carte').nth(1).click({ button: 'right' });
  expect(await appels(page, 'captures_menu')).toEqual([{ nom: 'captures_menu', args: { id: 2 } }]);
  expect(fautes).toEqual([]);
});

test('the pile event replaces the cards; above the pill the strip comes first', async ({ page }) => {
  const fautes = await ouvrirPile(page, { vignettes_tout_fermer: '!La pile des vignettes est dans un état incohérent.' });
  const racine = page.getByTestId('vignettes-pile');
  await expect(racine).toHaveAttribute('data-dessus', 'false');
  await racine.hover();
  await page.getByTestId('vignettes-tout-fermer').click();
  await expect(racine.getByRole('alert')).toHaveText('La pile des vignettes est dans un état incohérent.');

  await emettre(page, 'vignettes://pile', pile([1, 2, 3], true));
  await expect(racine).toHaveAttribute('data-dessus', 'true');
  await expect(page.getByTestId('vignette-carte')).toHaveCount(3);
  await expect(racine.getByRole('alert')).toHaveCount(0);
  await expect(page.getByTestId('vignette-duree')).toHaveText(/1:05/);
  await expect(page.getByTestId('vignette-carte').nth(2).getByTestId('vignette-modifier')).toHaveCount(0);
  const bande = (await page.getByTestId('vignettes-tout-fermer').boundingBox())!;
  const premiere = (await page.getByTestId('vignette-carte').first().boundingBox())!;
  expect(bande.y).toBeLessThan(premiere.y);
  expect(fautes).toEqual([]);
});
