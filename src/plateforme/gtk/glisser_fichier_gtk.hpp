#pragma once

#include <memory>

#include "plateforme/glisser_fichier.hpp"
#include "plateforme/gtk/choix_dossier_gtk.hpp"

namespace pixomare {

// GTK's drag source on X11 (XDND): the file goes as a file:// URI in
// text/uri-list and x-special/gnome-copied-files, copy only. GTK must be
// initialised.
std::unique_ptr<GlisserFichier> creer_glisser_fichier_gtk(TrouverFenetreGtk trouver);

}  // namespace pixomare
