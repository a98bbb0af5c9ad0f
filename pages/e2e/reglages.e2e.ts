import { expect, test, type Page } from '@playwright/test';
import type { EtatRaccourci, EtatsRaccourcis } from '../src/commun/types';
import { scriptFauxCoeur, type AppelRecu, type FauxCoeur } from '../tests/faux-coeur';
import { DIST, contrat, servirPendantLesTests } from './serveur';

type Fenetre = Window & { __PIXOMARE__: FauxCoeur; __suspensions: ((v: unknown) => void)[] };

const origine = servirPendantLesTests(DIST, 'index.html', contrat.csp);

const etat = (type: EtatRaccourci['type'], combinaison: string, defaut = combinaison): EtatRaccourci => ({
  type,
  combinaison,
  defautType: type,
  defaut,
  etat: 'enregistre',
  motif: null,
});

const ETATS: EtatsRaccourcis = {
  principal: etat('clavier', 'Ctrl+Shift+S'),
  secondaire: etat('souris', 'Bouton5'),
  derniere: etat('aucun', ''),
  texte: etat('clavier', 'Ctrl+Shift+T'),
  video: etat('aucun', ''),
  ecran: etat('aucun', ''),
};

/** AZERTY: what the layout prints on some physical keys. */
const AZERTY: [string, string][] = [
  ['KeyQ', 'a'],
  ['KeyA', 'q'],
  ['KeyW', 'z'],
  ['KeyZ', 'w'],
  ['KeyM', ','],
  ['Comma', ';'],
  ['Semicolon', 'm'],
  ['Digit3', '"'],
];

async function ouvrirReglages(page: Page, reponses: Record<string, unknown> = {}) {
  const fautes: string[] = [];
  page.on('pageerror', (e) => fautes.push(e.message));
  page.on('console', (m) => {
    if (m.type() === 'error') fautes.push(m.text());
  });
  await page.addInitScript({
    content: scriptFauxCoeur(contrat, {
      label: 'principale',
      reponses: {
        captures_etat_raccourci: ETATS,
        captures_suspendre_raccourci: ETATS,
        captures_regler_raccourci: ETATS,
        ...reponses,
      },
    }),
  });
  await page.addInitScript((carte) => {
    Object.defineProperty(navigator, 'keyboard', {
      configurable: true,
      value: { getLayoutMap: () => Promise.resolve(new Map(carte)) },
    });
  }, AZERTY);
  await page.goto(`${origine()}/index.html#reglages`);
  await expect(page.getByTestId('settings-captures-raccourci')).toBeEnabled();
  return fautes;
}

const appels = (page: Page, ...noms: string[]) =>
  page.evaluate(
    (n) => (window as unknown as Fenetre).__PIXOMARE__.appels.filter((a) => n.includes(a.nom)),
    noms,
  ) as Promise<AppelRecu[]>;

/** The shortcut calls in order, as "nom args". */
const suiteRaccourcis = async (page: Page) =>
  (await appels(page, 'captures_suspendre_raccourci', 'captures_regler_raccourci')).map(
    (a) => `${a.nom} ${JSON.stringify(a.args)}`,
  );

const SUSPENDRE = 'captures_suspendre_raccourci {"suspendu":true}';
const REPRENDRE = 'captures_suspendre_raccourci {"suspendu":false}';
const regler = (slot: string, type: string, combinaison: string) =>
  `captures_regler_raccourci ${JSON.stringify({ case: slot, type, combinaison })}`;

/** From now on the suspension waits until the test answers it. */
async function retenirSuspensions(page: Page) {
  await page.evaluate(() => {
    const w = window as unknown as Fenetre;
    w.__suspensions = [];
    w.__PIXOMARE__.repondre('captures_suspendre_raccourci', () => new Promise((ok) => w.__suspensions.push(ok)));
  });
}

