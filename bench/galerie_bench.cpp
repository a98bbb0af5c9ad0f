// The real program's gallery opened on a library of 100,000 captures, under
// a private X server, driven through its control channel. Run:
//   dbus-run-session -- build/bench/galerie_bench [openings, 5 by default]
// For each opening of the main window: the time from the page's start to the
// first frame that shows a card, the same from the opening command, and the
// listing's own time read from the page; then as many returns to the Galerie
// tab over the list already held; then the most card elements the page held
// while scrolled through the whole list, and whether its end shows the oldest
// capture.
//
// Debug build, shared 8-core machine at load ~33 from other builds, medians
// of 5 openings. The listing (a 75 MB answer, made faster by another change)
// is nearly all of the opening; the page's own share is the tab's return:
//   before (one card element per capture): no card within 120 s, the page
//     too busy to answer the control channel
//   after (rows in view only): first cards 18.3 s after the page's start
//     (listing alone, warm, 15.1 s), the Galerie tab shown again over its
//     list 223 ms (141 to 431 ms), 32 cards at most in the page while
//     scrolled through the list, the end shows capture 1

#include <algorithm>
#include <cstdio>
#include <vector>

#include "banc.hpp"
#include "bout_en_bout/programme.hpp"
#include "captures/index_recherche.hpp"

using namespace pixomare;
using namespace std::chrono_literals;

namespace {

constexpr int CAPTURES = 100'000;

// Titles and texts of pseudo-words, as the search benchmark's library.
std::string mot(uint32_t n) {
    static const char* SYLLABES[] = {"ba", "co", "di", "fa", "ge", "hu", "ja", "ki",  "lo",  "mu",  "ne",  "po", "qua",
                                     "ri", "su", "te", "vo", "xa", "ye", "zo", "bri", "cla", "dro", "fle", "gra"};
    constexpr uint32_t N = sizeof SYLLABES / sizeof *SYLLABES;
    return std::string(SYLLABES[n % N]) + SYLLABES[(n / N) % N] + SYLLABES[(n / (N * N)) % N];
}

void remplir(Base& b) {
    auto transaction = Transaction::commencer(b);
    uint32_t graine = 7;
    const auto hasard = [&] {
        graine = graine * 1103515245u + 12345u;
        return graine >> 8;
    };
    for (int i = 0; i < CAPTURES; ++i) {
        const int jour = i * 1095 / CAPTURES;
        const std::chrono::year_month_day ymd(std::chrono::sys_days(std::chrono::year(2023) / 1 / 1) +
                                              std::chrono::days(jour));
        char cree_le[32];
        std::snprintf(cree_le, sizeof cree_le, "%04d-%02u-%02uT10:00:00", static_cast<int>(ymd.year()),
                      static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
        std::string titre, texte;
        for (int k = 0; k < 4; ++k) titre.append(k ? " " : "").append(mot(hasard() % 4000));
        for (int k = 0; k < 40; ++k) texte.append(k ? " " : "").append(mot(hasard() % 4000));
        auto c = b.preparer(
            "INSERT INTO captures (cree_le, modifie_le, fichier, largeur, hauteur, fenetre, application, texte) "
            "VALUES (?1, ?1, ?2, 1920, 1080, ?3, 'firefox', ?4)");
        c->lier(1, cree_le).lier(2, std::string(cree_le).substr(0, 7) + "/" + std::to_string(i) + ".png");
        c->lier(3, titre).lier(4, texte);
        (void)c->executer();
        const int64_t id = b.dernier_id();
        auto f = b.preparer(
            "INSERT INTO captures_fts (rowid, note, fenetre, application, jour, texte) VALUES (?1, '', ?2, 'firefox', "
            "?3, ?4)");
        f->lier(1, id).lier(2, titre).lier(3, texte_jour(ymd)).lier(4, texte);
        (void)f->executer();
    }
    (void)transaction->valider();
}

// Waits in the page for the first frame with a card: the page's clock then,
// and whether a card was there before the wait began (the figure is then an
// upper bound).
const std::string PREMIERES_CARTES = R"(
const carte = () => document.querySelector('[data-testid="capture-carte"]');
const deja = !!carte();
while (!carte()) await new Promise((r) => requestAnimationFrame(r));
return { t: performance.now(), deja };
)";

const std::string DUREE_LISTE = R"(
const t0 = performance.now();
const l = await window.__PIXOMARE__.invoke('captures_lister', { recherche: '' });
return { ms: performance.now() - t0, n: l.length };
)";

// The page's own share: the Galerie tab shown again over the list it holds
// already, from the change of tab to the first frame with a card.
const std::string RETOUR_ONGLET = R"(
const image = () => new Promise((r) => requestAnimationFrame(r));
const carte = () => document.querySelector('[data-testid="capture-carte"]');
location.hash = 'reglages';
while (carte()) await image();
const t0 = performance.now();
location.hash = 'galerie';
while (!carte()) await image();
return performance.now() - t0;
)";

