/*
 * Opens or raises the main window and adjusts companion windows, with all window work on the main
 * thread through the runtime. ouvrir_principale hands ouvrir_sur_main to the main thread and
 * returns its result. The two sous_classer helpers post their work without waiting, and any error
 * it raises is dropped.
 */
#include "application/fenetre_principale.hpp"

#include "contexte/application.hpp"
#include "captures/raccourcis.hpp"

namespace pixomare {
namespace {

Resultat<void> ouvrir_sur_main(Application& app, const std::string& section) {
    Fenetres* f = app.fenetres();
    if (!f) return Erreur("Fenêtre Pixomare impossible à ouvrir : aucun gestionnaire de fenêtres");
    // An existing window is reused: its fragment switches to the section, ignoring that error, and
    // the window is then shown and focused.
    if (f->existe(LABEL_PRINCIPALE)) {
        (void)f->changer_fragment(LABEL_PRINCIPALE, section);
        if (auto r = f->montrer(LABEL_PRINCIPALE); !r)
            return Erreur("Fenêtre Pixomare impossible à montrer : " + r.error());
        if (auto r = f->focaliser(LABEL_PRINCIPALE); !r)
            return Erreur("Fenêtre Pixomare impossible à montrer : " + r.error());
        return {};
    }
    OptionsFenetre o;
    o.label = LABEL_PRINCIPALE;
    o.page = "index.html#" + section;
    o.titre = "Pixomare";
    o.largeur = 1100;
    o.hauteur = 740;
    o.largeur_min = 720;
    o.hauteur_min = 480;
    if (auto r = f->creer(o); !r) return Erreur("Fenêtre Pixomare impossible à ouvrir : " + r.error());
    // When this window is destroyed, reprendre_raccourcis is launched as runtime work rather than
    // run inside the window callback.
    f->surveiller(LABEL_PRINCIPALE, [&app](EvenementFenetre e) {
        if (e == EvenementFenetre::detruite) app.runtime().lancer([&app] { reprendre_raccourcis(app); });
    });
    return {};
}

Resultat<Reponse> principale_ouvrir(Application& app, const Arguments& args, const AppelCommande&) {
    const std::string section = PIX_ESSAYER(args.texte("section"));
    // Any section other than "reglages" opens the gallery; for example, "capture-3" gives
    // "galerie".
    PIX_VERIFIER(ouvrir_principale(app, section == "reglages" ? "reglages" : "galerie"));
    return JsonOrdonne(nullptr);
}

Resultat<Reponse> principale_modifier(Application& app, const Arguments& args, const AppelCommande&) {
    const int64_t id = PIX_ESSAYER(args.id("id"));
    // An id of 42 opens the section "modifier-42".
    PIX_VERIFIER(ouvrir_principale(app, "modifier-" + std::to_string(id)));
    return JsonOrdonne(nullptr);
}

}  // namespace

Resultat<void> ouvrir_principale(Application& app, std::string_view section) {
    // Copied because the view may not outlive the caller while the lambda runs on the main thread.
    std::string s(section);
    return app.runtime().sur_main([&app, s] { return ouvrir_sur_main(app, s); });
}

void sous_classer_fenetre_outil(Application& app, std::string_view label) {
    std::string l(label);
    app.runtime().poster_main([&app, l] {
        if (Fenetres* f = app.fenetres()) (void)f->marquer_outil(l);
    });
}

void sous_classer_fenetre(Application& app, std::string_view label) {
    std::string l(label);
    app.runtime().poster_main([&app, l] {
        if (Fenetres* f = app.fenetres()) (void)f->refuser_focus(l);
    });
}

void enregistrer_commandes_principale(Aiguilleur& aiguilleur) {
    aiguilleur.enregistrer("principale_ouvrir", principale_ouvrir);
    aiguilleur.enregistrer("principale_modifier", principale_modifier);
}

}  // namespace pixomare
