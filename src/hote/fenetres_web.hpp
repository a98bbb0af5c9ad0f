#pragma once

#include <webkit2/webkit2.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "hote/fenetre_web.hpp"
#include "plateforme/fenetres.hpp"

namespace pixomare {

class CanalCommandes;

// What every page window shares.
struct ReglagesFenetres {
    WebKitWebContext* contexte = nullptr;
    WebKitSettings* reglages = nullptr;
    CanalCommandes* canal = nullptr;
    // The media server's URL prefix handed to the pages (empty: none).
    std::string base_media;
    // Lets WebKit's own context menu and inspector show (development instance).
    bool dev = false;
};

// The page windows by label: a GTK window holding one web view each, all
// views in one web context and sharing one web process. Main thread only.
class FenetresWeb final : public Fenetres {
public:
    explicit FenetresWeb(ReglagesFenetres reglages) : m_reglages(std::move(reglages)) {}
    ~FenetresWeb() override;
    FenetresWeb(const FenetresWeb&) = delete;
    FenetresWeb& operator=(const FenetresWeb&) = delete;

    Resultat<void> creer(const OptionsFenetre& options) override;
    bool existe(std::string_view label) const override;
    std::vector<std::string> labels() const override;
    Resultat<bool> visible(std::string_view label) const override;
    Resultat<void> montrer(std::string_view label) override;
    Resultat<void> montrer_sans_focus(std::string_view label) override;
    Resultat<void> cacher(std::string_view label) override;
    Resultat<void> focaliser(std::string_view label) override;
    Resultat<void> fermer(std::string_view label) override;
    Resultat<void> detruire(std::string_view label) override;
    Resultat<void> placer(std::string_view label, int32_t x, int32_t y) override;
    Resultat<void> redimensionner(std::string_view label, double largeur, double hauteur) override;
    Resultat<GeometrieFenetre> geometrie(std::string_view label) const override;
    Resultat<void> changer_fragment(std::string_view label, std::string_view fragment) override;
    Resultat<void> mettre_au_dessus(std::string_view label, bool au_dessus) override;
    Resultat<void> marquer_outil(std::string_view label) override;
    Resultat<void> refuser_focus(std::string_view label) override;
    double echelle() const override;
    Resultat<void> percer(std::string_view label, std::optional<ZoneEcran> trou) override;
    void surveiller(std::string_view label, std::function<void(EvenementFenetre)> gestionnaire) override;

    FenetreWeb* trouver(std::string_view label) const;
    // The window that holds this view, if it is one of ours.
    FenetreWeb* trouver_vue(const WebKitWebView* vue) const;
    // Every window, in label order; fn must not create or destroy windows.
    void pour_chaque(const std::function<void(FenetreWeb&)>& fn) const;
    CanalCommandes& canal() const { return *m_reglages.canal; }
    bool dev() const { return m_reglages.dev; }

    // Signal reactions, called from the window's handlers.
    void demander_fermeture(FenetreWeb& f);
    void oublier(FenetreWeb& f);
    void signaler(FenetreWeb& f, EvenementFenetre e);

private:
    Resultat<FenetreWeb*> chercher(std::string_view label) const;

    ReglagesFenetres m_reglages;
    std::map<std::string, std::unique_ptr<FenetreWeb>, std::less<>> m_fenetres;
};

// Runs a script in a page with named arguments (passed as data, never
// spliced into the source); the result is dropped.
void executer_dans_page(WebKitWebView* vue, const char* corps, GVariant* arguments);

// Where the window stands on the screen, in device pixels.
GeometrieFenetre geometrie_de(GtkWindow* fenetre);

}  // namespace pixomare