// Jumps through the list, then scrolls it by steps as a wheel does, counting
// the cards each frame.
const std::string DEFILER = R"(
const z = document.querySelector('section[aria-label="Captures"] .pxm-scrollbar');
const image = () => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));
const cartes = () => document.querySelectorAll('[data-testid="capture-carte"]').length;
let plus = cartes();
for (let i = 0; i <= 100; i++) {
  z.scrollTop = (i / 100) * (z.scrollHeight - z.clientHeight);
  await image();
  plus = Math.max(plus, cartes());
}
z.scrollTop = 0;
for (let i = 0; i < 300; i++) {
  z.scrollTop += 1500;
  await image();
  plus = Math.max(plus, cartes());
}
z.scrollTop = z.scrollHeight;
await image();
const derniere = [...document.querySelectorAll('[data-testid="capture-carte"]')].at(-1)?.dataset.id;
return { plus, derniere: Number(derniere) };
)";

double mediane(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const int ouvertures = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    banc::ApplicationDeBanc bibliotheque;
    {
        auto g = bibliotheque.app->etat<AppState>().base.verrouiller();
        remplir(**g);
    }
    bibliotheque.app.reset();

    test::Pixomare px(test::Options{.variables = {{"XDG_DATA_HOME", (bibliotheque.dossier / "donnees").string()}}});
    if (!px.attendre(test::PASTILLE, "return !!window.__PIXOMARE__ && document.readyState === 'complete';", 60s)) {
        std::fprintf(stderr, "le programme ne démarre pas :\n%s\n", px.diagnostic().c_str());
        return 1;
    }

    std::vector<double> depuis_page, depuis_commande, liste;
    for (int k = 0; k < ouvertures; ++k) {
        const auto t0 = std::chrono::steady_clock::now();
        px.reponse(test::PASTILLE, "principale_ouvrir", {{"section", "galerie"}});
        Resultat<Json> r = Erreur("");
        // The window's page answers once it exists; a wait begun while the page loads is lost with it.
        do r = px.c->executer(test::PRINCIPALE, PREMIERES_CARTES, 120s);
        while (!r && std::chrono::steady_clock::now() - t0 < 120s);
        const auto t1 = std::chrono::steady_clock::now();
        if (!r) {
            std::fprintf(stderr, "aucune carte : %s\n", r.error().c_str());
            return 1;
        }
        depuis_page.push_back((*r)["t"].get<double>());
        depuis_commande.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        const auto lr = px.c->executer(test::PRINCIPALE, DUREE_LISTE, 300s);
        const Json l = lr ? *lr : Json::object();
        liste.push_back(l.value("ms", 0.0));
        std::printf(
            "ouverture %d : premières cartes %.0f ms après le début de la page%s, %.0f ms après la commande ; "
            "liste seule %.0f ms (%d captures)\n",
            k + 1, depuis_page.back(), (*r)["deja"].get<bool>() ? " (au plus)" : "", depuis_commande.back(),
            liste.back(), l.value("n", 0));
        if (k + 1 < ouvertures) {
            (void)px.c->fermer(test::PRINCIPALE);
            test::attendre_que([&] {
                auto e = px.c->executer(test::PRINCIPALE, "return 1;");
                return !e && e.error().find("introuvable") != std::string::npos;
            });
        }
    }
    std::vector<double> onglet;
    for (int k = 0; k < ouvertures; ++k) {
        const auto r = px.c->executer(test::PRINCIPALE, RETOUR_ONGLET, 300s);
        if (!r) {
            std::fprintf(stderr, "retour à la galerie : %s\n", r.error().c_str());
            return 1;
        }
        onglet.push_back(r->get<double>());
        std::printf("retour à l'onglet Galerie %d : premières cartes après %.0f ms\n", k + 1, onglet.back());
    }
    const auto d = px.c->executer(test::PRINCIPALE, DEFILER, 300s);
    if (!d) {
        std::fprintf(stderr, "défilement : %s\n", d.error().c_str());
        return 1;
    }
    std::printf(
        "médianes sur %d ouvertures : premières cartes %.0f ms après le début de la page, %.0f ms après la "
        "commande ; liste seule %.0f ms\n",
        ouvertures, mediane(depuis_page), mediane(depuis_commande), mediane(liste));
    std::printf("médiane du retour à l'onglet Galerie : %.0f ms\n", mediane(onglet));
    std::printf("défilement : %d cartes au plus dans la page ; la fin montre la capture %d\n", (*d)["plus"].get<int>(),
                (*d)["derniere"].get<int>());
    return 0;
}
