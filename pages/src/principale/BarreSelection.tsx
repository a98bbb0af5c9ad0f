import { cn } from '../commun/classes';
import { Icon } from '../commun/Icon';
import { Bouton } from '../ui/bouton';
import { compteSelectionnees } from './textes';

export interface ProprietesBarreSelection {
  nombre: number;
  toutCoche: boolean;
  /** The number of captures just copied, while the button says so. */
  copiees: number | null;
  surToutSelectionner: () => void;
  surCopier: () => void;
  surSupprimer: () => void;
  surAnnuler: () => void;
  /** Kept in place but unseen while nothing is ticked, so that the grid never moves under the pointer. */
  cachee?: boolean;
}

export function BarreSelection({
  nombre,
  toutCoche,
  copiees,
  surToutSelectionner,
  surCopier,
  surSupprimer,
  surAnnuler,
  cachee = false,
}: ProprietesBarreSelection) {
  return (
    <div
      data-testid="selection-barre"
      aria-hidden={cachee || undefined}
      inert={cachee || undefined}
      className={cn(
        'sticky top-0 z-10 flex flex-wrap items-center gap-2 border-b border-outline bg-surface px-4 py-2',
        cachee && 'invisible',
      )}
    >
      <span data-testid="selection-compte" className="mr-2 text-sm font-medium">
        {compteSelectionnees(nombre)}
      </span>
      <Bouton variant="ghost" size="sm" disabled={toutCoche} onClick={surToutSelectionner}>
        Tout sélectionner
      </Bouton>
      <Bouton
        variant="secondary"
        size="sm"
        title="Copier les fichiers et leurs chemins : Ctrl+V les dépose dans un dossier, une messagerie ou un champ de texte"
        onClick={surCopier}
      >
        <Icon name="content_copy" size={16} />
        {copiees === null ? 'Copier' : copiees > 1 ? 'Copiées' : 'Copiée'}
      </Bouton>
      <Bouton variant="destructive" size="sm" onClick={surSupprimer}>
        <Icon name="delete" size={16} />
        Supprimer
      </Bouton>
      <Bouton variant="ghost" size="sm" onClick={surAnnuler}>
        Annuler
      </Bouton>
    </div>
  );
}
