#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "plateforme/png.hpp"
#include "plateforme/presse_papiers.hpp"

namespace pixomare::test {

// Keeps the last content put on it; refuses every copy while `refus` is set.
// Checks that it is used from the thread that pumps the main loop.
class PressePapiersFaux final : public PressePapiers {
public:
    struct Contenu {
        std::optional<std::string> texte;
        std::shared_ptr<const std::vector<uint8_t>> png;
        std::optional<std::filesystem::path> fichier;
        std::vector<std::filesystem::path> fichiers;

        // The PNG decoded; none without one or when it does not decode.
        std::optional<ImageRgba> image() const {
            if (!png) return std::nullopt;
            auto i = decoder_png(*png, UINT64_MAX);
            if (!i) return std::nullopt;
            return std::move(*i);
        }
    };

    Resultat<void> copier_texte(std::string_view texte) override {
        return poser({std::string(texte), nullptr, std::nullopt, {}});
    }
    Resultat<void> copier_png(std::shared_ptr<const std::vector<uint8_t>> png) override {
        return poser({std::nullopt, std::move(png), std::nullopt, {}});
    }
    Resultat<void> copier_fichier(const std::filesystem::path& chemin) override {
        return poser({std::nullopt, nullptr, chemin, {}});
    }
    // Lists the files that exist, as the real clipboard lists those it opens.
    Resultat<void> copier_texte_et_fichiers(std::string_view texte,
                                            const std::vector<std::filesystem::path>& chemins) override {
        std::vector<std::filesystem::path> existants;
        for (const auto& c : chemins)
            if (std::filesystem::exists(c)) existants.push_back(c);
        if (existants.empty()) {
            PIX_VERIFIER(copier_texte(texte));
            return Erreur("aucun des fichiers ne s'ouvre");
        }
        return poser({std::string(texte), nullptr, std::nullopt, std::move(existants)});
    }

    std::optional<std::string> refus;
    // Called before every copy, from the copying thread.
    std::function<void()> avant_copie;
    std::thread::id fil_principal = std::this_thread::get_id();

    Contenu contenu() {
        std::lock_guard g(m_m);
        return m_contenu;
    }
    int copies() {
        std::lock_guard g(m_m);
        return m_copies;
    }
    bool hors_du_fil_principal() {
        std::lock_guard g(m_m);
        return m_hors_fil;
    }

private:
    Resultat<void> poser(Contenu c) {
        if (avant_copie) avant_copie();
        std::lock_guard g(m_m);
        if (std::this_thread::get_id() != fil_principal) m_hors_fil = true;
        if (refus) return Erreur(*refus);
        m_contenu = std::move(c);
        ++m_copies;
        return {};
    }
    std::mutex m_m;
    Contenu m_contenu;
    int m_copies = 0;
    bool m_hors_fil = false;
};

}  // namespace pixomare::test
