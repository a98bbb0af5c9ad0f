/*
 * Answers the overlay's questions about the selection in progress and about the desktop windows it
 * can offer. The shared selection state is read under its lock. That lock is dropped while waiting
 * on the frozen screen's window list, then retaken, after checking that the selection still
 * exists. fenetres_sur_moniteur filters the desktop windows and clips them to the monitor. The
 * result is stored in the selection for later takes and answered as JSON. selection_prete shows
 * the overlay on the main thread and then records how long the opening took.
 */
#include "captures/selection/fenetres_selection.hpp"

#include <algorithm>
#include <cmath>

#include "contexte/application.hpp"
#include "captures/operations_etat.hpp"
#include "captures/prise_ecran.hpp"
#include "captures/selection/ouverture_selection.hpp"

namespace pixomare {

bool fenetre_offerte(const FenetreBureau& f) {
    if (!f.visible || f.autre_bureau || f.du_programme) return false;
    if (f.genre == GenreFenetre::bureau || f.genre == GenreFenetre::autre) return false;
    // A tool window is kept only when it has a title.
    if (f.genre == GenreFenetre::outil && f.titre.empty()) return false;
    return f.largeur > 0 && f.hauteur > 0;
}

std::vector<FenetreListee> fenetres_sur_moniteur(std::span<const FenetreBureau> fenetres, int32_t mx, int32_t my,
                                                 uint32_t mw, uint32_t mh) {
    std::vector<FenetreListee> liste;
    for (const FenetreBureau& f : fenetres) {
        if (!fenetre_offerte(f) || f.minimisee) continue;
        // The window is intersected with the monitor in 64 bits. Example: monitor x 1920, width
        // 1920, window x 1800, width 400 gives x0 = 1920, x1 = 2200, so l.x = 0 and l.largeur =
        // 280.
        const int64_t x0 = std::max<int64_t>(f.x, mx),
                      x1 = std::min<int64_t>(int64_t{mx} + mw, int64_t{f.x} + f.largeur);
        if (x1 <= x0) continue;
        const int64_t y0 = std::max<int64_t>(f.y, my),
                      y1 = std::min<int64_t>(int64_t{my} + mh, int64_t{f.y} + f.hauteur);
        if (y1 <= y0) continue;
        FenetreListee l;
        l.titre = f.titre;
        // Inside the monitor, so every value fits its type.
        l.bureau_x = static_cast<int32_t>(x0);
        l.bureau_y = static_cast<int32_t>(y0);
        l.x = static_cast<uint32_t>(x0 - mx);
        l.y = static_cast<uint32_t>(y0 - my);
        l.largeur = static_cast<uint32_t>(x1 - x0);
        l.hauteur = static_cast<uint32_t>(y1 - y0);
        // Only the low 32 bits of the id are kept. trouver_fenetre compares ids truncated the same
        // way.
        l.id = static_cast<uint32_t>(f.id & 0xFFFFFFFFu);
        liste.push_back(std::move(l));
    }
    return liste;
}

Resultat<JsonOrdonne> infos_selection(Application& app) {
    auto g = app.etat<EtatCaptures>().selection.verrouiller();
    if (!g) return Erreur(ETAT_CAPTURES_INCOHERENT);
    // A held lock with no selection inside is reported as no capture in progress.
    if (!**g) return Erreur("Aucune capture en cours.");
    const SelectionEnCours& s = ***g;
    JsonOrdonne r = JsonOrdonne::object();
    r["largeur"] = s.largeur;
    r["hauteur"] = s.hauteur;
    // A scale that is not finite is sent as null, since JSON has no NaN or infinity.
    r["echelle"] = std::isfinite(s.provenance.echelle) ? JsonOrdonne(s.provenance.echelle) : JsonOrdonne(nullptr);
    r["delaiMs"] = s.delai_ms ? JsonOrdonne(*s.delai_ms) : JsonOrdonne(nullptr);
    r["mode"] = nom_mode(s.mode);
    return r;
}

Resultat<void> selection_prete(Application& app) {
    // Showing and focusing the overlay run on the main thread, and their errors come back here.
    PIX_VERIFIER(app.runtime().sur_main([&app]() -> Resultat<void> {
        Fenetres* f = app.fenetres();
        if (!f || !f->existe(LABEL_SELECTION)) return Erreur("La fenêtre de sélection est fermée.");
        if (auto r = f->montrer(LABEL_SELECTION); !r)
            return Erreur("Fenêtre de sélection impossible à montrer : " + r.error());
        if (auto r = f->focaliser(LABEL_SELECTION); !r)
            return Erreur("Fenêtre de sélection impossible à montrer : " + r.error());
        return {};
    }));
    // The delay is measured only after the overlay is shown. If the selection closed meanwhile,
    // nothing is recorded and the call still succeeds.
    auto g = app.etat<EtatCaptures>().selection.verrouiller();
    if (!g) return Erreur(ETAT_CAPTURES_INCOHERENT);
    if (**g) {
        // Measured on the steady clock; a negative duration is clamped to 0 before the unsigned
        // cast.
        const auto ecoule = std::chrono::steady_clock::now() - (**g)->ouverture;
        (**g)->delai_ms = static_cast<uint64_t>(
            std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(ecoule).count()));
    }
    return {};
}

