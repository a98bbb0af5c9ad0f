/*
 * Builds the recording bar's snapshot of the recording state and sends it as JSON. The phase
 * follows from what the recording holds. Settings mean preparation, a missing engine means the
 * countdown, and otherwise the engine's pause state picks filming or pause. Each inner lock is
 * held only while its value is copied. In emettre_etat_video the JSON is built after the outer
 * lock is released.
 */
#include "video/vue_etat_video.hpp"

#include "contexte/application.hpp"
#include "commun/nombre_json.hpp"
#include "plateforme/casse.hpp"

namespace pixomare {
namespace {

// Indexed by the enum's value, so the order must match PhaseVue's declaration; NOMS_OUTILS is
// likewise indexed by OutilVideo's value.
constexpr const char* NOMS_PHASES[] = {"aucun", "prepare", "decompte", "filme", "pause"};
constexpr const char* NOMS_OUTILS[] = {"souris", "pointeur", "crayon"};

void ajouter(std::vector<std::string>& dans, const std::vector<std::string>& notes) {
    dans.insert(dans.end(), notes.begin(), notes.end());
}

std::optional<std::string> avertissement(const std::vector<std::string>& notes, uint64_t actif_ms) {
    std::string texte;
    // Joins the notes with commas: {"a", "b"} gives "a, b".
    for (size_t i = 0; i < notes.size(); ++i) texte.append(i ? ", " : "").append(notes[i]);
    // From 3 300 000 ms (55 min) the stop warning is added, after a full stop when notes come
    // before it.
    if (actif_ms >= SEUIL_AVERTISSEMENT_MS) {
        if (!texte.empty()) texte += ". ";
        texte += "Arrêt automatique à une heure";
    }
    // With nothing to say, the JSON carries null rather than an empty text.
    if (texte.empty()) return std::nullopt;
    return majuscule_initiale(texte);
}

void vue_preparee(const EnregistrementVideo& e, VueEtatVideo& vue) {
    vue.phase = PhaseVue::prepare;
    // Level metering is optional during preparation. Its notes get a capital initial, while the
    // bubble and preparation notes appended after do not.
    if (e.mesure_niveaux) {
        vue.niveaux = *e.mesure_niveaux->niveaux->verrouiller_malgre_poison();
        for (const auto& n : *e.mesure_niveaux->notes->verrouiller_malgre_poison())
            vue.notes.push_back(majuscule_initiale(n));
    }
    ajouter(vue.notes, e.notes_bulle);
    ajouter(vue.notes, e.notes_preparation);
    vue.cameras = e.cameras;
    vue.cible = e.cible;
    vue.raccourcisEffets = e.libelles_raccourcis;
}

void vue_filmee(const EnregistrementVideo& e, InstantVideo maintenant, VueEtatVideo& vue) {
    auto& moteur = *e.tournage->moteur;
    // A pause start that is set means the engine is paused.
    vue.phase = moteur.pauses.verrouiller_malgre_poison()->debut_pause ? PhaseVue::pause : PhaseVue::filme;
    vue.actifMs = duree_active_ms(*e.tournage, maintenant);
    std::vector<std::string> notes = e.notes_lancement;
    ajouter(notes, *moteur.notes.verrouiller_malgre_poison());
    ajouter(notes, e.notes_bulle);
    vue.avertissement = avertissement(notes, vue.actifMs);
    vue.niveaux = *moteur.niveaux.verrouiller_malgre_poison();
    vue.cameras = e.cameras;
    if (e.effets) {
        auto effets = e.effets->verrouiller_malgre_poison();
        // The zoom and the spotlight report their target state.
        vue.zoom = effets->zoom.cible;
        vue.projecteur = effets->projecteur.cible;
    }
    vue.outil = e.outil;
    vue.raccourcisEffets = e.libelles_raccourcis;
}

}  // namespace

VueEtatVideo vue_aucun() { return {}; }

VueEtatVideo instantane_etat_video(const EnregistrementVideo& e, InstantVideo maintenant) {
    VueEtatVideo vue;
    // The order of the tests matters: settings come first, then a recording without a started
    // engine counts as still in its countdown.
    if (e.reglages) {
        vue_preparee(e, vue);
    } else if (!e.tournage || !e.tournage->moteur) {
        vue.phase = PhaseVue::decompte;
        vue.reste = e.reste;
    } else {
        vue_filmee(e, maintenant, vue);
    }
    return vue;
}

JsonOrdonne vue_etat_video_json(const VueEtatVideo& vue) {
    JsonOrdonne cameras = JsonOrdonne::array();
    for (const auto& c : vue.cameras) cameras.push_back(JsonOrdonne{{"id", c.id}, {"nom", c.nom}});
    JsonOrdonne j = JsonOrdonne::object();
    // Keys are inserted in this order, which gives the bar's fixed sequence of twelve keys.
    j["phase"] = NOMS_PHASES[static_cast<size_t>(vue.phase)];
    j["reste"] = vue.reste;
    j["actifMs"] = vue.actifMs;
    j["avertissement"] = vue.avertissement ? JsonOrdonne(*vue.avertissement) : JsonOrdonne(nullptr);
    j["niveaux"] =
        JsonOrdonne{{"micro", nombre_f32_court(vue.niveaux.micro)}, {"son", nombre_f32_court(vue.niveaux.son)}};
    j["notes"] = vue.notes;
    j["cameras"] = std::move(cameras);
    j["cible"] = vue.cible ? serialiser_cible(*vue.cible) : JsonOrdonne(nullptr);
    j["zoom"] = vue.zoom;
    j["projecteur"] = vue.projecteur;
    j["outil"] = NOMS_OUTILS[static_cast<size_t>(vue.outil)];
    j["raccourcisEffets"] = vue.raccourcisEffets;
    return j;
}

std::string serialiser_etat_video(const VueEtatVideo& vue) { return ecrire_json(vue_etat_video_json(vue)); }

VueEtatVideo vue_etat_courante(EtatVideo& etat, InstantVideo maintenant) {
    auto g = etat.enregistrement.verrouiller_malgre_poison();
    // The guard is released on return, before the caller serialises or sends the view.
    return *g ? instantane_etat_video(**g, maintenant) : vue_aucun();
}

void emettre_etat_video(EtatVideo& etat, Evenements& evenements, InstantVideo maintenant) {
    const auto vue = vue_etat_courante(etat, maintenant);
    evenements.emettre_vers("video-barre", "video://etat", vue_etat_video_json(vue));
}

HorlogeVideo horloge_video(Application& app) {
    // A clock registered in the application's states is returned by copy in place of the system
    // clock.
    if (const auto* h = app.etats().essayer<HorlogeVideo>()) return *h;
    return horloge_video_systeme();
}

void emettre_etat_video(Application& app) {
    emettre_etat_video(app.etat<EtatVideo>(), app.evenements(), horloge_video(app).maintenant());
}

}  // namespace pixomare
