/*
 * Turns the mouse events gathered during a recording into the log file beside the video. Each
 * event's t counts from the intake's start, so it is moved onto the engine clock first. Events
 * before the first frame, inside a pause or past the end are dropped, and the rest are shifted
 * back by the ended pauses before them. The result is written as JSON.
 */
#include "video/journal_souris.hpp"

#include <chrono>
#include <nlohmann/json.hpp>

#include "commun/saturation.hpp"
#include "video/horaire_images.hpp"

namespace pixomare {

std::vector<EvenementJournal> evenements_journal(const std::vector<EvenementSouris>& journal,
                                                 InstantVideo debut_entrees, InstantVideo horloge, const Pauses& pauses,
                                                 int64_t duree_ms) {
    static constexpr const char* BOUTONS[] = {"gauche", "droit", "milieu"};
    static constexpr const char* GESTES[] = {"bouge", "appui", "relache"};
    const double duree_s = static_cast<double>(duree_ms) / 1000.0;
    std::vector<EvenementJournal> sortie;
    for (const auto& e : journal) {
        // The instant from the clocks' own ticks: seconds since `horloge`,
        // negative when the event came first.
        const auto ecart = std::chrono::duration_cast<std::chrono::nanoseconds>(debut_entrees - horloge).count();
        // E.g. intake started 0.5 s before the engine clock and the event has t 1.2: k0 = -0.5 +
        // 1.2 = 0.7 s.
        const double k0 = static_cast<double>(ecart) / 1e9 + e.t;
        if (std::isnan(k0) || k0 < 0.0) continue;
        // Any event at or after the start of the open pause is dropped.
        if (pauses.debut_pause && k0 >= *pauses.debut_pause) continue;
        bool en_pause = false;
        double avant = 0.0;
        for (const auto& [a, b] : pauses.intervalles) {
            if (a <= k0 && k0 < b) en_pause = true;
            // Only pauses that end by k0 shift it; e.g. k0 10 with (2,4) gives avant 2, so k 8.
            if (b <= k0) avant += b - a;
        }
        if (en_pause) continue;
        const double k = k0 - avant;
        if (k > duree_s) continue;
        // A gesture with no name in GESTES is dropped, which keeps the index in range.
        if (e.geste > 2) continue;
        EvenementJournal j;
        j.geste = GESTES[e.geste];
        // Moves carry no button, and a button number past the table stays null.
        if (e.geste != 0 && e.bouton <= 2) j.bouton = BOUTONS[e.bouton];
        j.ms = sature_arrondi<int64_t>(k * 1000.0);
        j.x = sature_arrondi<int32_t>(e.x);
        j.y = sature_arrondi<int32_t>(e.y);
        sortie.push_back(std::move(j));
    }
    return sortie;
}

std::string texte_journal_souris(const std::vector<EvenementJournal>& evenements, const ZoneVideo& zone) {
    // nlohmann::json keeps object keys sorted by bytes.
    nlohmann::json liste = nlohmann::json::array();
    for (const auto& e : evenements) {
        nlohmann::json o;
        // A missing button is written as JSON null, so every object has the same keys.
        o["bouton"] = e.bouton ? nlohmann::json(*e.bouton) : nlohmann::json(nullptr);
        o["geste"] = e.geste;
        o["ms"] = e.ms;
        o["x"] = e.x;
        o["y"] = e.y;
        liste.push_back(std::move(o));
    }
    nlohmann::json racine;
    racine["evenements"] = std::move(liste);
    racine["version"] = 1;
    racine["zone"] = {{"hauteur", zone.hauteur}, {"largeur", zone.largeur}};
    return racine.dump();
}

std::filesystem::path chemin_journal_souris(const std::filesystem::path& video) {
    auto chemin = video;
    // replace_extension adds the dot itself; e.g. video.mp4 becomes video.souris.json.
    chemin.replace_extension("souris.json");
    return chemin;
}

}  // namespace pixomare
