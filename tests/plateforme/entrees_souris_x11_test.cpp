/*
 * Listens to pointer input over the whole desktop of a 1280x720 Xvfb server and drives the pointer
 * with xdotool. It checks that moves and left, right and middle clicks arrive with their positions
 * and that the wheel and side buttons are ignored. A window under the pointer must still get its
 * own clicks.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "outils/entrees_x.hpp"
#include "outils/processus.hpp"
#include "outils/xvfb.hpp"
#include "plateforme/entrees_souris.hpp"

using namespace pixomare;
using namespace pixomare::test;

namespace {

// Filled by the listener callback and read by the test, so every access holds the mutex.
struct Recus {
    std::mutex mutex;
    std::vector<EntreeSouris> entrees;
    size_t nombre() {
        std::lock_guard g(mutex);
        return entrees.size();
    }
};

}  // namespace

namespace pixomare {
// Lets gtest print EntreeSouris values in failure messages.
void PrintTo(const EntreeSouris& e, std::ostream* o) {
    *o << "(" << e.position.x << ", " << e.position.y << ") geste " << int(e.geste) << " bouton " << int(e.bouton);
}
}  // namespace pixomare

TEST(EntreesSourisX11, MouvementsEtClicsDeToutLeBureauSansLesPrendreAuxFenetres) {
    XvfbPrive serveur{"1280x720x24"};
    FenetreTemoin temoin(serveur.affichage(), 600, 300, 200, 100);
    ASSERT_TRUE(temoin.attendre_affichage());
    auto recus = std::make_shared<Recus>();
    auto source = creer_source_entrees_x11(serveur.affichage());
    auto ecoute = source->ecouter([recus](const EntreeSouris& e) {
        std::lock_guard g(recus->mutex);
        recus->entrees.push_back(e);
    });
    ASSERT_TRUE(ecoute) << ecoute.error();

    // Over the window, then elsewhere; the wheel (4) and a side button (8)
    // give nothing.
    ASSERT_TRUE(xdotool(serveur.affichage(), {"mousemove", "700", "350", "click", "1", "click", "4", "click", "8",
                                              "mousemove", "5", "719", "click", "3", "click", "2"}));
    using G = GesteSouris;
    using B = BoutonSouris;
    // A move carries B::gauche as its button. Only buttons 1, 3 and 2 appear, as left, right and
    // middle.
    const std::vector<EntreeSouris> attendues{
        {{700, 350}, G::bouge, B::gauche}, {{700, 350}, G::appui, B::gauche}, {{700, 350}, G::relache, B::gauche},
        {{5, 719}, G::bouge, B::gauche},   {{5, 719}, G::appui, B::droit},    {{5, 719}, G::relache, B::droit},
        {{5, 719}, G::appui, B::milieu},   {{5, 719}, G::relache, B::milieu},
    };
    ASSERT_TRUE(attendre_que([&] { return recus->nombre() >= attendues.size(); }));
    // Listening stops before the list is compared, so nothing more arrives during the comparison.
    ecoute->reset();
    EXPECT_EQ(recus->entrees, attendues);
    // The window under the pointer got its click as if nobody listened.
    ASSERT_TRUE(xdotool(serveur.affichage(), {"mousemove", "700", "350", "click", "9"}));
    // Button 9 is an end marker: temoin.jusqu_a(9) gives the window's button events up to it.
    // These are exactly the clicks of 1, 4 and 8 made over it earlier.
    EXPECT_EQ(temoin.jusqu_a(9), (std::vector<std::pair<int, unsigned>>{{ButtonPress, 1},
                                                                        {ButtonRelease, 1},
                                                                        {ButtonPress, 4},
                                                                        {ButtonRelease, 4},
                                                                        {ButtonPress, 8},
                                                                        {ButtonRelease, 8}}));
}
