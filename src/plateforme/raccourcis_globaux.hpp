#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "commun/resultat.hpp"

namespace pixomare {

// Modifier bits of keyboard and mouse triggers.
inline constexpr uint32_t MODIF_CTRL = 1;
inline constexpr uint32_t MODIF_ALT = 2;
inline constexpr uint32_t MODIF_SHIFT = 4;
inline constexpr uint32_t MODIF_SUPER = 8;

// Mouse buttons a trigger may use: the middle button and the two side ones.
inline constexpr uint8_t BOUTON_MOLETTE = 3;
inline constexpr uint8_t BOUTON_4 = 4;
inline constexpr uint8_t BOUTON_5 = 5;

// Why a registration was refused. `deja_prise` says that another program
// holds the combination; `texte` is a French cause in every case.
struct RefusRaccourci {
    bool deja_prise = false;
    std::string texte;
};

// A mouse button grabbed with exactly these modifiers.
struct BoutonSaisi {
    uint32_t modificateurs = 0;
    uint8_t bouton = 0;
};

// A press of a grabbed button, with the pointer's desktop position.
struct PressionBouton {
    uint32_t modificateurs = 0;
    uint8_t bouton = 0;
    bool enfonce = false;
    int32_t x = 0, y = 0;
};

// Global shortcuts of the desktop: keys and mouse buttons held with
// modifiers, caught whatever window has the focus, and kept from it.
// Every member is safe from any thread and returns once the display server
// has answered; none waits for the main thread.
class RaccourcisGlobaux {
public:
    using RecepteurTouche = std::function<void(uint32_t identifiant, bool enfoncee)>;
    using RecepteurBouton = std::function<void(const PressionBouton&)>;

    virtual ~RaccourcisGlobaux() = default;

    // Receivers run on the platform's own event thread and must not block;
    // an empty function drops the events. Once this returns, no call of the
    // previous receiver is running or will start.
    virtual void definir_recepteurs(RecepteurTouche touche, RecepteurBouton bouton) = 0;

    // Catches the key of W3C code `code` ("KeyS", "F5") held with exactly
    // `modificateurs`, whatever the lock keys; presses are reported with
    // `identifiant`. An identifier already registered is replaced.
    virtual std::expected<void, RefusRaccourci> enregistrer_touche(uint32_t identifiant, uint32_t modificateurs,
                                                                   std::string_view code) = 0;
    // Releases it; an identifier that is not registered is an error.
    virtual Resultat<void> retirer_touche(uint32_t identifiant) = 0;

    // Makes these the grabbed buttons, releasing every other one. Press and
    // release of a grabbed button never reach the window under the pointer.
    // On failure, the buttons that could be grabbed stay grabbed.
    virtual Resultat<void> saisir_boutons(std::span<const BoutonSaisi> boutons) = 0;

    // The pointer's desktop position.
    virtual Resultat<std::pair<int32_t, int32_t>> position_pointeur() = 0;
};

// Refuses everything: the service of a program without a display.
std::unique_ptr<RaccourcisGlobaux> creer_raccourcis_absents();

// Over a connection of its own to the X server named by `affichage` (""
// for $DISPLAY), read by a thread of its own.
Resultat<std::unique_ptr<RaccourcisGlobaux>> creer_raccourcis_x11(std::string_view affichage = "");

}  // namespace pixomare
