#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "commun/point_bureau.hpp"
#include "commun/resultat.hpp"

namespace pixomare {

enum class GesteSouris : uint8_t { bouge = 0, appui = 1, relache = 2 };
enum class BoutonSouris : uint8_t { gauche = 0, droit = 1, milieu = 2 };

// One pointer event of the whole desktop, wherever it lands. A move
// carries `gauche`.
struct EntreeSouris {
    PointBureau position;
    GesteSouris geste = GesteSouris::bouge;
    BoutonSouris bouton = BoutonSouris::gauche;
    bool operator==(const EntreeSouris&) const = default;
};

// Called on the source's own thread, once per event, in the order the
// display saw them. It must not wait for long: events queue up meanwhile.
using RecepteurSouris = std::function<void(const EntreeSouris&)>;

// A running intake. Its destruction stops it and waits for its thread: no
// call of the receiver begins or runs after that.
class EcouteSouris {
public:
    virtual ~EcouteSouris() = default;
};

// Moves, presses and releases of the left, right and middle buttons; the
// wheel and other buttons give nothing. Applications under the pointer get
// every event as before.
class SourceEntreesSouris {
public:
    virtual ~SourceEntreesSouris() = default;
    // The error is a French description of what the display refused.
    virtual Resultat<std::unique_ptr<EcouteSouris>> ecouter(RecepteurSouris recepteur) = 0;
};

// The X server named by `affichage` ("" for $DISPLAY); each intake opens
// connections of its own.
std::unique_ptr<SourceEntreesSouris> creer_source_entrees_x11(std::string affichage = "");

}  // namespace pixomare
