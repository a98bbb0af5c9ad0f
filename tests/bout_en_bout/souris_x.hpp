#pragma once

// Real X pointer input on a page of the program, through xdotool: page
// points are turned into screen points from the window's place on the
// screen, so the page sees trusted events with real pointer capture.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace pixomare::test {

inline std::string sortie_commande(const std::string& commande) {
    std::string sortie;
    if (FILE* f = popen(commande.c_str(), "r")) {
        char tampon[512];
        while (size_t n = std::fread(tampon, 1, sizeof tampon, f)) sortie.append(tampon, n);
        pclose(f);
    }
    return sortie;
}

struct PointEcran {
    int x = 0;
    int y = 0;
};

class SourisX {
public:
    explicit SourisX(std::string affichage) : m_affichage(std::move(affichage)) {}

    // The top left corner of the top-level window of that size, on the screen.
    bool trouver_fenetre(const std::string& titre, int largeur, int hauteur) {
        std::istringstream ids(xdotool("search --name '^" + titre + "$'"));
        for (std::string id; ids >> id;) {
            std::istringstream g(xdotool("getwindowgeometry --shell " + id));
            int x = 0, y = 0, l = 0, h = 0;
            for (std::string ligne; g >> ligne;) {
                std::sscanf(ligne.c_str(), "X=%d", &x);
                std::sscanf(ligne.c_str(), "Y=%d", &y);
                std::sscanf(ligne.c_str(), "WIDTH=%d", &l);
                std::sscanf(ligne.c_str(), "HEIGHT=%d", &h);
            }
            if (l == largeur && h == hauteur) {
                m_origine = {x, y};
                return true;
            }
        }
        return false;
    }

    // A press at `de`, a move through the middle, a release at `a` (page points).
    void glisser(PointEcran de, PointEcran a) {
        const PointEcran m{(de.x + a.x) / 2, (de.y + a.y) / 2};
        executer("mousemove " + ecran(de) + " sleep 0.05 mousedown 1 sleep 0.05 mousemove " + ecran(m) +
                 " sleep 0.05 mousemove " + ecran(a) + " sleep 0.05 mouseup 1");
    }

    void cliquer(PointEcran p) { executer("mousemove " + ecran(p) + " click 1"); }

    void touche(const std::string& touches) { executer("key " + touches); }

private:
    std::string ecran(PointEcran p) const {
        return std::to_string(m_origine.x + p.x) + " " + std::to_string(m_origine.y + p.y);
    }
    std::string xdotool(const std::string& arguments) const {
        return sortie_commande("DISPLAY=" + m_affichage + " xdotool " + arguments + " 2>/dev/null");
    }
    void executer(const std::string& arguments) const {
        const std::string commande = "DISPLAY=" + m_affichage + " xdotool " + arguments;
        EXPECT_EQ(std::system(commande.c_str()), 0) << commande;
    }

    std::string m_affichage;
    PointEcran m_origine;
};

}  // namespace pixomare::test
