/*
 * Runs each clipboard copy as a job on the main thread through the runtime. Its error, or any
 * exception thrown while posting or waiting, becomes one failure labelled with what was being
 * copied. Each lambda captures the Application by reference and its data by copy or move. The
 * exception is copier_texte, which keeps only a view of the text.
 */
#include "captures/presse_papiers.hpp"

#include <string>

#include "contexte/application.hpp"

namespace pixomare {
namespace {

template <class F>
Resultat<void> sur_le_fil_principal(Application& app, std::string_view quoi, F copie) {
    try {
        // Both the runtime's failure and the clipboard's own error come back through r, because
        // sur_main returns the job's result.
        if (auto r = app.runtime().sur_main(std::move(copie)); !r) return Echec(quoi, r.error());
        return {};
    } catch (...) {
        return Echec(quoi, texte_interruption(std::current_exception()));
    }
}

}  // namespace

Resultat<void> copier_texte(Application& app, std::string_view texte) {
    return sur_le_fil_principal(app, "Copie dans le presse-papiers",
                                [&app, texte] { return app.presse_papiers().copier_texte(texte); });
}

Resultat<void> copier_png(Application& app, std::shared_ptr<const std::vector<uint8_t>> png) {
    return sur_le_fil_principal(app, "Copie dans le presse-papiers", [&app, png = std::move(png)]() mutable {
        return app.presse_papiers().copier_png(std::move(png));
    });
}

Resultat<void> copier_fichier_presse_papiers(Application& app, const std::filesystem::path& chemin) {
    return sur_le_fil_principal(app, "Copie du fichier dans le presse-papiers",
                                [&app, chemin] { return app.presse_papiers().copier_fichier(chemin); });
}

Resultat<void> copier_texte_et_fichiers(Application& app, std::string texte,
                                        std::vector<std::filesystem::path> chemins) {
    return sur_le_fil_principal(app, "Copie des captures dans le presse-papiers",
                                [&app, texte = std::move(texte), chemins = std::move(chemins)] {
                                    return app.presse_papiers().copier_texte_et_fichiers(texte, chemins);
                                });
}

}  // namespace pixomare
