#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "commun/resultat.hpp"
#include "commun/verrou.hpp"

namespace pixomare {

// The notification-area menu's update entry, as the menu offers it; its
// operations run on the main thread.
class EntreeMenuMaj {
public:
    virtual ~EntreeMenuMaj() = default;
    virtual Resultat<void> changer_texte(const std::string& texte) = 0;
    virtual Resultat<void> inserer(std::size_t position) = 0;
    virtual Resultat<void> retirer() = 0;
};

// Just before "Quitter" in the eleven-entry menu.
inline constexpr std::size_t POSITION_MAJ = 10;

struct EtatMenu {
    explicit EtatMenu(std::unique_ptr<EntreeMenuMaj> entree) : maj(std::move(entree)) {}

    std::unique_ptr<EntreeMenuMaj> maj;
    // Whether `maj` is in the menu now.
    Verrou<bool> maj_insere{false};
};

}  // namespace pixomare
