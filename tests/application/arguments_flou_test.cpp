// Hostile command arguments: the strict reader and the argument decoding
// over a fixed-seed generator of mutated texts, seeded from the corpus kept
// beside this file. Bounded in time; a fault shows as a crash, an English
// text or a value deeper than the bound.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include "contexte/commandes/arguments.hpp"
#include "commun/json_strict.hpp"

using namespace pixomare;
namespace fs = std::filesystem;

namespace {

// Nesting depth by an explicit stack, so deep input cannot overflow the call stack. A scalar root
// gives 0, the root array or object counts 1, and [[0]] gives 2.
size_t profondeur(const Json& racine) {
    size_t plus = 0;
    std::vector<std::pair<const Json*, size_t>> pile{{&racine, 1}};
    while (!pile.empty()) {
        const auto [v, p] = pile.back();
        pile.pop_back();
        if (!v->is_structured()) continue;
        plus = std::max(plus, p);
        for (const auto& e : *v) pile.emplace_back(&e, p + 1);
    }
    return plus;
}

std::vector<std::string> lire_corpus() {
    std::vector<std::string> corpus;
    for (const auto& e : fs::directory_iterator(fs::path(PIXOMARE_SOURCES) / "tests/application/corpus/arguments")) {
        std::ifstream f(e.path(), std::ios::binary);
        corpus.emplace_back(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    }
    // Sorted so that the corpus order, and so the seeded run, does not depend on the directory
    // listing.
    std::sort(corpus.begin(), corpus.end());
    return corpus;
}

// One mutation of a corpus text: the kinds of damage a page can send.
std::string muter(std::mt19937_64& alea, const std::vector<std::string>& corpus) {
    // One to four damages per text; a position equal to the size means the end.
    std::string t = corpus[alea() % corpus.size()];
    const int n = 1 + static_cast<int>(alea() % 4);
    static const char* MORCEAUX[] = {
        "[",       "]", "{", "}",    "\"",  ":",    ",",        "\\u",  "\\ud800",         "\\udc00", "\\u0000", "\\",
        "1e99999", "-", "0", "null", "tru", "\xC3", "\xF0\x9F", "\xFF", "\"a\":1,\"a\":2", "\n",      " "};
    for (int i = 0; i < n; ++i) {
        const size_t pos = t.empty() ? 0 : alea() % (t.size() + 1);
        switch (alea() % 7) {
            case 0:
                // Overwrites one byte with any value, invalid UTF-8 included.
                if (!t.empty() && pos < t.size()) t[pos] = static_cast<char>(alea());
                break;
            case 1:
                t.insert(pos, MORCEAUX[alea() % std::size(MORCEAUX)]);
                break;
            case 2:
                if (pos < t.size()) t.erase(pos, 1 + alea() % 8);
                break;
            case 3: {
                // Half the time 100 to 159 levels, around the 128-level bound; otherwise 1 000 to
                // 100 999 levels.
                const size_t profond = alea() % 2 ? 100 + alea() % 60 : 1000 + alea() % 100000;
                std::string ouvre, ferme;
                for (size_t k = 0; k < profond; ++k) {
                    ouvre += alea() % 2 ? "[" : "{\"k\":";
                    // Each closer is put in front, so closers mirror the openers in reverse:
                    // "[{"k":" gets "}]".
                    ferme.insert(ferme.begin(), ouvre.back() == '[' ? ']' : '}');
                }
                t.insert(pos, ouvre + "0" + ferme);
                break;
            }
            case 4: {
                const auto& autre = corpus[alea() % corpus.size()];
                const size_t d = alea() % (autre.size() + 1);
                // Splices up to 63 bytes of another corpus text, starting anywhere, its end
                // included.
                t.insert(pos, autre.substr(d, alea() % 64));
                break;
            }
            case 5:
                // Duplicates up to 31 bytes in place.
                if (pos < t.size()) t.insert(pos, t.substr(pos, alea() % 32));
                break;
            default:
                // One ASCII byte, control characters included.
                t.insert(pos, 1, static_cast<char>(alea() % 128));
                break;
        }
    }
    return t;
}

// Every accessor on every key: none may throw or give a text outside the
// argument error's shape.
void decoder(const Json& objet) {
    const Arguments a("captures_modifier", objet);
    // "id" and a key never present are always tried, besides each key of the object.
    std::vector<std::string> cles{"id", "absente"};
    if (objet.is_object())
        for (const auto& [k, _] : objet.items()) cles.push_back(k);
    for (const auto& k : cles) {
        const auto attendre_forme = [&](const auto& r) {
            if (!r) {
                // Every failure text must begin with the argument error's prefix.
                EXPECT_EQ(r.error().rfind("Argument « ", 0), 0u) << r.error();
            }
        };
        attendre_forme(a.id(k));
        attendre_forme(a.ids(k));
        attendre_forme(a.u32(k));
        attendre_forme(a.i32(k));
        attendre_forme(a.nombre(k));
        attendre_forme(a.booleen(k));
        attendre_forme(a.texte(k));
        attendre_forme(a.texte_optionnel(k));
        attendre_forme(a.id_optionnel(k));
        // Any raw value read must also be writable back as JSON.
        if (auto v = a.valeur_optionnelle(k); v && *v) (void)ecrire_json(JsonOrdonne(**v));
    }
}

}  // namespace

TEST(ArgumentsFlou, LecteurStrictEtDecodageSurDesTextesMutes) {
    const auto corpus = lire_corpus();
    ASSERT_GE(corpus.size(), 5u);
    // The corpus texts themselves must all be valid.
    for (const auto& t : corpus) ASSERT_TRUE(lire_json_strict(t)) << t;

    // Fixed seed: each run mutates the same texts in the same order, up to the time bound.
    std::mt19937_64 alea(0x5049584f4d415245ULL);
    const auto fin = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    size_t acceptes = 0, essais = 0;
    // At least the first 100 cases whatever the machine's speed (sanitizer
    // builds are slow), then as many as the time allows.
    for (; essais < 20000 && (essais < 100 || std::chrono::steady_clock::now() < fin); ++essais) {
        const std::string texte = muter(alea, corpus);
        const auto r = lire_json_strict(texte);
        if (!r) {
            // A rejection must carry the French prefix.
            EXPECT_EQ(r.error().rfind("JSON invalide", 0), 0u) << r.error();
            continue;
        }
        ++acceptes;
        EXPECT_LE(profondeur(*r), PROFONDEUR_JSON_MAX);
        // Whatever the strict reader accepts must also be accepted by the library's own parser.
        EXPECT_TRUE(Json::accept(texte)) << texte.substr(0, 200);
        // Round trip: the canonical writing of the value reads back to an equal value.
        const auto relu = lire_json_strict(ecrire_json_canonique(*r));
        ASSERT_TRUE(relu) << relu.error();
        EXPECT_EQ(*relu, *r);
        decoder(*r);
    }
    EXPECT_GT(acceptes, 0u);
}

TEST(ArgumentsFlou, ImbricationBornee) {
    auto imbrique = [](size_t n, std::string_view ouvre, std::string_view ferme) {
        std::string t;
        t.reserve(n * (ouvre.size() + ferme.size()) + 1);
        for (size_t i = 0; i < n; ++i) t += ouvre;
        t += "0";
        for (size_t i = 0; i < n; ++i) t += ferme;
        return t;
    };
    const std::string trop = "JSON invalide : plus de 128 niveaux imbriqués";
    // Exactly the bound passes and one level more fails. The same message comes for a million
    // levels of arrays or of objects, and for openers never closed.
    EXPECT_TRUE(lire_json_strict(imbrique(PROFONDEUR_JSON_MAX, "[", "]")));
    EXPECT_EQ(lire_json_strict(imbrique(PROFONDEUR_JSON_MAX + 1, "[", "]")).error(), trop);
    EXPECT_EQ(lire_json_strict(imbrique(1'000'000, "[", "]")).error(), trop);
    EXPECT_EQ(lire_json_strict(imbrique(1'000'000, "{\"formes\":", "}")).error(), trop);
    EXPECT_EQ(lire_json_strict(std::string(1'000'000, '[')).error(), trop) << "unterminated";
}

TEST(ArgumentsFlou, DescriptionsFrancaises) {
    struct Cas {
        std::string texte, attendu;
    };
    const Cas cas[] = {
        {R"({"t":"\ud800"})", "JSON invalide : demi-caractère UTF-16 isolé"},
        {R"({"t":"\udc00\ud800"})", "JSON invalide : demi-caractère UTF-16 isolé"},
        {"{\"t\":\"\xC3\x28\"}", "JSON invalide : UTF-8 mal formé"},
        {R"({"a":1,"a":2})", "JSON invalide : clé en double"},
        {R"({"a":})", "JSON invalide (octet 6)"},
        {"", "JSON invalide (octet 1)"},
    };
    for (const auto& c : cas) {
        const auto r = lire_json_strict(c.texte);
        ASSERT_FALSE(r) << c.texte;
        EXPECT_EQ(r.error(), c.attendu) << c.texte;
    }
    // A NUL is valid JSON but no text argument may carry one.
    const auto j = lire_json_strict(R"({"recherche":"a\u0000b","note":"ok"})");
    ASSERT_TRUE(j);
    // The reader keeps the NUL, the text accessor refuses it, and the other keys still read.
    const Arguments a("captures_lister", *j);
    EXPECT_EQ(a.texte_optionnel("recherche").error(),
              "Argument « recherche » de la commande captures_lister illisible : caractère nul dans le texte");
    EXPECT_EQ(a.texte("note"), "ok");
}
