#include "plateforme/x11/connexion_x11.hpp"

namespace pixomare::x11 {

Resultat<void> Connexion::ouvrir() {
    if (m_affichage) return {};
    static std::once_flag fils;
    std::call_once(fils, [] { XInitThreads(); });
    Display* d = XOpenDisplay(m_nom.empty() ? nullptr : m_nom.c_str());
    if (!d) {
        const char* nom = m_nom.empty() ? XDisplayName(nullptr) : m_nom.c_str();
        return Erreur(std::string("serveur X « ") + (nom ? nom : "") + " » injoignable");
    }
    m_affichage.reset(d);
    int majeur = 0, mineur = 0;
    Bool pixmaps = False;
    m_shm = XShmQueryVersion(d, &majeur, &mineur, &pixmaps) == True;
    return {};
}

std::optional<Propriete> lire_propriete(Display* d, Window fenetre, Atom nom, Atom type, long longueur_max) {
    Propriete p;
    unsigned long reste = 0;
    unsigned char* donnees = nullptr;
    const int statut = XGetWindowProperty(d, fenetre, nom, 0, longueur_max, False, type, &p.type, &p.format, &p.nombre,
                                          &reste, &donnees);
    p.donnees.reset(donnees);
    if (statut != Success || p.type == None || !p.donnees) return std::nullopt;
    return p;
}

}  // namespace pixomare::x11
