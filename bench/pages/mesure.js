const hote = window.__PIXOMARE__;

// Round trips in batches: the page's clock is too coarse for one call.
async function allersRetours(nom, lots, parLot) {
  const moyennes = [];
  for (let l = 0; l < lots; l++) {
    const t0 = performance.now();
    for (let i = 0; i < parLot; i++) await hote.invoke(nom, { i });
    moyennes.push((performance.now() - t0) / parLot);
  }
  moyennes.sort((a, b) => a - b);
  return { mediane: moyennes[Math.floor(lots / 2)], p90: moyennes[Math.floor(lots * 0.9)] };
}

// Reported once the first frame is on screen.
requestAnimationFrame(() =>
  requestAnimationFrame(async () => {
    await hote.invoke("captures_lister", { pret: hote.label });
    if (location.hash !== "#mesure") return;
    for (let i = 0; i < 200; i++) await hote.invoke("captures_lister", { i });
    const tache = await allersRetours("captures_lister", 200, 20);
    const synchrone = await allersRetours("captures_selection_arreter", 200, 20);
    await hote.invoke("captures_noter", { tache, synchrone });
  }),
);
