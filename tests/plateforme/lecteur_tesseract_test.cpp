// The recogniser over the installed models.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string_view>
#include <thread>

#include "faux/environnement_faux.hpp"
#include "outils/rendu_texte.hpp"
#include "plateforme/lecteur_texte.hpp"

using namespace pixomare;

// tlh_XX maps to no model, so the reader must fall back to English and still split the text into
// its two lines, in order.
TEST(LecteurTesseract, LangueInconnueRetombeSurLAnglaisEtLitSesLignes) {
    test::EnvironnementFaux env;
    env.variables["LANG"] = "tlh_XX.UTF-8";
    auto lecteur = creer_lecteur_texte(env);
    ASSERT_TRUE(lecteur) << lecteur.error();
    EXPECT_EQ((*lecteur)->dimension_max(), 32767u);
    auto lignes = (*lecteur)->lire_lignes(test::image_de_texte("Meeting notes\nSecond line here", 30, 20));
    ASSERT_TRUE(lignes) << lignes.error();
    EXPECT_EQ(*lignes, (std::vector<std::string>{"Meeting notes", "Second line here"}));
}

// One reader made once reads three French words in turn, accented letters included.
TEST(LecteurTesseract, UnMoteurSertPourPlusieursImagesEtRefuseLesImagesInvalides) {
    test::EnvironnementFaux env;
    env.variables["LANG"] = "fr_FR.UTF-8";
    auto lecteur = creer_lecteur_texte(env);
    ASSERT_TRUE(lecteur) << lecteur.error();
    for (const char* mot : {"Première", "Deuxième", "Troisième"}) {
        auto lignes = (*lecteur)->lire_lignes(test::image_de_texte(mot, 36, 20));
        ASSERT_TRUE(lignes) << lignes.error();
        EXPECT_EQ(*lignes, std::vector<std::string>{mot});
    }
    // Both an empty image and a 10 × 10 image holding 12 bytes instead of 400 are refused.
    EXPECT_FALSE((*lecteur)->lire_lignes(ImageRgba{}));
    EXPECT_FALSE((*lecteur)->lire_lignes(ImageRgba{10, 10, std::vector<uint8_t>(12)}));
}

namespace {

// Splits each line on single spaces, strips trailing . , : ; from every piece and drops empty
// pieces. For example, "Bonjour,  le monde." gives Bonjour, le, monde.
std::vector<std::string> mots(const std::vector<std::string>& lignes) {
    std::vector<std::string> v;
    for (const auto& l : lignes) {
        std::string_view reste = l;
        while (!reste.empty()) {
            // find gives npos when there is no space left; the min turns it into the rest's size,
            // so the last word is taken whole.
            const size_t fin = std::min(reste.find(' '), reste.size());
            std::string_view mot = reste.substr(0, fin);
            // A full stop the engine sees on one reading and not the other
            // does not make another word.
            while (!mot.empty() && std::string_view(".,:;").find(mot.back()) != std::string_view::npos)
                mot.remove_suffix(1);
            if (!mot.empty()) v.emplace_back(mot);
            // fin + 1 also skips the space; the clamp makes the last word remove exactly what
            // remains.
            reste.remove_prefix(std::min(fin + 1, reste.size()));
        }
    }
    return v;
}

// The words of `a` that `b` keeps in the same order.
size_t communs_dans_l_ordre(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    // Longest common subsequence kept in two rows of b.size() + 1 counts. After each element of a,
    // prec holds the best length for that prefix of a against every prefix of b. For a = {x, y, z}
    // and b = {y, x, z}, the result is 2.
    std::vector<size_t> prec(b.size() + 1, 0), cour(b.size() + 1, 0);
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j)
            cour[j] = a[i - 1] == b[j - 1] ? prec[j - 1] + 1 : std::max(prec[j], cour[j - 1]);
        // After the swap, cour holds the older row, but every cour[j] with j ≥ 1 is rewritten
        // before it is read, and cour[0] stays 0.
        std::swap(prec, cour);
    }
    return prec[b.size()];
}

