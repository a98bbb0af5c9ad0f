#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "video/etat_effets.hpp"
#include "video/etat_moteur.hpp"

namespace pixomare {

// One event as the log file writes it.
struct EvenementJournal {
    std::optional<std::string> bouton;
    std::string geste;
    int64_t ms = 0;
    int32_t x = 0, y = 0;
};

// The logged events on the video's filmed time: those before the first
// frame, inside a pause or after `duree_ms` are left out; the others are
// moved back by the pauses before them.
std::vector<EvenementJournal> evenements_journal(const std::vector<EvenementSouris>& journal,
                                                 InstantVideo debut_entrees, InstantVideo horloge, const Pauses& pauses,
                                                 int64_t duree_ms);

// The log file's text: compact JSON, keys in byte order, no final newline.
std::string texte_journal_souris(const std::vector<EvenementJournal>& evenements, const ZoneVideo& zone);

// The video's path with its extension replaced by "souris.json".
std::filesystem::path chemin_journal_souris(const std::filesystem::path& video);

}  // namespace pixomare
