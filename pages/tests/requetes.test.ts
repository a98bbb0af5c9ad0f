import { afterEach, describe, expect, it, vi } from 'vitest';

afterEach(() => {
  vi.unstubAllGlobals();
  vi.resetModules();
});

describe('the query cache', () => {
  it("refreshes when the window gets the focus back, and stops listening when asked", async () => {
    const fenetre = new EventTarget();
    vi.stubGlobal('window', fenetre);
    const { focusManager } = await import('@tanstack/react-query');
    const { suivreFocusFenetre } = await import('../src/commun/requetes');

    const retirer = suivreFocusFenetre();
    const retours = vi.fn();
    const fin = focusManager.subscribe(retours);
    fenetre.dispatchEvent(new Event('focus'));
    expect(retours).toHaveBeenCalledTimes(1);

    retirer();
    fenetre.dispatchEvent(new Event('focus'));
    expect(retours).toHaveBeenCalledTimes(1);
    fin();
  });

  it('shows a failed command at once, without retrying it', async () => {
    const { QueryObserver } = await import('@tanstack/react-query');
    const { creerClientRequetes } = await import('../src/commun/requetes');
    const client = creerClientRequetes();
    const appel = vi.fn(() => Promise.reject('Capture 3 introuvable.'));
    const observateur = new QueryObserver(client, { queryKey: ['capture', 3], queryFn: appel });
    const erreur = await new Promise((resoudre) => {
      const fin = observateur.subscribe((r) => {
        if (r.status === 'error') {
          fin();
          resoudre(r.error);
        }
      });
    });
    expect(erreur).toBe('Capture 3 introuvable.');
    expect(appel).toHaveBeenCalledTimes(1);
  });
});
