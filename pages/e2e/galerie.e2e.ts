import { expect, test, type Page } from '@playwright/test';
import type { Capture, EtatsRaccourcis } from '../src/commun/types';
import { captureExemple } from '../tests/capture-exemple';
import { scriptFauxCoeur, type AppelRecu, type FauxCoeur } from '../tests/faux-coeur';
import { DIST, contrat, servirPendantLesTests } from './serveur';

/** Dates and file names follow the id, so that every record of a list is distinct. */
function capture(id: number, champs: Partial<Capture>): Capture {
  return captureExemple({
    id,
    creeLe: `2026-12-1${id}T20:15:30`,
    modifieLe: `2026-12-1${id}T20:15:30.${id}00`,
    origine: `/c/2026-12/capture-${id}.png`,
    rendu: `/c/2026-12/capture-${id}.rendu.png`,
    vignette: `/c/2026-12/capture-${id}.vignette.png`,
    fenetre: '',
    ...champs,
  });
}

const FACTURE = capture(3, { fenetre: 'Facture', texte: '' });
const DEMO = capture(2, {
  fenetre: 'Démo',
  dureeMs: 83_000,
  origine: '/v/demo.mp4',
  rendu: '/v/demo.rendu.png',
  vignette: '/v/demo.vignette.png',
});
const PIEGE = capture(1, { fenetre: '<b>gras</b><img src=x onerror="window.__pris=1">', note: '<i>note</i>' });
const TROIS = [FACTURE, DEMO, PIEGE];

type Fenetre = Window & { __PIXOMARE__: FauxCoeur; __attentes: { recherche: unknown; resoudre: (v: unknown) => void; rejeter: (e: unknown) => void }[] };

const origine = servirPendantLesTests(DIST, 'index.html', contrat.csp);

interface Ouverture {
  captures?: Capture[];
  fragment?: string;
  raccourcis?: EtatsRaccourcis;
}

/** The main window's page over the fake core; collects script faults (the fake's files never load). */
async function ouvrirPrincipale(page: Page, { captures = TROIS, fragment = '', raccourcis }: Ouverture = {}) {
  const fautes: string[] = [];
  page.on('pageerror', (e) => fautes.push(e.message));
  page.on('console', (m) => {
    // The fake's files never load, and the editor asks for its original across origins.
    if (m.type() === 'error' && !m.location().url.startsWith('asset:') && !m.text().includes('asset://')) fautes.push(m.text());
  });
  const reponses: Record<string, unknown> = { captures_lister: captures };
  if (raccourcis !== undefined) reponses.captures_etat_raccourci = raccourcis;
  await page.addInitScript({ content: scriptFauxCoeur(contrat, { label: 'principale', reponses, confirmation: true }) });
  await page.goto(`${origine()}/index.html${fragment}`);
  return fautes;
}

const appels = (page: Page, nom: string) =>
  page.evaluate((n) => (window as unknown as Fenetre).__PIXOMARE__.appels.filter((a) => a.nom === n), nom) as Promise<AppelRecu[]>;

const recherches = async (page: Page) => (await appels(page, 'captures_lister')).map((a) => a.args.recherche);

/** From now on every search waits until the test answers it. */
async function retenirRecherches(page: Page) {
  await page.evaluate(() => {
    const w = window as unknown as Fenetre;
    w.__attentes = [];
    w.__PIXOMARE__.repondre(
      'captures_lister',
      (args: Record<string, unknown>) =>
        new Promise((resoudre, rejeter) => w.__attentes.push({ recherche: args.recherche, resoudre, rejeter })),
    );
  });
}

async function repondreRecherche(page: Page, recherche: string, reponse: { liste: Capture[] } | { erreur: string }) {
  await page.evaluate(
    ({ recherche, reponse }) => {
      const w = window as unknown as Fenetre;
      const i = w.__attentes.findIndex((a) => a.recherche === recherche);
      if (i < 0) throw new Error(`aucune recherche « ${recherche} » en attente`);
      const [attente] = w.__attentes.splice(i, 1);
      if ('liste' in reponse) attente?.resoudre(reponse.liste);
      else attente?.rejeter(reponse.erreur);
    },
    { recherche, reponse },
  );
}

