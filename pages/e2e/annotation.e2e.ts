import { expect, test, type Page } from '@playwright/test';
import type { Point } from '../src/annotation/geometrie';
import type { Forme } from '../src/commun/types';
import { scriptFauxCoeur, type AppelRecu } from '../tests/faux-coeur';
import { validerFormes } from '../tests/valider-formes';
import type { Banc } from './banc/annotation';
import { IMAGE, pixelMotif } from './banc/motif';
import { DOSSIER_BANC } from './construire-banc';
import { contrat, servirPendantLesTests } from './serveur';

/** The bench shows the zone at (40, 30) of 320 x 240 pixels, two CSS pixels per canvas pixel. */
const ZONE = { x: 40, y: 30, largeur: 320, hauteur: 240 };
const K = 2;

const origine = servirPendantLesTests(DOSSIER_BANC, 'e2e/banc/annotation.html', contrat.csp);

async function ouvrir(page: Page, requete = '') {
  const fautes: string[] = [];
  page.on('pageerror', (e) => fautes.push(e.message));
  page.on('console', (m) => {
    if (m.type() === 'error') fautes.push(m.text());
  });
  await page.addInitScript({ content: scriptFauxCoeur(contrat, { label: 'capture-selection' }) });
  await page.goto(`${origine()}/e2e/banc/annotation.html${requete}`);
  await expect(page.getByTestId('annotation-canevas')).toBeVisible();
  await page.waitForFunction(() => window.__banc !== undefined);
  return fautes;
}

/** Client coordinates of a canvas point, and the canvas point they make back. */
async function versClient(page: Page, p: Point) {
  const boite = await page.getByTestId('annotation-canevas').boundingBox();
  if (boite === null) throw new Error('pas de canevas');
  return { x: boite.x + p.x * K, y: boite.y + p.y * K };
}

async function glisser(page: Page, de: Point, a: Point, par: Point[] = []) {
  const depart = await versClient(page, de);
  await page.mouse.move(depart.x, depart.y);
  await page.mouse.down();
  for (const p of [...par, a]) {
    const c = await versClient(page, p);
    await page.mouse.move(c.x, c.y, { steps: 2 });
  }
  await page.mouse.up();
}

async function cliquer(page: Page, p: Point) {
  const c = await versClient(page, p);
  await page.mouse.click(c.x, c.y);
}

const formes = (page: Page) => page.evaluate(() => (window.__banc as Banc).formes());
const choisie = (page: Page) => page.evaluate(() => (window.__banc as Banc).choisie());
/** Keys that reached the page, modifiers left out. */
const touchesPage = async (page: Page) =>
  (await page.evaluate(() => [...(window.__banc as Banc).touchesPage])).filter((k) => k !== 'Control' && k !== 'Shift');
const outil = (page: Page, nom: string) => page.getByTestId(`annotation-outil-${nom}`).click();

/** The flattened image: its size and the RGBA of the asked pixels. */
async function sonder(page: Page, points: Point[], png?: string) {
  return page.evaluate(
    async ({ points, png }) => {
      const image = new Image();
      image.src = `data:image/png;base64,${png ?? (window.__banc as Banc).aplatir()}`;
      await image.decode();
      const canevas = document.createElement('canvas');
      canevas.width = image.naturalWidth;
      canevas.height = image.naturalHeight;
      const ctx = canevas.getContext('2d', { willReadFrequently: true }) as CanvasRenderingContext2D;
      ctx.drawImage(image, 0, 0);
      return {
        largeur: image.naturalWidth,
        hauteur: image.naturalHeight,
        pixels: points.map((p) => [...ctx.getImageData(p.x, p.y, 1, 1).data]),
      };
    },
    { points, png },
  );
}

/** The bench image's pixel under a canvas pixel of the zone. */
const source = (p: Point) => pixelMotif(p.x + ZONE.x, p.y + ZONE.y);

