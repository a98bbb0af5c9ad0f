import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type PointerEvent as PointeurReact } from 'react';
import {
  BarreAnnotation,
  Bouton,
  CanevasAnnotation,
  cadreEnCss,
  cn,
  indiceSousPoint,
  utiliserEdition,
  zoneEnPixels,
  type OperationsCanevas,
  type Point,
  type RectanglePage,
} from '../annotation/Annotation';
import {
  capturesCopierCouleur,
  capturesSelectionAnnuler,
  capturesSelectionArreter,
  capturesSelectionCurseur,
  capturesSelectionDefiler,
  capturesSelectionEcranEntier,
  capturesSelectionEnregistrer,
  capturesSelectionFenetres,
  capturesSelectionGarder,
  capturesSelectionInfos,
  capturesSelectionJeter,
  capturesSelectionPrendre,
  capturesSelectionPrete,
  capturesSelectionTexte,
  ecouterCapturesDefile,
  ecouterCapturesErreur,
  ecouterCapturesMode,
  sansAttendre,
  texteErreur,
  urlFondSelection,
  videoDemarrer,
} from '../commun/captures-api';
import { Icon } from '../commun/Icon';
import type { FaconDefilement, FenetreSelection, InfosSelection, ProgressionDefile } from '../commun/types';
import { LoupeSelection } from './LoupeSelection';
import {
  CLE_FACON,
  FACONS,
  TRACE_MIN,
  decoderBmp,
  facteurPage,
  lireFacon,
  placeBarre,
  rectangleNormal,
  type LectureLoupe,
} from './regles';

interface Appui {
  depart: Point;
  /** Only a press that starts with no zone and no drag may pick a window. */
  peutChoisir: boolean;
}

type Progression = ProgressionDefile & { facon: FaconDefilement };

function lireFaconStockee(): FaconDefilement {
  try {
    return lireFacon(window.localStorage.getItem(CLE_FACON));
  } catch {
    return 'bas';
  }
}

function enToile(octets: ArrayBuffer): HTMLCanvasElement | null {
  const brute = decoderBmp(octets);
  if (brute === null) return null;
  const toile = document.createElement('canvas');
  toile.width = brute.largeur;
  toile.height = brute.hauteur;
  toile.getContext('2d')?.putImageData(new ImageData(new Uint8ClampedArray(brute.rgba), brute.largeur, brute.hauteur), 0, 0);
  return toile;
}

const FOND_ILLISIBLE = "L'image figée de l'écran est illisible.";

function tailleFenetre() {
  return { largeur: window.innerWidth, hauteur: window.innerHeight };
}

