#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "plateforme/fenetres.hpp"

namespace pixomare::test {

// Windows as labels with a visibility, and the calls made on them.
class FenetresFausses final : public Fenetres {
public:
    Resultat<void> creer(const OptionsFenetre& o) override {
        std::lock_guard g(m);
        visibles[o.label] = o.visible;
        appels.push_back("creer " + o.label);
        return {};
    }
    bool existe(std::string_view label) const override {
        std::lock_guard g(m);
        return visibles.count(std::string(label)) > 0;
    }
    Resultat<bool> visible(std::string_view label) const override {
        std::lock_guard g(m);
        auto it = visibles.find(std::string(label));
        if (it == visibles.end()) return Erreur("fenêtre inconnue");
        return it->second;
    }
    Resultat<void> montrer(std::string_view l) override { return changer(l, true, "montrer "); }
    Resultat<void> montrer_sans_focus(std::string_view l) override { return changer(l, true, "montrer_sans_focus "); }
    Resultat<void> cacher(std::string_view l) override { return changer(l, false, "cacher "); }
    Resultat<void> focaliser(std::string_view l) override { return noter("focaliser ", l); }
    Resultat<void> fermer(std::string_view l) override { return detruire(l); }
    Resultat<void> detruire(std::string_view l) override {
        std::lock_guard g(m);
        visibles.erase(std::string(l));
        appels.push_back("detruire " + std::string(l));
        return {};
    }
    Resultat<void> placer(std::string_view l, int32_t, int32_t) override { return noter("placer ", l); }
    Resultat<void> redimensionner(std::string_view l, double, double) override { return noter("redimensionner ", l); }
    Resultat<GeometrieFenetre> geometrie(std::string_view) const override { return GeometrieFenetre{}; }
    Resultat<void> changer_fragment(std::string_view l, std::string_view) override { return noter("changer_fragment ", l); }
    Resultat<void> mettre_au_dessus(std::string_view l, bool) override { return noter("mettre_au_dessus ", l); }
    void surveiller(std::string_view, std::function<void(EvenementFenetre)>) override {}

    std::map<std::string, bool> etat() const {
        std::lock_guard g(m);
        return visibles;
    }
    std::vector<std::string> historique() const {
        std::lock_guard g(m);
        return appels;
    }

    mutable std::mutex m;
    std::map<std::string, bool> visibles;
    std::vector<std::string> appels;

private:
    Resultat<void> changer(std::string_view l, bool v, const char* quoi) {
        std::lock_guard g(m);
        auto it = visibles.find(std::string(l));
        if (it == visibles.end()) return Erreur("fenêtre inconnue");
        it->second = v;
        appels.push_back(quoi + std::string(l));
        return {};
    }
    Resultat<void> noter(const char* quoi, std::string_view l) {
        std::lock_guard g(m);
        appels.push_back(quoi + std::string(l));
        return {};
    }
};

}  // namespace pixomare::test
