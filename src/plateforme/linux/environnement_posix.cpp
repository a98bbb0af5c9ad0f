/*
 * Reads and sets the process environment through getenv and setenv, as one shared static object.
 */
#include <cstdlib>
#include <string>

#include "plateforme/environnement.hpp"

namespace pixomare {
namespace {

class EnvironnementPosix final : public Environnement {
public:
    std::optional<std::string> lire(std::string_view nom) const override {
        // getenv needs a terminated name, hence the copy; the value is copied out before any later
        // setenv can change it.
        const char* v = std::getenv(std::string(nom).c_str());
        if (!v) return std::nullopt;
        return std::string(v);
    }
    // Replaces any existing value.
    void ecrire(std::string_view nom, std::string_view valeur) override {
        ::setenv(std::string(nom).c_str(), std::string(valeur).c_str(), 1);
    }
};

}  // namespace

Environnement& environnement_processus() {
    static EnvironnementPosix env;
    return env;
}

}  // namespace pixomare
