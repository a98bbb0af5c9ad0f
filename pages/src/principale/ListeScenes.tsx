import { useState } from 'react';
import { useQuery, useQueryClient } from '@tanstack/react-query';
import {
  dansLeCadre,
  ecouterVideoScenes,
  texteErreur,
  videoSceneRenommer,
  videoSceneSupprimer,
  videoScenes,
} from '../commun/captures-api';
import { resumeScene } from '../commun/mise-en-scene';
import type { Scene } from '../commun/types';
import { Bouton } from '../ui/bouton';
import { useEcoute } from './donnees';
import { LigneErreur, RangeeReglage } from './RangeeReglage';

export const CLE_SCENES = ['video-scenes'] as const;

const ecouterScenes = (g: (rien: null) => void) => ecouterVideoScenes(() => g(null));

function RangeeScene({ scene, relire }: { scene: Scene; relire: () => void }) {
  const [mode, setMode] = useState<'repos' | 'renommer' | 'supprimer'>('repos');
  const [nom, setNom] = useState(scene.nom);
  const [erreur, setErreur] = useState<string | null>(null);

  async function agir(appel: () => Promise<unknown>) {
    setErreur(null);
    try {
      await appel();
    } catch (raison) {
      setErreur(texteErreur(raison));
      return false;
    }
    relire();
    return true;
  }

  async function renommer() {
    if (await agir(() => videoSceneRenommer(scene.id, nom))) setMode('repos');
  }

  const controles =
    mode === 'renommer' ? (
      <>
        <input
          autoFocus
          maxLength={40}
          value={nom}
          aria-label={`Nouveau nom de « ${scene.nom} »`}
          data-testid="settings-scene-nom"
          onChange={(e) => setNom(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter') void renommer();
            if (e.key === 'Escape') {
              e.preventDefault();
              e.stopPropagation();
              setMode('repos');
            }
          }}
          className="h-7 w-48 rounded-md border border-outline bg-surface-high px-2 text-sm outline-none focus-visible:ring-[3px] focus-visible:ring-ring/50"
        />
        <Bouton variant="ghost" size="sm" data-testid="settings-scene-annuler" onClick={() => setMode('repos')}>
          Annuler
        </Bouton>
        <Bouton
          size="sm"
          data-testid="settings-scene-enregistrer"
          disabled={nom.trim() === scene.nom}
          onClick={() => void renommer()}
        >
          Enregistrer
        </Bouton>
      </>
    ) : mode === 'supprimer' ? (
      <>
        <span className="text-sm">Supprimer ?</span>
        <Bouton variant="destructive" size="sm" data-testid="settings-scene-oui" onClick={() => void agir(() => videoSceneSupprimer(scene.id))}>
          Oui
        </Bouton>
        <Bouton variant="ghost" size="sm" data-testid="settings-scene-non" onClick={() => setMode('repos')}>
          Non
        </Bouton>
      </>
    ) : (
      <>
        <Bouton
          variant="ghost"
          size="sm"
          data-testid="settings-scene-renommer"
          onClick={() => {
            setNom(scene.nom);
            setMode('renommer');
          }}
        >
          Renommer
        </Bouton>
        <Bouton variant="ghost" size="sm" data-testid="settings-scene-supprimer" onClick={() => setMode('supprimer')}>
          Supprimer
        </Bouton>
      </>
    );

  return (
    <div data-testid="settings-scene" data-id={scene.id}>
      <RangeeReglage icone="movie" libelle={scene.nom} description={resumeScene(scene)} controles={controles}>
        <LigneErreur testid="settings-scene-erreur" texte={erreur} />
      </RangeeReglage>
    </div>
  );
}

export function ListeScenes() {
  const client = useQueryClient();
  const requete = useQuery({ queryKey: CLE_SCENES, queryFn: videoScenes, enabled: dansLeCadre() });
  const relire = () => void client.invalidateQueries({ queryKey: CLE_SCENES });
  useEcoute(ecouterScenes, relire);
  const liste = requete.data;

  return (
    <div data-testid="settings-scenes">
      {requete.error !== null && <LigneErreur testid="settings-scenes-erreur" texte={texteErreur(requete.error)} />}
      {liste !== undefined && liste.scenes.length === 0 && liste.illisibles.length === 0 && (
        <RangeeReglage
          icone="movie"
          libelle="Scènes"
          description="Aucune scène. « Enregistrer comme scène », dans la mise en scène d'une vidéo, en crée une."
        />
      )}
      {liste?.scenes.map((s) => <RangeeScene key={s.id} scene={s} relire={relire} />)}
      {liste?.illisibles.map((s) => (
        <div key={`illisible-${s.id}`} data-testid="settings-scene" data-id={s.id}>
          <RangeeReglage icone="error" libelle={s.nom} description={`Illisible, ignorée par les menus : ${s.motif}`} />
        </div>
      ))}
    </div>
  );
}
