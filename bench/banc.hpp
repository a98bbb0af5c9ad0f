/*
 * Builds the benchmarks' shared fixture and test picture. ApplicationDeBanc wires an Application
 * to the tests' fakes and a temporary folder, registers the modules, opens a real database with
 * its schema, then registers the app state and a captures state aimed at a Captures subfolder.
 * BoucleImmediate makes any posted work run synchronously, so no loop has to be pumped.
 * ecran_synthetique paints a deterministic RGBA picture from a fixed-seed generator.
 */
#pragma once

// Shared set-up of the benchmarks: an application over the tests' fakes
// with a real database and captures folder, and a screen-like picture.

#include <algorithm>
#include <cstdint>
#include <memory>

#include "contexte/app_state.hpp"
#include "application/abonnements.hpp"
#include "contexte/application.hpp"
#include "application/schema.hpp"
#include "contexte/reglages.hpp"
#include "captures/etat_captures.hpp"
#include "faux/asset_faux.hpp"
#include "faux/dossiers_faux.hpp"
#include "faux/environnement_faux.hpp"
#include "faux/evenements_faux.hpp"
#include "faux/presse_papiers_faux.hpp"
#include "outils/dossier_temp.hpp"

namespace pixomare::banc {

// Runs posted work at once on the poster's thread: no loop to pump.
class BoucleImmediate final : public BouclePrincipale {
public:
    int executer() override { return 0; }
    void quitter(int) override {}
    // fn has run by the time poster returns; executer returns 0 at once without looping.
    void poster(std::function<void()> fn) override { fn(); }
};

// app is declared last, so it is destroyed before the fakes, loop and folder it references.
struct ApplicationDeBanc {
    test::DossierTemp dossier;
    test::EnvironnementFaux env;
    test::DossiersFaux dossiers;
    BoucleImmediate boucle;
    test::EvenementsFaux evenements;
    test::AssetFaux asset;
    test::PressePapiersFaux presse_papiers;
    std::unique_ptr<Application> app;

    ApplicationDeBanc() {
        // Must be set before preparer_dossier_donnees reads the data folder from dossiers.
        dossiers.d_donnees = dossier / "donnees";
        ContexteApplication c;
        c.identifiant = "fr.talvene.pixomare";
        app = std::make_unique<Application>(std::move(c), env, dossiers, boucle);
        abonner_modules(*app);
        app->definir_evenements(evenements);
        app->definir_asset(asset);
        app->definir_presse_papiers(presse_papiers);
        auto d = preparer_dossier_donnees(dossiers, "fr.talvene.pixomare");
        auto o = ouvrir_base(*d);
        // Throws rather than registering AppState without an opened, schema-ready base.
        if (!o || !poser_schema(o->base)) throw std::runtime_error("base du banc");
        // The opened base is moved into AppState, which then owns it.
        app->etats().enregistrer<AppState>(o->dossier_donnees, std::move(o->base), false);
        auto& etat = app->etats().enregistrer<EtatCaptures>();
        **etat.dossier.verrouiller() = dossier / "Captures";
    }
};

// A desktop-like picture: flat background, windows with title bars, lines
// of "text" (short dark runs), a gradient and a photo-like noisy patch.
inline ImageRgba ecran_synthetique(uint32_t largeur, uint32_t hauteur) {
    // Four bytes per pixel; 4ull keeps the size in 64 bits: 3840x2160 gives 33,177,600 bytes.
    ImageRgba i{largeur, hauteur, std::vector<uint8_t>(4ull * largeur * hauteur)};
    // A fixed seed makes every call of a given size draw identical pixels.
    uint32_t graine = 2024;
    const auto hasard = [&] {
        graine = graine * 1103515245u + 12345u;
        // Keeps the upper 16 bits, so results range from 0 to 65535.
        return graine >> 16;
    };
    const auto pixel = [&](uint32_t x, uint32_t y) {
        return &i.pixels[4ull * (static_cast<uint64_t>(y) * largeur + x)];
    };
    for (uint32_t y = 0; y < hauteur; ++y)
        for (uint32_t x = 0; x < largeur; ++x) {
            uint8_t* p = pixel(x, y);
            // Green rises with y from 60 toward 120: with hauteur 1080, y = 540 gives 90.
            p[0] = 32, p[1] = static_cast<uint8_t>(60 + y * 60 / hauteur), p[2] = 96, p[3] = 255;
        }
    const auto rectangle = [&](uint32_t x0, uint32_t y0, uint32_t l, uint32_t h, uint8_t r, uint8_t g, uint8_t b) {
        // Clipped to the picture: at 1920 wide the third window spans x 1152 to 2112 and stops at
        // 1920.
        for (uint32_t y = y0; y < std::min(hauteur, y0 + h); ++y)
            for (uint32_t x = x0; x < std::min(largeur, x0 + l); ++x) {
                uint8_t* p = pixel(x, y);
                p[0] = r, p[1] = g, p[2] = b;
            }
    };
    // Three windows with text.
    for (int f = 0; f < 3; ++f) {
        const uint32_t x0 = largeur / 10 + f * largeur / 4, y0 = hauteur / 8 + f * hauteur / 10;
        const uint32_t l = largeur / 2, h = hauteur / 2;
        rectangle(x0, y0, l, h, 245, 245, 245);
        rectangle(x0, y0, l, 32, 220, 220, 225);
        // Text lines every 22 px from 48 px below the window top, stopping before the window's or
        // picture's bottom.
        for (uint32_t ligne = y0 + 48; ligne + 14 < std::min(hauteur, y0 + h); ligne += 22) {
            uint32_t x = x0 + 16;
            while (x + 40 < std::min(largeur, x0 + l)) {
                const uint32_t mot = 8 + hasard() % 60;
                for (uint32_t yy = ligne; yy < ligne + 12; ++yy)
                    for (uint32_t xx = x; xx < std::min(largeur, x + mot); ++xx)
                        if (hasard() % 3 == 0) {
                            uint8_t* p = pixel(xx, yy);
                            const uint8_t v = static_cast<uint8_t>(hasard() % 120);
                            p[0] = v, p[1] = v, p[2] = v;
                        }
                x += mot + 8;
            }
        }
    }
    // A photo-like patch: a tenth of the screen.
    const uint32_t pl = largeur / 4, ph = hauteur * 4 / 10;
    for (uint32_t y = hauteur / 2; y < std::min(hauteur, hauteur / 2 + ph); ++y)
        for (uint32_t x = largeur - pl; x < largeur; ++x) {
            uint8_t* p = pixel(x, y);
            // The casts wrap modulo 256, so the pattern repeats every 256 px under 0 to 23 of
            // noise.
            p[0] = static_cast<uint8_t>(x + hasard() % 24), p[1] = static_cast<uint8_t>(y + hasard() % 24),
            p[2] = static_cast<uint8_t>((x ^ y) + hasard() % 24);
        }
    return i;
}

}  // namespace pixomare::banc
