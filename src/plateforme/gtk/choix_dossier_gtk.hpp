#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "plateforme/choix_dossier.hpp"

typedef struct _GtkWindow GtkWindow;

namespace pixomare {

// The window that owns a dialog, by label; null when there is none.
using TrouverFenetreGtk = std::function<GtkWindow*(std::string_view label)>;

// GtkFileChooserDialog picking one local folder. GTK must be initialised.
std::unique_ptr<ChoixDossier> creer_choix_dossier_gtk(TrouverFenetreGtk trouver);

}  // namespace pixomare
