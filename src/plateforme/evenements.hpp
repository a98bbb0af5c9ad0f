#pragma once

#include <string>
#include <string_view>

#include "commun/json_strict.hpp"

namespace pixomare {

// Events to the pages. Never blocks; never call it with a state lock held.
class Evenements {
public:
    virtual ~Evenements() = default;
    // To every window.
    virtual void emettre(std::string_view nom, const JsonOrdonne& charge) = 0;
    // To the one window of that label (nothing when it does not exist).
    virtual void emettre_vers(std::string_view label, std::string_view nom, const JsonOrdonne& charge) = 0;
};

}  // namespace pixomare
