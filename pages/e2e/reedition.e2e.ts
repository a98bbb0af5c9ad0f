import { expect, test, type Page } from '@playwright/test';
import type { Capture, Forme } from '../src/commun/types';
import { captureExemple } from '../tests/capture-exemple';
import { scriptFauxCoeur, type AppelRecu, type FauxCoeur } from '../tests/faux-coeur';
import { DIST, contrat, servirPendantLesTests } from './serveur';

type Fenetre = Window & { __PIXOMARE__: FauxCoeur };

const origine = servirPendantLesTests(DIST, 'index.html', contrat.csp);

const R1: Forme = { type: 'rectangle', x: 100, y: 50, largeur: 200, hauteur: 100, couleur: '#ff3b30', taille: 2 };

function capture(champs: Partial<Capture> = {}): Capture {
  return captureExemple({
    id: 4,
    largeur: 800,
    hauteur: 600,
    origine: '/c/2026-12/origine.png',
    rendu: '/c/2026-12/origine.rendu.png',
    vignette: '/c/2026-12/origine.vignette.png',
    ...champs,
  });
}

/**
 * The main window at "#modifier-4" over the fake core; the original is a PNG of the capture's
 * size drawn at start-up, served as a data URL in place of the asset protocol.
 */
async function ouvrirEditeur(page: Page, c: Capture, reponses: Record<string, unknown> = {}) {
  const fautes: string[] = [];
  page.on('pageerror', (e) => fautes.push(e.message));
  page.on('console', (m) => {
    if (m.type() === 'error' && !m.location().url.startsWith('asset:')) fautes.push(m.text());
  });
  // Tall enough that the image shows at its logical size: one CSS pixel per pixel at scale 1.
  await page.setViewportSize({ width: 1280, height: 1200 });
  await page.addInitScript({
    content: scriptFauxCoeur(contrat, {
      label: 'principale',
      reponses: { captures_lister: [c], ...reponses },
    }),
  });
  await page.addInitScript(
    ({ c, refus }) => {
      const { largeur, hauteur } = c;
      const canevas = document.createElement('canvas');
      canevas.width = largeur;
      canevas.height = hauteur;
      const ctx = canevas.getContext('2d') as CanvasRenderingContext2D;
      ctx.fillStyle = '#336699';
      ctx.fillRect(0, 0, largeur, hauteur);
      const url = canevas.toDataURL('image/png');
      const coeur = (window as unknown as Fenetre).__PIXOMARE__;
      const asset = coeur.urlAsset.bind(coeur);
      coeur.urlAsset = (chemin: string) => (chemin.endsWith('/origine.png') ? url : asset(chemin));
      // The edited record, as the core answers it.
      if (!refus) {
        coeur.repondre('captures_modifier', (a: Record<string, unknown>) => ({
          ...c,
          formes: a.formes,
          recadrage: a.recadrage,
          fond: a.fond,
          orientation: a.orientation,
          modifieLe: '2026-12-15T10:00:00.000',
        }));
      }
    },
    { c, refus: 'captures_modifier' in reponses },
  );
  await page.goto(`${origine()}/index.html#modifier-${c.id}`);
  await expect(page.getByTestId('annotation-canevas')).toBeVisible();
  await expect(page.getByTestId('reedition-enregistrer')).toBeEnabled();
  return fautes;
}

const appels = (page: Page, nom: string) =>
  page.evaluate((n) => (window as unknown as Fenetre).__PIXOMARE__.appels.filter((a) => a.nom === n), nom) as Promise<AppelRecu[]>;

/** Client point of an image point, with `k` shown pixels per image pixel. */
async function client(page: Page, x: number, y: number, k: number) {
  const boite = await page.getByTestId('recadrage-calque').boundingBox();
  if (boite === null) throw new Error('pas de calque');
  return { x: boite.x + x * k, y: boite.y + y * k };
}

async function glisser(page: Page, de: [number, number], a: [number, number], k: number) {
  const p = await client(page, de[0], de[1], k);
  const q = await client(page, a[0], a[1], k);
  await page.mouse.move(p.x, p.y);
  await page.mouse.down();
  await page.mouse.move((p.x + q.x) / 2, (p.y + q.y) / 2, { steps: 2 });
  await page.mouse.move(q.x, q.y, { steps: 2 });
  await page.mouse.up();
}

const cadre = (page: Page) => page.getByTestId('recadrage-cadre');

async function modifierEnvoye(page: Page) {
  await page.getByTestId('reedition-enregistrer').click();
  await expect.poll(async () => (await appels(page, 'captures_modifier')).length).toBe(1);
  return ((await appels(page, 'captures_modifier'))[0] as AppelRecu).args;
}

