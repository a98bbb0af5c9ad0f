/** The frame of a page without icons: its title only. */
export function CoquilleSimple({ titre }: { titre: string }) {
  return (
    <main className="p-4 text-on-surface">
      <h1 className="text-base">{titre}</h1>
    </main>
  );
}
