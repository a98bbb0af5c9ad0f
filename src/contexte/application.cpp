/*
 * Gives the Application inert fallback services so every service accessor has something to answer
 * with before the host or platform plugs its own in, and again after they are forgotten. The
 * constructor owns one fallback of each kind and points every service pointer at it. The definir_
 * setters redirect those pointers to provider objects. The two oublier_ methods point them back at
 * the fallbacks, or at null, so a provider can be destroyed without leaving a dangling pointer
 * behind.
 */
#include "contexte/application.hpp"

namespace pixomare {
namespace {

// Drops every event, so modules may emit before the host wires its events.
class EvenementsMuets final : public Evenements {
public:
    void emettre(std::string_view, const JsonOrdonne&) override {}
    void emettre_vers(std::string_view, std::string_view, const JsonOrdonne&) override {}
};

class AssetMuet final : public PorteeAsset {
public:
    void autoriser_dossier(const std::filesystem::path&) override {}
};

class MoniteursAbsents final : public Moniteurs {
public:
    // Both questions fail with a readable error rather than returning empty data, so no caller
    // mistakes the absence of the service for zero monitors.
    Resultat<std::vector<Moniteur>> moniteurs() override { return Erreur("aucun service d'écran"); }
    Resultat<PointEcran> position_curseur() override { return Erreur("aucun service d'écran"); }
};

class EcranAbsent final : public Ecran {
public:
    Resultat<ImageRgba> copier(const ZoneEcran&) override { return Erreur("aucun service d'écran"); }
    // 0 is the answer for any foreground-window question, and decrire_fenetre gives a default
    // description for any id.
    uint64_t fenetre_premier_plan() override { return 0; }
    DescriptionFenetre decrire_fenetre(uint64_t) override { return {}; }
};

class PressePapiersAbsent final : public PressePapiers {
public:
    Resultat<void> copier_texte(std::string_view) override { return Erreur(ABSENT); }
    Resultat<void> copier_png(std::shared_ptr<const std::vector<uint8_t>>) override { return Erreur(ABSENT); }
    Resultat<void> copier_fichier(const std::filesystem::path&) override { return Erreur(ABSENT); }
    Resultat<void> copier_texte_et_fichiers(std::string_view, const std::vector<std::filesystem::path>&) override {
        return Erreur(ABSENT);
    }

private:
    static constexpr const char* ABSENT = "presse-papiers indisponible";
};

class ChoixDossierAbsent final : public ChoixDossier {
public:
    // Calls the completion at once, on the caller's thread, so a waiting caller still gets exactly
    // one answer.
    void choisir(const std::string&, const std::optional<std::string>&, Fin fin) override {
        fin(Erreur("sélecteur de dossier indisponible"));
    }
};

}  // namespace

// Members initialise in header declaration order, so each fallback exists before the pointer
// taking its address; the runtime, built last, posts each piece of work to the main loop, which
// must outlive this object.
Application::Application(ContexteApplication contexte, Environnement& env, const DossiersConnus& dossiers,
                         BouclePrincipale& boucle)
    : m_contexte(std::move(contexte)),
      m_env(env),
      m_dossiers(dossiers),
      m_boucle(boucle),
      m_raccourcis_absents(creer_raccourcis_absents()),
      m_evenements_muets(std::make_unique<EvenementsMuets>()),
      m_asset_muet(std::make_unique<AssetMuet>()),
      m_presse_papiers_absent(std::make_unique<PressePapiersAbsent>()),
      m_choix_dossier_absent(std::make_unique<ChoixDossierAbsent>()),
      m_ecran_absent{std::make_unique<MoniteursAbsents>(), std::make_unique<EcranAbsent>()},
      m_evenements(m_evenements_muets.get()),
      m_asset(m_asset_muet.get()),
      m_presse_papiers(m_presse_papiers_absent.get()),
      m_choix_dossier(m_choix_dossier_absent.get()),
      m_moniteurs(m_ecran_absent.moniteurs.get()),
      m_ecran(m_ecran_absent.ecran.get()),
      m_raccourcis(m_raccourcis_absents.get()),
      m_runtime([&boucle](Runtime::Travail t) { boucle.poster(std::move(t)); }) {}

Application::~Application() = default;

// Host group only: events, assets and the folder chooser fall back to their inert versions, while
// windows, menus and file drag become null, which their accessors report as absent.
void Application::oublier_services_hote() {
    m_evenements = m_evenements_muets.get();
    m_asset = m_asset_muet.get();
    m_choix_dossier = m_choix_dossier_absent.get();
    m_fenetres = nullptr;
    m_menus = nullptr;
    m_glisser_fichier = nullptr;
}

// Platform group: clipboard, monitors, screen and shortcuts return to their refusing fallbacks;
// the file manager becomes null.
void Application::oublier_services_plateforme() {
    m_presse_papiers = m_presse_papiers_absent.get();
    m_explorateur = nullptr;
    m_moniteurs = m_ecran_absent.moniteurs.get();
    m_ecran = m_ecran_absent.ecran.get();
    m_raccourcis = m_raccourcis_absents.get();
}

}  // namespace pixomare
