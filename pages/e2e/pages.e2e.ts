import { expect, test, type Page } from '@playwright/test';
import { scriptFauxCoeur } from '../tests/faux-coeur';
import { DIST, contrat, servirPendantLesTests } from './serveur';

const INTER_500 = '500 16px Inter';
const INTER_600 = '600 16px Inter';
const JAKARTA = '600 16px "Plus Jakarta Sans"';
const MONO = '400 16px "JetBrains Mono"';
const SYMBOLES = '24px "Material Symbols Outlined"';

interface PageAttendue {
  fichier: string;
  label: string;
  /** The title the React root shows, or the module's mark on a plain page. */
  titre?: string;
  module?: string;
  /** The data-testid of a page whose root shows no title. */
  racine?: string;
  polices: string[];
}

const PAGES: PageAttendue[] = [
  { fichier: 'index.html', label: 'principale', titre: 'Pixomare', polices: [INTER_500, INTER_600, JAKARTA, MONO, SYMBOLES] },
  { fichier: 'selection.html', label: 'capture-selection', racine: 'selection', polices: [INTER_500, INTER_600, MONO, SYMBOLES] },
  { fichier: 'pastille.html', label: 'pastille', racine: 'pastille-corps', polices: [INTER_500, INTER_600, SYMBOLES] },
  { fichier: 'epingle.html', label: 'epingle-1', racine: 'epingle', polices: [INTER_500] },
  { fichier: 'vignettes.html', label: 'vignettes', racine: 'vignettes-pile', polices: [INTER_500] },
  { fichier: 'enregistrement.html', label: 'video-barre', titre: 'Pixomare, enregistrement', polices: [INTER_500, INTER_600, SYMBOLES] },
  { fichier: 'camera.html', label: 'video-camera', module: 'camera', polices: [] },
  { fichier: 'dessin.html', label: 'video-dessin', module: 'dessin', polices: [] },
];

const COLLECTEUR = `
  window.__violations = [];
  document.addEventListener('securitypolicyviolation', (e) => {
    window.__violations.push(e.violatedDirective + ' ' + e.blockedURI);
  });
`;

const origine = servirPendantLesTests(DIST, 'index.html', contrat.csp);

/** Opens a page with the fake core injected; collects every fault the page reports. */
async function ouvrir(page: Page, attendue: PageAttendue) {
  const fautes: string[] = [];
  const ailleurs: string[] = [];
  page.on('console', (m) => {
    if (m.type() === 'error') fautes.push(`console : ${m.text()}`);
  });
  page.on('pageerror', (e) => fautes.push(`page : ${e.message}`));
  page.on('requestfailed', (r) => fautes.push(`requête : ${r.url()} ${r.failure()?.errorText}`));
  page.on('request', (r) => {
    const url = r.url();
    // Blob URLs hold bytes the page already has: nothing leaves it.
    if (!url.startsWith(`${origine()}/`) && !url.startsWith('data:') && !url.startsWith(`blob:${origine()}/`)) ailleurs.push(url);
  });
  await page.addInitScript({ content: COLLECTEUR });
  await page.addInitScript({ content: scriptFauxCoeur(contrat, { label: attendue.label }) });
  const reponse = await page.goto(`${origine()}/${attendue.fichier}`, { waitUntil: 'load' });
  expect(reponse?.status()).toBe(200);
  return { fautes, ailleurs };
}

for (const attendue of PAGES) {
  test(`${attendue.fichier} loads its module and fonts under the policy`, async ({ page }) => {
    const { fautes, ailleurs } = await ouvrir(page, attendue);

    if (attendue.racine !== undefined) {
      await expect(page.getByTestId(attendue.racine)).toBeVisible();
    } else if (attendue.titre !== undefined) {
      // The icon is hidden from assistive technology, so the heading's name is the title alone.
      await expect(page.locator('#root').getByRole('heading', { level: 1, name: attendue.titre, exact: true })).toBeVisible();
    } else {
      await expect(page.locator(`html[data-module="${attendue.module}"]`)).toHaveCount(1);
    }
    expect(await page.evaluate(() => window.__PIXOMARE__?.label)).toBe(attendue.label);

    for (const police of attendue.polices) {
      const etat = await page.evaluate(async (p) => {
        const texte = p.includes('Symbols') ? 'search' : 'Aé';
        const faces = await document.fonts.load(p, texte);
        return {
          faces: faces.length,
          chargees: faces.every((f) => f.status === 'loaded'),
          pret: document.fonts.check(p, texte),
        };
      }, police);
      expect(etat, police).toEqual({ faces: etat.faces, chargees: true, pret: true });
      expect(etat.faces, police).toBeGreaterThan(0);
    }

    await page.evaluate(() => document.fonts.ready);
    expect(await page.evaluate(() => (window as unknown as { __violations: string[] }).__violations)).toEqual([]);
    expect(fautes).toEqual([]);
    expect(ailleurs).toEqual([]);
  });
}

test('the policy is in force: an inline script is refused and reported', async ({ page }) => {
  const attendue = PAGES[0] as PageAttendue;
  await ouvrir(page, attendue);
  // An allowed inline script runs while it is appended; the report comes later.
  const injecte = await page.evaluate(() => {
    const script = document.createElement('script');
    script.textContent = 'window.__injecte = true;';
    document.head.append(script);
    return (window as unknown as { __injecte?: boolean }).__injecte ?? false;
  });
  expect(injecte).toBe(false);
  await expect
    .poll(() => page.evaluate(() => (window as unknown as { __violations: string[] }).__violations.some((v) => v.startsWith('script-src'))))
    .toBe(true);
  expect(await page.evaluate(() => (window as unknown as { __injecte?: boolean }).__injecte ?? false)).toBe(false);
});

test('the symbols font draws a ligature as one glyph', async ({ page }) => {
  await ouvrir(page, PAGES[0] as PageAttendue);
  const largeurs = await page.evaluate(async () => {
    await document.fonts.load('20px "Material Symbols Outlined"', 'photo_library');
    const ctx = document.createElement('canvas').getContext('2d') as CanvasRenderingContext2D;
    ctx.font = '20px "Material Symbols Outlined"';
    const symbole = ctx.measureText('photo_library').width;
    ctx.font = '20px monospace';
    return { symbole, texte: ctx.measureText('photo_library').width };
  });
  expect(largeurs.symbole).toBeLessThanOrEqual(24);
  expect(largeurs.texte).toBeGreaterThan(100);
});