/** Size of a PNG sent in base64. */
const taillePng = (page: Page, png: string) =>
  page.evaluate(async (b64) => {
    const image = new Image();
    image.src = `data:image/png;base64,${b64}`;
    await image.decode();
    return [image.naturalWidth, image.naturalHeight];
  }, png);

test.describe('the capture editor', () => {
  test('a crop needs 8 x scale pixels a side, the whole image is no crop, and Entrée or Échap only end crop mode', async ({ page }) => {
    const fautes = await ouvrirEditeur(page, capture({ echelle: 2 }));
    // At scale 2 the 800 x 600 image shows at 400 x 300: half a CSS pixel per pixel.
    const k = 0.5;
    expect((await page.getByTestId('annotation-canevas').boundingBox())?.width).toBeCloseTo(400, 0);
    await expect(cadre(page)).toHaveCount(0);

    await page.getByTestId('reedition-recadrer').click();
    await expect(page.getByTestId('reedition-recadrer')).toHaveAttribute('aria-pressed', 'true');
    await expect(cadre(page)).toHaveAttribute('data-recadrage', '0,0,800,600');
    // 14 pixels is under the 16 of scale 2: refused, nothing changes.
    await glisser(page, [100, 100], [114, 200], k);
    await expect(cadre(page)).toHaveAttribute('data-recadrage', '0,0,800,600');
    await expect(page.getByTestId('reedition-image-entiere')).toHaveCount(0);
    await glisser(page, [100, 100], [300, 250], k);
    await expect(cadre(page)).toHaveAttribute('data-recadrage', '100,100,200,150');
    await expect(page.getByTestId('recadrage-poignee-se')).toBeVisible();
    // Dragging the crop moves it whole; its top left corner changes its size only.
    await glisser(page, [200, 200], [220, 180], k);
    await expect(cadre(page)).toHaveAttribute('data-recadrage', '120,80,200,150');
    await glisser(page, [120, 80], [100, 60], k);
    await expect(cadre(page)).toHaveAttribute('data-recadrage', '100,60,220,170');

    // A trace over the whole image leaves no crop.
    await glisser(page, [0, 0], [820, 620], k);
    await expect(cadre(page)).toHaveAttribute('data-recadrage', '0,0,800,600');
    await expect(page.getByTestId('recadrage-poignee-se')).toHaveCount(0);

    await glisser(page, [100, 100], [300, 250], k);
    await page.keyboard.press('Enter');
    await expect(page.getByTestId('reedition-recadrer')).toHaveAttribute('aria-pressed', 'false');
    await expect(page.getByTestId('capture-reedition')).toBeVisible();
    // Outside crop mode the crop stays shown, without handles.
    await expect(cadre(page)).toHaveAttribute('data-recadrage', '100,100,200,150');
    await expect(page.getByTestId('recadrage-poignee-se')).toHaveCount(0);

    await page.getByTestId('reedition-recadrer').click();
    await page.getByTestId('reedition-image-entiere').click();
    await page.keyboard.press('Escape');
    await expect(page.getByTestId('reedition-recadrer')).toHaveAttribute('aria-pressed', 'false');
    await expect(page.getByTestId('capture-fiche')).toBeVisible();
    await expect(cadre(page)).toHaveCount(0);
    // Out of crop mode, with no shape chosen, Échap closes the sheet and saves nothing.
    await page.keyboard.press('Escape');
    await expect(page.getByTestId('capture-fiche')).toHaveCount(0);
    expect(await appels(page, 'captures_modifier')).toEqual([]);
    expect(fautes).toEqual([]);
  });

  test('a quarter turn with a crop sends the turned shapes, crop and orientation and the flattened image', async ({ page }) => {
    const fautes = await ouvrirEditeur(page, capture({ formes: [R1], recadrage: { x: 10, y: 20, largeur: 100, hauteur: 50 } }));
    await page.getByTestId('reedition-pivoter').click();
    await expect(cadre(page)).toHaveAttribute('data-recadrage', '530,10,50,100');
    expect((await page.getByTestId('annotation-canevas').evaluate((c: HTMLCanvasElement) => [c.width, c.height]))).toEqual([600, 800]);

    const args = await modifierEnvoye(page);
    expect({ ...args, rendu: typeof args.rendu }).toEqual({
      id: 4,
      formes: [{ ...R1, x: 450, y: 100, largeur: 100, hauteur: 200 }],
      recadrage: { x: 530, y: 10, largeur: 50, hauteur: 100 },
      fond: null,
      orientation: 1,
      rendu: 'string',
    });
    expect(await taillePng(page, args.rendu as string)).toEqual([600, 800]);
    // The sheet leaves edit mode with the answered record.
    await expect(page.getByTestId('capture-reedition')).toHaveCount(0);
    await expect(page.getByTestId('capture-retour')).toHaveText('Annotation enregistrée');
    expect(fautes).toEqual([]);
  });

  test('four turns give the start back; a turn remaps the whole undo history', async ({ page }) => {
    await ouvrirEditeur(page, capture({ formes: [R1], recadrage: { x: 10, y: 20, largeur: 100, hauteur: 50 } }));
    for (let i = 0; i < 4; i += 1) await page.getByTestId('reedition-pivoter').click();
    await expect(cadre(page)).toHaveAttribute('data-recadrage', '10,20,100,50');

    // A second rectangle, then a mirror, then undo: the list before the rectangle, mirrored.
    await page.getByTestId('annotation-outil-rectangle').click();
    await glisser(page, [500, 300], [600, 400], 1);
    await page.getByTestId('reedition-retourner-h').click();
    await page.keyboard.press('Control+z');
    const args = await modifierEnvoye(page);
    expect(args.orientation).toBe(4);
    expect(args.formes).toEqual([{ ...R1, x: 500 }]);
    expect(args.recadrage).toEqual({ x: 690, y: 20, largeur: 100, hauteur: 50 });
  });

  test('rendu goes only with shapes: a turned capture without any, or after deleting them, sends null', async ({ page }) => {
    await ouvrirEditeur(page, capture({ formes: [R1] }));
    // Choose the shape and delete it: the editor opened with a shape, it saves none.
    const p = await client(page, 100, 100, 1);
    await page.mouse.click(p.x, p.y);
    await expect(page.getByTestId('annotation-choisie')).toBeVisible();
    await page.keyboard.press('Delete');
    await page.getByTestId('reedition-retourner-v').click();
    const args = await modifierEnvoye(page);
    expect(args).toEqual({ id: 4, formes: [], recadrage: null, fond: null, orientation: 6, rendu: null });
  });

  test('the background panel applies the stored style at once; a refusal shows under the editor and keeps the edit', async ({ page }) => {
    const fautes = await ouvrirEditeur(page, capture(), {
      captures_modifier: '!Enregistrement de la capture impossible : disque plein',
    });
    await page.evaluate(() =>
      localStorage.setItem('pixomare.fond', JSON.stringify({ couleurs: ['#000000', '#12'], marge: 14, arrondi: 5, ombre: false })),
    );
    await page.getByTestId('reedition-fond').click();
    await expect(page.getByTestId('fond-marge-14')).toHaveAttribute('aria-checked', 'true');
    await expect(page.getByTestId('fond-ombre')).toHaveAttribute('aria-pressed', 'false');
    await page.getByTestId('fond-prereglage-2').click();
    await expect(page.getByTestId('fond-prereglage-2')).toHaveAttribute('aria-pressed', 'true');
    expect(JSON.parse((await page.evaluate(() => localStorage.getItem('pixomare.fond'))) as string)).toEqual({
      couleurs: ['#f97316', '#facc15'],
      marge: 14,
      arrondi: 5,
      ombre: false,
    });
    // The preview frames the whole image: 800 + 2 x 112 by 600 + 2 x 112, fitted in 280 x 160.
    await expect
      .poll(() => page.getByTestId('fond-apercu').evaluate((c: HTMLCanvasElement) => [c.width, c.height]))
      .toEqual([Math.round(1024 * (160 / 824)), 160]);

    await page.getByTestId('fond-retirer').click();
    await expect(page.getByTestId('fond-retirer')).toBeDisabled();
    await page.getByTestId('fond-prereglage-0').click();
    await page.getByTestId('reedition-enregistrer').click();
    await expect(page.getByTestId('reedition-erreur')).toHaveText('Enregistrement de la capture impossible : disque plein');
    await expect(page.getByTestId('capture-reedition')).toBeVisible();
    await expect(page.getByTestId('reedition-enregistrer')).toBeEnabled();
    const [envoi] = await appels(page, 'captures_modifier');
    expect(envoi?.args.fond).toEqual({ couleurs: ['#6366f1', '#ec4899'], marge: 14, arrondi: 5, ombre: false });
    expect(fautes).toEqual([]);
  });

  test('an unreadable original says so and keeps "Enregistrer" off', async ({ page }) => {
    await page.addInitScript({ content: scriptFauxCoeur(contrat, { label: 'principale', reponses: { captures_lister: [capture()] } }) });
    await page.goto(`${origine()}/index.html#modifier-4`);
    await expect(page.getByTestId('reedition-erreur')).toHaveText("L'image d'origine est illisible.");
    await expect(page.getByTestId('reedition-enregistrer')).toBeDisabled();
  });
});
