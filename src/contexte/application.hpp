#pragma once

#include <functional>
#include <memory>

#include "contexte/avis.hpp"
#include "contexte/commandes/aiguilleur.hpp"
#include "contexte/contexte.hpp"
#include "contexte/etats.hpp"
#include "commun/runtime.hpp"
#include "plateforme/asset.hpp"
#include "plateforme/boucle.hpp"
#include "plateforme/choix_dossier.hpp"
#include "plateforme/dossiers.hpp"
#include "plateforme/ecran.hpp"
#include "plateforme/environnement.hpp"
#include "plateforme/evenements.hpp"
#include "plateforme/explorateur.hpp"
#include "plateforme/fenetres.hpp"
#include "plateforme/glisser_fichier.hpp"
#include "plateforme/menus.hpp"
#include "plateforme/presse_papiers.hpp"
#include "plateforme/raccourcis_globaux.hpp"

namespace pixomare {

// The application handle every part of the program receives: its context,
// its managed states, the command table, the runtime and the platform
// services. The host plugs its services in before the set-up runs; until
// then events go nowhere and no folder is granted.
class Application {
public:
    Application(ContexteApplication contexte, Environnement& env, const DossiersConnus& dossiers,
                BouclePrincipale& boucle);
    ~Application();

    const ContexteApplication& contexte() const { return m_contexte; }
    Environnement& environnement() const { return m_env; }
    const DossiersConnus& dossiers() const { return m_dossiers; }
    Runtime& runtime() { return m_runtime; }
    EtatsGeres& etats() { return m_etats; }
    template <class T>
    T& etat() const {
        return m_etats.obtenir<T>();
    }
    Aiguilleur& commandes() { return m_commandes; }
    // What the domains tell or ask the modules above them; wired at set-up.
    Avis& avis() { return m_avis; }
    Evenements& evenements() const { return *m_evenements; }
    PorteeAsset& asset() const { return *m_asset; }
    // Refuses every copy until the host provides the clipboard.
    PressePapiers& presse_papiers() const { return *m_presse_papiers; }
    // Refuses until the host provides the toolkit's dialog.
    ChoixDossier& choix_dossier() const { return *m_choix_dossier; }
    // Null until the host provides windows.
    Fenetres* fenetres() const { return m_fenetres; }
    // Null until the host provides the desktop's file manager.
    Explorateur* explorateur() const { return m_explorateur; }
    // Null until the host provides the notification area.
    Menus* menus() const { return m_menus; }
    // Null until the host provides the desktop's file drag.
    GlisserFichier* glisser_fichier() const { return m_glisser_fichier; }
    // Until the platform provides them, every question fails.
    Moniteurs& moniteurs() const { return *m_moniteurs; }
    Ecran& ecran() const { return *m_ecran; }
    // Refuses every shortcut until the platform provides them.
    RaccourcisGlobaux& raccourcis_globaux() const { return *m_raccourcis; }

    void definir_evenements(Evenements& e) { m_evenements = &e; }
    void definir_asset(PorteeAsset& a) { m_asset = &a; }
    void definir_fenetres(Fenetres& f) { m_fenetres = &f; }
    void definir_explorateur(Explorateur& e) { m_explorateur = &e; }
    void definir_menus(Menus& m) { m_menus = &m; }
    void definir_glisser_fichier(GlisserFichier& g) { m_glisser_fichier = &g; }
    void definir_presse_papiers(PressePapiers& p) { m_presse_papiers = &p; }
    void definir_choix_dossier(ChoixDossier& c) { m_choix_dossier = &c; }
    void definir_ecran(Moniteurs& m, Ecran& e) {
        m_moniteurs = &m;
        m_ecran = &e;
    }

    void definir_raccourcis_globaux(RaccourcisGlobaux& r) { m_raccourcis = &r; }

    // Back to the inert services, for a provider about to be destroyed.
    void oublier_services_hote();
    void oublier_services_plateforme();

    void quitter(int code) { m_boucle.quitter(code); }

    // A second launch hands over to this process: main thread only.
    void sur_seconde_instance() {
        if (m_sur_seconde) m_sur_seconde();
    }
    void definir_sur_seconde_instance(std::function<void()> fn) { m_sur_seconde = std::move(fn); }

    // After an installed update: gives the single-instance key up and starts
    // the program file anew with this process's arguments. Set by start-up.
    void relancer() {
        if (m_relance) m_relance();
    }
    void definir_relance(std::function<void()> fn) { m_relance = std::move(fn); }

private:
    ContexteApplication m_contexte;
    Environnement& m_env;
    const DossiersConnus& m_dossiers;
    BouclePrincipale& m_boucle;
    // Before the states: the mouse thread's state lets go of it when destroyed.
    std::unique_ptr<RaccourcisGlobaux> m_raccourcis_absents;
    EtatsGeres m_etats;
    Aiguilleur m_commandes;
    Avis m_avis;
    std::unique_ptr<Evenements> m_evenements_muets;
    std::unique_ptr<PorteeAsset> m_asset_muet;
    std::unique_ptr<PressePapiers> m_presse_papiers_absent;
    std::unique_ptr<ChoixDossier> m_choix_dossier_absent;
    ServicesEcran m_ecran_absent;
    Evenements* m_evenements;
    PorteeAsset* m_asset;
    PressePapiers* m_presse_papiers;
    ChoixDossier* m_choix_dossier;
    Fenetres* m_fenetres = nullptr;
    Explorateur* m_explorateur = nullptr;
    Menus* m_menus = nullptr;
    GlisserFichier* m_glisser_fichier = nullptr;
    Moniteurs* m_moniteurs;
    Ecran* m_ecran;
    RaccourcisGlobaux* m_raccourcis;
    std::function<void()> m_sur_seconde;
    std::function<void()> m_relance;
    // Last, so destroyed first: queued work ends while the states it uses exist.
    Runtime m_runtime;
};

}  // namespace pixomare
