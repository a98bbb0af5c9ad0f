import type { ReactNode, Ref } from 'react';

/** A view's frame: named for assistive technology, an optional actions bar, then its scrolling area. */
export function Section({
  titre,
  actions,
  children,
  refDefilement,
}: {
  titre: string;
  actions?: ReactNode;
  children: ReactNode;
  refDefilement?: Ref<HTMLDivElement>;
}) {
  return (
    <section aria-label={titre} className="flex min-h-0 flex-1 flex-col">
      {actions !== undefined && (
        <div className="flex flex-wrap items-center gap-3 border-b border-outline px-4 py-2.5">{actions}</div>
      )}
      <div ref={refDefilement} className="pxm-scrollbar min-h-0 flex-1 overflow-y-auto">{children}</div>
    </section>
  );
}
