#include "plateforme/glib/uri_fichier.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "commun/cause_systeme.hpp"
#include "plateforme/gtk/gobjet.hpp"

namespace pixomare {

Resultat<std::string> uri_de_fichier(const std::filesystem::path& chemin) {
    gtk::GErreur erreur;
    const gtk::GChaine uri(g_filename_to_uri(chemin.c_str(), nullptr, erreur.sortie()));
    if (!uri) return Erreur(erreur ? erreur.message() : "adresse du fichier impossible à former");
    return gtk::texte(uri);
}

Resultat<std::string> uri_de_fichier_existant(const std::filesystem::path& chemin) {
    // Opening, not mere existence, is what is checked, so errno gives the cause; the descriptor is
    // closed at once.
    const int fd = ::open(chemin.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Erreur(cause_systeme(errno));
    ::close(fd);
    std::error_code e;
    const auto final = std::filesystem::canonical(chemin, e);
    if (e) return Erreur(cause_systeme(e));
    return uri_de_fichier(final);
}

}  // namespace pixomare
