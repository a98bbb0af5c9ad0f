#pragma once

#include <cstdint>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "commun/resultat.hpp"

namespace pixomare {

class Application;
class Aiguilleur;
class GlisserFichier;

// What a card carries out: the capture's file (its rendered image, or a
// video's own file) and the thumbnail's bytes, drawn under the pointer.
struct FichierGlisse {
    std::filesystem::path fichier;
    std::vector<uint8_t> apercu;
};

// How a drag ended, counted from the moment it started on the main thread.
struct FinGlisser {
    bool depose = false;
    uint64_t duree_ms = 0;
};

// The one outcome of a drag, sent from the main thread to the waiting side.
using EnvoiGlisser = std::shared_ptr<std::promise<Resultat<FinGlisser>>>;

// Blocking: the capture's record and its thumbnail, read at once.
Resultat<FichierGlisse> preparer_fichier_glisser(Application& app, int64_t id);

// Main thread: starts the drag out of the window `label` and sends its
// outcome once it ends. No drag source at all sends a failure.
void lancer_glisser(GlisserFichier* source, const std::string& label, FichierGlisse glisse, EnvoiGlisser envoi);

// Blocking: the outcome, or "Le glisser s'est interrompu." when the
// sending side went without sending.
Resultat<FinGlisser> attendre_glisser(std::future<Resultat<FinGlisser>>& attente);

// `vignette_glisser`.
void enregistrer_glisser_vignette(Aiguilleur& aiguilleur);

}  // namespace pixomare
