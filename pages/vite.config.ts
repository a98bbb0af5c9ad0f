import { resolve } from 'node:path';
import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import tailwindcss from '@tailwindcss/vite';

const PAGES = ['index', 'selection', 'pastille', 'epingle', 'vignettes', 'enregistrement', 'camera', 'dessin'];

export default defineConfig({
  // Relative URLs: the host serves the pages from its own scheme, whatever its origin.
  base: './',
  plugins: [react(), tailwindcss()],
  server: { port: 1430, strictPort: true },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    target: 'es2022',
    // The host's web engine knows module preloading; the polyfill would only add a file.
    modulePreload: { polyfill: false },
    rollupOptions: {
      input: Object.fromEntries(PAGES.map((p) => [p, resolve(import.meta.dirname, `${p}.html`)])),
    },
  },
  test: {
    include: ['tests/**/*.test.{ts,tsx}'],
    environment: 'node',
  },
});
