/*
 * Builds the Application around default services that do nothing or fail: emitted events and asset
 * folder grants are dropped, while clipboard, folder picker and file manager calls return an
 * error. The constructor owns one of each and points the matching service pointer at it, and it
 * gives the runtime a function that posts its work onto the main loop.
 */
#include "application/application.hpp"

namespace pixomare {
namespace {

// Drops every event, whatever its name or target window.
class EvenementsMuets final : public Evenements {
public:
    void emettre(std::string_view, const JsonOrdonne&) override {}
    void emettre_vers(std::string_view, std::string_view, const JsonOrdonne&) override {}
};

class AssetMuet final : public PorteeAsset {
public:
    void autoriser_dossier(const std::filesystem::path&) override {}
};

// Every copy, whether text, image or file, fails with the same message.
class PressePapiersAbsent final : public PressePapiers {
public:
    Resultat<void> copier_texte(std::string_view) override { return Erreur(ABSENT); }
    Resultat<void> copier_image(std::shared_ptr<const ImageRgba>) override { return Erreur(ABSENT); }
    Resultat<void> copier_fichier(const std::filesystem::path&) override { return Erreur(ABSENT); }

private:
    static constexpr const char* ABSENT = "presse-papiers indisponible";
};

class ChoixDossierAbsent final : public ChoixDossier {
public:
    // The callback runs at once, before choisir returns, with an error.
    void choisir(const std::string&, const std::optional<std::string>&, Fin fin) override {
        fin(Erreur("sélecteur de dossier indisponible"));
    }
};

class OuvertureDossierAbsente final : public OuvertureDossier {
public:
    Resultat<void> ouvrir(const std::filesystem::path&) override { return Erreur("gestionnaire de fichiers indisponible"); }
};

}  // namespace

// Each service pointer takes .get() of an owned default built earlier in the list, so those
// defaults must exist first.
Application::Application(ContexteApplication contexte, Environnement& env, const DossiersConnus& dossiers,
                         BouclePrincipale& boucle)
    : m_contexte(std::move(contexte)),
      m_env(env),
      m_dossiers(dossiers),
      m_boucle(boucle),
      m_evenements_muets(std::make_unique<EvenementsMuets>()),
      m_asset_muet(std::make_unique<AssetMuet>()),
      m_presse_papiers_absent(std::make_unique<PressePapiersAbsent>()),
      m_choix_dossier_absent(std::make_unique<ChoixDossierAbsent>()),
      m_ouverture_dossier_absente(std::make_unique<OuvertureDossierAbsente>()),
      m_evenements(m_evenements_muets.get()),
      m_asset(m_asset_muet.get()),
      m_presse_papiers(m_presse_papiers_absent.get()),
      m_choix_dossier(m_choix_dossier_absent.get()),
      m_ouverture_dossier(m_ouverture_dossier_absente.get()),
      m_runtime([&boucle](Runtime::Travail t) { boucle.poster(std::move(t)); }) {}

Application::~Application() = default;

}  // namespace pixomare
