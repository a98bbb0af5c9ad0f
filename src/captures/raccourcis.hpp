#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "captures/crochet_souris.hpp"
#include "captures/etat_captures.hpp"
#include "commun/json_strict.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

class Application;

// The six slots, in their fixed order; the index is the slot's identity.
inline constexpr std::array<std::string_view, 6> NOMS_CASES = {"principal", "secondaire", "derniere",
                                                               "texte",     "video",      "ecran"};

Declencheur raccourci_par_defaut(size_t index, bool dev);

// {"type":"clavier","combinaison":"Ctrl+Alt+S"}, "type" first.
std::string declencheur_en_json(const Declencheur& d);
// Nothing for a text that is not such an object (an empty text included).
std::optional<Declencheur> lire_declencheur(std::string_view texte);

// Every operation on the table is called with its lock held.
void enregistrer_raccourci(TableRaccourcis& table, CrochetSouris& crochet, size_t index);
void rendre_raccourci(TableRaccourcis& table, CrochetSouris& crochet, size_t index);
void suspendre_raccourcis(TableRaccourcis& table, CrochetSouris& crochet, bool suspendre);
// The JSON text to store, or the refusal.
Resultat<std::string> ecrire_raccourci(TableRaccourcis& table, CrochetSouris& crochet, size_t index,
                                       const Declencheur& nouveau);
// The six statuses keyed by slot name, in slot order.
JsonOrdonne etats_raccourcis(const TableRaccourcis& table, bool crochet_refuse);

// At set-up, before the workers start: registers the mouse thread's state
// with what each slot starts. `lancer_capture` opens the selection overlay
// in a mode, as the notification-area menu does.
void preparer_raccourcis(Application& app, std::function<void(ModeSelection)> lancer_capture);

// Once, at set-up: starts the mouse thread, registers the six slots from
// the settings, then starts the text reader.
void enregistrer_raccourcis_demarrage(Application& app);
// The main window was destroyed: ends a suspension its settings page left.
void reprendre_raccourcis(Application& app);
// A key press of a registered shortcut, on the main thread.
void traiter_raccourci_global(Application& app, uint32_t identifiant, bool enfoncee);

Resultat<JsonOrdonne> regler_raccourci(Application& app, std::string_view nom_case, std::string_view type,
                                       std::string_view combinaison);
Resultat<JsonOrdonne> suspendre_raccourci(Application& app, bool suspendu);
Resultat<JsonOrdonne> etat_raccourcis(Application& app);

}  // namespace pixomare
