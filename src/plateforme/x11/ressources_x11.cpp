/*
 * Turns resource-manager text into a display scale: each line is split at its first colon, the
 * trimmed key is compared with `Xft.dpi`, and the whole trimmed value must parse as a double.
 */
#include "plateforme/x11/ressources_x11.hpp"

#include <charconv>
#include <cmath>
#include <optional>

#include "commun/texte.hpp"

namespace pixomare {

double echelle_depuis_ressources(std::string_view ressources) {
    std::optional<double> dpi;
    while (!ressources.empty()) {
        const auto fin = ressources.find('\n');
        std::string_view ligne = ressources.substr(0, fin);
        // With no newline left, this line was the last one, so the view is emptied and the loop
        // ends.
        ressources = fin == std::string_view::npos ? std::string_view{} : ressources.substr(fin + 1);
        const auto deux_points = ligne.find(':');
        if (deux_points == std::string_view::npos) continue;
        // Lines with another key leave the value found so far untouched.
        if (rogner_espaces_tabulations(ligne.substr(0, deux_points)) != "Xft.dpi") continue;
        const auto valeur = rogner_espaces_tabulations(ligne.substr(deux_points + 1));
        double d = 0;
        const auto [p, ec] = std::from_chars(valeur.data(), valeur.data() + valeur.size(), d);
        // The last entry wins, as in a resource database.
        dpi = (ec == std::errc() && p == valeur.data() + valeur.size()) ? std::optional(d) : std::nullopt;
    }
    // For example, `Xft.dpi: 144` gives 144 / 96 = 1.5, and a later `Xft.dpi: 96x` clears it back
    // to 1.0.
    if (!dpi || !std::isfinite(*dpi) || *dpi <= 0) return 1.0;
    return *dpi / 96.0;
}

}  // namespace pixomare
