#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "plateforme/explorateur.hpp"

namespace pixomare::test {

// Keeps the files it is asked to show; refuses a missing file as the real
// one does, and every file while `refus` is set.
class ExplorateurFaux final : public Explorateur {
public:
    std::optional<std::string> refus;

    Resultat<void> montrer_fichier(const std::filesystem::path& chemin) override {
        if (refus) return Erreur(*refus);
        if (!std::filesystem::exists(chemin)) return Erreur(chemin.string() + " : fichier absent");
        std::lock_guard g(m_m);
        m_montres.push_back(chemin);
        return {};
    }
    std::vector<std::filesystem::path> montres() {
        std::lock_guard g(m_m);
        return m_montres;
    }

private:
    std::mutex m_m;
    std::vector<std::filesystem::path> m_montres;
};

}  // namespace pixomare::test
