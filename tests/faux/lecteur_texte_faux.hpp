#pragma once

#include <functional>
#include <mutex>
#include <utility>
#include <vector>

#include "plateforme/lecteur_texte.hpp"

namespace pixomare::test {

// Answers each image with `reponse` (by default: no line) and keeps the size
// of every image it was given.
class LecteurTexteFaux final : public LecteurTexte {
public:
    explicit LecteurTexteFaux(uint32_t max = 32767) : m_max(max) {}

    std::function<Resultat<std::vector<std::string>>(const ImageRgba&)> reponse;

    uint32_t dimension_max() const override { return m_max; }
    Resultat<std::vector<std::string>> lire_lignes(const ImageRgba& image) override {
        {
            std::lock_guard g(m_m);
            m_tailles.emplace_back(image.largeur, image.hauteur);
        }
        if (reponse) return reponse(image);
        return std::vector<std::string>{};
    }

    std::vector<std::pair<uint32_t, uint32_t>> tailles() {
        std::lock_guard g(m_m);
        return m_tailles;
    }

private:
    uint32_t m_max;
    std::mutex m_m;
    std::vector<std::pair<uint32_t, uint32_t>> m_tailles;
};

}  // namespace pixomare::test
