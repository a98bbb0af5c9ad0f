import { StrictMode, type ReactNode } from 'react';
import { createRoot } from 'react-dom/client';
import { QueryClientProvider } from '@tanstack/react-query';
import { creerClientRequetes, suivreFocusFenetre } from './requetes';

/** Renders a component page into its shell's `#root`. */
export function monterPage(contenu: ReactNode): void {
  const racine = document.getElementById('root');
  if (racine === null) {
    throw new Error('La page n’a pas d’élément #root.');
  }
  suivreFocusFenetre();
  const client = creerClientRequetes();
  createRoot(racine).render(
    <StrictMode>
      <QueryClientProvider client={client}>{contenu}</QueryClientProvider>
    </StrictMode>,
  );
}
