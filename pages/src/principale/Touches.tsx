import { touchesAffichees } from './touches';

/** A combination as key caps. */
export function Touches({ combinaison }: { combinaison: string }) {
  return (
    <span className="inline-flex items-center gap-1">
      {touchesAffichees(combinaison).map((touche, i) => (
        <kbd
          key={i}
          className="rounded border border-outline bg-surface-high px-1.5 py-px text-[11px] leading-4 text-on-surface"
        >
          {touche}
        </kbd>
      ))}
    </span>
  );
}