// If no reader can be made, the failure is recorded without stopping the test and null is
// returned, so callers assert on it.
std::unique_ptr<LecteurTexte> lecteur_francais() {
    test::EnvironnementFaux env;
    env.variables["LANG"] = "fr_FR.UTF-8";
    auto lecteur = creer_lecteur_texte(env);
    if (!lecteur) ADD_FAILURE() << lecteur.error();
    return lecteur ? std::move(*lecteur) : nullptr;
}

// Two columns of paragraphs, as a document or a chat fills a screen.
ImageRgba ecran_dense() {
    // Builds a 1280 × 720 screen. The left column comes from the full-width rendering. The right
    // column copies 620 pixels of each row of a 640-wide rendering to x = 660 onwards, ending
    // exactly at 1280.
    const std::string paragraphe =
        "La réunion de lundi a permis de préciser le calendrier.\n"
        "Les équipes présenteront leurs résultats avant la fin du mois,\n"
        "et chaque service recevra un résumé détaillé des décisions.\n\n";
    std::string colonne;
    for (int i = 0; i < 5; ++i) colonne += paragraphe;
    ImageRgba gauche = test::ecran_de_texte(colonne, 15, 1280, 720, 30, 30);
    const ImageRgba droite = test::ecran_de_texte(colonne, 15, 640, 720, 0, 30);
    for (uint32_t y = 0; y < 720; ++y)
        std::copy_n(&droite.pixels[4ull * y * 640], 4 * 620, &gauche.pixels[4ull * (y * 1280 + 660)]);
    return gauche;
}

}  // namespace

TEST(LecteurTesseract, LesMotsClairsSurFondSombreOuColoreSontLus) {
    auto lecteur = lecteur_francais();
    ASSERT_TRUE(lecteur);
    const auto ecran = test::ecran_de_boutons();
    // The same check runs with one engine and with four; every drawn word must appear somewhere
    // among the words read.
    for (uint32_t moteurs : {1u, 4u}) {
        auto lignes = lecteur->lire_lignes_en_parallele(ecran.image, moteurs);
        ASSERT_TRUE(lignes) << lignes.error();
        const auto lus = mots(*lignes);
        for (const auto& m : ecran.mots)
            EXPECT_NE(std::find(lus.begin(), lus.end(), m), lus.end())
                << "« " << m << " » manque sur " << moteurs << " moteur(s) : " << testing::PrintToString(*lignes);
    }
}

TEST(LecteurTesseract, LaLectureParalleleGardeLesMotsDUnMoteurDansLeurOrdre) {
    auto lecteur = lecteur_francais();
    ASSERT_TRUE(lecteur);
    const auto boutons = test::ecran_de_boutons();
    struct Cas {
        const char* nom;
        ImageRgba image;
        // The words to keep: the one engine's, else (the buttons' corners
        // give a few specks of noise that no reading need keep) the drawn ones.
        std::optional<std::vector<std::string>> dessines;
    };
    // For the two columns, the single engine's own words are the reference.
    const Cas cas[] = {{"deux colonnes", ecran_dense(), std::nullopt}, {"boutons", boutons.image, boutons.mots}};
    for (const auto& c : cas) {
        auto seul = lecteur->lire_lignes(c.image);
        ASSERT_TRUE(seul) << seul.error();
        const auto attendus = c.dessines ? *c.dessines : mots(*seul);
        ASSERT_GT(attendus.size(), 5u);
        // At least 99% of the reference words must come back in the same order: with 200 words,
        // 198.
        ASSERT_GE(communs_dans_l_ordre(attendus, mots(*seul)) * 100, attendus.size() * 99) << c.nom;
        // Two readings at once share the warm engines without mixing them up.
        std::optional<Resultat<std::vector<std::string>>> autre;
        // The reading with three engines runs on another thread while this one reads with four,
        // both on the same reader.
        std::thread fil([&] { autre = lecteur->lire_lignes_en_parallele(c.image, 3); });
        auto paralleles = lecteur->lire_lignes_en_parallele(c.image, 4);
        fil.join();
        // Each of the two parallel results is held to the same 99% rule.
        for (const auto* r : {&paralleles, &*autre}) {
            ASSERT_TRUE(*r) << r->error();
            EXPECT_GE(communs_dans_l_ordre(attendus, mots(**r)) * 100, attendus.size() * 99)
                << c.nom << "\n"
                << testing::PrintToString(*seul) << "\n"
                << testing::PrintToString(**r);
        }
    }
}
