/*
 * Window-manager fake that keeps each window as a record keyed by label, with no lock, so it suits
 * single-threaded logic tests. creer and every call routed through agir append "verb label" to
 * journal, even when the window is missing, then either fail with "fenêtre absente" or update the
 * record. fermer and detruire remove the record and fire its gestionnaire with detruite, and
 * placer fires deplacee. echec_creation and echec_placement make those two calls fail.
 */
#pragma once

#include <map>
#include <string>
#include <vector>

#include "plateforme/fenetres.hpp"

namespace pixomare::test {

// Windows as records, with the log of every call, for logic tests.
class FenetresFausses final : public Fenetres {
public:
    struct Fenetre {
        OptionsFenetre options;
        bool visible = false;
        bool focus = false;
        bool outil = false;
        bool refuse_focus = false;
        std::string fragment;
        GeometrieFenetre geo;
        std::function<void(EvenementFenetre)> gestionnaire;
        std::optional<ZoneEcran> trou;
    };
    std::map<std::string, Fenetre, std::less<>> fenetres;
    std::vector<std::string> journal;
    std::optional<std::string> echec_creation;
    std::optional<std::string> echec_placement;

    Resultat<void> creer(const OptionsFenetre& o) override {
        // Logged before the failure check, so a refused creation still shows in journal.
        journal.push_back("creer " + o.label);
        if (echec_creation) return Erreur(*echec_creation);
        Fenetre f;
        f.options = o;
        f.visible = o.visible;
        // A window starts focused only when it is created both visible and focusable.
        f.focus = o.visible && o.focalisable;
        const auto diese = o.page.find('#');
        // The text after the first '#' of the page becomes the fragment; e.g. "index.html#barre"
        // gives "barre", and a page without '#' leaves it empty.
        if (diese != std::string::npos) f.fragment = o.page.substr(diese + 1);
        if (o.position) f.geo.x = o.position->first, f.geo.y = o.position->second;
        f.geo.largeur = static_cast<uint32_t>(o.largeur);
        f.geo.hauteur = static_cast<uint32_t>(o.hauteur);
        // Creating an existing label replaces its record and drops its gestionnaire without any
        // detruite event.
        fenetres[o.label] = std::move(f);
        return {};
    }
    bool existe(std::string_view l) const override { return fenetres.find(l) != fenetres.end(); }
    std::vector<std::string> labels() const override {
        std::vector<std::string> v;
        for (const auto& [l, f] : fenetres) v.push_back(l);
        return v;
    }
    Resultat<bool> visible(std::string_view l) const override {
        auto it = fenetres.find(l);
        if (it == fenetres.end()) return Erreur("fenêtre absente");
        return it->second.visible;
    }
    Resultat<void> montrer(std::string_view l) override {
        return agir(l, "montrer", [](Fenetre& f) { f.visible = true; });
    }
    Resultat<void> montrer_sans_focus(std::string_view l) override {
        // Neither this nor montrer touches focus; only the journal verb tells them apart.
        return agir(l, "montrer_sans_focus", [](Fenetre& f) { f.visible = true; });
    }
    Resultat<void> cacher(std::string_view l) override {
        return agir(l, "cacher", [](Fenetre& f) { f.visible = false; });
    }
    Resultat<void> focaliser(std::string_view l) override {
        return agir(l, "focaliser", [](Fenetre& f) { f.focus = true; });
    }
    Resultat<void> fermer(std::string_view l) override {
        // A missing window returns the error before anything is destroyed; fermer and detruire
        // differ only in their journal verb.
        PIX_VERIFIER(agir(l, "fermer", [](Fenetre&) {}));
        detruire_avec_evenement(l);
        return {};
    }
    Resultat<void> detruire(std::string_view l) override {
        PIX_VERIFIER(agir(l, "detruire", [](Fenetre&) {}));
        detruire_avec_evenement(l);
        return {};
    }
    Resultat<void> placer(std::string_view l, int32_t x, int32_t y) override {
        // Checked before agir, so a refused placement leaves no journal entry and fires no
        // deplacee event.
        if (echec_placement) return Erreur(*echec_placement);
        PIX_VERIFIER(agir(l, "placer", [&](Fenetre& f) { f.geo.x = x, f.geo.y = y; }));
        // The gestionnaire runs synchronously, before placer returns.
        signaler(l, EvenementFenetre::deplacee);
        return {};
    }
    Resultat<void> redimensionner(std::string_view l, double w, double h) override {
        return agir(l, "redimensionner", [&](Fenetre& f) {
            f.geo.largeur = static_cast<uint32_t>(w);
            f.geo.hauteur = static_cast<uint32_t>(h);
        });
    }
    double echelle_fenetres = 1.0;
    double echelle() const override { return echelle_fenetres; }
    Resultat<GeometrieFenetre> geometrie(std::string_view l) const override {
        auto it = fenetres.find(l);
        if (it == fenetres.end()) return Erreur("fenêtre absente");
        return it->second.geo;
    }
    Resultat<void> changer_fragment(std::string_view l, std::string_view fr) override {
        return agir(l, "fragment", [&](Fenetre& f) { f.fragment = fr; });
    }
    Resultat<void> mettre_au_dessus(std::string_view l, bool) override {
        // The flag is ignored; only the call is logged.
        return agir(l, "au_dessus", [](Fenetre&) {});
    }
    Resultat<void> marquer_outil(std::string_view l) override {
        return agir(l, "outil", [](Fenetre& f) { f.outil = true; });
    }
    Resultat<void> refuser_focus(std::string_view l) override {
        return agir(l, "refuser_focus", [](Fenetre& f) { f.refuse_focus = true; });
    }
    Resultat<void> percer(std::string_view l, std::optional<ZoneEcran> z) override {
        // A zone logs "percer" and nullopt logs "reboucher"; both store z in trou, so reboucher
        // clears it.
        return agir(l, z ? "percer" : "reboucher", [&](Fenetre& f) { f.trou = z; });
    }
    void surveiller(std::string_view l, std::function<void(EvenementFenetre)> g) override {
        // Watching a missing label is silently ignored, and a second call replaces the first
        // handler.
        if (auto it = fenetres.find(l); it != fenetres.end()) it->second.gestionnaire = std::move(g);
    }

    // Lets a test fire a window event by hand; it does nothing for a missing window or one without
    // a handler.
    void signaler(std::string_view l, EvenementFenetre e) {
        auto it = fenetres.find(l);
        if (it != fenetres.end() && it->second.gestionnaire) it->second.gestionnaire(e);
    }

private:
    template <class F>
    Resultat<void> agir(std::string_view l, const char* quoi, F f) {
        // The entry is written before the lookup, so calls on missing windows are recorded too.
        journal.push_back(std::string(quoi) + " " + std::string(l));
        auto it = fenetres.find(l);
        if (it == fenetres.end()) return Erreur("fenêtre absente");
        f(it->second);
        return {};
    }
    void detruire_avec_evenement(std::string_view l) {
        auto it = fenetres.find(l);
        if (it == fenetres.end()) return;
        // The handler is moved out and the record erased first, so during the detruite event
        // existe already returns false and the handler may create a new window under the same
        // label.
        auto g = std::move(it->second.gestionnaire);
        fenetres.erase(it);
        if (g) g(EvenementFenetre::detruite);
    }
};

}  // namespace pixomare::test
