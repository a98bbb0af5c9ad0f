// Stitching of a scrolling capture over synthetic documents: views cut out
// of a known tall picture, matched and joined back into it.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "captures/defilante/raccord.hpp"
#include "outils/raccord_simple.hpp"

using namespace pixomare;

namespace {

// A pixel that differs from every other row's: the row is in the colour.
void peindre_ligne(uint8_t* p, uint32_t largeur, uint64_t graine) {
    for (uint32_t x = 0; x < largeur; ++x) {
        uint64_t h = (graine * 0x9E3779B97F4A7C15ull) ^ (uint64_t{x / 3} * 0xC2B2AE3D27D4EB4Full);
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 32;
        p[4 * x] = static_cast<uint8_t>(h);
        p[4 * x + 1] = static_cast<uint8_t>(h >> 8);
        p[4 * x + 2] = static_cast<uint8_t>(h >> 16);
        p[4 * x + 3] = 255;
    }
}

ImageRgba document(uint32_t largeur, uint32_t hauteur, uint64_t graine = 1) {
    ImageRgba d{largeur, hauteur, std::vector<uint8_t>(4ull * largeur * hauteur)};
    for (uint32_t y = 0; y < hauteur; ++y) peindre_ligne(&d.pixels[4ull * y * largeur], largeur, graine * 1000003 + y);
    return d;
}

ImageRgba lignes(const ImageRgba& d, uint32_t debut, uint32_t n) {
    ImageRgba r{d.largeur, n, {}};
    r.pixels.assign(d.pixels.begin() + 4ll * d.largeur * debut, d.pixels.begin() + 4ll * d.largeur * (debut + n));
    return r;
}

ImageRgba empiler(std::initializer_list<ImageRgba> parts) {
    ImageRgba r{parts.begin()->largeur, 0, {}};
    for (const auto& p : parts) {
        r.hauteur += p.hauteur;
        r.pixels.insert(r.pixels.end(), p.pixels.begin(), p.pixels.end());
    }
    return r;
}

// Every channel moved by up to `ecart` (either way), alpha left alone.
ImageRgba bruiter(ImageRgba i, int ecart, uint32_t graine) {
    std::mt19937 g(graine);
    std::uniform_int_distribution<int> d(-ecart, ecart);
    for (size_t k = 0; k < i.pixels.size(); ++k)
        if (k % 4 != 3) i.pixels[k] = static_cast<uint8_t>(std::clamp(int{i.pixels[k]} + d(g), 0, 255));
    return i;
}

// A page with a 50-row header and a 20-row footer fixed on screen, its
// content scrolled `decalage` rows per view.
struct PageFixe {
    static constexpr uint32_t L = 200, HAUT = 50, BAS = 20, VUE = 300, CONTENU = VUE - HAUT - BAS;
    ImageRgba entete = document(L, HAUT, 7), pied = document(L, BAS, 8), corps = document(L, 1000, 9);
    ImageRgba vue(uint32_t premiere) const { return empiler({entete, lignes(corps, premiere, CONTENU), pied}); }
};

TEST(Raccord, EnteteEtPiedGardesUneFoisEtDecalageExact) {
    PageFixe p;
    Raccord r = creer_raccord(p.vue(0), 0);
    EXPECT_EQ(raccorder_vue(r, p.vue(0)), ClasseVue::immobile) << "the same view again";
    for (uint32_t k = 1; k <= 3; ++k) {
        ASSERT_EQ(raccorder_vue(r, p.vue(37 * k)), ClasseVue::ajoutee) << k;
        EXPECT_EQ(r.decalage, 37u);
        EXPECT_EQ(r.longueur(), PageFixe::VUE + 37u * k);
    }
    const ImageRgba attendu = empiler({p.entete, lignes(p.corps, 0, PageFixe::CONTENU + 3 * 37), p.pied});
    const ImageRgba finale = assembler_image_defilante(std::move(r));
    EXPECT_EQ(finale.largeur, attendu.largeur);
    EXPECT_EQ(finale.hauteur, attendu.hauteur);
    EXPECT_TRUE(finale.pixels == attendu.pixels);
}

TEST(Raccord, BruitToleréRetrouveLeDecalage) {
    PageFixe p;
    Raccord r = creer_raccord(bruiter(p.vue(0), 20, 1), 0);
    // Two views each off by up to 20 per channel differ by up to 40: every
    // signature differs, so only the tolerant pass can match.
    ASSERT_EQ(raccorder_vue(r, bruiter(p.vue(37), 20, 2)), ClasseVue::ajoutee);
    EXPECT_EQ(r.decalage, 37u);
    ASSERT_EQ(raccorder_vue(r, bruiter(p.vue(74), 20, 3)), ClasseVue::ajoutee);
    EXPECT_EQ(r.decalage, 37u);
    EXPECT_EQ(r.longueur(), PageFixe::VUE + 74u);
    // Noise alone, no move: unmoved.
    EXPECT_EQ(raccorder_vue(r, bruiter(p.vue(74), 20, 4)), ClasseVue::immobile);
}

ImageRgba decouper(const ImageRgba& d, uint32_t x, uint32_t y, uint32_t l, uint32_t h) {
    ImageRgba r{l, h, std::vector<uint8_t>(4ull * l * h)};
    for (uint32_t j = 0; j < h; ++j)
        std::memcpy(&r.pixels[4ull * j * l], &d.pixels[4ull * ((uint64_t{y} + j) * d.largeur + x)], 4ull * l);
    return r;
}

TEST(Raccord, LignesEgalesSelonLeCentreEtLaTolerance) {
    // 200 pixels: margins of 16, a centre of 168, so at most 8 may differ.
    // Channels kept within 50..199, so that a change of 41 never wraps.
    ImageRgba base{200, 1, std::vector<uint8_t>(800)};
    for (uint32_t k = 0; k < 800; ++k) base.pixels[k] = static_cast<uint8_t>(k % 4 == 3 ? 255 : 50 + (k * 37) % 150);
    auto avec = [&](auto changer) {
        ImageRgba i = base;
        changer(i.pixels.data());
        return i;
    };
    auto pixels = [](uint32_t debut, uint32_t n, int canal, int delta) {
        return [=](uint8_t* p) {
            for (uint32_t x = debut; x < debut + n; ++x)
                p[4 * x + canal] = static_cast<uint8_t>(p[4 * x + canal] + delta);
        };
    };
    struct Cas {
        const char* nom;
        ImageRgba autre;
        bool egales;
    } cas[] = {
        {"identique", base, true},
        {"tout le centre a 40 pres", avec(pixels(16, 168, 0, 40)), true},
        {"un canal a 41", avec(pixels(100, 1, 1, 41)), true},
        {"neuf canaux a 41", avec(pixels(100, 9, 2, 41)), false},
        {"huit pixels tout autres", avec(pixels(20, 8, 0, 128)), true},
        {"alpha ignore", avec(pixels(16, 168, 3, 100)), true},
        {"marges ignorees", avec([](uint8_t* p) {
             for (uint32_t x : {0u, 15u, 184u, 199u}) p[4 * x] ^= 0xFF;
         }),
         true},
    };
    const VueSignee a = signatures_lignes(base);
    for (const auto& c : cas) {
        const VueSignee b = signatures_lignes(c.autre);
        EXPECT_EQ(lignes_egales(a, 0, b, 0), c.egales) << c.nom;
    }
    // Changes in the margins leave the signature alone.
    EXPECT_EQ(a.signatures[0], signatures_lignes(cas[6].autre).signatures[0]);
    EXPECT_EQ(signature_ligne(nullptr, 0, 0), 0xcbf29ce484222325ull);
}

TEST(Raccord, MargesEtNombreDeColonnesSuivies) {
    struct Cas {
        uint32_t largeur, marge;
    } cas[] = {{800, 40}, {300, 16}, {30, 10}, {20, 6}, {2, 0}};
    for (auto c : cas) {
        EXPECT_EQ(marge_colonnes(c.largeur), c.marge) << c.largeur;
        EXPECT_EQ(creer_raccord(document(c.largeur, 4), 0).colonnes.size(), c.marge) << c.largeur;
        EXPECT_EQ(signatures_lignes(document(c.largeur, 1)).marge, 4 * c.marge) << c.largeur;
    }
}

TEST(Raccord, EgaliteDeDecalagesTrancheeParLeDernier) {
    // Rows 30 on repeat every 30 rows: shifts 30 and 60 both match exactly
    // (90 lies past the last shift tried, 100 - 12 = 88).
    const ImageRgba a = document(64, 30, 11), motif = document(64, 30, 12), neuves = document(64, 30, 13);
    const ImageRgba l = empiler({a, motif, motif, lignes(motif, 0, 10)});
    const ImageRgba n = empiler({motif, motif, lignes(motif, 0, 10), neuves});
    struct Cas {
        std::optional<uint32_t> precedent;
        uint32_t choisi;
    } cas[] = {{std::nullopt, 30}, {40, 30}, {45, 30}, {50, 60}};
    for (auto c : cas) {
        Raccord r = creer_raccord(l, 0);
        if (c.precedent) {
            r.decalage_connu = true;
            r.decalage = *c.precedent;
        }
        ASSERT_EQ(raccorder_vue(r, n), ClasseVue::ajoutee);
        EXPECT_EQ(r.decalage, c.choisi) << c.precedent.value_or(0);
        EXPECT_EQ(r.longueur(), 100u + c.choisi);
    }
}

TEST(Raccord, RechercheRapideChoisitLeDecalageDeLaLectureSimple) {
    // The tolerant search tries shifts nearest the last one first and gives
    // a shift up once it cannot win; the plain reading tries them all in
    // order. Noise on every row keeps the exact pass out of it.
    const ImageRgba d = document(160, 900, 41), autre = document(160, 900, 42);
    // Rows on repeat every 40: shifts 13, 53, 93, 133 and 173 fit alike, the
    // nearest the last shift wins, the smaller one on a tie.
    ImageRgba repete{160, 900, {}};
    for (uint32_t y = 0; y < 900; ++y) {
        const ImageRgba l = lignes(document(160, 40, 43), y % 40, 1);
        repete.pixels.insert(repete.pixels.end(), l.pixels.begin(), l.pixels.end());
    }
    const PageFixe page;
    struct Cas {
        const char* nom;
        ImageRgba precedente, vue;
        std::optional<uint32_t> dernier, decalage;
    };
    const Cas cas[] = {
        {"distinct", lignes(d, 0, 240), lignes(d, 37, 240), std::nullopt, 37},
        {"bruit", bruiter(lignes(d, 100, 240), 18, 1), bruiter(lignes(d, 153, 240), 18, 2), std::nullopt, 53},
        {"bruit, dernier proche", bruiter(lignes(d, 100, 240), 18, 3), bruiter(lignes(d, 153, 240), 18, 4), 60, 53},
        {"bruit, dernier loin", bruiter(lignes(d, 100, 240), 18, 5), bruiter(lignes(d, 153, 240), 18, 6), 180, 53},
        {"bruit, grand pas", bruiter(lignes(d, 0, 300), 18, 7), bruiter(lignes(d, 250, 300), 18, 8), 30, 250},
        {"motif", bruiter(lignes(repete, 0, 240), 12, 9), bruiter(lignes(repete, 53, 240), 12, 10), std::nullopt, 13},
        {"motif, dernier 95", bruiter(lignes(repete, 0, 240), 12, 11), bruiter(lignes(repete, 53, 240), 12, 12), 95,
         93},
        {"motif, dernier 130", bruiter(lignes(repete, 0, 240), 12, 13), bruiter(lignes(repete, 53, 240), 12, 14), 130,
         133},
        {"motif, égalité", bruiter(lignes(repete, 0, 240), 12, 21), bruiter(lignes(repete, 53, 240), 12, 22), 113, 93},
        {"entête et pied", bruiter(page.vue(0), 15, 15), bruiter(page.vue(37), 15, 16), 37, 37},
        {"autre contenu", bruiter(lignes(d, 0, 240), 18, 17), bruiter(lignes(autre, 0, 240), 18, 18), std::nullopt,
         std::nullopt},
        {"immobile", bruiter(lignes(d, 0, 240), 18, 19), bruiter(lignes(d, 0, 240), 18, 20), std::nullopt,
         std::nullopt},
    };
    for (const Cas& c : cas) {
        Raccord r = creer_raccord(c.precedente, 0);
        if (c.dernier) {
            r.decalage_connu = true;
            r.decalage = *c.dernier;
        }
        const std::optional<uint32_t> attendu = test::lecture_simple(r, c.vue);
        EXPECT_EQ(attendu, c.decalage) << c.nom;
        const ClasseVue classe = raccorder_vue(r, c.vue);
        EXPECT_EQ(classe == ClasseVue::ajoutee, attendu.has_value()) << c.nom;
        if (attendu && classe == ClasseVue::ajoutee) {
            EXPECT_EQ(r.decalage, *attendu) << c.nom;
        }
    }
}

TEST(Raccord, DecalagesEssayesSelonLaBande) {
    const ImageRgba d = document(64, 800, 21);
    struct Cas {
        uint32_t bande, decalage;
        ClasseVue classe;
    } cas[] = {
        {64, 56, ClasseVue::ajoutee},
        {64, 57, ClasseVue::perdue},  // q = 8
        {200, 175, ClasseVue::ajoutee},
        {200, 176, ClasseVue::perdue},  // q = 25
    };
    for (auto c : cas) {
        Raccord r = creer_raccord(lignes(d, 0, c.bande), 0);
        EXPECT_EQ(raccorder_vue(r, lignes(d, c.decalage, c.bande)), c.classe) << c.bande << " " << c.decalage;
        if (c.classe == ClasseVue::ajoutee) {
            EXPECT_EQ(r.longueur(), c.bande + c.decalage);
        }
    }
    // A band of 8 rows between a fixed header and footer: no pass can look
    // at it, and 8 changed rows out of 100 is no move.
    const ImageRgba haut = document(64, 46, 22), bas = document(64, 46, 23);
    Raccord r = creer_raccord(empiler({haut, lignes(d, 0, 8), bas}), 0);
    EXPECT_EQ(raccorder_vue(r, empiler({haut, lignes(d, 1, 8), bas})), ClasseVue::immobile);
    EXPECT_FALSE(r.decalage_connu);
}

TEST(Raccord, PerdueOuImmobileSansDecalageTrouve) {
    const ImageRgba d = document(120, 300, 31);
    {
        Raccord r = creer_raccord(d, 0);
        const auto avant = r.pixels;
        EXPECT_EQ(raccorder_vue(r, document(120, 300, 32)), ClasseVue::perdue) << "other content";
        EXPECT_TRUE(r.pixels == avant);
        EXPECT_FALSE(r.decalage_connu);
    }
    {
        // 30 rows out of 300 changed in place (a blinking caret, a clock):
        // at most a tenth, so not a move.
        ImageRgba v = d;
        for (uint32_t y = 5; y < 300; y += 10) peindre_ligne(&v.pixels[4ull * y * 120], 120, 777 + y);
        Raccord r = creer_raccord(d, 0);
        EXPECT_EQ(raccorder_vue(r, v), ClasseVue::immobile);
        // One more changed row is a move that nothing matches.
        peindre_ligne(&v.pixels[4ull * 2 * 120], 120, 999);
        EXPECT_EQ(raccorder_vue(r, v), ClasseVue::perdue);
    }
}

TEST(Raccord, CoupeDesColonnesInstablesDuBord) {
    // 100 pixels wide: 16 column counts; unstable means over 2 % of 1000.
    struct Cas {
        const char* nom;
        std::vector<uint32_t> instables;
        uint32_t coupees;
    } cas[] = {
        {"0 a 11", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 12},
        {"1 a 12, la stable du bord avec", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 13},
        {"a partir de la huitieme", {7, 8, 9, 10, 11, 12, 13, 14, 15}, 0},
        {"la septieme seule", {6}, 7},
        {"toutes", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 16},
        {"aucune", {}, 0},
    };
    const ImageRgba d = document(100, 10, 41);
    for (const auto& c : cas) {
        Raccord r = creer_raccord(d, 0);
        ASSERT_EQ(r.colonnes.size(), 16u);
        r.lignes_comparees = 1000;
        for (auto& n : r.colonnes) n = 20;  // exactly 2 %: stable
        for (uint32_t j : c.instables) r.colonnes[j] = 21;
        const ImageRgba f = assembler_image_defilante(std::move(r));
        EXPECT_EQ(f.largeur, 100 - c.coupees) << c.nom;
        EXPECT_TRUE(f.pixels == decouper(d, 0, 0, 100 - c.coupees, 10).pixels) << c.nom;
    }
}

TEST(Raccord, QuatreSensRefontLeDocument) {
    // Views of 200 along the scroll, 45 apart, the last one against the end.
    auto positions = [](uint32_t longueur, bool inverse) {
        std::vector<uint32_t> p;
        for (uint32_t k = 0;; k += 45) {
            p.push_back(std::min(k, longueur - 200));
            if (k >= longueur - 200) break;
        }
        if (inverse) std::reverse(p.begin(), p.end());
        return p;
    };
    const ImageRgba haut = document(120, 700, 51);
    ImageRgba large = transposer(document(120, 700, 52));
    for (SensDefilement sens : {0, 1, 2, 3}) {
        const bool vertical = sens < 2;
        const ImageRgba& d = vertical ? haut : large;
        Raccord r;
        bool premiere = true;
        for (uint32_t p : positions(700, sens % 2 == 1)) {
            const ImageRgba v = vertical ? decouper(d, 0, p, 120, 200) : decouper(d, p, 0, 200, 120);
            if (premiere) {
                r = creer_raccord(v, sens);
                premiere = false;
            } else {
                ASSERT_EQ(raccorder_vue(r, v), ClasseVue::ajoutee) << int{sens} << " @" << p;
            }
        }
        const ImageRgba f = assembler_image_defilante(std::move(r));
        EXPECT_EQ(f.largeur, d.largeur) << int{sens};
        EXPECT_EQ(f.hauteur, d.hauteur) << int{sens};
        EXPECT_TRUE(f.pixels == d.pixels) << int{sens};
    }
}

TEST(Raccord, BarreFixeDuBasCoupeeEnDefilementHorizontal) {
    // The bottom 4 rows of each view change with every view and not with
    // the content, as a horizontal scroll bar does: they are cut.
    const ImageRgba d = transposer(document(120, 700, 61));
    Raccord r;
    for (uint32_t k = 0, x = 0; x <= 500; ++k, x += 50) {
        ImageRgba v = decouper(d, x, 0, 200, 120);
        for (uint32_t y = 116; y < 120; ++y) peindre_ligne(&v.pixels[4ull * y * 200], 200, 5000 + 10 * k + y);
        if (k == 0) {
            r = creer_raccord(v, 2);
        } else {
            ASSERT_EQ(raccorder_vue(r, v), ClasseVue::ajoutee) << x;
        }
    }
    const ImageRgba f = assembler_image_defilante(std::move(r));
    EXPECT_EQ(f.largeur, 700u);
    ASSERT_EQ(f.hauteur, 116u);
    EXPECT_TRUE(f.pixels == decouper(d, 0, 0, 700, 116).pixels);
}

}  // namespace
