/*
 * Copies captures to the clipboard. A single image is copied as its rendered PNG data and a video
 * as its file. Several captures are copied as quoted path text together with a file list.
 * fichier_montre chooses the stored path that stands for a capture.
 */
#include "captures/copies.hpp"

#include <memory>
#include <string>

#include "captures/capture.hpp"
#include "captures/fichiers_capture.hpp"
#include "captures/presse_papiers.hpp"

namespace pixomare {

// A nonzero duree_ms marks a video, whose origin file is used; any other capture uses its rendered
// file.
const std::string& fichier_montre(const Capture& c) { return c.duree_ms ? c.origine : c.rendu; }

Resultat<void> copier_capture_image(Application& app, int64_t id) {
    const auto capture = PIX_ESSAYER(lire_capture(app, id));
    if (capture.duree_ms) return copier_fichier_presse_papiers(app, capture.origine);
    auto png = PIX_ESSAYER(lire_png_fichier(capture.rendu));
    return copier_png(app, std::make_shared<const std::vector<uint8_t>>(std::move(png)));
}

Resultat<void> copier_captures_fichiers(Application& app, const std::vector<int64_t>& ids) {
    std::vector<std::string> chemins;
    for (const int64_t id : ids) {
        const auto capture = PIX_ESSAYER(lire_capture(app, id));
        chemins.push_back(fichier_montre(capture));
    }
    if (chemins.empty()) return Erreur("Aucune capture choisie.");
    std::string texte;
    std::vector<std::filesystem::path> fichiers;
    for (const auto& c : chemins) {
        // The separator goes only between entries: paths a and b give the text "a" CR LF "b".
        if (!texte.empty()) texte += "\r\n";
        texte += '"' + c + '"';
        fichiers.emplace_back(c);
    }
    return copier_texte_et_fichiers(app, std::move(texte), std::move(fichiers));
}

}  // namespace pixomare
