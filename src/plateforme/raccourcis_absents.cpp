/*
 * A RaccourcisGlobaux for a program without a display server: receivers are ignored, and every
 * registration, release and position query fails with the same cause; the one success is grabbing
 * an empty list of buttons, which has nothing to release.
 */
#include "plateforme/raccourcis_globaux.hpp"

namespace pixomare {
namespace {

constexpr const char* ABSENT = "aucun serveur X pour les raccourcis";

class RaccourcisAbsents final : public RaccourcisGlobaux {
public:
    void definir_recepteurs(RecepteurTouche, RecepteurBouton) override {}
    std::expected<void, RefusRaccourci> enregistrer_touche(uint32_t, uint32_t, std::string_view) override {
        // deja_prise is false because the cause is the missing server, not another program holding
        // the combination.
        return std::unexpected(RefusRaccourci{false, ABSENT});
    }
    Resultat<void> retirer_touche(uint32_t) override { return Erreur(ABSENT); }
    Resultat<void> saisir_boutons(std::span<const BoutonSaisi> boutons) override {
        if (boutons.empty()) return {};
        return Erreur(ABSENT);
    }
    Resultat<std::pair<int32_t, int32_t>> position_pointeur() override { return Erreur(ABSENT); }
};

}  // namespace

std::unique_ptr<RaccourcisGlobaux> creer_raccourcis_absents() { return std::make_unique<RaccourcisAbsents>(); }

}  // namespace pixomare
