/*
 * Fake folder opener. While `refus` holds a cause, each `ouvrir` fails with it and records
 * nothing; otherwise the path is appended. `ouverts` returns a copy taken under the same mutex.
 */
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "plateforme/ouverture_dossier.hpp"

namespace pixomare::test {

// Records each folder opened; refuses with a prepared cause.
class OuvertureDossierFausse final : public OuvertureDossier {
public:
    Resultat<void> ouvrir(const std::filesystem::path& dossier) override {
        std::lock_guard g(m_m);
        if (refus) return Erreur(*refus);
        m_ouverts.push_back(dossier);
        return {};
    }
    std::vector<std::filesystem::path> ouverts() {
        std::lock_guard g(m_m);
        return m_ouverts;
    }
    std::optional<std::string> refus;

private:
    std::mutex m_m;
    std::vector<std::filesystem::path> m_ouverts;
};

}  // namespace pixomare::test
