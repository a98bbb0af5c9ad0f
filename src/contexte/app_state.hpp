#pragma once

#include <filesystem>
#include <optional>

#include "commun/verrou.hpp"
#include "plateforme/base.hpp"

namespace pixomare {

inline constexpr const char* BASE_INCOHERENTE = "La base locale est dans un état incohérent.";

struct AppState {
    AppState(std::filesystem::path dossier, Base base, bool dev)
        : dossier_donnees(std::move(dossier)), base(std::move(base)), dev(dev) {}

    std::filesystem::path dossier_donnees;
    // The one connection; every statement runs with it held.
    Verrou<Base> base;
    bool dev;
};

}  // namespace pixomare
