import { QueryClient, focusManager } from '@tanstack/react-query';

/**
 * Our windows are never hidden when another application takes the focus, so the page
 * visibility never changes: the window's own focus event is what marks a return.
 */
export function suivreFocusFenetre(): () => void {
  let retirer = () => {};
  focusManager.setEventListener((surFocus) => {
    const ecouteur = () => surFocus();
    window.addEventListener('focus', ecouteur);
    retirer = () => window.removeEventListener('focus', ecouteur);
    return retirer;
  });
  return () => retirer();
}

export function creerClientRequetes(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      // The core's failures are final French sentences: show them at once.
      queries: { retry: false },
      mutations: { retry: false },
    },
  });
}
