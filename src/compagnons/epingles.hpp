#pragma once

#include <optional>
#include <string>

#include "captures/capture.hpp"
#include "commun/resultat.hpp"
#include "compagnons/geometrie_epingle.hpp"

namespace pixomare {

class Application;
class Aiguilleur;

// Opens a pin window for an image capture: at the caller's rectangle at
// 100 %, or centred on the main window's monitor (else the primary one) at
// the zoom that fits. Answers the window's label. From a task or the
// blocking pool, never the main thread's caller.
Resultat<std::string> ouvrir_fenetre_epingle(Application& app, const Capture& capture,
                                             std::optional<CadreEpingle> cadre);

void enregistrer_commandes_epingles(Aiguilleur& aiguilleur);

}  // namespace pixomare
