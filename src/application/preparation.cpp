#include "application/preparation.hpp"

#include "application/app_state.hpp"
#include "application/maj/maj.hpp"
#include "application/reglages.hpp"
#include "application/taches_demarrage.hpp"

namespace pixomare {

Resultat<void> preparer_application(bool dev, Application& app) {
    const auto dossier = PIX_ESSAYER(preparer_dossier_donnees(app.dossiers(), app.contexte().identifiant));
    auto ouverte = PIX_ESSAYER(ouvrir_base(dossier));
    PIX_VERIFIER(poser_schema(ouverte.base));
    app.etats().enregistrer<AppState>(ouverte.dossier_donnees, std::move(ouverte.base), dev);
    enregistrer_etat_majs(app);
    demarrer_taches_maj_et_demarrage(app, dev);
    return {};
}

}  // namespace pixomare
