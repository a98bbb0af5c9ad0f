import type { ReactNode } from 'react';
import { Icon } from '../commun/Icon';

/** The frame of a page whose interface is not built yet: its icon and title. */
export function Coquille({ titre, icone, children }: { titre: string; icone?: string; children?: ReactNode }) {
  return (
    <main className="flex flex-col gap-2 p-4 text-on-surface">
      <h1 className="flex items-center gap-2 text-base font-semibold">
        {icone !== undefined && <Icon name={icone} size={20} className="text-primary" />}
        {titre}
      </h1>
      {children}
    </main>
  );
}
