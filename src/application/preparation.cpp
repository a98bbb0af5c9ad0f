#include "application/preparation.hpp"

#include "application/app_state.hpp"
#include "application/reglages.hpp"

namespace pixomare {

Resultat<void> preparer_application(bool dev, Application& app) {
    const auto dossier = PIX_ESSAYER(preparer_dossier_donnees(app.dossiers(), app.contexte().identifiant));
    auto ouverte = PIX_ESSAYER(ouvrir_base(dossier));
    PIX_VERIFIER(poser_schema(ouverte.base));
    app.etats().enregistrer<AppState>(ouverte.dossier_donnees, std::move(ouverte.base), dev);
    return {};
}

}  // namespace pixomare
