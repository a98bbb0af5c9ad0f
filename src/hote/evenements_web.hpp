#pragma once

#include "commun/runtime.hpp"
#include "hote/fenetres_web.hpp"
#include "plateforme/evenements.hpp"

namespace pixomare {

// Events to the pages: the payload is serialised on the caller's thread,
// then handed to each page on the main thread as JSON data.
class EvenementsWeb final : public Evenements {
public:
    EvenementsWeb(Runtime& runtime, FenetresWeb& fenetres) : m_runtime(runtime), m_fenetres(fenetres) {}
    void emettre(std::string_view nom, const JsonOrdonne& charge) override;
    void emettre_vers(std::string_view label, std::string_view nom, const JsonOrdonne& charge) override;

private:
    Runtime& m_runtime;
    FenetresWeb& m_fenetres;
};

}  // namespace pixomare
