#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "commun/image.hpp"
#include "outils/dossier_temp.hpp"
#include "outils/processus.hpp"

namespace pixomare::test {

// An X server of the test's own, so that changing its monitors or its
// picture disturbs no other test running beside it.
class XvfbPrive {
public:
    // geometrie: "1920x1080x24".
    explicit XvfbPrive(const std::string& geometrie = "1920x1080x24");
    const std::string& affichage() const { return m_affichage; }
    pid_t pid() const { return m_serveur->pid(); }

private:
    DossierTemp m_dossier;
    std::unique_ptr<Processus> m_serveur;
    std::string m_affichage;
};

// A deterministic picture in which no two neighbours, rows or columns
// look alike, so a swap of channels, a flip or an offset shows.
ImageRgba motif_test(uint32_t largeur, uint32_t hauteur, uint8_t graine = 0);

// The rectangle of a picture; and how many pixels of two pictures differ
// (SIZE_MAX for other sizes), rather than dumping megabytes on a failure.
ImageRgba decouper(const ImageRgba& source, uint32_t x, uint32_t y, uint32_t largeur, uint32_t hauteur);
size_t pixels_differents(const ImageRgba& a, const ImageRgba& b);

// The window titled so, searched from `w` down; 0 when there is none.
Window fenetre_titree(Display* d, Window w, const char* titre);

// What the screen shows there, as any client reads it.
ImageRgba lire_ecran(Display* d, int x, int y, unsigned largeur, unsigned hauteur);

struct MoniteurTest {
    std::string nom;
    int x, y, largeur, hauteur;
    bool principal = false;
};

// A client of that server that draws and sets what the tests need.
class ClientX {
public:
    explicit ClientX(const std::string& affichage);
    ~ClientX();
    ClientX(const ClientX&) = delete;
    ClientX& operator=(const ClientX&) = delete;

    Display* affichage() const { return m_d; }
    // The picture becomes the root window's background at (x, y).
    void poser_fond(const ImageRgba& image, int x = 0, int y = 0);
    // Replaces the monitors the server reports (the first takes the real output).
    void definir_moniteurs(const std::vector<MoniteurTest>& moniteurs);
    void definir_ressources(const std::string& texte);
    void deplacer_curseur(int x, int y);
    struct ProprietesFenetre {
        std::string titre_utf8;        // _NET_WM_NAME, skipped when empty
        std::string titre_latin1;      // WM_NAME as STRING, skipped when empty
        std::string instance, classe;  // WM_CLASS, skipped when both empty
        long pid = 0;                  // _NET_WM_PID, skipped when 0
        std::string machine;           // WM_CLIENT_MACHINE, skipped when empty
    };
    Window creer_fenetre(const ProprietesFenetre& p);
    void definir_fenetre_active(Window f);

private:
    Display* m_d;
    Pixmap m_fond = 0;
    std::vector<std::string> m_moniteurs;
};

}  // namespace pixomare::test
