/*
 * Environment fake over a plain map; std::less<> lets lire look up a string_view without building
 * a string, and ecrire overwrites any earlier value.
 */
#pragma once

#include <map>

#include "plateforme/environnement.hpp"

namespace pixomare::test {

class EnvironnementFaux final : public Environnement {
public:
    std::map<std::string, std::string, std::less<>> variables;

    std::optional<std::string> lire(std::string_view nom) const override {
        auto it = variables.find(nom);
        if (it == variables.end()) return std::nullopt;
        return it->second;
    }
    void ecrire(std::string_view nom, std::string_view valeur) override { variables[std::string(nom)] = valeur; }
};

}  // namespace pixomare::test