test.describe('the settings view', () => {
  test('keys are recorded by the layout for letters and by position for digits, with the modifiers in a fixed order', async ({ page }) => {
    const fautes = await ouvrirReglages(page);
    const bouton = page.getByTestId('settings-captures-raccourci');
    await expect(bouton).toHaveAccessibleName('Raccourci principal : Ctrl+Shift+S. Cliquer pour le changer');

    await bouton.click();
    await expect(bouton).toHaveAttribute('data-ecoute', 'true');
    await expect(page.getByTestId('settings-captures-raccourci-etat')).toHaveText('Échap annule');
    // The key printed "A" on AZERTY sits where QWERTY has "Q".
    await page.keyboard.press('Control+Alt+KeyQ');
    await expect.poll(() => suiteRaccourcis(page)).toEqual([SUSPENDRE, regler('principal', 'clavier', 'Ctrl+Alt+KeyA')]);
    await expect(page.getByTestId('settings-captures-raccourci-etat')).toHaveText('Enregistré');

    await page.getByTestId('settings-captures-raccourci-texte').click();
    await page.keyboard.press('Shift+Control+Digit3');
    await expect
      .poll(() => suiteRaccourcis(page))
      .toEqual([SUSPENDRE, regler('principal', 'clavier', 'Ctrl+Alt+KeyA'), SUSPENDRE, regler('texte', 'clavier', 'Ctrl+Shift+Digit3')]);
    await expect(page.getByTestId('settings-captures-raccourci-texte-etat')).toHaveText('Enregistré');
    await expect(page.getByTestId('settings-captures-raccourci-etat')).toHaveText('');
    expect(fautes).toEqual([]);
  });

  test('a key that names nothing sure, or modifiers alone, give a hint and listening goes on', async ({ page }) => {
    await ouvrirReglages(page);
    await page.getByTestId('settings-captures-raccourci-derniere').click();
    await page.keyboard.press('Control+Alt+Comma');
    await expect(page.getByTestId('settings-captures-raccourci-indice')).toHaveText(
      "Cette touche change de nom d'un clavier à l'autre : prenez une lettre, un chiffre ou une touche de fonction.",
    );
    await page.keyboard.down('Control');
    await page.keyboard.down('Alt');
    await page.keyboard.up('Alt');
    await page.keyboard.up('Control');
    await expect(page.getByTestId('settings-captures-raccourci-indice')).toHaveText(/^Aucune touche n'est arrivée après les modificateurs/);
    await expect(page.getByTestId('settings-captures-raccourci-derniere')).toHaveAttribute('data-ecoute', 'true');
    expect(await suiteRaccourcis(page)).toEqual([SUSPENDRE]);

    await page.keyboard.press('F7');
    await expect.poll(() => suiteRaccourcis(page)).toEqual([SUSPENDRE, regler('derniere', 'clavier', 'F7')]);
    await expect(page.getByTestId('settings-captures-raccourci-indice')).toHaveCount(0);
  });

  test('mouse buttons on the listening button: the middle and side ones record, the left one does nothing', async ({ page }) => {
    await ouvrirReglages(page);
    const bouton = page.getByTestId('settings-captures-raccourci-video');
    await bouton.click();
    await bouton.click();
    await expect(bouton).toHaveAttribute('data-ecoute', 'true');
    await page.keyboard.down('Control');
    await bouton.click({ button: 'middle' });
    await page.keyboard.up('Control');
    await expect.poll(() => suiteRaccourcis(page)).toEqual([SUSPENDRE, regler('video', 'souris', 'Ctrl+Molette')]);

    // The back button (4 in the core's words) with Alt, as the engine numbers it: 3.
    const ecran = page.getByTestId('settings-captures-raccourci-ecran');
    await ecran.click();
    await ecran.dispatchEvent('pointerdown', { button: 3, altKey: true, bubbles: true });
    await expect
      .poll(() => suiteRaccourcis(page))
      .toEqual([SUSPENDRE, regler('video', 'souris', 'Ctrl+Molette'), SUSPENDRE, regler('ecran', 'souris', 'Alt+Bouton4')]);
  });

  test('cancelling sends the end of the suspension once, after the suspension was answered, and a record waits for it too', async ({ page }) => {
    await ouvrirReglages(page);
    await retenirSuspensions(page);
    const bouton = page.getByTestId('settings-captures-raccourci');
    await bouton.click();
    await page.keyboard.press('Escape');
    await expect(bouton).toHaveAttribute('data-ecoute', 'false');
    await page.locator('body').click({ position: { x: 5, y: 5 } });
    await page.evaluate(() => new Promise((r) => setTimeout(r, 50)));
    expect(await suiteRaccourcis(page)).toEqual([SUSPENDRE]);
    await page.evaluate(() => (window as unknown as Fenetre).__suspensions.shift()?.(null));
    await expect.poll(() => suiteRaccourcis(page)).toEqual([SUSPENDRE, REPRENDRE]);
    await page.evaluate(() => (window as unknown as Fenetre).__suspensions.shift()?.(null));

    // A click elsewhere and the window losing the focus each cancel once.
    await bouton.click();
    await page.getByTestId('settings-version').click();
    await bouton.click();
    await page.evaluate(() => window.dispatchEvent(new Event('blur')));
    await page.evaluate(() => {
      const w = window as unknown as Fenetre;
      for (const ok of w.__suspensions.splice(0)) ok(null);
    });
    await expect.poll(() => suiteRaccourcis(page)).toEqual([SUSPENDRE, REPRENDRE, SUSPENDRE, SUSPENDRE, REPRENDRE, REPRENDRE]);
    await page.evaluate(() => {
      const w = window as unknown as Fenetre;
      for (const ok of w.__suspensions.splice(0)) ok(null);
    });

    // A record is sent once its suspension is answered, and no end of suspension follows it.
    await bouton.click();
    await page.keyboard.press('Control+Alt+KeyW');
    await page.evaluate(() => new Promise((r) => setTimeout(r, 50)));
    expect((await suiteRaccourcis(page)).slice(6)).toEqual([SUSPENDRE]);
    await page.evaluate(() => (window as unknown as Fenetre).__suspensions.shift()?.(null));
    await expect.poll(async () => (await suiteRaccourcis(page)).slice(6)).toEqual([SUSPENDRE, regler('principal', 'clavier', 'Ctrl+Alt+KeyZ')]);
  });

  test('"Retirer" removes a slot, a refused record shows its reason and the states are read again', async ({ page }) => {
    await ouvrirReglages(page, { captures_regler_raccourci: '!Ctrl+Alt+KeyZ est déjà pris par une autre application.' });
    await expect(page.getByTestId('settings-captures-raccourci-derniere-retirer')).toBeHidden();
    await page.getByTestId('settings-captures-raccourci-retirer').click();
    await expect.poll(() => suiteRaccourcis(page)).toEqual([regler('secondaire', 'aucun', '')]);
    await expect(page.getByTestId('settings-captures-raccourci-erreur')).toHaveText(
      'Ctrl+Alt+KeyZ est déjà pris par une autre application.',
    );
    await expect.poll(async () => (await appels(page, 'captures_etat_raccourci')).length).toBeGreaterThan(1);
  });

  test('each switch writes the opposite value; a failing write or an unbuilt command shows in its own row only', async ({ page }) => {
    const fautes = await ouvrirReglages(page, {
      vignettes_activer: '!Réglage des vignettes non enregistré : base verrouillée.',
      video_reglages: "!La commande video_reglages n'est pas disponible dans cette version.",
    });
    const demarrage = page.getByTestId('settings-demarrage');
    await expect(page.getByText('Lancer Pixomare avec la session')).toBeVisible();
    await expect(demarrage).toHaveAttribute('aria-checked', 'true');
    await demarrage.click();
    await expect(demarrage).toHaveAttribute('aria-checked', 'false');
    await expect(page.getByTestId('settings-demarrage-etat')).toHaveText('Enregistré');
    expect((await appels(page, 'demarrage_regler')).map((a) => a.args)).toEqual([{ actif: false }]);
    // Back to the default through the row's own button.
    await page.getByTestId('settings-demarrage-rangee').getByRole('button', { name: 'Revenir au défaut' }).click();
    await expect(demarrage).toHaveAttribute('aria-checked', 'true');

    await page.getByTestId('settings-vignettes').click();
    await expect(page.getByTestId('settings-vignettes-erreur')).toHaveText('Réglage des vignettes non enregistré : base verrouillée.');
    await expect(page.getByTestId('settings-vignettes')).toHaveAttribute('aria-checked', 'true');
    await expect(page.getByTestId('settings-video-curseur-erreur')).toHaveText(
      "La commande video_reglages n'est pas disponible dans cette version.",
    );
    await expect(page.getByTestId('settings-video-curseur')).toBeDisabled();
    await expect(page.getByTestId('settings-demarrage-erreur')).toHaveCount(0);
    // The event of another window keeps the value current.
    await page.evaluate(() => (window as unknown as Fenetre).__PIXOMARE__.emettre('vignettes://reglage', false));
    await expect(page.getByTestId('settings-vignettes')).toHaveAttribute('aria-checked', 'false');
    expect(fautes).toEqual([]);
  });

  test('the captures folder is chosen, then moved with its buttons held, or used at once when empty', async ({ page }) => {
    await ouvrirReglages(page, { captures_choisir_dossier: { cible: '/home/a/Images/Neuf', fichiers: 3 } });
    await expect(page.getByTestId('settings-dossier-chemin')).toHaveText('/tmp/pixomare/captures');
    await page.evaluate(() => {
      const w = window as unknown as Fenetre & { __deplacer?: (v: unknown) => void };
      w.__PIXOMARE__.repondre('captures_deplacer_dossier', () => new Promise((ok) => (w.__deplacer = ok)));
    });
    await page.getByTestId('settings-dossier-changer').click();
    await expect(page.getByTestId('settings-dossier-confirmation')).toContainText('Déplacer 3 fichiers vers /home/a/Images/Neuf ?');
    await page.getByTestId('settings-dossier-deplacer').click();
    await expect(page.getByTestId('settings-dossier-deplacer')).toHaveText('Déplacement…');
    await expect(page.getByTestId('settings-dossier-changer')).toBeDisabled();
    await expect(page.getByTestId('settings-dossier-annuler')).toBeDisabled();
    await page.evaluate(() => (window as unknown as { __deplacer: (v: unknown) => void }).__deplacer('/home/a/Images/Neuf'));
    await expect(page.getByTestId('settings-dossier-etat')).toHaveText('Déplacé');
    await expect(page.getByTestId('settings-dossier-chemin')).toHaveText('/home/a/Images/Neuf');
    await expect(page.getByTestId('settings-dossier-confirmation')).toHaveCount(0);
    expect((await appels(page, 'captures_deplacer_dossier')).map((a) => a.args)).toEqual([{ cible: '/home/a/Images/Neuf' }]);

    await page.evaluate(() =>
      (window as unknown as Fenetre).__PIXOMARE__.repondre('captures_choisir_dossier', { cible: '/media/vide', fichiers: 0 }),
    );
    await page.getByTestId('settings-dossier-changer').click();
    await expect(page.getByTestId('settings-dossier-etat')).toHaveCount(0);
    await expect(page.getByTestId('settings-dossier-confirmation')).toContainText(
      'Aucune capture à déplacer. Les prochaines iront dans /media/vide.',
    );
    await expect(page.getByTestId('settings-dossier-deplacer')).toHaveText('Utiliser');
  });

  test('updates, scenes and the version line', async ({ page }) => {
    await ouvrirReglages(page, {
      maj_etat: { disponible: '0.25.0', verifiee: null, erreur: 'Vérification impossible : hors ligne', dev: false },
      video_scenes: {
        scenes: [
          {
            id: 7,
            nom: 'Démo',
            maj: '2026-12-14T20:15:30',
            cible: { genre: 'aTracer' },
            mise: {
              micro: true, sonSysteme: false, microId: null, sortieId: null, volumeMicro: 1, volumeSon: 1, camera: false,
              cameraId: null, cameraTaille: 'moyenne', cameraMiroir: true, cameraPlace: null, onde: true, trainee: true,
              curseurTaille: 1, touches: 'raccourcis', zoomAuto: false, curseurLisse: false,
            },
          },
        ],
        illisibles: [{ id: 9, nom: 'Vieille', motif: 'version inconnue' }],
      },
    });
    await expect(page.getByTestId('settings-version')).toHaveText('Pixomare 0.24.0');
    await expect(page.getByTestId('settings-maj-rangee')).toContainText('La version 0.25.0 est disponible.');
    await expect(page.getByTestId('settings-maj-installer')).toBeVisible();
    await expect(page.getByTestId('settings-scene')).toHaveCount(2);
    await expect(page.getByTestId('settings-scene').nth(1)).toContainText('Illisible, ignorée par les menus : version inconnue');

    await page.getByTestId('settings-scene-renommer').click();
    await expect(page.getByTestId('settings-scene-enregistrer')).toBeDisabled();
    await page.getByTestId('settings-scene-nom').press('Enter');
    await expect.poll(async () => (await appels(page, 'video_scene_renommer')).map((a) => a.args)).toEqual([{ id: 7, nom: 'Démo' }]);
    await page.getByTestId('settings-scene-supprimer').click();
    await page.getByTestId('settings-scene-oui').click();
    await expect.poll(async () => (await appels(page, 'video_scene_supprimer')).map((a) => a.args)).toEqual([{ id: 7 }]);
  });
});
