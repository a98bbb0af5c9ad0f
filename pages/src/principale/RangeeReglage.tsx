import { useEffect, useRef, useState, type ReactNode } from 'react';
import { cn } from '../commun/classes';
import { Icon } from '../commun/Icon';
import { Bouton } from '../ui/bouton';

export const DUREE_ENREGISTRE_MS = 2000;

export interface ProprietesRangee {
  icone: string;
  libelle: string;
  description: ReactNode;
  /** The value differs from its default: a dot before the label. */
  modifie?: boolean;
  /** Offered with `modifie`: writes the default back. */
  surDefaut?: () => void;
  controles?: ReactNode;
  testid?: string;
  children?: ReactNode;
}

/** A settings row: icon, label and description, controls on the right, then its own messages. */
export function RangeeReglage({ icone, libelle, description, modifie, surDefaut, controles, testid, children }: ProprietesRangee) {
  return (
    <div data-testid={testid} className="flex flex-col gap-1.5 px-4 py-3">
      <div className="flex items-center gap-3">
        <Icon name={icone} size={20} className="shrink-0 text-on-surface-variant" />
        <div className="min-w-0 flex-1">
          <div className="flex items-center gap-1.5 text-sm font-medium">
            {modifie === true && (
              <span title="Valeur différente du défaut" className="size-1.5 shrink-0 rounded-full bg-primary" />
            )}
            {libelle}
          </div>
          <div className="text-xs break-words text-muted">{description}</div>
        </div>
        {modifie === true && surDefaut !== undefined && (
          <Bouton variant="ghost" size="icon-sm" title="Revenir au défaut" aria-label="Revenir au défaut" onClick={surDefaut}>
            <Icon name="undo" size={16} />
          </Bouton>
        )}
        <div className="flex shrink-0 items-center gap-2">{controles}</div>
      </div>
      {children}
    </div>
  );
}

export function LigneErreur({ testid, texte }: { testid: string; texte: string | null }) {
  if (texte === null) return null;
  return (
    <p role="alert" data-testid={testid} className="pl-8 text-xs break-words whitespace-pre-wrap text-error">
      {texte}
    </p>
  );
}

/** "Enregistré" for two seconds after each call of `montrer`. */
export function useEnregistre(): [boolean, () => void] {
  const [visible, setVisible] = useState(false);
  const minuterie = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(minuterie.current), []);
  const montrer = () => {
    setVisible(true);
    clearTimeout(minuterie.current);
    minuterie.current = setTimeout(() => setVisible(false), DUREE_ENREGISTRE_MS);
  };
  return [visible, montrer];
}

export function Interrupteur({
  testid,
  libelle,
  valeur,
  disabled,
  onClick,
}: {
  testid: string;
  libelle: string;
  valeur: boolean | undefined;
  disabled: boolean;
  onClick: () => void;
}) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={valeur === true}
      aria-label={libelle}
      data-testid={testid}
      disabled={disabled}
      onClick={onClick}
      className={cn(
        'relative h-5 w-9 shrink-0 rounded-full transition-colors disabled:opacity-50',
        valeur === true ? 'bg-primary' : 'bg-surface-highest',
      )}
    >
      <span
        className={cn(
          'absolute top-0.5 left-0.5 size-4 rounded-full bg-white transition-transform',
          valeur === true && 'translate-x-4',
        )}
      />
    </button>
  );
}