Resultat<JsonOrdonne> fenetres_selection(Application& app) {
    auto& etat = app.etat<EtatCaptures>();
    std::shared_ptr<const EcranFige> fige;
    int32_t mx = 0, my = 0;
    uint32_t mw = 0, mh = 0;
    {
        auto g = etat.selection.verrouiller();
        if (!g) return Erreur(ETAT_CAPTURES_INCOHERENT);
        if (!**g) return Erreur("Aucune capture en cours.");
        const SelectionEnCours& s = ***g;
        // The monitor frame and the frozen screen are copied out so the lock can be released
        // before waiting.
        mx = s.x, my = s.y, mw = s.largeur, mh = s.hauteur;
        fige = s.fige;
    }
    // The windows as the opening listed them, which it may still be doing.
    auto liste = fige ? fenetres_sur_moniteur(fige->attendre().fenetres, mx, my, mw, mh) : std::vector<FenetreListee>{};
    {
        auto g = etat.selection.verrouiller();
        if (!g) return Erreur(ETAT_CAPTURES_INCOHERENT);
        // The selection may have closed during the wait, so it is checked again before the list is
        // stored.
        if (!**g) return Erreur("La sélection est fermée.");
        (**g)->fenetres = liste;
    }
    JsonOrdonne r = JsonOrdonne::array();
    for (const FenetreListee& f : liste) {
        JsonOrdonne o = JsonOrdonne::object();
        o["x"] = f.x;
        o["y"] = f.y;
        o["largeur"] = f.largeur;
        o["hauteur"] = f.hauteur;
        // The window's top-left corner in desktop coordinates, next to x and y, which are relative
        // to the monitor.
        o["bureau"] = JsonOrdonne::array({f.bureau_x, f.bureau_y});
        o["titre"] = f.titre;
        r.push_back(std::move(o));
    }
    return r;
}

std::string trouver_fenetre(Application& app, uint32_t id) {
    // Lists the windows again and takes the first whose truncated id matches. The name comes from
    // the full 64-bit id.
    for (const FenetreBureau& f : app.ecran().lister_fenetres())
        if (static_cast<uint32_t>(f.id & 0xFFFFFFFFu) == id) return fenetre_de_l_application(app, f.id).second;
    return {};
}

std::optional<uint64_t> fenetre_premier_plan_memorisee(Application& app) {
    auto g = app.etat<EtatCaptures>().selection.verrouiller();
    // A foreground id of 0 is read as no window.
    if (!g || !**g || (**g)->premier_plan == 0) return std::nullopt;
    return (**g)->premier_plan;
}

}  // namespace pixomare