test.describe('drawing', () => {
  test('every tool drawn with the pointer gives its shape, and the core would accept the list', async ({ page }) => {
    // Fifteen tools drawn one by one: long on a loaded machine.
    test.slow();
    const fautes = await ouvrir(page);
    const rouge = { couleur: '#ff3b30', taille: 2 };
    // One cell of 80 x 80 canvas pixels per tool, so no press lands on an earlier shape.
    const cellule = (i: number) => ({ x: (i % 4) * 80, y: Math.floor(i / 4) * 80 });
    const deux = ['fleche', 'rectangle', 'ellipse', 'ligne', 'surligneur', 'pixellisation', 'projecteur', 'loupe'];
    const attendues: Forme[] = [];
    for (const [i, nom] of deux.entries()) {
      const c = cellule(i);
      const de = { x: c.x + 60, y: c.y + 50 };
      const a = { x: c.x + 10.5, y: c.y + 10 };
      await outil(page, nom);
      await glisser(page, de, a);
      attendues.push(
        ['fleche', 'ligne', 'surligneur'].includes(nom)
          ? ({ type: nom, x1: de.x, y1: de.y, x2: a.x, y2: a.y, ...rouge } as Forme)
          : ({ type: nom, x: a.x, y: a.y, largeur: 49.5, hauteur: 40, ...rouge } as Forme),
      );
    }

    await outil(page, 'crayon');
    const c8 = cellule(8);
    await glisser(page, { x: c8.x + 10, y: c8.y + 10 }, { x: c8.x + 60, y: c8.y + 60 }, [
      { x: c8.x + 10.5, y: c8.y + 10 },
      { x: c8.x + 30, y: c8.y + 20 },
    ]);
    const trait = (await formes(page))[8];
    expect(trait?.type).toBe('crayon');
    const points = (trait as { points: number[] }).points;
    expect(points.slice(0, 2)).toEqual([c8.x + 10, c8.y + 10]);
    expect(points.slice(-2)).toEqual([c8.x + 60, c8.y + 60]);
    // The point half a pixel from the first is dropped; every point keeps one decimal.
    expect(points.slice(2, 4)).not.toEqual([c8.x + 10.5, c8.y + 10]);
    expect(points.every((v) => Math.abs(Math.round(v * 10) - v * 10) < 1e-9)).toBe(true);
    attendues.push(trait as Forme);

    await outil(page, 'texte');
    const c9 = cellule(9);
    await cliquer(page, { x: c9.x + 2.25, y: c9.y + 30 });
    const champ = page.getByRole('textbox', { name: "Texte de l'annotation" });
    await expect(champ).toBeFocused();
    await champ.pressSequentially('  <b>Vu</b> ');
    await champ.press('Enter');
    await expect(champ).toHaveCount(0);
    attendues.push({ type: 'texte', x: c9.x + 2.25, y: c9.y + 30, texte: '<b>Vu</b>', ...rouge });

    await outil(page, 'etape');
    const c10 = cellule(10);
    await cliquer(page, { x: c10.x + 20.25, y: c10.y + 20 });
    await cliquer(page, { x: c10.x + 60, y: c10.y + 60 });
    attendues.push({ type: 'etape', x: c10.x + 20.3, y: c10.y + 20, numero: 1, ...rouge });
    attendues.push({ type: 'etape', x: c10.x + 60, y: c10.y + 60, numero: 2, ...rouge });

    await outil(page, 'tampon');
    await page.getByTestId('annotation-style').click();
    await page.getByTestId('annotation-symbole-10').click();
    await page.getByTestId('annotation-taille-3').click();
    await page.getByTestId('annotation-couleur-007aff').click();
    const c11 = cellule(11);
    await cliquer(page, { x: c11.x + 40.25, y: c11.y + 40 });
    attendues.push({ type: 'tampon', x: c11.x + 40.3, y: c11.y + 40, symbole: '👀', couleur: '#007aff', taille: 3 });

    expect(await formes(page)).toEqual(attendues);
    // The drawn text reaches the page as a canvas drawing only.
    expect(await page.locator('b').count()).toBe(0);

    await page.getByTestId('banc-enregistrer').click();
    await expect(page.getByTestId('banc-message')).toHaveText('Enregistrée');
    const appels = await page.evaluate(() => (window.__PIXOMARE__ as unknown as { appels: AppelRecu[] }).appels);
    const envoi = appels.find((a) => a.nom === 'captures_selection_enregistrer');
    expect(envoi?.args.formes).toEqual(attendues);
    expect(validerFormes(envoi?.args.formes)).toBeNull();
    const sonde = await sonder(page, [], envoi?.args.rendu as string);
    expect([sonde.largeur, sonde.hauteur]).toEqual([ZONE.largeur, ZONE.hauteur]);
    expect(await page.evaluate(() => localStorage.getItem('pixomare.annotation'))).toBe(
      JSON.stringify({ outil: 'tampon', couleur: '#007aff', taille: 3, symbole: '👀' }),
    );
    expect(fautes).toEqual([]);
  });

  test('a click with the pencil adds a dot, with the arrow nothing, and a short drag nothing', async ({ page }) => {
    await ouvrir(page);
    await outil(page, 'fleche');
    await cliquer(page, { x: 100, y: 100 });
    await glisser(page, { x: 100, y: 100 }, { x: 103.5, y: 100 });
    expect(await formes(page)).toEqual([]);
    await glisser(page, { x: 100, y: 100 }, { x: 104, y: 100 });
    expect(await formes(page)).toHaveLength(1);
    await outil(page, 'crayon');
    await cliquer(page, { x: 200.5, y: 50 });
    expect((await formes(page))[1]).toEqual({ type: 'crayon', points: [200.5, 50, 200.5, 50], couleur: '#ff3b30', taille: 2 });
  });

  test('Escape in the text field closes it without a shape and does not reach the page', async ({ page }) => {
    await ouvrir(page);
    await page.keyboard.press('t');
    await cliquer(page, { x: 50, y: 50 });
    const champ = page.getByTestId('annotation-texte');
    await champ.pressSequentially('fera');
    await champ.press('Escape');
    await expect(champ).toHaveCount(0);
    // Letters typed in the field chose no tool.
    await expect(page.getByTestId('annotation-outil-texte')).toHaveAttribute('aria-pressed', 'true');
    await cliquer(page, { x: 50, y: 120 });
    await page.getByTestId('annotation-texte').fill('   ');
    await page.getByTestId('annotation-texte').blur();
    expect(await formes(page)).toEqual([]);
    expect(await touchesPage(page)).toEqual(['t']);
  });
});

