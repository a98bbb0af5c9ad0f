#pragma once

#include <algorithm>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "plateforme/ecran.hpp"

namespace pixomare::test {

// A monitor with one scrollable window: a tall (or wide) document shows in
// `vitre`, scrolled to `position`; the wheel moves it by `pixels_par_cran`
// a notch while the pointer is over the pane, as a real window would.
// Around the pane the screen is a fixed pattern.
class EcranDefilant final : public Moniteurs, public Ecran {
public:
    ImageRgba document;
    ZoneEcran vitre{100, 100, 400, 300};
    bool horizontal = false;
    uint32_t position = 0;
    uint32_t pixels_par_cran = 50;
    bool defile = true;
    PointEcran curseur{5, 5};
    bool modificateur = false;
    std::vector<Moniteur> liste{{"ecran-1", 0, 0, 1280, 800, 1.0, true}};
    std::vector<int32_t> molettes;
    std::vector<std::pair<int32_t, int32_t>> deplacements;
    uint32_t copies = 0;
    // Called after each copy with its number (1 for the first), the fake
    // unlocked: a test scrolls, moves the pointer or stops the run there.
    std::function<void(uint32_t)> apres_copie;
    // A copy that fails, and one that comes back a pixel shorter.
    std::optional<uint32_t> copie_en_echec, copie_raccourcie;

    uint32_t fin() const { return horizontal ? document.largeur - vitre.largeur : document.hauteur - vitre.hauteur; }
    void faire_defiler(int64_t pixels) {
        std::lock_guard g(m);
        position = static_cast<uint32_t>(std::clamp<int64_t>(int64_t{position} + pixels, 0, fin()));
    }

    Resultat<std::vector<Moniteur>> moniteurs() override { return liste; }
    Resultat<PointEcran> position_curseur() override {
        std::lock_guard g(m);
        return curseur;
    }
    Resultat<void> deplacer_curseur(int32_t x, int32_t y) override {
        std::lock_guard g(m);
        deplacements.emplace_back(x, y);
        curseur = {double(x), double(y)};
        return {};
    }
    Resultat<EtatPointeur> etat_pointeur() override {
        std::lock_guard g(m);
        return EtatPointeur{curseur, modificateur};
    }
    Resultat<void> tourner_molette(AxeMolette axe, int32_t quantite) override {
        {
            std::lock_guard g(m);
            molettes.push_back(quantite);
            if (!defile || (axe == AxeMolette::horizontal) != horizontal) return {};
        }
        // Down and right bring later content in.
        faire_defiler(int64_t{horizontal ? quantite : -quantite} * pixels_par_cran / 120);
        return {};
    }

    Resultat<ImageRgba> copier(const ZoneEcran& z) override {
        uint32_t n;
        ImageRgba image{z.largeur, z.hauteur, std::vector<uint8_t>(4ull * z.largeur * z.hauteur)};
        {
            std::lock_guard g(m);
            n = ++copies;
            if (copie_en_echec == n) return Erreur("écran débranché");
            for (uint32_t j = 0; j < z.hauteur; ++j)
                for (uint32_t i = 0; i < z.largeur; ++i) {
                    const int64_t x = int64_t{z.x} + i, y = int64_t{z.y} + j;
                    uint8_t* o = &image.pixels[4ull * (uint64_t{j} * z.largeur + i)];
                    if (x >= vitre.x && y >= vitre.y && x < vitre.x + int64_t{vitre.largeur} &&
                        y < vitre.y + int64_t{vitre.hauteur}) {
                        const uint64_t dx = x - vitre.x + (horizontal ? position : 0);
                        const uint64_t dy = y - vitre.y + (horizontal ? 0 : position);
                        std::memcpy(o, &document.pixels[4 * (dy * document.largeur + dx)], 4);
                    } else {
                        o[0] = static_cast<uint8_t>(x * 3), o[1] = static_cast<uint8_t>(y * 5), o[2] = 90, o[3] = 255;
                    }
                }
            if (copie_raccourcie == n) {
                --image.hauteur;
                image.pixels.resize(image.octets());
            }
        }
        if (apres_copie) apres_copie(n);
        return image;
    }
    uint64_t fenetre_premier_plan() override { return 0; }
    DescriptionFenetre decrire_fenetre(uint64_t) override { return {}; }

    std::mutex m;
};

}  // namespace pixomare::test
