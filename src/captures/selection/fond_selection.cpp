#include "captures/selection/fond_selection.hpp"

#include <memory>

#include "contexte/application.hpp"
#include "captures/etat_captures.hpp"
#include "plateforme/png.hpp"

namespace pixomare {

Resultat<std::vector<uint8_t>> lire_fond_selection(Application& app) {
    std::shared_ptr<const EcranFige> fige;
    {
        auto g = app.etat<EtatCaptures>().selection.verrouiller();
        if (!g) return Erreur(ETAT_CAPTURES_INCOHERENT);
        if (!**g) return Erreur("Aucune capture en cours.");
        fige = (***g).fige;
    }
    // Asked while the opening still grabs the screen: the page loads beside it.
    const std::shared_ptr<const ImageRgba> image = fige ? fige->attendre().image : nullptr;
    // Encoded outside the lock: the picture is shared and never changes.
    if (!image || image->largeur == 0 || image->hauteur == 0 || image->pixels.size() != image->octets())
        return Erreur("L'image figée de l'écran est illisible.");
    auto png = encoder_png(*image);
    if (!png) return Erreur("L'image figée de l'écran est illisible : " + png.error());
    return png;
}

}  // namespace pixomare
