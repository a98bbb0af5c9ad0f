#pragma once

#include <optional>
#include <string>
#include <vector>

#include "plateforme/glisser_fichier.hpp"

namespace pixomare::test {

// Notes each drag; ends it at once with `issue`, or keeps its end for the
// test (`issue` empty), or drops it unsaid (`abandonner`).
class GlisserFichierFaux final : public GlisserFichier {
public:
    struct Appel {
        std::string label;
        std::filesystem::path fichier;
        std::vector<uint8_t> apercu;
    };
    std::vector<Appel> appels;
    std::optional<Resultat<bool>> issue = true;
    bool abandonner = false;
    Fin en_cours;

    void glisser(std::string_view label, const std::filesystem::path& fichier, std::vector<uint8_t> apercu,
                 Fin fin) override {
        appels.push_back({std::string(label), fichier, std::move(apercu)});
        if (abandonner) return;
        if (issue) return fin(*issue);
        en_cours = std::move(fin);
    }
};

}  // namespace pixomare::test
