#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "captures/etat_captures.hpp"
#include "commun/json_strict.hpp"
#include "commun/resultat.hpp"
#include "plateforme/ecran.hpp"

namespace pixomare {

class Application;

// Whether a desktop window may be offered on the overlay at all: shown, on
// the current desktop, not ours, not the desktop itself, a frame that is
// not empty, and a tool window only with a title (docks and panels stay).
bool fenetre_offerte(const FenetreBureau& f);

// The windows offered on the overlay's monitor (mx, my, mw, mh), in the
// desktop's order: the offered ones that are not minimised, their frame
// clipped to the monitor in 64 bits; those left with nothing are dropped.
std::vector<FenetreListee> fenetres_sur_moniteur(std::span<const FenetreBureau> fenetres, int32_t mx, int32_t my,
                                                 uint32_t mw, uint32_t mh);

// `captures_selection_infos`: {largeur, hauteur, echelle, delaiMs, mode}.
Resultat<JsonOrdonne> infos_selection(Application& app);
// `captures_selection_prete`: shows and focuses the overlay, measures the
// opening's delay.
Resultat<void> selection_prete(Application& app);
// `captures_selection_fenetres`: the windows offered, stored for the takes.
Resultat<JsonOrdonne> fenetres_selection(Application& app);

// The application name of a listed window; empty when gone. Blocking.
std::string trouver_fenetre(Application& app, uint32_t id);
// The window in the foreground when the overlay opened; none without a
// selection.
std::optional<uint64_t> fenetre_premier_plan_memorisee(Application& app);

}  // namespace pixomare
