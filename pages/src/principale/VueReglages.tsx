import type { ReactNode } from 'react';
import { useQueryClient } from '@tanstack/react-query';
import {
  capturesDossier,
  capturesOuvrirDossier,
  demarrageLire,
  demarrageRegler,
  ecouterVignettesReglage,
  videoDossier,
  videoOuvrirDossier,
  videoReglages,
  videoRegler,
  vignettesActiver,
  vignettesActives,
  vignettesAvecPastille,
  vignettesRangerAvecPastille,
} from '../commun/captures-api';
import { useEcoute } from './donnees';
import { InterrupteurReglage } from './InterrupteurReglage';
import { ListeScenes } from './ListeScenes';
import { RangeeDossier } from './RangeeDossier';
import { RangeeMaj, VERSION } from './RangeeMaj';
import { RangeeRaccourcis } from './RangeeRaccourcis';
import { Section } from './Section';

const CLE_VIGNETTES = ['vignettes-actives'] as const;

const lireCurseur = async () => (await videoReglages()).curseur;
async function ecrireCurseur(curseur: boolean) {
  const reglages = await videoReglages();
  return (await videoRegler({ ...reglages, curseur })).curseur;
}

function Groupe({ titre, note, children }: { titre: string; note: string; children: ReactNode }) {
  return (
    <section aria-label={titre} className="flex flex-col gap-2">
      <div className="flex items-baseline justify-between px-1">
        <h2 className="text-xs font-semibold tracking-wider text-on-surface-variant uppercase">{titre}</h2>
        <span className="text-xs text-muted">{note}</span>
      </div>
      <div className="divide-y divide-outline rounded-xl border border-outline bg-surface">{children}</div>
    </section>
  );
}

export function VueReglages() {
  const client = useQueryClient();
  useEcoute(ecouterVignettesReglage, (actif: boolean) => client.setQueryData(CLE_VIGNETTES, actif));

  return (
    <Section titre="Réglages">
      <div className="mx-auto flex max-w-3xl flex-col gap-6 p-6">
        <Groupe titre="Capture" note="Application immédiate">
          <RangeeRaccourcis />
          <InterrupteurReglage
            id="settings-vignettes"
            defaut
            icone="photo_library"
            libelle="Vignette flottante après une capture"
            description="Garde les dernières captures près de la pastille, à recopier ou à glisser."
            cle={CLE_VIGNETTES}
            lire={vignettesActives}
            ecrire={vignettesActiver}
          />
          <InterrupteurReglage
            id="settings-vignettes-avec-pastille"
            defaut={false}
            icone="visibility_off"
            libelle="Ranger les vignettes avec la pastille"
            description="Ranger la pastille dans la zone de notification cache aussi la pile. Une capture fait revenir les deux."
            cle={['vignettes-avec-pastille']}
            lire={vignettesAvecPastille}
            ecrire={vignettesRangerAvecPastille}
          />
          <RangeeDossier
            id="settings-dossier"
            libelle="Dossier des captures"
            lire={capturesDossier}
            ouvrir={capturesOuvrirDossier}
            changeable
          />
        </Groupe>
        <Groupe titre="Application" note="Application immédiate">
          <InterrupteurReglage
            id="settings-demarrage"
            defaut
            icone="power_settings_new"
            libelle="Lancer Pixomare avec la session"
            description="Pixomare démarre à l'ouverture de la session, prêt à capturer."
            cle={['demarrage']}
            lire={demarrageLire}
            ecrire={demarrageRegler}
          />
          <RangeeMaj />
        </Groupe>
        <Groupe titre="Vidéo" note="Pour le prochain enregistrement">
          <InterrupteurReglage
            id="settings-video-curseur"
            defaut
            icone="arrow_selector_tool"
            libelle="Curseur visible"
            description="La flèche de la souris apparaît dans la vidéo."
            cle={['video-reglages', 'curseur']}
            lire={lireCurseur}
            ecrire={ecrireCurseur}
          />
          <RangeeDossier id="settings-video-dossier" libelle="Dossier des vidéos" lire={videoDossier} ouvrir={videoOuvrirDossier} />
          <ListeScenes />
        </Groupe>
        <p data-testid="settings-version" className="text-center text-xs text-muted">
          Pixomare {VERSION}
        </p>
      </div>
    </Section>
  );
}
