import { resolve } from 'node:path';
import { build } from 'vite';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

const RACINE = resolve(import.meta.dirname, '..');
/** Built apart from dist/, which holds only what the program embeds. */
export const DOSSIER_BANC = resolve(RACINE, '.banc');

/** Builds the test-only bench pages before the browser tests run. */
export default async function construireBanc(): Promise<void> {
  await build({
    configFile: false,
    root: RACINE,
    base: './',
    logLevel: 'warn',
    plugins: [react(), tailwindcss()],
    build: {
      outDir: DOSSIER_BANC,
      emptyOutDir: true,
      target: 'es2022',
      modulePreload: { polyfill: false },
      rollupOptions: { input: { annotation: resolve(RACINE, 'e2e/banc/annotation.html') } },
    },
  });
}
