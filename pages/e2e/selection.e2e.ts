import { expect, test, type Page } from '@playwright/test';
import { scriptFauxCoeur, type AppelRecu, type FauxCoeur } from '../tests/faux-coeur';
import { DIST, bmpUni, contrat, servirPendantLesTests } from './serveur';

type Fenetre = Window & {
  __PIXOMARE__: FauxCoeur;
  __prises: { args: Record<string, unknown>; resoudre: (v: unknown) => void }[];
  __bmp: (largeur: number, hauteur: number) => ArrayBuffer;
};

const origine = servirPendantLesTests(DIST, 'index.html', contrat.csp);

/** A BMP of the core's layout, filled with one colour, built in the page. */
const FABRIQUE_BMP = `
  window.__bmp = (largeur, hauteur) => {
    const pas = (3 * largeur + 3) & ~3;
    const b = new ArrayBuffer(54 + pas * hauteur);
    const v = new DataView(b);
    v.setUint8(0, 0x42); v.setUint8(1, 0x4d);
    v.setUint32(2, b.byteLength, true); v.setUint32(10, 54, true); v.setUint32(14, 40, true);
    v.setInt32(18, largeur, true); v.setInt32(22, hauteur, true); v.setUint16(26, 1, true); v.setUint16(28, 24, true);
    v.setUint32(34, pas * hauteur, true);
    for (let y = 0; y < hauteur; y += 1) for (let x = 0; x < largeur; x += 1) {
      v.setUint8(54 + y * pas + 3 * x, 200); v.setUint8(54 + y * pas + 3 * x + 1, 120); v.setUint8(54 + y * pas + 3 * x + 2, 40);
    }
    return b;
  };
`;

async function ouvrir(page: Page, reponses: Record<string, unknown> = {}) {
  const fautes: string[] = [];
  page.on('pageerror', (e) => fautes.push(e.message));
  await page.setViewportSize({ width: 960, height: 540 });
  await page.addInitScript({ content: FABRIQUE_BMP });
  await page.addInitScript({ content: scriptFauxCoeur(contrat, { label: 'capture-selection', reponses }) });
  await page.goto(`${origine()}/selection.html`);
  await expect(page.getByTestId('selection')).toBeVisible();
  await expect.poll(() => appels(page, 'captures_selection_prete')).toHaveLength(1);
  return fautes;
}

const appels = (page: Page, nom: string) =>
  page.evaluate((n) => (window as unknown as Fenetre).__PIXOMARE__.appels.filter((a) => a.nom === n), nom) as Promise<AppelRecu[]>;

const noms = (page: Page) => page.evaluate(() => (window as unknown as Fenetre).__PIXOMARE__.appels.map((a) => a.nom));

/** Every take answers a BMP of the traced size in screen pixels. */
async function prisesImmediates(page: Page) {
  await page.evaluate(() => {
    const w = window as unknown as Fenetre;
    w.__PIXOMARE__.repondre('captures_selection_prendre', (a: Record<string, unknown>) => {
      const z = a.zone as { largeur: number; hauteur: number };
      const f = a.facteur as number;
      return w.__bmp(Math.round(z.largeur * f), Math.round(z.hauteur * f));
    });
  });
}

/** From now on each take waits until the test answers it. */
async function retenirPrises(page: Page) {
  await page.evaluate(() => {
    const w = window as unknown as Fenetre;
    w.__prises = [];
    w.__PIXOMARE__.repondre('captures_selection_prendre', (args: Record<string, unknown>) => new Promise((resoudre) => w.__prises.push({ args, resoudre })));
  });
}

async function repondrePrise(page: Page, trace: number) {
  await page.evaluate((t) => {
    const w = window as unknown as Fenetre;
    const i = w.__prises.findIndex((p) => p.args.trace === t);
    const [p] = w.__prises.splice(i, 1);
    p?.resoudre(w.__bmp(40, 30));
  }, trace);
}