const cartes = (page: Page) => page.getByTestId('capture-carte');
const ids = (page: Page) => cartes(page).evaluateAll((els) => els.map((e) => Number(e.getAttribute('data-id'))));

test.describe('the gallery', () => {
  test('shows each capture as text, with its thumbnail at its version and a badge for a video', async ({ page }) => {
    const fautes = await ouvrirPrincipale(page);
    await expect(cartes(page)).toHaveCount(3);
    expect(await ids(page)).toEqual([3, 2, 1]);
    await expect(page.getByTestId('captures-compteur')).toHaveText('3 captures');
    await expect(page.getByRole('region', { name: 'Captures' })).toBeVisible();

    const piege = cartes(page).filter({ has: page.locator('[data-testid="carte-cocher"]') }).nth(2);
    await expect(piege).toContainText(PIEGE.fenetre);
    await expect(piege).toContainText('11 déc. 2026, 20:15 · <i>note</i>');
    await expect(piege.locator('b, i, img[src="x"]')).toHaveCount(0);
    expect(await page.evaluate(() => (window as { __pris?: number }).__pris)).toBeUndefined();

    const vignette = await cartes(page).first().locator('img').getAttribute('src');
    expect(vignette).toBe(`asset://localhost/${encodeURIComponent(FACTURE.vignette)}?v=${encodeURIComponent(FACTURE.modifieLe)}`);
    await expect(cartes(page).nth(1).getByTestId('carte-duree')).toContainText('1:23');
    await expect(cartes(page).first().getByTestId('carte-duree')).toHaveCount(0);
    await expect(cartes(page).nth(1).getByTestId('carte-modifier')).toHaveCount(0);
    await expect(cartes(page).first().getByTestId('carte-modifier')).toHaveAccessibleName("Modifier l'annotation de « Facture »");
    await expect(cartes(page).nth(2).getByText('Fenêtre sans titre')).toHaveCount(0);

    // A right click leaves the menu to the core; its failure shows in the gallery.
    await page.evaluate(() => (window as unknown as Fenetre).__PIXOMARE__.repondre('captures_menu', '!Menu indisponible.'));
    await cartes(page).nth(1).click({ button: 'right' });
    expect((await appels(page, 'captures_menu')).map((a) => a.args)).toEqual([{ id: 2 }]);
    await expect(page.getByTestId('galerie-erreur')).toHaveText('Menu indisponible.');
    await expect(page.getByTestId('capture-fiche')).toHaveCount(0);
    expect(fautes).toEqual([]);
  });

  test('the search sends its trimmed text on every change and keeps the old list until the answer', async ({ page }) => {
    const fautes = await ouvrirPrincipale(page);
    await expect(cartes(page)).toHaveCount(3);
    await retenirRecherches(page);

    await page.getByTestId('captures-recherche').pressSequentially(' ab ');
    await expect.poll(() => recherches(page)).toEqual(['', 'a', 'ab']);
    // Nothing answered yet: the whole list stays.
    await expect(cartes(page)).toHaveCount(3);
    await expect(page.getByTestId('captures-compteur')).toHaveText('3 captures');

    await repondreRecherche(page, 'ab', { liste: [DEMO] });
    await expect(cartes(page)).toHaveCount(1);
    await expect(page.getByTestId('captures-compteur')).toHaveText('1 capture');
    // A late answer for an older text fills its own entry only.
    await repondreRecherche(page, 'a', { liste: [FACTURE, DEMO] });
    await page.evaluate(() => new Promise((r) => setTimeout(r, 100)));
    expect(await ids(page)).toEqual([2]);

    await page.getByTestId('captures-recherche').pressSequentially('x');
    await expect.poll(() => recherches(page)).toEqual(['', 'a', 'ab', 'ab x']);
    await repondreRecherche(page, 'ab x', { erreur: 'Recherche impossible : base verrouillée' });
    await expect(page.getByTestId('captures-erreur')).toHaveText(/Recherche impossible : base verrouillée/);
    expect(await ids(page)).toEqual([2]);

    await page.getByTestId('captures-recherche').pressSequentially('z');
    await repondreRecherche(page, 'ab xz', { liste: [] });
    await expect(page.getByText('Aucune capture ne correspond')).toBeVisible();
    await expect(page.getByTestId('captures-erreur')).toHaveCount(0);
    await expect(page.getByTestId('captures-compteur')).toHaveText('0 capture');
    expect(fautes).toEqual([]);
  });

  test('an empty library says so, and a change of the library fetches the list again', async ({ page }) => {
    await ouvrirPrincipale(page, { captures: [] });
    await expect(page.getByText('Aucune capture', { exact: true })).toBeVisible();
    await expect(page.getByText('Le raccourci ouvre la sélection : tracez la zone, annotez, Entrée.')).toBeVisible();
    await page.evaluate((liste) => {
      const coeur = (window as unknown as Fenetre).__PIXOMARE__;
      coeur.repondre('captures_lister', liste);
      coeur.emettre('captures://changee', null);
    }, [FACTURE]);
    await expect(cartes(page)).toHaveCount(1);
    await expect(page.getByText('Aucune capture', { exact: true })).toHaveCount(0);
  });

  test('deleting three selected captures stops at the failing second one and says so', async ({ page }) => {
    const fautes = await ouvrirPrincipale(page);
    await expect(cartes(page)).toHaveCount(3);
    await page.evaluate(() => {
      const coeur = (window as unknown as Fenetre).__PIXOMARE__;
      coeur.repondre('captures_supprimer', (args: Record<string, unknown>) => {
        if (args.id === 2) throw 'Suppression de la capture impossible : fichier occupé';
        return null;
      });
    });

    // The selection bar's place is kept: the grid does not move under the pointer.
    const avant = await cartes(page).first().boundingBox();
    await cartes(page).first().getByTestId('carte-cocher').click();
    await expect(page.getByTestId('selection-compte')).toHaveText('1 sélectionnée');
    await expect(cartes(page).first()).toHaveAttribute('data-cochee', 'true');
    expect(await cartes(page).first().boundingBox()).toEqual(avant);
    // With a selection, a click on a card toggles it instead of opening the sheet.
    await cartes(page).nth(2).click();
    await expect(page.getByTestId('capture-fiche')).toHaveCount(0);
    await expect(page.getByTestId('selection-compte')).toHaveText('2 sélectionnées');
    await page.getByRole('button', { name: 'Tout sélectionner' }).click();
    await expect(page.getByTestId('selection-compte')).toHaveText('3 sélectionnées');
    await expect(page.getByRole('button', { name: 'Tout sélectionner' })).toBeDisabled();

    await page.evaluate((reste) => (window as unknown as Fenetre).__PIXOMARE__.repondre('captures_lister', reste), [DEMO, PIEGE]);
    const listesAvant = (await recherches(page)).length;
    await page.getByTestId('selection-barre').getByRole('button', { name: 'Supprimer' }).click();

    await expect(page.getByTestId('galerie-erreur')).toHaveText(
      "1 supprimée sur 3. « Démo » n'a pas pu l'être : Suppression de la capture impossible : fichier occupé",
    );
    expect((await appels(page, 'captures_supprimer')).map((a) => a.args.id)).toEqual([3, 2]);
    const confirmations = await page.evaluate(() => (window as unknown as Fenetre).__PIXOMARE__.confirmations);
    expect(confirmations.map((c) => c.message)).toEqual([
      'Supprimer ces 3 captures ? Leurs fichiers passent dans la corbeille du dossier des captures.',
    ]);
    // The list is fetched again and the deleted capture leaves the selection.
    await expect.poll(async () => (await recherches(page)).length).toBeGreaterThan(listesAvant);
    await expect(cartes(page)).toHaveCount(2);
    await expect(page.getByTestId('selection-compte')).toHaveText('2 sélectionnées');
    expect(fautes).toEqual([]);
  });

  test('the keys act on the selection: Ctrl+C copies it outside text fields, Échap empties it', async ({ page }) => {
    await ouvrirPrincipale(page);
    await cartes(page).nth(2).getByTestId('carte-cocher').click();
    await cartes(page).first().getByTestId('carte-cocher').click();

    await page.getByTestId('captures-recherche').focus();
    await page.keyboard.press('Control+c');
    await page.getByTestId('carte-cocher').first().focus();
    await page.keyboard.press('Control+c');
    await expect(page.getByTestId('selection-barre')).toContainText('Copiées');
    // The ids go in the order of the list, not of the clicks.
    expect((await appels(page, 'captures_copier_plusieurs')).map((a) => a.args.ids)).toEqual([[3, 1]]);
    await expect(page.getByTestId('selection-barre')).toContainText('Copier', { timeout: 4000 });
    await expect(page.getByTestId('selection-barre')).not.toContainText('Copiées');

    await page.keyboard.press('Escape');
    await expect(page.getByTestId('selection-barre')).toBeHidden();
    await expect(cartes(page).first()).toHaveAttribute('data-cochee', 'false');
  });

  test('the shortcut button shows both shortcuts as key caps and follows their event', async ({ page }) => {
    const etat = (type: 'clavier' | 'souris' | 'aucun', combinaison: string, indisponible = false) => ({
      type,
      combinaison,
      defautType: 'clavier' as const,
      defaut: 'Ctrl+Shift+S',
      etat: indisponible ? ('indisponible' as const) : ('enregistre' as const),
      motif: indisponible ? 'Ctrl + Maj + S est déjà pris par une autre application.' : null,
    });
    const aucun = etat('aucun', '');
    const raccourcis: EtatsRaccourcis = {
      principal: etat('clavier', 'Ctrl+Shift+S', true),
      secondaire: etat('souris', 'Ctrl+Bouton4'),
      derniere: aucun,
      texte: aucun,
      video: aucun,
      ecran: aucun,
    };
    await ouvrirPrincipale(page, { raccourcis });
    const bouton = page.getByTestId('captures-raccourci');
    await expect(bouton).toHaveAttribute('data-etat', 'indisponible');
    await expect(bouton.locator('kbd')).toHaveText(['Ctrl', 'Maj', 'S', 'Ctrl', 'Bouton 4']);
    await expect(bouton).toContainText('indisponible');
    await expect(page.getByTestId('captures-raccourci-secondaire')).not.toContainText('indisponible');
    await expect(bouton).toHaveAttribute('title', 'Ctrl + Maj + S est déjà pris par une autre application.');

    await page.evaluate(
      (r) => (window as unknown as Fenetre).__PIXOMARE__.emettre('captures://raccourci', r),
      { ...raccourcis, principal: etat('clavier', 'Alt+Super+F5'), secondaire: aucun },
    );
    await expect(bouton.locator('kbd')).toHaveText(['Alt', 'Win', 'F5']);
    await expect(bouton).toHaveAttribute('data-etat', 'enregistre');
    await expect(bouton).toHaveAttribute('title', 'Changer le raccourci dans les Réglages');
    await expect(page.getByTestId('captures-raccourci-secondaire')).toHaveCount(0);

    await bouton.click();
    await expect(page).toHaveURL(/#reglages$/);
    await expect(page.getByTestId('onglet-reglages')).toHaveAttribute('aria-current', 'page');
    await expect(page.getByRole('region', { name: 'Réglages' })).toBeVisible();
  });
});

test.describe('the capture sheet', () => {
  test('the note is saved after its pause, on leaving it, and once more on closing', async ({ page }) => {
    // Time still flows; the clock lets the end fire every timer at once.
    await page.clock.install();
    const fautes = await ouvrirPrincipale(page);
    await cartes(page).first().click();
    const fiche = page.getByTestId('capture-fiche');
    await expect(fiche).toBeVisible();
    await expect(page.getByTestId('capture-titre')).toHaveValue('Facture');
    await expect(fiche).toHaveAccessibleDescription('Firefox · 13 déc. 2026, 20:15 · 1200 × 800 px · HDMI-1');

    // Closed within the pause: the note goes once, as typed.
    await page.getByTestId('capture-note').pressSequentially(' à revoir ');
    await page.keyboard.press('Escape');
    await expect(fiche).toHaveCount(0);
    await expect.poll(async () => (await appels(page, 'captures_noter')).map((a) => a.args)).toEqual([
      { id: 3, note: ' à revoir ' },
    ]);

    // Saved by the pause; leaving the field and closing then send nothing more.
    await cartes(page).first().click();
    await page.getByTestId('capture-note').pressSequentially('lu');
    await expect(page.getByTestId('capture-retour')).toHaveText('Note enregistrée');
    await page.getByTestId('capture-titre').focus();
    await page.getByRole('button', { name: 'Fermer' }).click();
    await expect(fiche).toHaveCount(0);
    // Past any pause the page could still have pending.
    await page.clock.runFor(5000);
    expect((await appels(page, 'captures_noter')).map((a) => a.args)).toEqual([
      { id: 3, note: ' à revoir ' },
      { id: 3, note: 'lu' },
    ]);
    expect(fautes).toEqual([]);
  });

  test('the title is sent trimmed on Entrée, and Échap drops what was typed', async ({ page }) => {
    await ouvrirPrincipale(page);
    await cartes(page).first().click();
    const titre = page.getByTestId('capture-titre');
    const boutons = async () =>
      page.getByTestId('capture-fiche').locator('button[data-testid^="capture-"]').evaluateAll((els) =>
        els.map((e) => {
          const r = e.getBoundingClientRect();
          return [r.x, r.y];
        }),
      );
    // Measured once the sheet has finished opening.
    await page.evaluate(() =>
      Promise.allSettled(
        document
          .getAnimations()
          .filter((a) => a.effect?.getComputedTiming().iterations !== Infinity)
          .map((a) => a.finished),
      ),
    );
    const placesAvant = await boutons();
    await titre.fill('  Facture de mai ');
    await titre.press('Enter');
    await expect(titre).toHaveValue('Facture de mai');
    await expect(page.getByTestId('capture-retour')).toHaveText('Titre enregistré');
    // The feedback has its own place: no button moves when it shows.
    expect(await boutons()).toEqual(placesAvant);

    // From here the timers the page sets wait for the clock to fire them.
    await page.clock.install();
    await titre.fill('brouillon');
    await titre.press('Escape');
    await expect(page.getByTestId('capture-fiche')).toHaveCount(0);
    await page.clock.runFor(5000);
    expect((await appels(page, 'captures_renommer')).map((a) => a.args)).toEqual([{ id: 3, titre: 'Facture de mai' }]);
  });

  test('its actions show their feedback or the core’s failure text', async ({ page }) => {
    await ouvrirPrincipale(page);
    await page.evaluate(() => {
      const coeur = (window as unknown as Fenetre).__PIXOMARE__;
      coeur.repondre('captures_copier_texte', '!Le texte de cette capture est encore en lecture.');
      coeur.repondre('video_gif', '/v/demo.gif');
    });

    await cartes(page).nth(2).click();
    const fiche = page.getByTestId('capture-fiche');
    await expect(page.getByTestId('capture-image')).toHaveAttribute('alt', `Capture de ${PIEGE.fenetre}`);
    await expect(page.getByTestId('copier-texte')).toBeEnabled();
    await page.getByTestId('copier-texte').click();
    await expect(page.getByTestId('capture-erreur')).toHaveText('Le texte de cette capture est encore en lecture.');
    await page.getByTestId('capture-copier').click();
    await expect(page.getByTestId('capture-erreur')).toHaveCount(0);
    await expect(page.getByTestId('capture-retour')).toHaveText('Copiée');
    await page.getByTestId('capture-epingler').click();
    await page.getByTestId('capture-dossier').click();
    expect((await appels(page, 'epingle_ouvrir')).map((a) => a.args)).toEqual([{ id: 1 }]);
    expect((await appels(page, 'captures_montrer')).map((a) => a.args)).toEqual([{ id: 1 }]);
    await page.keyboard.press('Escape');
    await expect(fiche).toHaveCount(0);

    await cartes(page).first().click();
    await expect(page.getByTestId('copier-texte')).toBeDisabled();
    await page.keyboard.press('Escape');

    await cartes(page).nth(1).click();
    const video = page.getByTestId('capture-video');
    await expect(video).toHaveAttribute('src', `asset://localhost/${encodeURIComponent(DEMO.origine)}?v=${encodeURIComponent(DEMO.modifieLe)}`);
    await expect(video).toHaveAttribute('poster', `asset://localhost/${encodeURIComponent(DEMO.rendu)}?v=${encodeURIComponent(DEMO.modifieLe)}`);
    await expect(page.getByTestId('copier-texte')).toHaveCount(0);
    await expect(page.getByTestId('capture-epingler')).toHaveCount(0);
    await page.getByTestId('capture-copier').click();
    await expect(page.getByTestId('capture-retour')).toHaveText('Fichier copié');
    await page.getByTestId('capture-gif').click();
    await expect(page.getByTestId('capture-retour')).toHaveText('GIF copié comme fichier');

    await page.getByTestId('capture-supprimer').click();
    await expect(fiche).toHaveCount(0);
    const confirmations = await page.evaluate(() => (window as unknown as Fenetre).__PIXOMARE__.confirmations);
    expect(confirmations.map((c) => c.message)).toEqual([
      'Supprimer cette vidéo ? Ses fichiers passent dans la corbeille du dossier des vidéos.',
    ]);
    expect((await appels(page, 'captures_supprimer')).map((a) => a.args)).toEqual([{ id: 2 }]);
  });

  test('"#capture-<id>" opens the sheet and the fragment becomes "#galerie"', async ({ page }) => {
    const fautes = await ouvrirPrincipale(page, { fragment: '#capture-2' });
    const fiche = page.getByTestId('capture-fiche');
    await expect(fiche).toBeVisible();
    await expect(page.getByTestId('capture-titre')).toHaveValue('Démo');
    expect(await page.evaluate(() => window.location.hash)).toBe('#galerie');
    await page.keyboard.press('Escape');
    await expect(fiche).toHaveCount(0);

    const aller = (fragment: string) => page.evaluate((f) => (window.location.hash = f), fragment);

    // The same fragment twice in a row opens the sheet twice.
    await aller('capture-2');
    await expect(fiche).toBeVisible();
    expect(await page.evaluate(() => window.location.hash)).toBe('#galerie');
    await page.keyboard.press('Escape');
    await aller('capture-2');
    await expect(fiche).toBeVisible();
    await page.keyboard.press('Escape');

    // A video refuses the edit mode.
    await aller('modifier-2');
    await expect(page.getByTestId('capture-video')).toBeVisible();
    await expect(page.getByTestId('capture-reedition')).toHaveCount(0);
    await page.keyboard.press('Escape');

    await aller('modifier-3');
    await expect(page.getByTestId('capture-reedition')).toBeVisible();
    await expect(page.getByTestId('capture-note')).toHaveCount(0);
    await page.getByTestId('reedition-annuler').click();
    await expect(page.getByTestId('capture-note')).toBeVisible();
    await page.keyboard.press('Escape');

    const listes = (await recherches(page)).length;
    await aller('capture-999');
    await expect.poll(async () => (await recherches(page)).length).toBe(listes + 1);
    expect((await recherches(page)).at(-1)).toBe('');
    expect(await page.evaluate(() => window.location.hash)).toBe('#galerie');
    await expect(fiche).toHaveCount(0);

    await aller('capture-12x');
    await expect(page.getByTestId('onglet-galerie')).toHaveAttribute('aria-current', 'page');
    expect(await page.evaluate(() => window.location.hash)).toBe('#capture-12x');

    // From the settings, the fragment brings the gallery back with the sheet open.
    await aller('reglages');
    await expect(page.getByRole('region', { name: 'Réglages' })).toBeVisible();
    await aller('capture-1');
    await expect(fiche).toBeVisible();
    await expect(page.getByTestId('onglet-galerie')).toHaveAttribute('aria-current', 'page');
    expect(fautes).toEqual([]);
  });

  test('the fragment opens nothing when the list cannot be read, and says why', async ({ page }) => {
    await ouvrirPrincipale(page, { captures: [] });
    await page.evaluate(() => (window as unknown as Fenetre).__PIXOMARE__.repondre('captures_lister', '!Base des captures illisible.'));
    await page.evaluate(() => (window.location.hash = 'capture-1'));
    await expect(page.getByTestId('galerie-erreur')).toHaveText('Base des captures illisible.');
    await expect(page.getByTestId('capture-fiche')).toHaveCount(0);
  });
});

test.describe('a library of 100,000 captures', () => {
  const TOTAL = 100_000;
  /** The most card elements the page may hold at once, whatever the scroll. */
  const PLAFOND_CARTES = 300;

  /** The fake core lists TOTAL captures, newest (id TOTAL) first, built in the page. */
  async function ouvrirGrande(page: Page) {
    const fautes: string[] = [];
    page.on('pageerror', (e) => fautes.push(e.message));
    await page.addInitScript({ content: scriptFauxCoeur(contrat, { label: 'principale', reponses: {}, confirmation: true }) });
    await page.addInitScript(
      ({ total, base }) => {
        const liste = Array.from({ length: total }, (_, i) => {
          const id = total - i;
          return { ...base, id, fenetre: `Capture ${id}`, vignette: `/c/${id}.vignette.png`, rendu: `/c/${id}.rendu.png` };
        });
        (window as unknown as Fenetre).__PIXOMARE__.repondre('captures_lister', liste);
      },
      { total: TOTAL, base: captureExemple() },
    );
    await page.goto(`${origine()}/index.html`);
    await expect(page.getByTestId('captures-compteur')).toHaveText(`${TOTAL} captures`);
    await expect(cartes(page).first()).toBeVisible();
    return fautes;
  }

  const zone = (page: Page) => page.getByRole('region', { name: 'Captures' }).locator('.pxm-scrollbar');
  const defilerA = (page: Page, part: number) =>
    zone(page).evaluate((el, p) => {
      el.scrollTop = p * (el.scrollHeight - el.clientHeight);
    }, part);
  /** Waits two frames: the grid redraws on the scroll event's frame. */
  const apresDessin = (page: Page) =>
    page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  const carte = (page: Page, id: number) => page.locator(`[data-testid="capture-carte"][data-id="${id}"]`);

  test('holds a few hundred cards at most while scrolling, and the end shows the last capture', async ({ page }) => {
    const fautes = await ouvrirGrande(page);
    expect(await cartes(page).count()).toBeLessThanOrEqual(PLAFOND_CARTES);
    expect((await ids(page)).slice(0, 3)).toEqual([TOTAL, TOTAL - 1, TOTAL - 2]);
    // Thumbnails are asked for only by the cards in the page, and lazily.
    const images = page.locator('[data-testid="capture-carte"] img');
    expect(await images.count()).toBe(await cartes(page).count());
    expect(await images.evaluateAll((els) => els.every((e) => e.getAttribute('loading') === 'lazy'))).toBe(true);

    let plus = 0;
    for (const part of [0.001, 0.1, 0.25, 0.5, 0.75, 0.9, 0.999]) {
      await defilerA(page, part);
      await apresDessin(page);
      const n = await cartes(page).count();
      expect(n).toBeGreaterThan(0);
      plus = Math.max(plus, n);
    }
    for (let i = 0; i < 20; i += 1) {
      await page.mouse.move(600, 400);
      await page.mouse.wheel(0, 3000);
      await apresDessin(page);
      plus = Math.max(plus, await cartes(page).count());
    }
    expect(plus).toBeLessThanOrEqual(PLAFOND_CARTES);

    // The shown cards follow the list: ids in the page run down by one, whatever the scroll.
    await defilerA(page, 0.5);
    await apresDessin(page);
    const milieu = await ids(page);
    expect(milieu).toEqual(milieu.map((_, k) => milieu[0]! - k));
    expect(milieu[0]).toBeLessThan(TOTAL * 0.6);
    expect(milieu[0]).toBeGreaterThan(TOTAL * 0.4);

    await defilerA(page, 1);
    await expect(carte(page, 1)).toBeInViewport();
    await expect(carte(page, 1)).toContainText('Capture 1');
    expect(fautes).toEqual([]);
  });

  test('a selection spans rows far apart, survives their leaving the page, and covers the whole list', async ({ page }) => {
    await ouvrirGrande(page);
    await carte(page, TOTAL).getByTestId('carte-cocher').click();
    await defilerA(page, 1);
    await carte(page, 1).click();
    await expect(page.getByTestId('selection-compte')).toHaveText('2 sélectionnées');
    await expect(carte(page, TOTAL)).toHaveCount(0);

    await defilerA(page, 0);
    await expect(carte(page, TOTAL)).toHaveAttribute('data-cochee', 'true');
    await expect(carte(page, TOTAL - 1)).toHaveAttribute('data-cochee', 'false');
    await page.keyboard.press('Control+c');
    await expect.poll(async () => (await appels(page, 'captures_copier_plusieurs')).map((a) => a.args)).toEqual([{ ids: [TOTAL, 1] }]);

    await page.getByRole('button', { name: 'Tout sélectionner' }).click();
    await expect(page.getByTestId('selection-compte')).toHaveText(`${TOTAL} sélectionnées`);
    await defilerA(page, 0.5);
    await apresDessin(page);
    expect(await cartes(page).evaluateAll((els) => els.every((e) => e.getAttribute('data-cochee') === 'true'))).toBe(true);
    await page.keyboard.press('Escape');
    await expect(page.getByTestId('selection-barre')).toHaveAttribute('aria-hidden', 'true');
    await expect(cartes(page).first()).toHaveAttribute('data-cochee', 'false');
  });

  test('Tab walks the cards past the view and scrolls each focused one into it', async ({ page }) => {
    await ouvrirGrande(page);
    await carte(page, TOTAL).locator('button').first().focus();
    const focalisee = () =>
      page.evaluate(() => Number(document.activeElement?.closest('[data-testid="capture-carte"]')?.getAttribute('data-id') ?? NaN));
    // Each card holds four stops: the card itself, its check, edit and delete buttons.
    for (let i = 0; i < 4 * 60; i += 1) await page.keyboard.press('Tab');
    expect(await focalisee()).toBe(TOTAL - 60);
    await expect(page.locator(':focus')).toBeInViewport();
    expect(await zone(page).evaluate((el) => el.scrollTop)).toBeGreaterThan(0);
    expect(await cartes(page).count()).toBeLessThanOrEqual(PLAFOND_CARTES);

    // Scrolled far away, the focused card stays in the page, and the next key brings it back.
    await defilerA(page, 0.7);
    await apresDessin(page);
    expect(await focalisee()).toBe(TOTAL - 60);
    await expect(page.locator(':focus')).not.toBeInViewport();
    await page.keyboard.press('Tab');
    expect(await focalisee()).toBe(TOTAL - 60);
    await expect(page.locator(':focus')).toBeInViewport();
    await expect(page.locator(':focus')).toHaveAttribute('data-testid', 'carte-cocher');
  });

  test('a window narrowed to fewer columns keeps the first card in view at the top', async ({ page }) => {
    await ouvrirGrande(page);
    await defilerA(page, 0.4);
    await apresDessin(page);
    // The first card whose top is in view.
    const premiereEnVue = () =>
      zone(page).evaluate((el) => {
        const haut = el.getBoundingClientRect().top;
        const c = [...document.querySelectorAll('[data-testid="capture-carte"]')].find((e) => e.getBoundingClientRect().top >= haut);
        return Number(c?.getAttribute('data-id'));
      });
    const avant = await premiereEnVue();
    expect(await page.evaluate(() => getComputedStyle(document.querySelector('[data-rangee]')!).gridTemplateColumns.split(' ').length)).toBe(5);
    await page.setViewportSize({ width: 800, height: 720 });
    await expect.poll(() => page.evaluate(() => getComputedStyle(document.querySelector('[data-rangee]')!).gridTemplateColumns.split(' ').length)).toBe(3);
    await expect(carte(page, avant)).toBeInViewport();
    // Its row is the first in view: the card three rows before it is not.
    await expect(carte(page, avant + 9)).not.toBeInViewport();
  });

  test('the scroll stays where it was across the sheet and a new list from the core', async ({ page }) => {
    await ouvrirGrande(page);
    await defilerA(page, 0.3);
    await apresDessin(page);
    const haut = await zone(page).evaluate((el) => el.scrollTop);
    const avant = await ids(page);

    // A card in the middle of the view: the click must not scroll.
    const auMilieu = await zone(page).evaluate((el) => {
      const r = el.getBoundingClientRect();
      return document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2)?.closest('[data-testid="capture-carte"]')?.getAttribute('data-id');
    });
    await carte(page, Number(auMilieu)).click();
    await expect(page.getByTestId('capture-fiche')).toBeVisible();
    await page.keyboard.press('Escape');
    await expect(page.getByTestId('capture-fiche')).toHaveCount(0);
    expect(await zone(page).evaluate((el) => el.scrollTop)).toBe(haut);
    expect(await ids(page)).toEqual(avant);

    const listes = (await recherches(page)).length;
    await page.evaluate(() => (window as unknown as Fenetre).__PIXOMARE__.emettre('captures://changee', null));
    await expect.poll(async () => (await recherches(page)).length).toBe(listes + 1);
    await apresDessin(page);
    expect(await zone(page).evaluate((el) => el.scrollTop)).toBe(haut);
    expect(await ids(page)).toEqual(avant);
  });
});
