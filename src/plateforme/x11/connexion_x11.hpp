#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "commun/resultat.hpp"
#include "plateforme/x11/x11.hpp"

namespace pixomare::x11 {

// One connection to the X server, opened at first use and kept; one thread
// at a time uses it, inside an error trap.
class Connexion {
public:
    explicit Connexion(std::string affichage) : m_nom(std::move(affichage)) {}

    // Runs fn(display) with the connection held and an error trap set.
    template <class F>
    auto avec(F fn) -> decltype(fn(std::declval<Display*>(), std::declval<PiegeErreurs&>())) {
        std::lock_guard g(m_mutex);
        if (auto r = ouvrir(); !r) return std::unexpected(r.error());
        PiegeErreurs piege(m_affichage.get());
        return fn(m_affichage.get(), piege);
    }

    // Whether the server offers shared-memory images (asked once).
    bool shm() const { return m_shm; }
    // The segment kept for screen copies, only while the connection is
    // held: reusing it spares the server and us from touching fresh pages
    // at every copy, which costs more than the copy itself.
    std::optional<SegmentImage>& segment() { return m_segment; }

private:
    Resultat<void> ouvrir();

    std::string m_nom;
    std::mutex m_mutex;
    Affichage m_affichage;
    bool m_shm = false;
    std::optional<SegmentImage> m_segment;
};

// Reads a property of a window: its type, format and items, or nothing when
// it is absent or unreadable.
struct Propriete {
    Atom type = None;
    int format = 0;
    unsigned long nombre = 0;
    DonneesX<unsigned char> donnees;
};
std::optional<Propriete> lire_propriete(Display* d, Window fenetre, Atom nom, Atom type, long longueur_max = 1 << 20);

}  // namespace pixomare::x11

namespace pixomare {
class Moniteurs;
class Ecran;
}  // namespace pixomare

namespace pixomare::x11 {
std::unique_ptr<Moniteurs> creer_moniteurs(std::shared_ptr<Connexion> connexion);
std::unique_ptr<Ecran> creer_ecran(std::shared_ptr<Connexion> connexion);
}  // namespace pixomare::x11