test.describe('editing', () => {
  test('undo and redo by keys and buttons; a new step empties the redo list', async ({ page }) => {
    await ouvrir(page);
    const annuler = page.getByTestId('annotation-annuler');
    const retablir = page.getByTestId('annotation-retablir');
    await expect(annuler).toBeDisabled();
    await glisser(page, { x: 20, y: 20 }, { x: 80, y: 20 });
    await glisser(page, { x: 20, y: 100 }, { x: 80, y: 100 });
    await page.keyboard.press('Control+z');
    expect(await formes(page)).toHaveLength(1);
    await annuler.click();
    expect(await formes(page)).toHaveLength(0);
    await expect(annuler).toBeDisabled();
    await page.keyboard.press('Control+y');
    await page.keyboard.press('Control+Shift+Z');
    expect(await formes(page)).toHaveLength(2);
    await expect(retablir).toBeDisabled();
    await annuler.click();
    await glisser(page, { x: 20, y: 180 }, { x: 80, y: 180 });
    await expect(retablir).toBeDisabled();
    expect((await formes(page)).map((f) => (f as { y1: number }).y1)).toEqual([20, 180]);
    // Ctrl+Z and Ctrl+Y are the editor's even with nothing left to redo.
    await page.keyboard.press('Control+y');
    expect(await touchesPage(page)).toEqual([]);
  });

  test('a shape is chosen by a click, moved, reshaped by a handle, and recoloured', async ({ page }) => {
    await ouvrir(page);
    await outil(page, 'rectangle');
    await glisser(page, { x: 20, y: 20 }, { x: 120, y: 80 });
    await cliquer(page, { x: 20, y: 50 });
    expect(await choisie(page)).toBe(0);
    const cadre = page.getByTestId('annotation-choisie');
    await expect(cadre).toHaveAttribute('data-forme', 'rectangle');
    // The frame stands 6 CSS pixels outside the shape's bounds.
    const canevas = await page.getByTestId('annotation-canevas').boundingBox();
    const boite = await cadre.boundingBox();
    expect(boite && canevas && [boite.x - canevas.x, boite.y - canevas.y, boite.width, boite.height]).toEqual([
      20 * K - 6,
      20 * K - 6,
      100 * K + 12,
      60 * K + 12,
    ]);
    await expect(page.locator('[data-testid^="annotation-poignee-"]')).toHaveCount(4);

    // A move under 2 CSS pixels is no step.
    await glisser(page, { x: 20, y: 50 }, { x: 20.5, y: 50 });
    await expect(page.getByTestId('annotation-annuler')).toBeEnabled();
    await page.keyboard.press('Control+z');
    expect(await formes(page)).toEqual([]);
    await page.keyboard.press('Control+y');
    await cliquer(page, { x: 20, y: 50 });

    await glisser(page, { x: 20, y: 50 }, { x: 30, y: 60 });
    expect(await choisie(page)).toBe(0);
    expect((await formes(page))[0]).toMatchObject({ x: 30, y: 30, largeur: 100, hauteur: 60 });
    // The bottom-right corner dragged across the top-left one.
    await glisser(page, { x: 130, y: 90 }, { x: 10, y: 10 });
    expect((await formes(page))[0]).toMatchObject({ x: 10, y: 10, largeur: 20, hauteur: 20 });

    // Hovering tells what a press would do.
    const survoler = async (p: Point) => {
      const c = await versClient(page, p);
      await page.mouse.move(c.x, c.y);
      return page.getByTestId('annotation-canevas').evaluate((e) => (e as HTMLElement).style.cursor);
    };
    expect([await survoler({ x: 30, y: 30 }), await survoler({ x: 10, y: 25 }), await survoler({ x: 20, y: 20 })]).toEqual([
      'nwse-resize',
      'move',
      'crosshair',
    ]);

    await page.getByTestId('annotation-style').click();
    await expect(page.getByTestId('annotation-symboles')).toHaveCount(0);
    await page.getByTestId('annotation-couleur-ffcc00').click();
    expect((await formes(page))[0]).toMatchObject({ couleur: '#ffcc00' });
    await expect(page.getByTestId('annotation-style')).toHaveAttribute('title', 'Couleur et taille de la forme');
    // Presses on the editor and its bar stay there; one beside them closes the palette and reaches the page.
    expect(await page.evaluate(() => (window.__banc as Banc).appuisPage)).toBe(0);
    await page.mouse.click(5, 5);
    await expect(page.getByTestId('annotation-palette')).toHaveCount(0);
    expect(await page.evaluate(() => (window.__banc as Banc).appuisPage)).toBe(1);
  });

  test('Escape unchooses and Delete deletes the shape, neither reaching the page', async ({ page }) => {
    await ouvrir(page);
    await glisser(page, { x: 20, y: 20 }, { x: 120, y: 20 });
    await glisser(page, { x: 20, y: 100 }, { x: 120, y: 100 });
    await cliquer(page, { x: 70, y: 21 });
    expect(await choisie(page)).toBe(0);
    await expect(page.getByTestId('annotation-poignee-a')).toBeVisible();
    await page.keyboard.press('Escape');
    expect(await choisie(page)).toBeNull();
    await expect(page.getByTestId('annotation-choisie')).toHaveCount(0);
    expect(await touchesPage(page)).toEqual([]);

    await page.keyboard.press('Escape');
    expect(await touchesPage(page)).toEqual(['Escape']);

    await cliquer(page, { x: 70, y: 99 });
    await page.keyboard.press('Delete');
    expect(await formes(page)).toHaveLength(1);
    expect((await formes(page))[0]).toMatchObject({ y1: 20 });
    await cliquer(page, { x: 70, y: 20 });
    await page.getByTestId('annotation-supprimer-forme').click();
    expect(await formes(page)).toEqual([]);
    await page.keyboard.press('Delete');
    expect(await touchesPage(page)).toEqual(['Escape', 'Delete']);
  });

  test('a click on a step with the step tool chooses it; a press beside a chosen shape only unchooses', async ({ page }) => {
    await ouvrir(page);
    await outil(page, 'etape');
    await cliquer(page, { x: 50, y: 50 });
    await cliquer(page, { x: 58, y: 50 });
    expect(await formes(page)).toHaveLength(1);
    expect(await choisie(page)).toBe(0);
    await cliquer(page, { x: 150, y: 150 });
    expect(await formes(page)).toHaveLength(1);
    expect(await choisie(page)).toBeNull();
    await cliquer(page, { x: 150, y: 150 });
    expect((await formes(page))[1]).toMatchObject({ numero: 2 });
  });
});

