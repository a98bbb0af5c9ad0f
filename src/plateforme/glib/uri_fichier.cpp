#include "plateforme/glib/uri_fichier.hpp"

#include "plateforme/gtk/gobjet.hpp"

namespace pixomare {

Resultat<std::string> uri_de_fichier(const std::filesystem::path& chemin) {
    gtk::GErreur erreur;
    const gtk::GChaine uri(g_filename_to_uri(chemin.c_str(), nullptr, erreur.sortie()));
    if (!uri) return Erreur(erreur ? erreur.message() : "adresse du fichier impossible à former");
    return gtk::texte(uri);
}

}  // namespace pixomare
