#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "commun/verrou.hpp"

namespace pixomare {

inline constexpr const char* EPINGLES_INCOHERENTES = "Les épingles sont dans un état incohérent.";

// One open pin window.
struct Epingle {
    int64_t id_capture = 0;
    double pourcent = 100;
};

struct EpinglesOuvertes {
    std::map<std::string, Epingle> par_label;
    // Numbers the labels "epingle-{n}".
    uint64_t compteur = 0;
};

struct EtatEpingles {
    Verrou<EpinglesOuvertes> epingles;
};

}  // namespace pixomare
