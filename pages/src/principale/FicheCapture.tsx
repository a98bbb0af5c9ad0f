import { useEffect, useRef, useState } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import { Dialog } from 'radix-ui';
import {
  capturesCopier,
  capturesCopierTexte,
  capturesMontrer,
  capturesNoter,
  capturesRenommer,
  capturesSupprimer,
  confirmer,
  epingleOuvrir,
  texteErreur,
  urlFichierCapture,
  videoGif,
} from '../commun/captures-api';
import { Icon } from '../commun/Icon';
import type { Capture } from '../commun/types';
import { Bouton } from '../ui/bouton';
import { invaliderCaptures } from './donnees';
import { Reedition } from './Reedition';
import { SANS_TITRE, confirmationSuppressionFiche, descriptionCapture, estVideo } from './textes';

const DELAI_NOTE_MS = 500;
const DUREE_RETOUR_MS = 2000;

type Minuterie = ReturnType<typeof setTimeout> | undefined;

export interface ProprietesFiche {
  capture: Capture;
  /** Asked for the editor; a video opens in view mode all the same. */
  edition: boolean;
  surFermer: () => void;
}

export function FicheCapture({ capture: initiale, edition: editionDemandee, surFermer }: ProprietesFiche) {
  const client = useQueryClient();
  const id = initiale.id;
  const [capture, setCapture] = useState(initiale);
  const [edition, setEdition] = useState(editionDemandee && !estVideo(initiale));
  const [erreur, setErreur] = useState<string | null>(null);
  const [retour, setRetour] = useState<string | null>(null);
  const [gifEnCours, setGifEnCours] = useState(false);
  const minuterieRetour = useRef<Minuterie>(undefined);
  const contenu = useRef<HTMLDivElement>(null);

  // The texts live in refs as well: the closing of the sheet reads them after its last render.
  const [titre, setTitre] = useState(initiale.fenetre);
  const titreCourant = useRef(initiale.fenetre);
  const dernierTitre = useRef(initiale.fenetre);
  const [note, setNote] = useState(initiale.note);
  const noteCourante = useRef(initiale.note);
  const derniereNote = useRef(initiale.note);
  const minuterieNote = useRef<Minuterie>(undefined);

  const video = estVideo(capture);

  function montrerRetour(texte: string) {
    setRetour(texte);
    clearTimeout(minuterieRetour.current);
    minuterieRetour.current = setTimeout(() => setRetour(null), DUREE_RETOUR_MS);
  }

  async function agir(appel: () => Promise<unknown>, apres?: () => void): Promise<void> {
    setErreur(null);
    try {
      await appel();
    } catch (raison) {
      setErreur(texteErreur(raison));
      return;
    }
    apres?.();
  }

  const changerTitre = (texte: string) => {
    titreCourant.current = texte;
    setTitre(texte);
  };

  function sauverTitre() {
    const net = titreCourant.current.trim();
    changerTitre(net);
    if (net === dernierTitre.current) return;
    dernierTitre.current = net;
    void agir(
      () => capturesRenommer(id, net),
      () => {
        invaliderCaptures(client);
        montrerRetour('Titre enregistré');
      },
    );
  }

  function sauverNote() {
    clearTimeout(minuterieNote.current);
    const texte = noteCourante.current;
    if (texte === derniereNote.current) return;
    derniereNote.current = texte;
    void agir(
      () => capturesNoter(id, texte),
      () => {
        invaliderCaptures(client);
        montrerRetour('Note enregistrée');
      },
    );
  }

  function changerNote(texte: string) {
    noteCourante.current = texte;
    setNote(texte);
    clearTimeout(minuterieNote.current);
    minuterieNote.current = setTimeout(sauverNote, DELAI_NOTE_MS);
  }

  // On closing, a note typed since the last save is sent once more; its failure has nowhere to show.
  useEffect(
    () => () => {
      clearTimeout(minuterieNote.current);
      clearTimeout(minuterieRetour.current);
      const texte = noteCourante.current;
      if (texte === derniereNote.current) return;
      derniereNote.current = texte;
      capturesNoter(id, texte).then(
        () => invaliderCaptures(client),
        () => undefined,
      );
    },
    [client, id],
  );

  function finirEdition(modifiee: Capture | null) {
    setEdition(false);
    if (modifiee === null) return;
    setCapture(modifiee);
    invaliderCaptures(client);
    montrerRetour('Annotation enregistrée');
  }

  async function supprimer() {
    setErreur(null);
    if (!(await confirmer(confirmationSuppressionFiche(capture)))) return;
    await agir(() => capturesSupprimer(id), surFermer);
  }

  async function enGif() {
    setGifEnCours(true);
    await agir(
      () => videoGif(id),
      () => montrerRetour('GIF copié comme fichier'),
    );
    setGifEnCours(false);
  }

  const url = (chemin: string) => urlFichierCapture(chemin, capture.modifieLe);
  const bulleTexte =
    capture.texte === '' ? 'Aucun texte reconnu' : capture.texte === null ? 'Le texte est peut-être encore en lecture' : undefined;

  return (
    <Dialog.Root
      open
      onOpenChange={(ouverte) => {
        if (!ouverte) surFermer();
      }}
    >
      <Dialog.Portal>
        <Dialog.Overlay className="fixed inset-0 z-40 bg-black/60" />
        <Dialog.Content
          ref={contenu}
          data-testid="capture-fiche"
          onOpenAutoFocus={(e) => {
            e.preventDefault();
            contenu.current?.focus();
          }}
          onEscapeKeyDown={() => changerTitre(dernierTitre.current)}
          className="pxm-entree pxm-scrollbar fixed top-1/2 left-1/2 z-50 flex max-h-[92vh] w-[min(960px,calc(100vw-2rem))] -translate-x-1/2 -translate-y-1/2 flex-col gap-3 overflow-y-auto rounded-xl border border-outline bg-surface p-4 text-on-surface shadow-xl outline-none"
        >
          <div className="flex items-start gap-2">
            <Dialog.Title className="min-w-0 flex-1">
              <input
                type="text"
                value={titre}
                onChange={(e) => changerTitre(e.target.value)}
                onBlur={sauverTitre}
                onKeyDown={(e) => {
                  if (e.key === 'Enter') e.currentTarget.blur();
                }}
                placeholder={SANS_TITRE}
                aria-label="Titre de la capture"
                title="Cliquer pour renommer"
                data-testid="capture-titre"
                className="w-full rounded-md border border-transparent bg-transparent px-1.5 py-1 font-display text-base font-semibold outline-none placeholder:text-muted hover:border-outline focus-visible:border-outline focus-visible:bg-surface-high"
              />
            </Dialog.Title>
            <Dialog.Close asChild>
              <Bouton variant="ghost" size="icon-sm" aria-label="Fermer" title="Fermer">
                <Icon name="close" size={18} />
              </Bouton>
            </Dialog.Close>
          </div>
          {/* The feedback keeps its own place beside the description: the buttons never move. */}
          <div className="flex h-5 items-center gap-3 px-1.5">
            <Dialog.Description className="min-w-0 flex-1 truncate text-xs text-muted">
              {descriptionCapture(capture)}
            </Dialog.Description>
            <span
              data-testid="capture-retour"
              role="status"
              aria-live="polite"
              className="shrink-0 text-sm leading-5 whitespace-nowrap text-primary"
            >
              {retour}
            </span>
          </div>

          {edition ? (
            <Reedition capture={capture} surFin={finirEdition} />
          ) : (
            <>
              {video ? (
                <video
                  data-testid="capture-video"
                  controls
                  preload="metadata"
                  poster={url(capture.rendu)}
                  src={url(capture.origine)}
                  className="max-h-[58vh] w-full rounded-md bg-surface-low"
                />
              ) : (
                <img
                  data-testid="capture-image"
                  src={url(capture.rendu)}
                  alt={capture.fenetre === '' ? "Capture de l'écran" : `Capture de ${capture.fenetre}`}
                  className="max-h-[58vh] w-full rounded-md bg-surface-low object-contain"
                />
              )}
              <textarea
                value={note}
                onChange={(e) => changerNote(e.target.value)}
                onBlur={sauverNote}
                placeholder="Note"
                aria-label="Note de la capture"
                data-testid="capture-note"
                rows={3}
                className="w-full resize-y rounded-md border border-outline bg-surface-high px-2.5 py-2 text-sm outline-none placeholder:text-muted focus-visible:ring-[3px] focus-visible:ring-ring/50"
              />
              <div className="flex flex-wrap items-center gap-2">
                <Bouton
                  variant="secondary"
                  data-testid="capture-copier"
                  title={video ? 'Copier le fichier : Ctrl+V le dépose dans une messagerie ou un dossier' : undefined}
                  onClick={() => void agir(() => capturesCopier(id), () => montrerRetour(video ? 'Fichier copié' : 'Copiée'))}
                >
                  <Icon name="content_copy" size={16} />
                  {video ? 'Copier le fichier' : 'Copier'}
                </Bouton>
                {video && (
                  <Bouton
                    variant="ghost"
                    data-testid="capture-gif"
                    disabled={gifEnCours}
                    title="Les 30 premières secondes au plus, 800 px de large : le GIF est copié comme fichier"
                    onClick={() => void enGif()}
                  >
                    {gifEnCours ? (
                      <>
                        <Icon name="progress_activity" size={16} className="animate-spin" />
                        GIF en cours
                      </>
                    ) : (
                      <>
                        <Icon name="gif_box" size={16} />
                        Enregistrer en GIF
                      </>
                    )}
                  </Bouton>
                )}
                {!video && (
                  <>
                    {/* A disabled button shows no tooltip: its wrapper carries it. */}
                    <span title={bulleTexte}>
                      <Bouton
                        variant="ghost"
                        data-testid="copier-texte"
                        disabled={capture.texte === ''}
                        onClick={() => void agir(() => capturesCopierTexte(id), () => montrerRetour('Texte copié'))}
                      >
                        <Icon name="text_fields" size={16} />
                        Copier le texte
                      </Bouton>
                    </span>
                    <Bouton variant="ghost" data-testid="capture-epingler" onClick={() => void agir(() => epingleOuvrir(id))}>
                      <Icon name="push_pin" size={16} />
                      Épingler
                    </Bouton>
                  </>
                )}
                <Bouton variant="ghost" data-testid="capture-dossier" onClick={() => void agir(() => capturesMontrer(id))}>
                  <Icon name="folder_open" size={16} />
                  Ouvrir le dossier
                </Bouton>
                {!video && (
                  <Bouton
                    variant="ghost"
                    data-testid="capture-modifier"
                    onClick={() => {
                      setErreur(null);
                      setEdition(true);
                    }}
                  >
                    <Icon name="draw" size={16} />
                    Modifier l'annotation
                  </Bouton>
                )}
                <Bouton
                  variant="destructive"
                  data-testid="capture-supprimer"
                  className="ml-auto"
                  onClick={() => void supprimer()}
                >
                  <Icon name="delete" size={16} />
                  Supprimer
                </Bouton>
              </div>
            </>
          )}
          {erreur !== null && (
            <div
              role="alert"
              data-testid="capture-erreur"
              className="rounded-md border border-error/50 bg-error/10 px-3 py-2 text-sm break-words whitespace-pre-wrap text-error"
            >
              {erreur}
            </div>
          )}
        </Dialog.Content>
      </Dialog.Portal>
    </Dialog.Root>
  );
}
