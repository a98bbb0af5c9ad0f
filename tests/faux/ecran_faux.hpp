/*
 * Scriptable screen fake: public fields set the monitors, cursor, foreground window and window
 * descriptions, each error optional makes its call fail, and copies, deplacements and activees log
 * what the code under test asked for. Every field is guarded by the single mutex m, which the
 * accessors lock. Copied pixels come from pixel_a, so any copied region can be checked against its
 * desktop coordinates. The two hooks let a test act in the middle of a call: pendant_copie with m
 * held, pendant_liste without it.
 */
#pragma once

#include <array>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "plateforme/ecran.hpp"

namespace pixomare::test {

// Monitors, pointer, windows and pixels as a test sets them. A copied pixel
// is a function of its desktop position, so a test can tell which region
// was copied.
class EcranFaux final : public Moniteurs, public Ecran {
public:
    // Red is the low byte of x, green the low byte of y, blue the XOR of their high bytes; e.g.
    // (300, 5) gives 44, 5, 1, 255, since 300 is 256 + 44.
    static std::array<uint8_t, 4> pixel_a(int64_t x, int64_t y) {
        return {static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>((x >> 8) ^ (y >> 8)), 255};
    }

    Resultat<std::vector<Moniteur>> moniteurs() override {
        std::lock_guard g(m);
        if (erreur_moniteurs) return Erreur(*erreur_moniteurs);
        return liste;
    }
    Resultat<PointEcran> position_curseur() override {
        std::lock_guard g(m);
        if (erreur_curseur) return Erreur(*erreur_curseur);
        return curseur;
    }
    Resultat<ImageRgba> copier(const ZoneEcran& z) override {
        std::lock_guard g(m);
        // The zone is logged before the error check, so a failed copy still appears in
        // copies_faites.
        copies.push_back(z);
        if (erreur_copie) return Erreur(*erreur_copie);
        ImageRgba image{z.largeur, z.hauteur, std::vector<uint8_t>(4ull * z.largeur * z.hauteur)};
        for (uint32_t j = 0; j < z.hauteur; ++j)
            for (uint32_t i = 0; i < z.largeur; ++i) {
                // The zone origin plus the offset is widened to 64 bits before adding, so the sum
                // cannot overflow.
                const auto p = pixel_a(int64_t{z.x} + i, int64_t{z.y} + j);
                std::copy(p.begin(), p.end(), &image.pixels[4ull * (uint64_t{j} * z.largeur + i)]);
            }
        if (pendant_copie) pendant_copie();
        return image;
    }
    uint64_t fenetre_premier_plan() override {
        std::lock_guard g(m);
        return premier_plan;
    }
    DescriptionFenetre decrire_fenetre(uint64_t f) override {
        std::lock_guard g(m);
        auto it = fenetres.find(f);
        // An unknown window yields a default description rather than an error.
        return it == fenetres.end() ? DescriptionFenetre{} : it->second;
    }

    std::vector<FenetreBureau> lister_fenetres() override {
        std::vector<FenetreBureau> l;
        // The hook is copied out under the lock and run after it is released, so it may lock m and
        // change liste_fenetres; the list returned is the one taken before the hook ran.
        std::function<void()> crochet;
        {
            std::lock_guard g(m);
            l = liste_fenetres;
            crochet = pendant_liste;
        }
        if (crochet) crochet();
        return l;
    }
    Resultat<void> deplacer_curseur(int32_t x, int32_t y) override {
        std::lock_guard g(m);
        deplacements.emplace_back(x, y);
        curseur = {static_cast<double>(x), static_cast<double>(y)};
        return {};
    }

    void activer_fenetre(uint64_t f) override {
        std::lock_guard g(m);
        activees.push_back(f);
    }
    std::vector<uint64_t> fenetres_activees() {
        std::lock_guard g(m);
        return activees;
    }

    std::vector<ZoneEcran> copies_faites() {
        std::lock_guard g(m);
        return copies;
    }

    std::mutex m;
    std::vector<Moniteur> liste{{"ecran-1", 0, 0, 1920, 1080, 1.0, true}};
    PointEcran curseur{10, 10};
    uint64_t premier_plan = 0;
    std::map<uint64_t, DescriptionFenetre> fenetres;
    std::optional<std::string> erreur_moniteurs, erreur_curseur, erreur_copie;
    std::vector<ZoneEcran> copies;
    std::vector<FenetreBureau> liste_fenetres;
    std::vector<std::pair<int32_t, int32_t>> deplacements;
    std::vector<uint64_t> activees;
    // Called inside every copy (while the fake is locked: touch nothing of it).
    std::function<void()> pendant_copie;
    // Called inside every window listing, the fake unlocked.
    std::function<void()> pendant_liste;
};

}  // namespace pixomare::test
