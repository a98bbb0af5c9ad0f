/*
 * Fake folder picker: choisir records the title and owner of each request, then calls fin at once
 * on the caller's thread with whatever answer repondre last set. The default answer is an empty
 * optional, the cancelled case, and it stays in force for every later request until a test
 * replaces it with choisir_dossier or repondre.
 */
#pragma once

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "plateforme/choix_dossier.hpp"

namespace pixomare::test {

// Answers at once with the prepared answer and records each request.
class ChoixDossierFaux final : public ChoixDossier {
public:
    struct Demande {
        std::string titre;
        std::optional<std::string> proprietaire;
    };

    void choisir(const std::string& titre, const std::optional<std::string>& proprietaire, Fin fin) override {
        Resultat<std::optional<std::filesystem::path>> r = std::optional<std::filesystem::path>();
        {
            std::lock_guard g(m_m);
            m_demandes.push_back({titre, proprietaire});
            // The answer is copied under the lock and fin runs after the lock is released, so a
            // fin that calls repondre or demandes does not deadlock.
            r = m_reponse;
        }
        fin(std::move(r));
    }

    // nullopt: the user cancels.
    void repondre(Resultat<std::optional<std::filesystem::path>> r) {
        std::lock_guard g(m_m);
        m_reponse = std::move(r);
    }
    void choisir_dossier(const std::filesystem::path& p) { repondre(std::optional<std::filesystem::path>(p)); }
    std::vector<Demande> demandes() {
        std::lock_guard g(m_m);
        return m_demandes;
    }

private:
    std::mutex m_m;
    Resultat<std::optional<std::filesystem::path>> m_reponse = std::optional<std::filesystem::path>();
    std::vector<Demande> m_demandes;
};

}  // namespace pixomare::test