async function glisser(page: Page, a: { x: number; y: number }, b: { x: number; y: number }) {
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move((a.x + b.x) / 2, (a.y + b.y) / 2, { steps: 2 });
  await page.mouse.move(b.x, b.y, { steps: 2 });
  await page.mouse.up();
}

test.describe('selection overlay page', () => {
  test('paints the frozen screen, loaded by address, at page size as its bottom layer before it says it is ready', async ({ page }) => {
    const demandes: string[] = [];
    await page.route('**/coeur/selection-fond.png*', (r) => {
      demandes.push(r.request().url());
      return r.fulfill({ status: 200, contentType: 'image/bmp', body: bmpUni(1920, 1080, [40, 120, 200]) });
    });
    await page.setViewportSize({ width: 960, height: 540 });
    await page.addInitScript({ content: scriptFauxCoeur(contrat, { label: 'capture-selection' }) });
    await page.addInitScript(() => {
      const w = window as unknown as Fenetre & { __fondAuPret?: number[] };
      w.__PIXOMARE__.repondre('captures_selection_prete', () => {
        const img = document.querySelector<HTMLImageElement>('[data-testid="selection-fond"]');
        w.__fondAuPret = img && img.complete ? [img.naturalWidth, img.naturalHeight] : [];
        return null;
      });
    });
    await page.goto(`${origine()}/selection.html`);
    await expect.poll(() => appels(page, 'captures_selection_prete')).toHaveLength(1);
    expect(await page.evaluate(() => (window as unknown as { __fondAuPret?: number[] }).__fondAuPret)).toEqual([1920, 1080]);
    expect(await page.getByTestId('selection-fond').boundingBox()).toEqual({ x: 0, y: 0, width: 960, height: 540 });
    const premier = await page.evaluate(() => document.querySelector('[data-testid="selection"]')?.firstElementChild?.getAttribute('data-testid'));
    expect(premier).toBe('selection-fond');
    // One load, under the page's own origin, and an address of this page life only.
    expect(demandes).toHaveLength(1);
    const adresse = new URL(demandes[0] ?? '');
    expect(adresse.origin).toBe(origine());
    expect(adresse.searchParams.get('ouverture')).toBe(String(await page.evaluate(() => performance.timeOrigin)));
  });

  test('a frozen screen the core cannot give is said in the error line, and readiness still comes', async ({ page }) => {
    await page.route('**/coeur/selection-fond.png*', (r) => r.fulfill({ status: 404, contentType: 'text/plain', body: 'Aucune capture en cours.' }));
    await ouvrir(page);
    await expect(page.getByTestId('selection-erreur')).toContainText("L'image figée de l'écran est illisible.");
    await expect(page.getByTestId('selection-fond')).toHaveCount(0);
  });

  test('a capture failure sent to every window shows in the error line', async ({ page }) => {
    await ouvrir(page, { captures_selection_infos: { largeur: 1920, hauteur: 1080, echelle: 1, delaiMs: null, mode: 'video' } });
    await expect(page.getByTestId('selection-mode-video')).toBeVisible();
    await expect(page.getByTestId('selection-erreur')).toHaveCount(0);
    await page.evaluate(() =>
      (window as unknown as Fenetre).__PIXOMARE__.emettre('captures://erreur', 'Capture enregistrée, mais pas copiée : presse-papiers occupé'),
    );
    await expect(page.getByTestId('selection-erreur')).toHaveText('Capture enregistrée, mais pas copiée : presse-papiers occupé Échap pour fermer.');
    await expect(page.getByTestId('selection-mode-video')).toHaveCount(0);
    // The page stays usable: a later failure replaces the text, Escape still leaves.
    await page.evaluate(() => (window as unknown as Fenetre).__PIXOMARE__.emettre('captures://erreur', 'Écran introuvable : DP-1'));
    await expect(page.getByTestId('selection-erreur')).toHaveText('Écran introuvable : DP-1 Échap pour fermer.');
    await page.keyboard.press('Escape');
    await expect.poll(() => appels(page, 'captures_selection_annuler')).toHaveLength(1);
  });

  test('starts with the infos, the windows and readiness; a drag takes the zone in screen pixels and keeps it', async ({ page }) => {
    const fautes = await ouvrir(page, { captures_selection_infos: { largeur: 1440, hauteur: 810, echelle: 1.5, delaiMs: null, mode: 'image' } });
    expect((await noms(page)).filter((n) => n !== 'captures_selection_loupe').slice(0, 3)).toEqual([
      'captures_selection_infos',
      'captures_selection_fenetres',
      'captures_selection_prete',
    ]);
    await prisesImmediates(page);
    await glisser(page, { x: 100, y: 100 }, { x: 200, y: 160 });
    await expect(page.getByTestId('selection')).toHaveAttribute('data-etat', 'figee');
    const prises = await appels(page, 'captures_selection_prendre');
    expect(prises).toHaveLength(1);
    expect(prises[0]?.args).toMatchObject({ zone: { x: 100, y: 100, largeur: 100, hauteur: 60 }, facteur: 1.5, fenetre: null });
    await expect(page.getByTestId('selection-dimensions')).toHaveText('150 × 90');
    await expect(page.getByTestId('selection-gardee')).toHaveAttribute('data-gardee', 'true');
    expect((await appels(page, 'captures_selection_garder'))[0]?.args.trace).toBe(prises[0]?.args.trace);
    await expect(page.getByTestId('selection-loupe')).toHaveCount(0);
    await expect(page.getByTestId('selection-defiler')).toBeEnabled();
    expect(fautes).toEqual([]);
  });

  test('an older take answered last is dropped; keeps follow in trace order', async ({ page }) => {
    await ouvrir(page);
    await retenirPrises(page);
    await glisser(page, { x: 50, y: 50 }, { x: 150, y: 150 });
    await glisser(page, { x: 300, y: 200 }, { x: 400, y: 300 });
    const traces = (await appels(page, 'captures_selection_prendre')).map((a) => a.args.trace as number);
    expect(traces).toHaveLength(2);
    expect(traces[1]).toBeGreaterThan(traces[0] as number);
    await repondrePrise(page, traces[1] as number);
    await expect(page.getByTestId('selection')).toHaveAttribute('data-etat', 'figee');
    await repondrePrise(page, traces[0] as number);
    await expect.poll(() => appels(page, 'captures_selection_garder')).toHaveLength(1);
    expect((await appels(page, 'captures_selection_garder'))[0]?.args.trace).toBe(traces[1]);
    // The zone shown is still the second one.
    await expect(page.getByTestId('selection-zone')).toHaveCSS('left', '300px');
  });

  test('a short drag picks the window under the pointer, only when no zone was shown', async ({ page }) => {
    await ouvrir(page, {
      captures_selection_fenetres: [{ x: 200, y: 100, largeur: 400, hauteur: 300, bureau: [200, 100], titre: 'Facture' }],
      captures_selection_infos: { largeur: 960, hauteur: 540, echelle: 1, delaiMs: null, mode: 'image' },
    });
    // No more readings: the pointer is the page's own.
    await page.evaluate(() =>
      (window as unknown as Fenetre).__PIXOMARE__.repondre('captures_selection_loupe', () => new Promise(() => undefined)),
    );
    await prisesImmediates(page);
    await page.mouse.move(300, 200);
    await expect(page.getByTestId('selection-fenetre')).toHaveAttribute('data-cadre', '200,100,400,300');
    await glisser(page, { x: 300, y: 200 }, { x: 302, y: 250 });
    const prise = (await appels(page, 'captures_selection_prendre'))[0];
    expect(prise?.args.fenetre).toBe(0);
    await expect(page.getByTestId('selection-dimensions')).toHaveText('400 × 300');
    // With the zone shown, a click clears it; the next click picks again.
    await page.mouse.click(700, 500);
    await expect(page.getByTestId('selection')).toHaveAttribute('data-etat', 'vivante');
    expect(await appels(page, 'captures_selection_prendre')).toHaveLength(1);
  });

  for (const [mode, attendu] of [
    ['image', 'captures_selection_ecran_entier'],
    ['video', 'video_demarrer'],
    ['texte', null],
  ] as const) {
    test(`Enter without a zone in ${mode} mode`, async ({ page }) => {
      await ouvrir(page, { captures_selection_infos: { largeur: 960, hauteur: 540, echelle: 1, delaiMs: null, mode } });
      await expect(page.getByTestId(mode === 'image' ? 'selection-loupe' : `selection-mode-${mode}`)).toBeVisible();
      await page.keyboard.press('Enter');
      const finales = ['captures_selection_ecran_entier', 'video_demarrer', 'captures_selection_enregistrer'];
      if (attendu === null) {
        // Nothing runs: a later Escape is the first final call.
        await page.keyboard.press('Escape');
        await expect.poll(() => appels(page, 'captures_selection_annuler')).toHaveLength(1);
        expect((await noms(page)).filter((n) => finales.includes(n))).toEqual([]);
      } else {
        await expect.poll(async () => (await noms(page)).filter((n) => finales.includes(n))).toEqual([attendu]);
        if (mode === 'video') expect((await appels(page, 'video_demarrer'))[0]?.args).toMatchObject({ facteur: 1 });
      }
    });
  }

  test('video mode shows the core refusal in the error line and clears the zone', async ({ page }) => {
    await ouvrir(page, {
      captures_selection_infos: { largeur: 960, hauteur: 540, echelle: 1, delaiMs: null, mode: 'video' },
      video_demarrer: '!Filmer une zone : pas encore disponible dans cette version.',
    });
    await glisser(page, { x: 100, y: 100 }, { x: 200, y: 200 });
    await expect(page.getByTestId('selection-erreur')).toHaveText(
      'Filmer une zone : pas encore disponible dans cette version. Échap pour fermer.',
    );
    await expect(page.getByTestId('selection-zone')).toHaveCount(0);
  });

  test('Escape with a shape chosen unchooses it first; the next Escape leaves and Enter saves the shapes', async ({ page }) => {
    await ouvrir(page);
    await prisesImmediates(page);
    await glisser(page, { x: 100, y: 100 }, { x: 500, y: 400 });
    await expect(page.getByTestId('selection-gardee')).toHaveAttribute('data-gardee', 'true');
    await page.getByTestId('annotation-outil-fleche').click();
    await glisser(page, { x: 150, y: 150 }, { x: 300, y: 250 });
    await page.mouse.click(225, 200);
    await expect(page.getByTestId('annotation-choisie')).toBeVisible();
    await page.keyboard.press('Escape');
    await expect(page.getByTestId('annotation-choisie')).toHaveCount(0);
    expect(await appels(page, 'captures_selection_annuler')).toHaveLength(0);
    await page.keyboard.press('Enter');
    await expect.poll(() => appels(page, 'captures_selection_enregistrer')).toHaveLength(1);
    const args = (await appels(page, 'captures_selection_enregistrer'))[0]?.args;
    expect((args?.formes as { type: string }[]).map((f) => f.type)).toEqual(['fleche']);
    expect(typeof args?.rendu).toBe('string');
    expect(args?.epingler).toBe(false);
  });

  test('"Épingler" saves with the pin asked for', async ({ page }) => {
    await ouvrir(page);
    await prisesImmediates(page);
    await glisser(page, { x: 100, y: 100 }, { x: 500, y: 400 });
    await expect(page.getByTestId('selection-gardee')).toHaveAttribute('data-gardee', 'true');
    await page.getByTestId('selection-epingler').click();
    await expect.poll(() => appels(page, 'captures_selection_enregistrer')).toHaveLength(1);
    const args = (await appels(page, 'captures_selection_enregistrer'))[0]?.args;
    expect(args?.epingler).toBe(true);
    expect(args?.rendu).toBeNull();
  });

  test('Delete does nothing before the keep has answered', async ({ page }) => {
    await ouvrir(page);
    await page.evaluate(() => {
      const w = window as unknown as Fenetre & { __garder?: (v: boolean) => void };
      w.__PIXOMARE__.repondre('captures_selection_garder', () => new Promise((r) => (w.__garder = r)));
    });
    await prisesImmediates(page);
    await glisser(page, { x: 100, y: 100 }, { x: 200, y: 200 });
    await expect.poll(() => appels(page, 'captures_selection_garder')).toHaveLength(1);
    await expect(page.getByTestId('selection-supprimer')).toBeDisabled();
    await page.keyboard.press('Delete');
    await page.evaluate(() => (window as unknown as { __garder: (v: boolean) => void }).__garder(true));
    await expect(page.getByTestId('selection-gardee')).toHaveAttribute('data-gardee', 'true');
    // Had Delete started a discard, the page would be busy and Enter would not save.
    await page.keyboard.press('Enter');
    await expect.poll(() => appels(page, 'captures_selection_enregistrer')).toHaveLength(1);
    expect(await appels(page, 'captures_selection_jeter')).toHaveLength(0);
  });

  test('the magnifier keeps one reading in flight at a time', async ({ page }) => {
    await ouvrir(page);
    await page.evaluate(() => {
      const w = window as unknown as Fenetre & { __enVol: number; __auPlus: number };
      w.__enVol = 0;
      w.__auPlus = 0;
      w.__PIXOMARE__.repondre('captures_selection_loupe', () => {
        w.__enVol += 1;
        w.__auPlus = Math.max(w.__auPlus, w.__enVol);
        return new Promise((r) =>
          setTimeout(() => {
            w.__enVol -= 1;
            r(new ArrayBuffer(908));
          }, 15),
        );
      });
    });
    await expect.poll(async () => (await appels(page, 'captures_selection_loupe')).length).toBeGreaterThan(8);
    expect(await page.evaluate(() => (window as unknown as { __auPlus: number }).__auPlus)).toBe(1);
  });

  test('readings move the magnifier; C copies the colour, arrows nudge by 1 or 10', async ({ page }) => {
    await ouvrir(page, {
      captures_selection_infos: { largeur: 1920, hauteur: 1080, echelle: 2, delaiMs: null, mode: 'image' },
    });
    await page.evaluate(() => {
      const b = new ArrayBuffer(908);
      const v = new DataView(b);
      v.setInt32(0, 400, true);
      v.setInt32(4, 300, true);
      v.setUint8(456, 0x12);
      v.setUint8(457, 0xab);
      v.setUint8(458, 0xef);
      (window as unknown as Fenetre).__PIXOMARE__.repondre('captures_selection_loupe', () => b);
    });
    await expect(page.getByTestId('selection-loupe-curseur')).toHaveText('400, 300');
    await expect(page.getByTestId('selection-loupe-couleur')).toHaveText('#12abef');
    // Screen 400, 300 at a factor of 2 is page 200, 150: the magnifier stands 24 pixels beyond.
    await expect(page.getByTestId('selection-loupe')).toHaveCSS('left', '224px');
    await page.keyboard.press('c');
    await expect(page.getByTestId('selection-loupe-couleur')).toHaveText('#12abef copiée');
    expect((await appels(page, 'captures_copier_couleur'))[0]?.args).toEqual({ couleur: '#12abef' });
    await page.keyboard.press('ArrowLeft');
    await page.keyboard.press('Shift+ArrowDown');
    await expect.poll(async () => (await appels(page, 'captures_selection_curseur')).map((a) => a.args)).toEqual([
      { dx: -1, dy: 0 },
      { dx: 0, dy: 10 },
    ]);
  });

  test('a way of the scrolling menu is remembered, starts the capture and shows its progress; Enter stops it', async ({ page }) => {
    const fautes = await ouvrir(page);
    await page.evaluate(() => {
      (window as unknown as Fenetre).__PIXOMARE__.repondre('captures_selection_defiler', () => new Promise(() => undefined));
    });
    await prisesImmediates(page);
    await glisser(page, { x: 100, y: 100 }, { x: 300, y: 250 });
    await expect(page.getByTestId('selection-gardee')).toHaveAttribute('data-gardee', 'true');
    await expect(page.getByTestId('selection-defiler')).toHaveAttribute('title', 'Faire défiler la page sous la zone et recoller : vers le bas');
    await page.getByTestId('selection-defiler-menu').click();
    const menu = page.getByRole('menu', { name: 'Comment défiler' });
    await expect(menu.getByRole('menuitemradio')).toContainText(['Vers le bas', 'Vers le haut', 'Vers la droite', 'Je fais défiler moi-même']);
    await expect(page.getByTestId('selection-defiler-bas')).toHaveAttribute('aria-checked', 'true');
    await page.getByTestId('selection-defiler-manuel').click();
    expect(await page.evaluate(() => window.localStorage.getItem('pixomare.defilante.facon'))).toBe('manuel');
    await expect.poll(() => appels(page, 'captures_selection_defiler')).toHaveLength(1);
    expect((await appels(page, 'captures_selection_defiler'))[0]?.args).toEqual({ facon: 'manuel' });

    const progres = page.getByTestId('selection-defile');
    await expect(progres).toHaveAttribute('data-vues', '1');
    await expect(progres).toHaveAttribute('data-longueur', '300');
    await expect(progres).toHaveText('Défilement : 300 px. Faites défiler, puis Entrée pour finir.');
    await expect(page.getByTestId('selection-defiler')).toHaveCount(0);
    await expect(page.getByTestId('selection-dimensions')).toHaveCount(0);
    const emettre = (charge: unknown) =>
      page.evaluate((c) => (window as unknown as Fenetre).__PIXOMARE__.emettre('captures://defile', c), charge);
    await emettre({ vues: 4, longueur: 12345, perdue: true });
    await expect(progres).toHaveAttribute('data-perdue', 'true');
    await expect(progres).toHaveText(`Défilement : ${(12345).toLocaleString('fr-FR')} px. Revenez un peu en arrière.`);
    await expect(page.getByTestId('selection-zone')).toHaveCSS('outline-width', '2px');
    await emettre({ vues: 5, longueur: 12400, perdue: false });
    await expect(progres).toHaveAttribute('data-vues', '5');
    // Every key but Enter and Escape is swallowed; both stop the capture.
    await page.keyboard.press('Delete');
    await page.keyboard.press('Enter');
    await page.keyboard.press('Escape');
    await expect.poll(() => appels(page, 'captures_selection_arreter')).toHaveLength(2);
    expect(await appels(page, 'captures_selection_jeter')).toHaveLength(0);
    expect(await appels(page, 'captures_selection_annuler')).toHaveLength(0);
    expect(fautes).toEqual([]);
  });

  test('a refused scrolling start shows the error and gives the toolbar back', async ({ page }) => {
    await page.addInitScript(() => window.localStorage.setItem('pixomare.defilante.facon', 'droite'));
    await ouvrir(page, { captures_selection_defiler: '!Une capture défilante est déjà en cours.' });
    await prisesImmediates(page);
    await glisser(page, { x: 100, y: 100 }, { x: 300, y: 250 });
    await expect(page.getByTestId('selection-gardee')).toHaveAttribute('data-gardee', 'true');
    await expect(page.getByTestId('selection-defiler')).toHaveAttribute('title', 'Faire défiler la page sous la zone et recoller : vers la droite');
    await page.getByTestId('selection-defiler').click();
    await expect(page.getByTestId('selection-erreur')).toHaveText('Une capture défilante est déjà en cours. Échap pour fermer.');
    expect((await appels(page, 'captures_selection_defiler'))[0]?.args).toEqual({ facon: 'droite' });
    await expect(page.getByTestId('selection-defile')).toHaveCount(0);
    await expect(page.getByTestId('selection-defiler')).toBeEnabled();
  });
});
