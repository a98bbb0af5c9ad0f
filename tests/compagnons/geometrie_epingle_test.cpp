#include "compagnons/geometrie_epingle.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pixomare {
namespace {

Capture image(uint32_t l, uint32_t h, uint8_t orientation = 0) {
    Capture c;
    c.largeur = l;
    c.hauteur = h;
    c.orientation = orientation;
    return c;
}

TEST(GeometrieEpingle, TailleBase) {
    struct Cas {
        const char* nom;
        Capture capture;
        TailleBase attendue;
    };
    Capture recadree = image(400, 300, 1);
    recadree.recadrage = Recadrage{10, 10, 100, 50};
    Capture encadree = image(400, 300);
    encadree.fond = Fond{{"#000000", "#ffffff"}, 10, 0, false};
    Capture tournee_encadree = image(400, 300, 3);
    tournee_encadree.fond = Fond{{"#000000", "#ffffff"}, 5, 0, false};
    Capture enorme = image(4'000'000'000u, 10);
    enorme.fond = Fond{{"#000000", "#ffffff"}, 100, 0, false};
    const Cas cas[] = {
        {"droite", image(400, 300), {400, 300}},
        {"quart de tour", image(400, 300, 1), {300, 400}},
        {"demi-tour", image(400, 300, 2), {400, 300}},
        {"miroir tourné", image(400, 300, 7), {300, 400}},
        {"recadrée quelle que soit l'orientation", recadree, {100, 50}},
        {"cadre de 10 %", encadree, {480, 380}},
        // 5 % of 400 is 20: the longer side after the turn.
        {"cadre après un tour", tournee_encadree, {340, 440}},
        {"cadre saturé", enorme, {std::numeric_limits<uint32_t>::max(), std::numeric_limits<uint32_t>::max()}},
    };
    for (const auto& c : cas) EXPECT_EQ(taille_base_epingle(c.capture), c.attendue) << c.nom;
}

TEST(GeometrieEpingle, OuvertureCentreeALaTailleQuiTient) {
    const ZoneTravail zone{0, 0, 1920, 1040};
    struct Cas {
        TailleBase base;
        ZoneTravail zone;
        CadreEpingle cadre;
        double pourcent;
    };
    const Cas cas[] = {
        {{1000, 500}, zone, {460, 270, 1000, 500}, 100},
        {{4000, 1000}, zone, {192, 328, 1536, 384}, 38.4},
        // Monitors left of or above the primary one.
        {{100, 100}, {-1920, -200, 1920, 1080}, {-1010, 290, 100, 100}, 100},
        // An empty image still makes a window of one pixel.
        {{0, 0}, zone, {959, 519, 1, 1}, 100},
        // No lower bound: a giant capture opens far below 20 %.
        {{100000, 100}, zone, {192, 519, 1536, 2}, 1.536},
    };
    for (const auto& c : cas) {
        const auto o = ouverture_centree(c.base, c.zone);
        EXPECT_EQ(o.cadre, c.cadre) << c.base.largeur << "x" << c.base.hauteur;
        EXPECT_NEAR(o.pourcent, c.pourcent, 1e-9) << c.base.largeur << "x" << c.base.hauteur;
    }
}

TEST(GeometrieEpingle, ZoomBorne) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Cas {
        TailleBase base;
        double demande, applique;
    };
    const Cas cas[] = {
        {{1000, 800}, 10, 20},
        {{1000, 800}, 1000, 500},
        {{1000, 800}, 130, 130},
        {{10000, 2000}, 200, 81.92},
        {{1000, 800}, nan, 100},
        {{1000, 800}, inf, 100},
        {{1000, 800}, -inf, 100},
        {{0, 0}, 1000, 500},
        // Longer than 40960 pixels: the side limit goes below 20 %.
        {{81920, 10}, 50, 10},
    };
    for (const auto& c : cas) {
        const auto z = zoom_epingle(c.base, {0, 0, c.base.largeur, c.base.hauteur}, c.demande, 0.5, 0.5);
        EXPECT_NEAR(z.pourcent, c.applique, 1e-9) << c.demande;
        EXPECT_LE(std::max(z.cadre.largeur, z.cadre.hauteur), 8192u) << c.demande;
    }
}

TEST(GeometrieEpingle, ZoomGardeLePointSousLAncre) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const TailleBase base{400, 300};
    const CadreEpingle actuel{100, 100, 400, 300};
    struct Cas {
        double pourcent, ax, ay;
        CadreEpingle attendu;
    };
    const Cas cas[] = {
        {200, 0.5, 0.5, {-100, -50, 800, 600}},
        {200, 0, 0, {100, 100, 800, 600}},
        {200, 1, 1, {-300, -200, 800, 600}},
        // Out of range and non-finite anchors: clamped, or the centre.
        {200, -3, 7, {100, -200, 800, 600}},
        {200, nan, nan, {-100, -50, 800, 600}},
        {50, 0.25, 0.75, {150, 213, 200, 150}},
    };
    for (const auto& c : cas) {
        const auto z = zoom_epingle(base, actuel, c.pourcent, c.ax, c.ay);
        EXPECT_EQ(z.cadre, c.attendu) << c.pourcent << " " << c.ax << " " << c.ay;
    }
}

TEST(GeometrieEpingle, ZoomPartDeLaFenetreActuelle) {
    // A window the user dragged and the system sized otherwise: the anchor
    // is taken on what stands on the screen, the new size on the base.
    const auto z = zoom_epingle({400, 300}, {500, 40, 420, 310}, 100, 0.5, 0.5);
    EXPECT_EQ(z.cadre, (CadreEpingle{510, 45, 400, 300}));
    // Past the edge of the coordinate space the position saturates.
    const auto bord = zoom_epingle({400, 300}, {std::numeric_limits<int32_t>::max() - 10, 0, 8000, 300}, 100, 1, 0);
    EXPECT_EQ(bord.cadre.x, std::numeric_limits<int32_t>::max());
}

}  // namespace
}  // namespace pixomare
