#pragma once

#include <atomic>
#include <filesystem>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "commun/verrou.hpp"
#include "compagnons/geometrie_epingle.hpp"

namespace pixomare {

inline constexpr const char* EPINGLES_INCOHERENTES = "Les épingles sont dans un état incohérent.";
inline constexpr const char* EPINGLE_DISPARUE = "Cette épingle n'existe plus.";
inline constexpr std::string_view PREFIXE_EPINGLE = "epingle-";

// One open pin window. What it shows and its base size are fixed at
// opening: an edit of the capture while it is pinned changes nothing here.
struct Epingle {
    std::string rendu;
    std::string version;
    int64_t id = 0;
    TailleBase base;
    double pourcent = 100;
    // Where the window stands now, physical pixels.
    CadreEpingle cadre;
};

// The open pins by window label. The lock is never held with another one,
// nor over a window operation.
struct EtatEpingles {
    Verrou<std::unordered_map<std::string, Epingle>> ouvertes;
    // Numbers the labels "epingle-{n}"; never goes back, so no label is
    // reused while the process runs.
    std::atomic<uint32_t> compteur{0};
};

// "epingle-" followed by at least one character.
bool est_label_epingle(std::string_view label);

// The removed entry, or none when the label is absent or the lock poisoned.
std::optional<Epingle> retirer_epingle(EtatEpingles& etat, std::string_view label);

}  // namespace pixomare

namespace pixomare {

// The rendered image a pin shows: `rendu`, or its namesake in the captures
// folder's `corbeille` once the capture was deleted.
std::filesystem::path chemin_image_epingle(const std::filesystem::path& rendu, const std::filesystem::path& dossier);

}  // namespace pixomare
