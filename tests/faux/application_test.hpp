#pragma once

#include <functional>
#include <future>
#include "outils/processus.hpp"
#include <memory>

#include "contexte/app_state.hpp"
#include "application/abonnements.hpp"
#include "contexte/application.hpp"
#include "application/schema.hpp"
#include "contexte/reglages.hpp"
#include "captures/etat_captures.hpp"
#include "faux/asset_faux.hpp"
#include "faux/choix_dossier_faux.hpp"
#include "faux/boucle_fausse.hpp"
#include "faux/dossiers_faux.hpp"
#include "faux/environnement_faux.hpp"
#include "faux/evenements_faux.hpp"
#include "faux/fenetres_fausses.hpp"
#include "faux/presse_papiers_faux.hpp"
#include "outils/dossier_temp.hpp"

namespace pixomare::test {

// An Application over fakes, with a real database in a temp folder.
struct ApplicationDeTest {
    DossierTemp dossier;
    EnvironnementFaux env;
    DossiersFaux dossiers;
    BoucleFausse boucle;
    EvenementsFaux evenements;
    FenetresFausses fenetres;
    AssetFaux asset;
    PressePapiersFaux presse_papiers;
    ChoixDossierFaux choix_dossier;
    std::unique_ptr<Application> app;

    // ajuster: changes the build-time context before the application exists.
    explicit ApplicationDeTest(bool avec_base = true, bool dev = false,
                               const std::function<void(ContexteApplication&)>& ajuster = {}) {
        dossiers.d_donnees = dossier / "donnees";
        dossiers.d_images = dossier / "images";
        dossiers.d_videos = dossier / "videos";
        ContexteApplication c;
        c.identifiant = "fr.talvene.pixomare";
        c.nom_produit = "Pixomare";
        c.version = "0.24.0";
        if (ajuster) ajuster(c);
        app = std::make_unique<Application>(std::move(c), env, dossiers, boucle);
        abonner_modules(*app);
        app->definir_evenements(evenements);
        app->definir_fenetres(fenetres);
        app->definir_asset(asset);
        app->definir_presse_papiers(presse_papiers);
        app->definir_choix_dossier(choix_dossier);
        if (avec_base) {
            auto d = preparer_dossier_donnees(dossiers, "fr.talvene.pixomare");
            auto o = ouvrir_base(*d);
            if (!o || !poser_schema(o->base)) throw std::runtime_error("base de test");
            app->etats().enregistrer<AppState>(o->dossier_donnees, std::move(o->base), dev);
        }
    }

    // The capture state, its folder set as the set-up would.
    EtatCaptures& avec_captures(const std::filesystem::path& dossier_captures) {
        auto& etat = app->etats().enregistrer<EtatCaptures>();
        **etat.dossier.verrouiller() = dossier_captures;
        return etat;
    }

    // Runs fn on the blocking pool, as the program does, pumping the main
    // loop meanwhile so that work posted to the main thread runs.
    template <class F>
    auto en_tache(F fn) {
        auto futur = app->runtime().bloquant(std::move(fn));
        while (futur.wait_for(std::chrono::milliseconds(2)) != std::future_status::ready) boucle.pomper();
        return futur.get();
    }

    // Calls a command the way a page would and waits for its answer.
    Resultat<Reponse> appeler(const std::string& nom, Json args = Json::object(),
                              const std::string& label = "principale") {
        auto promesse = std::make_shared<std::promise<Resultat<Reponse>>>();
        auto futur = promesse->get_future();
        AppelCommande appel{nom, std::move(args), label,
                            [promesse](Resultat<Reponse> r) { promesse->set_value(std::move(r)); }};
        if (!app->commandes().aiguiller(*app, std::move(appel))) return Erreur(texte_commande_absente(nom));
        while (futur.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) boucle.pomper();
        return futur.get();
    }
};

// The JSON of an answer, for assertions.
inline JsonOrdonne json_de(const Resultat<Reponse>& r) {
    if (const auto* ecrit = std::get_if<JsonEcrit>(&*r)) return JsonOrdonne::parse(ecrit->valeur());
    return std::get<JsonOrdonne>(*r);
}

}  // namespace pixomare::test
