#include "application/demarrage.hpp"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "application/abonnements.hpp"
#include "contexte/application.hpp"
#include "application/commandes/enregistrement.hpp"
#include "contexte/instance.hpp"
#include "application/preparation.hpp"
#include "contexte/reglages.hpp"
#include "plateforme/explorateur.hpp"
#include "plateforme/instance_unique.hpp"
#include "plateforme/presse_papiers.hpp"
#include "plateforme/programme.hpp"

namespace pixomare {
namespace {

[[noreturn]] void echec_demarrage(const std::string& cause) {
    std::fprintf(stderr, "Pixomare n'a pas pu démarrer: %s\n", cause.c_str());
    terminer_processus(1);
}

void sur_seconde_instance(Application& app, SecondLancement) {
    // Arguments and working folder are ignored on purpose.
    app.runtime().poster_main([&app] { app.sur_seconde_instance(); });
}

}  // namespace

void run(int argc, char** argv, const FabriqueHote& fabrique_hote) {
    Environnement& env = environnement_processus();
    const auto dev = lire_instance(env);
    if (!dev) {
        std::fprintf(stderr, "%s\n", dev.error().c_str());
        terminer_processus(2);
    }
    if (*dev) preparer_environnement_dev(env);

    ContexteApplication contexte = creer_contexte();
    if (*dev) contexte.identifiant += "-dev";

    const DossiersConnus& dossiers = dossiers_du_systeme();
    auto boucle = creer_boucle_principale();
    auto app = std::make_unique<Application>(std::move(contexte), env, dossiers, *boucle);

    auto dossier_cle = dossier_de_session(dossiers, app->contexte().identifiant);
    if (!dossier_cle) echec_demarrage(dossier_cle.error());
    SecondLancement moi;
    for (int i = 0; i < argc; ++i) moi.arguments.emplace_back(argv[i]);
    std::error_code e;
    moi.dossier_courant = std::filesystem::current_path(e).string();
    auto instance = creer_instance_unique(*dossier_cle, app->contexte().identifiant);
    Application* brut = app.get();
    auto issue = instance->acquerir(moi, [brut](SecondLancement s) { sur_seconde_instance(*brut, std::move(s)); });
    if (!issue) echec_demarrage(issue.error());
    if (*issue == InstanceUnique::Issue::deja_lancee) terminer_processus(0);
    // Read now: once an update has replaced the file, the system names the
    // running program "(deleted)".
    if (auto programme = chemin_programme()) {
        app->definir_relance([instance = instance.get(), programme = *programme, arguments = moi.arguments] {
            // Released first, or the new process would hand over to this one.
            instance->liberer();
            if (auto r = lancer_programme(programme, arguments); !r)
                std::fprintf(stderr, "nouvelle version non démarrée : %s\n", r.error().c_str());
        });
    }

    // The toolkit starts on this thread, before any window and before the
    // set-up, which builds the first ones.
    auto hote = fabrique_hote(*app);
    if (!hote) echec_demarrage(hote.error());
    auto presse_papiers = creer_presse_papiers();
    app->definir_presse_papiers(*presse_papiers);
    auto explorateur = creer_explorateur();
    app->definir_explorateur(*explorateur);

    auto services_ecran = creer_services_ecran_x11();
    app->definir_ecran(*services_ecran.moniteurs, *services_ecran.ecran);
    auto raccourcis = creer_raccourcis_x11();
    if (raccourcis) app->definir_raccourcis_globaux(**raccourcis);
    else std::fprintf(stderr, "raccourcis globaux indisponibles : %s\n", raccourcis.error().c_str());

    enregistrer_toutes_les_commandes(app->commandes());
    abonner_modules(*app);
    if (auto r = preparer_application(*dev, *app); !r) echec_demarrage(r.error());

    const int code = boucle->executer();
    terminer_processus(code);
}

}  // namespace pixomare
