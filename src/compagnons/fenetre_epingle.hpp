#pragma once

#include <string>

#include "commun/resultat.hpp"
#include "compagnons/etat_epingles.hpp"
#include "plateforme/fenetres.hpp"

namespace pixomare {

// Window work of the pins, over the windows interface alone. Every function
// here runs on the main thread.

// The window options of a pin: borderless, on top, transparent, out of the
// taskbar, focusable by a click but shown without taking the focus.
OptionsFenetre options_fenetre_epingle(const std::string& label, const CadreEpingle& cadre, double echelle);

// Moves the window, then sizes it; the first failure stops.
// "Épingle impossible à placer : {e}"
Resultat<void> erreur_placement_epingle(Fenetres& fenetres, const std::string& label, const CadreEpingle& cadre);

// Takes the next label, registers the entry, builds the window, follows its
// events, places it and shows it on top. A failed build leaves no entry; a
// failed placement destroys the window, whose end removes the entry.
Resultat<std::string> construire_epingle(EtatEpingles& etat, Fenetres& fenetres, Epingle entree);

// One event of a pin window: moves and non-empty sizes update the entry,
// the end removes it. A poisoned registry ignores the event.
void suivre_fenetre_epingle(EtatEpingles& etat, Fenetres& fenetres, const std::string& label, EvenementFenetre e);

// The zoom of one pin computed and stored; the window is placed by the
// caller, outside the lock. "Cette épingle n'existe plus."
Resultat<ZoomEpingle> zoomer_entree(EtatEpingles& etat, const std::string& label, double pourcent, double ancre_x,
                                    double ancre_y);

}  // namespace pixomare