test.describe('flattened image', () => {
  test('spotlights dim first, pixelation takes block means, steps keep their contrast', async ({ page }) => {
    await ouvrir(page);
    const formesPosees: Forme[] = [
      { type: 'fleche', x1: 200, y1: 200, x2: 300, y2: 200, couleur: '#ff3b30', taille: 3 },
      { type: 'projecteur', x: 10.4, y: 10.6, largeur: 100, hauteur: 80, couleur: '#ff3b30', taille: 2 },
      { type: 'pixellisation', x: 20, y: 20, largeur: 65, hauteur: 30, couleur: '#ff3b30', taille: 2 },
      { type: 'etape', x: 40, y: 170, numero: 3, couleur: '#ff3b30', taille: 2 },
      { type: 'etape', x: 100, y: 170, numero: 4, couleur: '#ffcc00', taille: 2 },
    ];
    await page.evaluate((f) => (window.__banc as Banc).poser(f), formesPosees);

    const dedans = [
      { x: 10, y: 10 },
      { x: 110, y: 90 },
      { x: 60, y: 50 },
    ];
    const dehors = [
      { x: 9, y: 50 },
      { x: 111, y: 50 },
      { x: 300, y: 120 },
    ];
    // Inside the spotlight, block side 12: a full block from (20, 20), and the last column, 5 pixels wide.
    const blocs = [
      { x0: 20, y0: 20, l: 12, h: 12 },
      { x0: 80, y0: 32, l: 5, h: 12 },
    ];
    const sous = { x: 250, y: 200 };
    const sonde = await sonder(page, [...dedans, ...dehors, ...blocs.map((b) => ({ x: b.x0 + b.l - 1, y: b.y0 + 1 })), sous]);
    expect([sonde.largeur, sonde.hauteur]).toEqual([320, 240]);
    const [d0, d1, d2, h0, h1, h2, b0, b1, fleche] = sonde.pixels as number[][];

    // The spotlight's rectangle, rounded outwards, keeps the image; the rest is dimmed to 45 %.
    expect([d0, d1, d2]).toEqual(dedans.map(source));
    for (const [i, p] of dehors.entries()) {
      const attendu = source(p).map((v, c) => (c === 3 ? 255 : v * 0.45));
      (([h0, h1, h2][i] as number[]).forEach((v, c) => expect(Math.abs(v - (attendu[c] as number)), `${c}`).toBeLessThanOrEqual(1)));
    }
    // An arrow listed before the spotlight is drawn over the dimmed image at full colour.
    expect(fleche).toEqual([255, 59, 48, 255]);

    for (const [i, b] of blocs.entries()) {
      const somme = [0, 0, 0, 0];
      for (let y = b.y0; y < b.y0 + b.h; y += 1) {
        for (let x = b.x0; x < b.x0 + b.l; x += 1) source({ x, y }).forEach((v, c) => (somme[c] = (somme[c] as number) + v));
      }
      expect([b0, b1][i]).toEqual(somme.map((s) => Math.round(s / (b.l * b.h))));
    }

    // Numbers: white on the red disc, near-black on the yellow one, searched around each centre.
    const autour = (x: number, y: number) =>
      Array.from({ length: 15 * 15 }, (_, i) => ({ x: x - 7 + (i % 15), y: y - 7 + Math.floor(i / 15) }));
    const numeros = await sonder(page, [...autour(40, 170), ...autour(100, 170)]);
    const rouge = numeros.pixels.slice(0, 225);
    const jaune = numeros.pixels.slice(225);
    const proche = (p: number[], c: number[]) => p.every((v, i) => Math.abs(v - (c[i] as number)) <= 8);
    expect(rouge.filter((p) => proche(p, [255, 255, 255, 255])).length).toBeGreaterThan(4);
    expect(rouge.filter((p) => proche(p, [28, 28, 30, 255])).length).toBe(0);
    expect(jaune.filter((p) => proche(p, [28, 28, 30, 255])).length).toBeGreaterThan(4);
    expect(jaune.filter((p) => proche(p, [255, 255, 255, 255])).length).toBe(0);
    // The discs themselves, 10 pixels out of a radius of 13, in their colour dimmed by nothing.
    const discs = await sonder(page, [
      { x: 30, y: 170 },
      { x: 110, y: 170 },
    ]);
    expect(discs.pixels).toEqual([
      [255, 59, 48, 255],
      [255, 204, 0, 255],
    ]);
  });

  test('an oriented image fills the canvas turned a quarter clockwise', async ({ page }) => {
    await ouvrir(page, '?orientation=1');
    await page.evaluate(() => (window.__banc as Banc).poser([{ type: 'etape', x: 150, y: 200, numero: 1 }]));
    const points = [
      { x: 0, y: 0 },
      { x: 299, y: 0 },
      { x: 150, y: 399 },
    ];
    const sonde = await sonder(page, points);
    expect([sonde.largeur, sonde.hauteur]).toEqual([IMAGE.hauteur, IMAGE.largeur]);
    // Canvas pixel (cx, cy) shows the image's pixel (cy, H - 1 - cx).
    expect(sonde.pixels).toEqual(points.map((p) => pixelMotif(p.y, IMAGE.hauteur - 1 - p.x)));
  });
});