export function PageSelection() {
  const [infos, setInfos] = useState<InfosSelection | null>(null);
  // Per page life: a new overlay never paints an earlier opening's screen.
  const [fond, setFond] = useState<string | null>(urlFondSelection);
  const imageFond = useRef<HTMLImageElement | null>(null);
  const [erreur, setErreur] = useState('');
  const [zone, setZone] = useState<RectanglePage | null>(null);
  const [image, setImage] = useState<HTMLCanvasElement | null>(null);
  const [occupe, setOccupe] = useState(false);
  const [gardee, setGardee] = useState(false);
  const [appui, setAppui] = useState<Appui | null>(null);
  const [fenetres, setFenetres] = useState<FenetreSelection[]>([]);
  const [pointeur, setPointeur] = useState<Point | null>(null);
  const [cliquee, setCliquee] = useState<number | null>(null);
  const [lecture, setLecture] = useState<LectureLoupe | null>(null);
  const [copiee, setCopiee] = useState<string | null>(null);
  const [progression, setProgression] = useState<Progression | null>(null);
  const [facon, setFacon] = useState<FaconDefilement>(lireFaconStockee);
  const [menuOuvert, setMenuOuvert] = useState(false);
  const [filme, setFilme] = useState(false);
  const [largeurBarre, setLargeurBarre] = useState(0);
  const edition = utiliserEdition();
  const canevas = useRef<OperationsCanevas>(null);
  const barre = useRef<HTMLDivElement>(null);
  const trace = useRef(0);
  const chaine = useRef<Promise<unknown>>(Promise.resolve());
  const copies = useRef(0);

  const f = facteurPage(infos?.largeur, window.innerWidth, window.devicePixelRatio);
  const mode = infos?.mode ?? 'image';
  const figee = zone !== null && image !== null && appui === null;

  /** Keep, text and final requests reach the core one at a time, in trace order; a failed link does not break it. */
  const enchainer = useCallback((travail: () => Promise<unknown>) => {
    const suite = chaine.current.then(travail).catch(() => undefined);
    chaine.current = suite;
    return suite;
  }, []);

  useEffect(() => {
    let vivante = true;
    // The frozen screen is the page's own bottom layer, loaded once by the
    // element that paints it and decoded before the window shows: the live
    // desktop never flashes. It loads beside the infos.
    const image = imageFond.current;
    const decode = (image ? image.decode() : Promise.reject(new Error())).then(
      () => true,
      () => false,
    );
    void (async () => {
      try {
        const i = await capturesSelectionInfos();
        if (!vivante) return;
        setInfos(i);
        capturesSelectionFenetres().then(
          (l) => vivante && setFenetres(l),
          (e: unknown) => vivante && setErreur(texteErreur(e)),
        );
      } catch (e) {
        if (vivante) setErreur(texteErreur(e));
      }
      const lu = await decode;
      if (!vivante) return;
      if (!lu) {
        setFond(null);
        setErreur(FOND_ILLISIBLE);
      }
      try {
        await capturesSelectionPrete();
      } catch {
        sansAttendre(capturesSelectionAnnuler());
      }
    })();
    return () => {
      vivante = false;
    };
  }, []);

  useEffect(() => {
    const fins = [
      ecouterCapturesMode((m) => setInfos((i) => (i === null ? i : { ...i, mode: m }))),
      ecouterCapturesDefile((p) => setProgression((actuelle) => (actuelle === null ? actuelle : { ...actuelle, ...p }))),
      // Failures of capture work that no page waits for (a copy, a text read) are shown here too.
      ecouterCapturesErreur((t) => setErreur(String(t))),
    ];
    return () => {
      for (const fin of fins) void fin.then((arreter) => arreter(), () => undefined);
    };
  }, []);

  const filmer = useCallback(
    (z: RectanglePage | null, indice: number | null) => {
      if (occupe) return;
      setOccupe(true);
      setErreur('');
      videoDemarrer(z, f, indice).then(
        () => setFilme(true),
        (e: unknown) => {
          setErreur(texteErreur(e));
          setZone(null);
          setCliquee(null);
          setOccupe(false);
        },
      );
    },
    [occupe, f],
  );

  const prendre = useCallback(
    (z: RectanglePage, indice: number | null) => {
      trace.current += 1;
      const n = trace.current;
      capturesSelectionPrendre(z, f, n, indice).then(
        (octets) => {
          if (octets.byteLength === 0) {
            if (n !== trace.current) return;
            void enchainer(() =>
              capturesSelectionTexte(n).catch((e: unknown) => {
                if (n === trace.current) setErreur(texteErreur(e));
              }),
            );
            return;
          }
          const toile = enToile(octets);
          if (n !== trace.current || toile === null) return;
          setImage(toile);
          void enchainer(() =>
            capturesSelectionGarder(n).then(
              (ok) => {
                if (ok && n === trace.current) setGardee(true);
              },
              (e: unknown) => {
                if (n === trace.current) setErreur(texteErreur(e));
              },
            ),
          );
        },
        (e: unknown) => {
          if (n === trace.current) setErreur(texteErreur(e));
        },
      );
    },
    [f, enchainer],
  );

  const agir = (z: RectanglePage, indice: number | null) => {
    if (mode === 'video') filmer(z, indice);
    else prendre(z, indice);
  };

  const surAppui = (e: PointeurReact<HTMLDivElement>) => {
    if (e.button !== 0 || infos === null || occupe || filme) return;
    const p = { x: e.clientX, y: e.clientY };
    trace.current += 1;
    setAppui({ depart: p, peutChoisir: zone === null && appui === null });
    setZone(null);
    setImage(null);
    setGardee(false);
    setCliquee(null);
    edition.vider();
    e.currentTarget.setPointerCapture(e.pointerId);
  };

  const surMouvement = (e: PointeurReact<HTMLDivElement>) => {
    const p = { x: e.clientX, y: e.clientY };
    setPointeur(p);
    if (appui !== null) setZone(rectangleNormal(appui.depart, p));
  };

  const surRelache = (e: PointeurReact<HTMLDivElement>) => {
    if (appui === null || e.button !== 0) return;
    const p = { x: e.clientX, y: e.clientY };
    const r = rectangleNormal(appui.depart, p);
    setAppui(null);
    if (r.largeur >= TRACE_MIN && r.hauteur >= TRACE_MIN) {
      setZone(r);
      agir(r, null);
      return;
    }
    const i = appui.peutChoisir ? indiceSousPoint(fenetres.map((w) => cadreEnCss(w, f)), p) : null;
    const w = i === null ? undefined : fenetres[i];
    if (i === null || w === undefined) {
      setZone(null);
      return;
    }
    const cadre = cadreEnCss(w, f);
    setCliquee(i);
    setZone(cadre);
    agir(cadre, i);
  };

  const terminer = async (epingler: boolean) => {
    if (occupe) return;
    if (zone === null) {
      if (mode === 'video') {
        filmer(null, null);
      } else if (mode === 'image') {
        setOccupe(true);
        setErreur('');
        try {
          await capturesSelectionEcranEntier();
        } catch (e) {
          setErreur(texteErreur(e));
          setOccupe(false);
        }
      }
      return;
    }
    if (image === null || mode !== 'image') return;
    setOccupe(true);
    setErreur('');
    await chaine.current;
    const formes = edition.formes;
    const rendu = formes.length > 0 ? (canevas.current?.aplatir() ?? null) : null;
    try {
      await capturesSelectionEnregistrer(formes, rendu, epingler);
    } catch (e) {
      setErreur(texteErreur(e));
      setOccupe(false);
    }
  };

  const fermer = async () => {
    await chaine.current;
    try {
      await capturesSelectionAnnuler();
    } catch (e) {
      setErreur(texteErreur(e));
    }
  };

  const supprimer = async () => {
    if (occupe) return;
    setOccupe(true);
    await chaine.current;
    try {
      await capturesSelectionJeter();
    } catch (e) {
      setErreur(texteErreur(e));
      setOccupe(false);
    }
  };

  const defiler = async (choisie: FaconDefilement) => {
    setMenuOuvert(false);
    if (occupe || image === null) return;
    setOccupe(true);
    setErreur('');
    setProgression({ vues: 1, longueur: choisie === 'droite' ? image.width : image.height, perdue: false, facon: choisie });
    await chaine.current;
    try {
      await capturesSelectionDefiler(choisie);
    } catch (e) {
      setErreur(texteErreur(e));
      setProgression(null);
      setOccupe(false);
    }
  };

  const choisirFacon = (choisie: FaconDefilement) => {
    setFacon(choisie);
    try {
      window.localStorage.setItem(CLE_FACON, choisie);
    } catch {
      // The way is still used for this capture.
    }
    void defiler(choisie);
  };

  const copierCouleur = (couleur: string) => {
    copies.current += 1;
    const numero = copies.current;
    capturesCopierCouleur(couleur).then(
      () => {
        setCopiee(couleur);
        setTimeout(() => {
          if (copies.current === numero) setCopiee(null);
        }, 1500);
      },
      (e: unknown) => setErreur(texteErreur(e)),
    );
  };

  // The latest handlers for the one key listener.
  const touches = useRef<(e: KeyboardEvent) => void>(() => undefined);
  touches.current = (e: KeyboardEvent) => {
    if (filme) {
      e.preventDefault();
      return;
    }
    if (progression !== null) {
      e.preventDefault();
      if (e.key === 'Enter' || e.key === 'Escape') capturesSelectionArreter().catch((x: unknown) => setErreur(texteErreur(x)));
      return;
    }
    const fleches: Record<string, [number, number]> = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
    if (e.key === 'Escape') {
      e.preventDefault();
      if (menuOuvert) setMenuOuvert(false);
      else void fermer();
    } else if (e.key === 'Delete') {
      if (gardee) void supprimer();
    } else if (e.key === 'Enter') {
      e.preventDefault();
      void terminer(false);
    } else if (e.key in fleches && !figee) {
      e.preventDefault();
      const [dx, dy] = fleches[e.key] as [number, number];
      const k = e.shiftKey ? 10 : 1;
      capturesSelectionCurseur(dx * k, dy * k).catch((x: unknown) => setErreur(texteErreur(x)));
    } else if ((e.key === 'c' || e.key === 'C') && !e.ctrlKey && !e.altKey && !e.metaKey && !figee && lecture !== null) {
      copierCouleur(lecture.couleur);
    }
  };
  useEffect(() => {
    const ecoute = (e: KeyboardEvent) => touches.current(e);
    window.addEventListener('keydown', ecoute);
    return () => window.removeEventListener('keydown', ecoute);
  }, []);

  useEffect(() => {
    if (!menuOuvert) return;
    const surAppuiAilleurs = (e: PointerEvent) => {
      if (!(e.target instanceof Element) || e.target.closest('[data-menu-defiler]') === null) setMenuOuvert(false);
    };
    window.addEventListener('pointerdown', surAppuiAilleurs, true);
    return () => window.removeEventListener('pointerdown', surAppuiAilleurs, true);
  }, [menuOuvert]);

  useLayoutEffect(() => {
    if (barre.current !== null) setLargeurBarre(barre.current.getBoundingClientRect().width);
  });

  const surLecture = useCallback(
    (l: LectureLoupe) => {
      setLecture(l);
      setPointeur({ x: l.x / f, y: l.y / f });
    },
    [f],
  );

  const survolee = useMemo(() => {
    if (zone !== null || appui !== null || pointeur === null) return null;
    const i = indiceSousPoint(
      fenetres.map((w) => cadreEnCss(w, f)),
      pointeur,
    );
    return i === null ? null : (fenetres[i] ?? null);
  }, [zone, appui, pointeur, fenetres, f]);

  const ecran = infos === null ? null : { largeur: infos.largeur, hauteur: infos.hauteur };
  const dimensions = (() => {
    if (zone === null || ecran === null) return null;
    const w = cliquee === null ? undefined : fenetres[cliquee];
    if (w !== undefined) return { largeur: w.largeur, hauteur: w.hauteur };
    return zoneEnPixels(zone, f, ecran);
  })();
  const placeEtiquette = (z: RectanglePage) => (z.y >= 26 ? { left: z.x, top: z.y - 24 } : { left: z.x + 4, top: z.y + 4 });
  const etat = figee ? 'figee' : zone !== null ? 'trace' : 'vivante';
  const fenetre = tailleFenetre();
  const place = zone === null ? null : placeBarre(zone, largeurBarre, fenetre);
  const libelleFacon = FACONS.find((x) => x.facon === facon)?.libelle ?? '';
  const defilerActif = gardee && !occupe && edition.formes.length === 0;
  const arretDefile = (e: PointeurReact) => e.stopPropagation();

  return (
    <div
      data-testid="selection"
      data-etat={etat}
      className={cn('fixed inset-0 select-none overflow-hidden', figee ? 'cursor-default' : 'cursor-crosshair')}
      onPointerDown={surAppui}
      onPointerMove={surMouvement}
      onPointerUp={surRelache}
    >
      {fond !== null && (
        <img
          ref={imageFond}
          data-testid="selection-fond"
          src={fond}
          alt=""
          draggable={false}
          className="pointer-events-none absolute inset-0 h-full w-full select-none"
        />
      )}
      {!figee && !filme && <div data-testid="selection-voile" className="pointer-events-none absolute inset-0 bg-black/15" />}

      {survolee !== null && (
        <div
          data-testid="selection-fenetre"
          data-cadre={`${survolee.x},${survolee.y},${survolee.largeur},${survolee.hauteur}`}
          className="pointer-events-none absolute bg-primary/10 shadow-[inset_0_0_0_2px_var(--color-primary)]"
          style={cadreEnCss(survolee, f)}
        >
          <span className="absolute left-1 top-1 max-w-[80%] truncate rounded bg-primary px-1.5 py-0.5 text-xs text-primary-foreground">
            {survolee.titre || 'Fenêtre sans titre'}
          </span>
        </div>
      )}

      {zone !== null && (
        <div
          data-testid={filme ? 'selection-video' : 'selection-zone'}
          className={cn(
            // The style first: merged after it, a width class would be dropped.
            'pointer-events-none absolute outline',
            filme || progression?.perdue ? 'outline-2 outline-error' : 'outline-1 outline-primary',
          )}
          style={{
            left: zone.x,
            top: zone.y,
            width: zone.largeur,
            height: zone.hauteur,
            boxShadow: figee && progression === null ? '0 0 0 100000px rgb(0 0 0 / 0.15)' : undefined,
          }}
        />
      )}

      {figee && progression === null && dimensions !== null && image !== null && (
        <div
          className="absolute"
          style={{ left: zone.x, top: zone.y, width: zone.largeur, height: zone.hauteur }}
          onPointerDown={arretDefile}
        >
          <CanevasAnnotation
            ref={canevas}
            image={image}
            zone={{ x: 0, y: 0, largeur: image.width, hauteur: image.height }}
            echelle={infos?.echelle ?? 1}
            edition={edition}
            className="block h-full w-full"
          />
        </div>
      )}

      {zone !== null && dimensions !== null && !filme && progression === null && (
        <div
          data-testid="selection-dimensions"
          className="pointer-events-none absolute rounded bg-black/70 px-1.5 py-0.5 font-mono text-xs text-white"
          style={placeEtiquette(zone)}
        >
          {`${dimensions.largeur} × ${dimensions.hauteur}`}
        </div>
      )}

      {zone !== null && progression !== null && (
        <div
          data-testid="selection-defile"
          data-vues={progression.vues}
          data-longueur={progression.longueur}
          data-perdue={progression.perdue}
          data-facon={progression.facon}
          className={cn('pointer-events-none absolute rounded bg-black/70 px-2 py-0.5 text-xs', progression.perdue ? 'text-error' : 'text-white')}
          style={placeEtiquette(zone)}
        >
          {`Défilement : ${progression.longueur.toLocaleString('fr-FR')} px. ${
            progression.perdue
              ? 'Revenez un peu en arrière.'
              : progression.facon === 'manuel'
                ? 'Faites défiler, puis Entrée pour finir.'
                : 'Entrée ou Échap pour arrêter.'
          }`}
        </div>
      )}

      {figee && progression === null && place !== null && (
        <div ref={barre} className="absolute z-20" style={{ left: place.x, top: place.y }} onPointerDown={arretDefile}>
          <BarreAnnotation edition={edition} palette={place.palette}>
            <span data-testid="selection-gardee" data-gardee={gardee} className="px-2 text-xs text-muted">
              {gardee ? 'Enregistrée' : 'Enregistrement…'}
            </span>
            <Bouton data-testid="selection-supprimer" variant="ghost" size="sm" disabled={!gardee || occupe} onClick={() => void supprimer()}>
              <Icon name="delete" />
              Supprimer
            </Bouton>
            <Bouton data-testid="selection-annuler" variant="ghost" size="sm" onClick={() => void fermer()}>
              <Icon name="close" />
              Fermer
            </Bouton>
            <div className="relative flex items-center" data-menu-defiler="">
              <Bouton
                data-testid="selection-defiler"
                variant="ghost"
                size="sm"
                disabled={!defilerActif}
                title={
                  edition.formes.length > 0
                    ? 'Retirez les formes pour faire défiler'
                    : `Faire défiler la page sous la zone et recoller : ${libelleFacon.toLowerCase()}`
                }
                onClick={() => void defiler(facon)}
              >
                <Icon name="swipe_down" />
                Défiler
              </Bouton>
              <Bouton
                data-testid="selection-defiler-menu"
                aria-label="Choisir comment défiler"
                variant="ghost"
                size="icon-sm"
                disabled={!defilerActif}
                onClick={() => setMenuOuvert((o) => !o)}
              >
                <Icon name="expand_more" />
              </Bouton>
              {menuOuvert && (
                <div
                  role="menu"
                  aria-label="Comment défiler"
                  className={cn(
                    'absolute right-0 z-30 min-w-48 rounded-md border border-outline bg-surface p-1 shadow-lg',
                    place.palette === 'bas' ? 'top-9' : 'bottom-9',
                  )}
                >
                  {FACONS.map((x) => (
                    <button
                      key={x.facon}
                      type="button"
                      role="menuitemradio"
                      aria-checked={x.facon === facon}
                      data-testid={`selection-defiler-${x.facon}`}
                      className={cn('flex w-full items-center gap-2 rounded px-2 py-1 text-left text-sm hover:bg-surface-high', x.facon === facon && 'text-primary')}
                      onClick={() => choisirFacon(x.facon)}
                    >
                      <Icon name="check" className={x.facon === facon ? '' : 'invisible'} />
                      {x.libelle}
                    </button>
                  ))}
                </div>
              )}
            </div>
            <Bouton
              data-testid="selection-epingler"
              variant="ghost"
              size="sm"
              title="Enregistrer et garder l'image devant les fenêtres"
              disabled={occupe}
              onClick={() => void terminer(true)}
            >
              <Icon name="push_pin" />
              Épingler
            </Bouton>
            <Bouton data-testid="selection-enregistrer" size="sm" disabled={occupe} onClick={() => void terminer(false)}>
              <Icon name="check" />
              Terminer
            </Bouton>
          </BarreAnnotation>
        </div>
      )}

      {infos !== null && !figee && !filme && (
        <LoupeSelection pointeur={pointeur} lecture={lecture} couleurCopiee={copiee} surLecture={surLecture} />
      )}

      {zone === null && erreur === '' && mode === 'video' && !filme && (
        <div data-testid="selection-mode-video" className="pointer-events-none absolute left-1/2 top-4 -translate-x-1/2 rounded-md bg-black/70 px-3 py-1.5 text-sm text-white">
          Vidéo : tracez la zone, cliquez une fenêtre, ou Entrée pour l'écran entier
        </div>
      )}
      {zone === null && erreur === '' && mode === 'texte' && (
        <div data-testid="selection-mode-texte" className="pointer-events-none absolute left-1/2 top-4 -translate-x-1/2 rounded-md bg-black/70 px-3 py-1.5 text-sm text-white">
          Texte : tracez la zone à lire
        </div>
      )}
      {erreur !== '' && (
        <div
          role="alert"
          data-testid="selection-erreur"
          className="pointer-events-none absolute left-1/2 top-4 z-40 max-w-[80%] -translate-x-1/2 rounded-md bg-error px-3 py-1.5 text-sm text-white"
        >
          {`${erreur} Échap pour fermer.`}
        </div>
      )}
    </div>
  );
}
