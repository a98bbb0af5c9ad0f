import { useEffect, useRef, useState } from 'react';
import {
  ecouterEpingleOrigine,
  epingleCopier,
  epingleFermer,
  epingleInfos,
  epingleMenu,
  epingleTaille,
  texteErreur,
  urlFichierCapture,
} from '../commun/captures-api';
import { demarrerDeplacement } from '../commun/fenetre';
import { useTexteExpirant } from '../pastille/texte-expirant';
import { ancres, creerFileZoom, depasseSeuil, opaciteSuivante, sensMolette, PAS_ZOOM } from './regles';

const DUREE_INDICATION_MS = 1000;

async function telecharger(): Promise<{ url: string; pourcent: number }> {
  const infos = await epingleInfos();
  let reponse = await fetch(urlFichierCapture(infos.rendu, infos.version));
  if (!reponse.ok) {
    // The capture may have gone to the bin since: the core points there now.
    const encore = await epingleInfos();
    reponse = await fetch(urlFichierCapture(encore.rendu, encore.version));
    if (!reponse.ok) throw new Error('Image de la capture illisible.');
  }
  return { url: URL.createObjectURL(await reponse.blob()), pourcent: infos.pourcent };
}

export function PageEpingle() {
  const [image, setImage] = useState<string | null>(null);
  const [opacite, setOpacite] = useState(100);
  const [indication, indiquer] = useTexteExpirant(DUREE_INDICATION_MS);
  const racine = useRef<HTMLDivElement>(null);
  const zoom = useRef(100);
  const appui = useRef<{ x: number; y: number } | null>(null);
  const indiquerRef = useRef(indiquer);
  indiquerRef.current = indiquer;

  const demanderZoom = useRef(
    creerFileZoom(
      () => zoom.current,
      epingleTaille,
      (r) => {
        if (r.ok) {
          zoom.current = r.pourcent;
          indiquerRef.current(`${Math.round(r.pourcent)} %`);
        } else {
          indiquerRef.current(texteErreur(r.raison));
        }
      },
    ),
  ).current;

  useEffect(() => {
    let fini = false;
    let url: string | null = null;
    telecharger().then(
      (r) => {
        if (fini) {
          URL.revokeObjectURL(r.url);
          return;
        }
        url = r.url;
        zoom.current = r.pourcent;
        setImage(r.url);
      },
      (e: unknown) => {
        if (!fini) indiquerRef.current(texteErreur(e));
      },
    );
    return () => {
      fini = true;
      if (url !== null) URL.revokeObjectURL(url);
    };
  }, []);

  useEffect(() => {
    const fin = ecouterEpingleOrigine(() => void demanderZoom(() => 100, 0.5, 0.5));
    return () => void fin.then((f) => f(), () => undefined);
  }, [demanderZoom]);

  useEffect(() => {
    const el = racine.current;
    if (el === null) return;
    // React's wheel listener is passive: the scroll could not be prevented.
    const molette = (e: WheelEvent) => {
      e.preventDefault();
      const sens = sensMolette(e.deltaY);
      if (e.ctrlKey) {
        setOpacite((o) => {
          const v = opaciteSuivante(o, sens);
          indiquerRef.current(`Opacité ${v} %`);
          return v;
        });
        return;
      }
      const [ax, ay] = ancres(e.clientX, e.clientY, window.innerWidth, window.innerHeight);
      void demanderZoom((z) => z + sens * PAS_ZOOM, ax, ay);
    };
    el.addEventListener('wheel', molette, { passive: false });
    return () => el.removeEventListener('wheel', molette);
  }, [demanderZoom]);

  useEffect(() => {
    const touche = (e: KeyboardEvent) => {
      if (e.key === 'Escape') {
        e.preventDefault();
        void epingleFermer().catch(() => undefined);
      } else if ((e.ctrlKey || e.metaKey) && e.key.toLowerCase() === 'c') {
        e.preventDefault();
        epingleCopier().then(
          () => indiquerRef.current('Copiée'),
          (err: unknown) => indiquerRef.current(texteErreur(err)),
        );
      }
    };
    window.addEventListener('keydown', touche);
    return () => window.removeEventListener('keydown', touche);
  }, []);

  const surAppui = (e: React.PointerEvent) => {
    if (e.button === 1) {
      e.preventDefault();
      setOpacite(100);
      const [ax, ay] = ancres(e.clientX, e.clientY, window.innerWidth, window.innerHeight);
      void demanderZoom(() => 100, ax, ay);
    } else if (e.button === 0) {
      appui.current = { x: e.screenX, y: e.screenY };
    }
  };

  const surMouvement = (e: React.PointerEvent) => {
    const depart = appui.current;
    if (depart === null || (e.buttons & 1) === 0) return;
    if (!depasseSeuil(depart, e.screenX, e.screenY)) return;
    appui.current = null;
    void demarrerDeplacement().catch((err: unknown) => indiquer(texteErreur(err)));
  };

  return (
    <div
      ref={racine}
      data-testid="epingle"
      className="fixed inset-0 cursor-move select-none overflow-hidden"
      onPointerDown={surAppui}
      onPointerMove={surMouvement}
      onPointerUp={() => (appui.current = null)}
      onAuxClick={(e) => e.button === 1 && e.preventDefault()}
      onDoubleClick={() => void epingleFermer().catch(() => undefined)}
      onContextMenu={(e) => {
        e.preventDefault();
        epingleMenu().catch((err: unknown) => indiquer(texteErreur(err)));
      }}
    >
      {image !== null && (
        <img
          data-testid="epingle-image"
          src={image}
          alt=""
          draggable={false}
          className="pointer-events-none block h-full w-full"
          style={{ opacity: opacite / 100 }}
        />
      )}
      <div className="pointer-events-none absolute inset-0 ring-1 ring-inset ring-primary/60" />
      {indication !== '' && (
        <div
          data-testid="epingle-indication"
          role="status"
          className="pointer-events-none absolute right-2 top-2 rounded bg-black/70 px-2 py-0.5 text-xs text-white"
        >
          {indication}
        </div>
      )}
    </div>
  );
}
