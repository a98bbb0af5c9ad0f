#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pixomare::test {

// Runs xdotool against that display and waits for it; false when it fails.
bool xdotool(const std::string& affichage, const std::vector<std::string>& arguments);

// Does `ouvrir` (a click that pops a menu at the pointer) and waits until a
// new popup (an override-redirect window, as menus are) covers the point just
// below and right of the pointer. Keys sent before that reach the window
// under the pointer instead of the menu.
bool ouvrir_menu(const std::string& affichage, const std::function<void()>& ouvrir,
                 std::chrono::milliseconds delai = std::chrono::seconds(10));

// A window of an outside client that notes every button press and release
// it receives: what an application under the pointer would see.
class FenetreTemoin {
public:
    FenetreTemoin(const std::string& affichage, int x, int y, unsigned largeur, unsigned hauteur);
    ~FenetreTemoin();
    FenetreTemoin(const FenetreTemoin&) = delete;
    FenetreTemoin& operator=(const FenetreTemoin&) = delete;

    // Waits until the window is shown.
    bool attendre_affichage(std::chrono::milliseconds delai = std::chrono::seconds(10));
    // Reads what arrived, then waits until the button `sentinelle` has been
    // pressed and released: everything sent before it has arrived by then.
    // Each entry: (ButtonPress or ButtonRelease, button).
    std::vector<std::pair<int, unsigned>> jusqu_a(unsigned sentinelle,
                                                  std::chrono::milliseconds delai = std::chrono::seconds(10));

    // Grabs a key combination on the root window, as another program would.
    bool saisir_touche(const std::string& symbole, unsigned modificateurs);

private:
    Display* m_d;
    Window m_fenetre;
    std::vector<std::pair<int, unsigned>> m_recus;
};

}  // namespace pixomare::test
