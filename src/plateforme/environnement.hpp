#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pixomare {

// The process environment. Reads give the raw bytes (not checked as UTF-8).
class Environnement {
public:
    virtual ~Environnement() = default;
    virtual std::optional<std::string> lire(std::string_view nom) const = 0;
    // Only before any other thread of the program's own exists.
    virtual void ecrire(std::string_view nom, std::string_view valeur) = 0;
};

// The real environment of this process.
Environnement& environnement_processus();

}  // namespace pixomare
