/*
 * Serves the pin commands: opening a pin for a capture id, reporting a pin's entry to its own
 * window, and zooming it. Opening reads the capture, computes a frame (the caller's, or one
 * centred on a monitor's work area) and builds the window on the main thread. The `EtatEpingles`
 * registry maps each window label to its entry. The zoom command updates that entry under its
 * lock, and the window is moved afterwards, outside the lock.
 */
#include "compagnons/epingles.hpp"

#include "contexte/application.hpp"
#include "captures/dossier_captures.hpp"
#include "compagnons/actions_epingle.hpp"
#include "compagnons/etat_epingles.hpp"
#include "compagnons/fenetre_epingle.hpp"
#include "compagnons/pastille.hpp"

namespace pixomare {
namespace {

constexpr const char* LABEL_PRINCIPALE = "principale";

// The main window's monitor when it is open and readable, else the one
// holding (0, 0).
std::optional<ZoneTravail> zone_pour_epingle(Application& app) {
    const auto moniteurs = moniteurs_pastille(app);
    // Window geometry is read on the main thread. A missing window service, an absent main window
    // or unreadable geometry all give no rectangle.
    const auto principale = app.runtime().sur_main([&app]() -> std::optional<GeometrieFenetre> {
        Fenetres* f = app.fenetres();
        if (!f || !f->existe(LABEL_PRINCIPALE)) return std::nullopt;
        auto g = f->geometrie(LABEL_PRINCIPALE);
        return g ? std::optional(*g) : std::nullopt;
    });
    const ZoneMoniteur* m = nullptr;
    // Looks up the monitor holding the main window's centre. For example, a 1280 x 800 window at
    // (100, 50) is looked up at (740, 450).
    if (principale)
        m = moniteur_contenant(moniteurs, int64_t{principale->x} + principale->largeur / 2,
                               int64_t{principale->y} + principale->hauteur / 2);
    // Falls back to the monitor at (0, 0). With none there, there is no zone and the opening
    // fails.
    if (!m) m = moniteur_contenant(moniteurs, 0, 0);
    if (!m) return std::nullopt;
    return ZoneTravail{m->travail_x, m->travail_y, m->travail_largeur, m->travail_hauteur};
}

Resultat<Reponse> epingle_ouvrir(Application& app, const Arguments& args, const AppelCommande&) {
    const int64_t id = PIX_ESSAYER(args.id("id"));
    // The capture read and the window build run together as one job on the blocking pool, as
    // `ouvrir_fenetre_epingle` requires.
    PIX_VERIFIER(app.runtime().attendre_bloquant([&app, id]() -> Resultat<void> {
        const Capture capture = PIX_ESSAYER(lire_capture(app, id));
        PIX_VERIFIER(ouvrir_fenetre_epingle(app, capture, std::nullopt));
        return {};
    }));
    return JsonOrdonne(nullptr);
}

// Each pin command serves the calling window only: its label is the
// caller's, never one taken from the arguments.
Resultat<Reponse> epingle_infos(Application& app, const Arguments&, const AppelCommande& appel) {
    const auto dossier = PIX_ESSAYER(resoudre_dossier_captures(app));
    // The folder is resolved before the lock is taken, so no folder lookup runs under it.
    auto g = app.etat<EtatEpingles>().ouvertes.verrouiller();
    if (!g) return Erreur(EPINGLES_INCOHERENTES);
    const auto it = (**g).find(appel.label);
    if (it == (**g).end()) return Erreur(EPINGLE_DISPARUE);
    JsonOrdonne r = JsonOrdonne::object();
    r["id"] = it->second.id;
    // Points at the `corbeille` copy once the capture file has gone.
    r["rendu"] = texte_chemin(chemin_image_epingle(it->second.rendu, dossier));
    r["version"] = it->second.version;
    r["pourcent"] = it->second.pourcent;
    return r;
}

Resultat<Reponse> epingle_taille(Application& app, const Arguments& args, const AppelCommande& appel) {
    const double pourcent = PIX_ESSAYER(args.nombre("pourcent"));
    const double ax = PIX_ESSAYER(args.nombre("ancreX"));
    const double ay = PIX_ESSAYER(args.nombre("ancreY"));
    // The new frame is stored in the registry first; the window then moves on the main thread with
    // the lock already released.
    const auto z = PIX_ESSAYER(zoomer_entree(app.etat<EtatEpingles>(), appel.label, pourcent, ax, ay));
    PIX_VERIFIER(app.runtime().sur_main([&app, &appel, &z]() -> Resultat<void> {
        Fenetres* f = app.fenetres();
        if (!f) return Erreur(EPINGLE_DISPARUE);
        return erreur_placement_epingle(*f, appel.label, z.cadre);
    }));
    // Answers the clamped zoom, which may differ from the one asked for.
    return JsonOrdonne(z.pourcent);
}

}  // namespace

Resultat<std::string> ouvrir_fenetre_epingle(Application& app, const Capture& capture,
                                             std::optional<CadreEpingle> cadre) {
    // Any non-zero duration marks a video, which is refused before any window work.
    if (capture.duree_ms) return Erreur("Une vidéo ne s'annote pas et ne s'épingle pas.");
    Epingle e;
    e.rendu = capture.rendu;
    e.version = capture.modifie_le;
    e.id = capture.id;
    e.base = taille_base_epingle(capture);
    if (cadre) {
        e.cadre = *cadre;
        // A caller-given frame is taken as it is and recorded as 100 %, whatever its size compared
        // with the base.
        e.pourcent = 100;
    } else {
        const auto zone = zone_pour_epingle(app);
        if (!zone) return Erreur("Aucun écran pour l'épingle.");
        const auto o = ouverture_centree(e.base, *zone);
        e.cadre = o.cadre;
        e.pourcent = o.pourcent;
    }
    // The entry moves into the main-thread job, where both the registry entry and the window are
    // built.
    return app.runtime().sur_main([&app, e = std::move(e)]() mutable -> Resultat<std::string> {
        Fenetres* f = app.fenetres();
        if (!f) return Erreur("Épingle impossible à ouvrir : aucun gestionnaire de fenêtres");
        return construire_epingle(app.etat<EtatEpingles>(), *f, std::move(e));
    });
}

void enregistrer_commandes_epingles(Aiguilleur& aiguilleur) {
    aiguilleur.enregistrer("epingle_ouvrir", epingle_ouvrir);
    aiguilleur.enregistrer("epingle_infos", epingle_infos);
    aiguilleur.enregistrer("epingle_taille", epingle_taille);
    // The pin action commands are registered alongside these three.
    enregistrer_commandes_actions_epingle(aiguilleur);
}

}  // namespace pixomare
