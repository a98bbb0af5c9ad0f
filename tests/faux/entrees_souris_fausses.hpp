#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "plateforme/entrees_souris.hpp"

namespace pixomare::test {

// An intake driven by the test: it keeps the receiver, and the test sends
// events through it from its own thread.
class SourceEntreesFausse : public SourceEntreesSouris {
public:
    std::optional<std::string> refus;
    RecepteurSouris recepteur;
    std::shared_ptr<std::atomic<bool>> arretee = std::make_shared<std::atomic<bool>>(false);

    Resultat<std::unique_ptr<EcouteSouris>> ecouter(RecepteurSouris r) override {
        if (refus) return Erreur(*refus);
        recepteur = std::move(r);
        struct Ecoute : EcouteSouris {
            std::shared_ptr<std::atomic<bool>> arretee;
            ~Ecoute() override { *arretee = true; }
        };
        auto e = std::make_unique<Ecoute>();
        e->arretee = arretee;
        return std::unique_ptr<EcouteSouris>(std::move(e));
    }
    void envoyer(int32_t x, int32_t y, GesteSouris geste = GesteSouris::bouge,
                 BoutonSouris bouton = BoutonSouris::gauche) {
        recepteur({{x, y}, geste, bouton});
    }
};

}  // namespace pixomare::test
