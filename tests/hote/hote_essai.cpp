// The web host's test program: the application over the real platform,
// with the test pages, test bodies for a few command names and the control
// channel. Arguments: "--fenetre <label>=<page>" (repeatable) opens a
// window at start; "--cadres-asset" lets frames load from the asset scheme,
// to show that such a frame still cannot call.
#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "contexte/application.hpp"
#include "contexte/contexte.hpp"
#include "hote/hote.hpp"
#include "plateforme/boucle.hpp"
#include "plateforme/dossiers.hpp"
#include "plateforme/environnement.hpp"

using namespace pixomare;

namespace {

// Gives the names that the "journal" operation returns. "?" covers any value outside the five
// listed cases.
const char* nom_evenement(EvenementFenetre e) {
    switch (e) {
        case EvenementFenetre::deplacee:
            return "deplacee";
        case EvenementFenetre::redimensionnee:
            return "redimensionnee";
        case EvenementFenetre::detruite:
            return "detruite";
        case EvenementFenetre::focus:
            return "focus";
        case EvenementFenetre::fermeture_demandee:
            return "fermeture_demandee";
    }
    return "?";
}

// Builds window options from a JSON object, falling back on each default shown when a key is
// missing. A position is set only when "x" is present, and "y" is then read with it.
OptionsFenetre lire_options(const Json& o) {
    OptionsFenetre f;
    f.label = o.value("label", "");
    f.page = o.value("page", "essai.html");
    f.titre = o.value("titre", "Pixomare");
    f.largeur = o.value("largeur", 400.0);
    f.hauteur = o.value("hauteur", 300.0);
    if (o.contains("x")) f.position = std::pair<int32_t, int32_t>{o["x"].get<int32_t>(), o["y"].get<int32_t>()};
    f.visible = o.value("visible", true);
    f.transparente = o.value("transparente", false);
    f.decoree = o.value("decoree", true);
    f.au_dessus = o.value("au_dessus", false);
    f.focalisable = o.value("focalisable", true);
    f.dans_barre_taches = o.value("dans_barre_taches", true);
    f.redimensionnable = o.value("redimensionnable", true);
    // The minimum sizes keep OptionsFenetre's own values unless the object gives them.
    if (o.contains("largeur_min")) f.largeur_min = o["largeur_min"].get<double>();
    if (o.contains("hauteur_min")) f.hauteur_min = o["hauteur_min"].get<double>();
    return f;
}

// Window operations, on the main thread.
Resultat<Reponse> operer(Application& app, const Json& a, std::map<std::string, std::vector<std::string>>& journal) {
    Fenetres& f = *app.fenetres();
    const std::string op = a.value("op", "");
    const std::string label = a.value("label", "");
    // Turns a Resultat<void> into a reply. A failure passes its error through, and a success
    // becomes JSON null, which the tests receive as {"ok": null}.
    auto fait = [](Resultat<void> r) -> Resultat<Reponse> {
        if (!r) return Erreur(r.error());
        return JsonOrdonne(nullptr);
    };
    if (op == "creer") return fait(f.creer(lire_options(a["options"])));
    if (op == "existe") return JsonOrdonne(f.existe(label));
    if (op == "visible") {
        auto v = f.visible(label);
        if (!v) return Erreur(v.error());
        return JsonOrdonne(*v);
    }
    if (op == "montrer") return fait(f.montrer(label));
    if (op == "montrer_sans_focus") return fait(f.montrer_sans_focus(label));
    if (op == "cacher") return fait(f.cacher(label));
    if (op == "focaliser") return fait(f.focaliser(label));
    if (op == "fermer") return fait(f.fermer(label));
    if (op == "detruire") return fait(f.detruire(label));
    if (op == "placer") return fait(f.placer(label, a["x"].get<int32_t>(), a["y"].get<int32_t>()));
    if (op == "redimensionner")
        return fait(f.redimensionner(label, a["largeur"].get<double>(), a["hauteur"].get<double>()));
    if (op == "fragment") return fait(f.changer_fragment(label, a["fragment"].get<std::string>()));
    if (op == "au_dessus") return fait(f.mettre_au_dessus(label, a["valeur"].get<bool>()));
    if (op == "outil") return fait(f.marquer_outil(label));
    if (op == "refuser_focus") return fait(f.refuser_focus(label));
    if (op == "percer") {
        // Without "x", nullopt is passed. percee_test shows this gives the window back its full
        // shape.
        std::optional<ZoneEcran> trou;
        if (a.contains("x"))
            trou = ZoneEcran{a["x"].get<int32_t>(), a["y"].get<int32_t>(), a["largeur"].get<uint32_t>(),
                             a["hauteur"].get<uint32_t>()};
        return fait(f.percer(label, trou));
    }
    if (op == "geometrie") {
        auto g = f.geometrie(label);
        if (!g) return Erreur(g.error());
        return JsonOrdonne{
            {"x", g->x}, {"y", g->y}, {"largeur", g->largeur}, {"hauteur", g->hauteur}, {"echelle", g->echelle}};
    }
    // Empties the label's journal, then appends every later event name to it. The label is
    // captured by value; the journal is captured by reference and belongs to the captures_menu
    // handler.
    if (op == "surveiller") {
        journal[label].clear();
        f.surveiller(label, [&journal, label](EvenementFenetre e) { journal[label].push_back(nom_evenement(e)); });
        return JsonOrdonne(nullptr);
    }
    // An unknown label gets an empty entry inserted and returns [].
    if (op == "journal") return JsonOrdonne(journal[label]);
    return Erreur("opération inconnue : " + op);
}

// Counts the process's threads on Linux: each entry under /proc/self/task is one thread.
int fils_du_processus() {
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
    return n;
}

// Commands in flight together: each holds its task until the task pool is
// full (or the last one has started), counting the process's threads.
struct RendezVous {
    // Guards every field below and the waits on cv.
    std::mutex m;
    std::condition_variable cv;
    // en_cours counts tasks waiting right now. debutes counts tasks started since the last
    // captures_modifier reset.
    uint32_t en_cours = 0, debutes = 0;
    // These are the highest thread count of the process, and the highest fils_vivants value, seen
    // as each task started.
    int pic_fils = 0, pic_reservoirs = 0;
};

void enregistrer_commandes_essai(Application& app) {
    Aiguilleur& a = app.commandes();
    // The same rendezvous is shared by captures_renommer, which fills it, and captures_modifier,
    // which reads and resets it.
    auto rdv = std::make_shared<RendezVous>();
    a.enregistrer("captures_renommer",
                  [rdv](Application& app, const Arguments& args, const AppelCommande&) -> Resultat<Reponse> {
                      const auto total = PIX_ESSAYER(args.u32("total"));
                      // The release threshold is the runtime's task bound.
                      const auto plein = static_cast<uint32_t>(app.runtime().bornes().taches);
                      return app.runtime().attendre_bloquant([&]() -> Resultat<Reponse> {
                          std::unique_lock g(rdv->m);
                          ++rdv->en_cours;
                          ++rdv->debutes;
                          rdv->pic_fils = std::max(rdv->pic_fils, fils_du_processus());
                          rdv->pic_reservoirs = std::max(rdv->pic_reservoirs, app.runtime().fils_vivants());
                          rdv->cv.notify_all();
                          // notify_all on each start wakes the waiters so they recheck. No task
                          // leaves before plein tasks are waiting together or all total tasks have
                          // started. With a total below plein, the tasks leave once the last one
                          // has started.
                          rdv->cv.wait(g, [&] { return rdv->en_cours >= plein || rdv->debutes >= total; });
                          --rdv->en_cours;
                          return JsonOrdonne(nullptr);
                      });
                  });
    a.enregistrer("captures_modifier",
                  [rdv](Application& app, const Arguments&, const AppelCommande&) -> Resultat<Reponse> {
                      // Holding the lock keeps the reading and the reset together, so no running
                      // task changes the peaks in between.
                      std::lock_guard g(rdv->m);
                      const int fils = fils_du_processus();
                      const int vivants = app.runtime().fils_vivants();
                      // hors_reservoirs is the number of the process's threads that fils_vivants
                      // does not count.
                      JsonOrdonne r{{"pic_fils", rdv->pic_fils},
                                    {"pic_reservoirs", rdv->pic_reservoirs},
                                    {"hors_reservoirs", fils - vivants},
                                    {"borne", app.runtime().borne_fils()},
                                    {"borne_taches", app.runtime().bornes().taches}};
                      // Resets everything so the next round of captures_renommer starts from zero.
                      rdv->en_cours = rdv->debutes = 0;
                      rdv->pic_fils = rdv->pic_reservoirs = 0;
                      return r;
                  });
    a.enregistrer("captures_lister",
                  [](Application&, const Arguments&, const AppelCommande& appel) -> Resultat<Reponse> {
                      // Echoes the caller's label and raw arguments, so a test can see what
                      // reached the command.
                      return JsonOrdonne{{"label", appel.label}, {"args", JsonOrdonne(appel.arguments)}};
                  });
    a.enregistrer("captures_selection_arreter",
                  [](Application&, const Arguments&, const AppelCommande& appel) -> Resultat<Reponse> {
                      return JsonOrdonne{{"label", appel.label}, {"synchrone", true}};
                  });
    a.enregistrer("captures_supprimer",
                  [](Application&, const Arguments& args, const AppelCommande&) -> Resultat<Reponse> {
                      // Fails with the text it is given, so a page can check how an error comes
                      // back to it.
                      return Erreur(PIX_ESSAYER(args.texte("texte")));
                  });
    a.enregistrer("captures_selection_loupe",
                  [](Application&, const Arguments& args, const AppelCommande&) -> Resultat<Reponse> {
                      const auto n = PIX_ESSAYER(args.u32("taille"));
                      Octets o(n);
                      // A predictable byte pattern, (i × 7 + 3) mod 256: bytes 0, 1 and 2 are 3,
                      // 10 and 17. It is returned as Octets, so the reply is binary.
                      for (uint32_t i = 0; i < n; ++i) o[i] = static_cast<uint8_t>((i * 7 + 3) & 0xFF);
                      return o;
                  });
    a.enregistrer("captures_noter",
                  [](Application& app, const Arguments&, const AppelCommande& appel) -> Resultat<Reponse> {
                      const Json& x = appel.arguments;
                      const auto charge = JsonOrdonne(x.at("charge"));
                      const auto nom = x.at("nom").get<std::string>();
                      // "cible" must be present. A string value sends the event to that target
                      // alone; any other value sends it to every target.
                      if (x.at("cible").is_string())
                          app.evenements().emettre_vers(x.at("cible").get<std::string>(), nom, charge);
                      else
                          app.evenements().emettre(nom, charge);
                      return JsonOrdonne(nullptr);
                  });
    a.enregistrer("captures_dossier",
                  [](Application& app, const Arguments& args, const AppelCommande&) -> Resultat<Reponse> {
                      // Lets the asset scheme serve the given folder.
                      app.asset().autoriser_dossier(PIX_ESSAYER(args.texte("dossier")));
                      return JsonOrdonne(nullptr);
                  });
    // The journal map is held by the captures_menu handler, so it persists from one call to the
    // next.
    auto journal = std::make_shared<std::map<std::string, std::vector<std::string>>>();
    a.enregistrer("captures_menu",
                  [journal](Application& app, const Arguments&, const AppelCommande& appel) -> Resultat<Reponse> {
                      // Window operations run on the main thread through sur_main. The command
                      // itself may run elsewhere.
                      return app.runtime().sur_main([&] { return operer(app, appel.arguments, *journal); });
                  });
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::pair<std::string, std::string>> fenetres;
    bool cadres_asset = false;
    // Unknown arguments are skipped. A "--fenetre" with nothing after it is ignored.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--cadres-asset") == 0) {
            cadres_asset = true;
        } else if (std::strcmp(argv[i], "--fenetre") == 0 && i + 1 < argc) {
            const std::string v = argv[++i];
            const auto eg = v.find('=');
            // "a=b.html" gives ("a", "b.html"). "pastille", with no "=", gives ("pastille",
            // "essai.html").
            fenetres.emplace_back(v.substr(0, eg), eg == std::string::npos ? "essai.html" : v.substr(eg + 1));
        }
    }
    ContexteApplication contexte = creer_contexte();
    // Adds the asset scheme to the frame sources, so a frame can load from it.
    if (cadres_asset) contexte.politique_contenu["frame-src"] = "'self' asset:";
    auto boucle = creer_boucle_principale();
    Application app(std::move(contexte), environnement_processus(), dossiers_du_systeme(), *boucle);
    // If the host cannot be created, the error is printed and the program exits with 1 before any
    // window opens.
    auto hote = creer_hote(app, OptionsHote{.peripheriques_factices = true});
    if (!hote) {
        std::fprintf(stderr, "%s\n", hote.error().c_str());
        return 1;
    }
    // The test commands are registered after the host and before the windows from the command
    // line.
    enregistrer_commandes_essai(app);
    for (const auto& [label, page] : fenetres) {
        OptionsFenetre o;
        o.label = label;
        o.page = page;
        // Same size as lire_options' defaults.
        o.largeur = 400;
        o.hauteur = 300;
        if (auto r = app.fenetres()->creer(o); !r) {
            std::fprintf(stderr, "%s\n", r.error().c_str());
            return 1;
        }
    }
    // The main loop's return value becomes the exit code.
    return boucle->executer();
}
