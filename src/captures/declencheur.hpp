#pragma once

#include <cstdint>
#include <string>

namespace pixomare {

enum class TypeDeclencheur : uint8_t { clavier, souris, aucun };

// What starts a shortcut slot: a keyboard or mouse combination in its
// stored form, or nothing.
struct Declencheur {
    TypeDeclencheur type = TypeDeclencheur::aucun;
    std::string combinaison;

    bool operator==(const Declencheur&) const = default;
};

// A keyboard shortcut held by the global-shortcut service.
struct RaccourciEnregistre {
    uint32_t modificateurs = 0;
    std::string touche;  // W3C code
    uint32_t identifiant = 0;
};

}  // namespace pixomare
