import { existsSync, readFileSync } from 'node:fs';
import { createServer, type Server } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, resolve, sep } from 'node:path';
import type { AddressInfo } from 'node:net';
import { test } from '@playwright/test';
import type { Contrat } from '../tests/faux-coeur';

/** The host's contract, read from the shared file so the fake core and the CSP follow it. */
export const contrat = JSON.parse(readFileSync(resolve(import.meta.dirname, '../../contrat/contrat.json'), 'utf8')) as Contrat;

/** The built pages, as `npm run build` leaves them. */
export const DIST = resolve(import.meta.dirname, '../dist');

const TYPES: Record<string, string> = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.woff2': 'font/woff2',
  '.woff': 'font/woff',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
};

export function texteCsp(csp: Record<string, string>): string {
  return Object.entries(csp)
    .map(([directive, sources]) => `${directive} ${sources}`)
    .join('; ');
}

/** A BMP of the core's layout (24 bits, bottom row first), filled with one colour. */
export function bmpUni(largeur: number, hauteur: number, [r, v, b]: [number, number, number]): Buffer {
  const pas = (3 * largeur + 3) & ~3;
  const o = Buffer.alloc(54 + pas * hauteur);
  o.write('BM', 0, 'latin1');
  o.writeUInt32LE(o.length, 2);
  o.writeUInt32LE(54, 10);
  o.writeUInt32LE(40, 14);
  o.writeInt32LE(largeur, 18);
  o.writeInt32LE(hauteur, 22);
  o.writeUInt16LE(1, 26);
  o.writeUInt16LE(24, 28);
  o.writeUInt32LE(pas * hauteur, 34);
  for (let y = 0; y < hauteur; y += 1)
    for (let x = 0; x < largeur; x += 1) o.set([b, v, r], 54 + y * pas + 3 * x);
  return o;
}

/** What the core answers under the pages' origin besides the pages: by default, the overlay's frozen screen. */
const RESSOURCES_COEUR: Record<string, { type: string; corps: Buffer }> = {
  '/coeur/selection-fond.png': { type: 'image/bmp', corps: bmpUni(1, 1, [128, 128, 128]) },
};

export interface ServeurPages {
  origine: string;
  fermer(): Promise<void>;
}

/** Serves the built pages on the loopback address with the host's content-security policy. */
export async function servirPages(dossier: string, csp: Record<string, string>): Promise<ServeurPages> {
  const racine = resolve(dossier);
  const entete = texteCsp(csp);
  const serveur: Server = createServer(async (requete, reponse) => {
    const chemin = decodeURIComponent(new URL(requete.url ?? '/', 'http://x').pathname);
    // Chromium asks every origin for an icon; the host's web view does not.
    if (chemin === '/favicon.ico') {
      reponse.writeHead(204).end();
      return;
    }
    const ressource = RESSOURCES_COEUR[chemin];
    if (ressource !== undefined && requete.method === 'GET') {
      reponse.writeHead(200, { 'Content-Type': ressource.type, 'Content-Security-Policy': entete });
      reponse.end(ressource.corps);
      return;
    }
    const fichier = resolve(racine, `.${chemin === '/' ? '/index.html' : chemin}`);
    if (requete.method !== 'GET' || !fichier.startsWith(racine + sep)) {
      reponse.writeHead(404).end();
      return;
    }
    try {
      const corps = await readFile(fichier);
      reponse.writeHead(200, {
        'Content-Type': TYPES[extname(fichier)] ?? 'application/octet-stream',
        'Content-Security-Policy': entete,
      });
      reponse.end(corps);
    } catch {
      reponse.writeHead(404).end();
    }
  });
  await new Promise<void>((ok) => serveur.listen(0, '127.0.0.1', ok));
  const { port } = serveur.address() as AddressInfo;
  return {
    origine: `http://127.0.0.1:${port}`,
    fermer: () => new Promise<void>((ok) => serveur.close(() => ok())),
  };
}

/**
 * Serves `dossier` to every test of the calling file, from before the first to after the last;
 * the answer gives the running server's origin.
 */
export function servirPendantLesTests(dossier: string, entree: string, csp: Record<string, string>): () => string {
  let serveur: ServeurPages | undefined;
  test.beforeAll(async () => {
    if (!existsSync(resolve(dossier, entree))) {
      throw new Error(`${entree} manque dans ${dossier} : construire les pages avant leurs tests.`);
    }
    serveur = await servirPages(dossier, csp);
  });
  test.afterAll(async () => {
    await serveur?.fermer();
  });
  return () => {
    if (!serveur) throw new Error('Le serveur de pages ne tourne pas.');
    return serveur.origine;
  };
}
