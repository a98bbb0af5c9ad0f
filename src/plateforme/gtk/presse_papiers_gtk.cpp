/*
 * Puts text, a PNG or a list of files on the CLIPBOARD selection through GTK, giving out each
 * format only when asked. Each copy allocates a Contenu and hands it to
 * gtk_clipboard_set_with_data with a slice of a target table. GTK then calls sur_demande for each
 * request with the target's info value, and calls sur_effacement to delete the Contenu once
 * ownership is lost or replaced.
 */
#include <gtk/gtk.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plateforme/glib/uri_fichier.hpp"
#include "plateforme/presse_papiers.hpp"

namespace pixomare {
namespace {

// The info values start at 1, and sur_demande switches on them.
enum Cible : guint { CIBLE_UTF8 = 1, CIBLE_TEXTE_CONVERTI, CIBLE_PNG, CIBLE_URIS, CIBLE_GNOME };

// The text's targets, then the file list's. UTF-8 targets get the bytes
// unchanged; GTK would turn line feeds into CR LF. The legacy ones are
// converted by GTK.
const GtkTargetEntry CIBLES_TEXTE_FICHIERS[] = {{const_cast<gchar*>("UTF8_STRING"), 0, CIBLE_UTF8},
                                                {const_cast<gchar*>("text/plain;charset=utf-8"), 0, CIBLE_UTF8},
                                                {const_cast<gchar*>("STRING"), 0, CIBLE_TEXTE_CONVERTI},
                                                {const_cast<gchar*>("TEXT"), 0, CIBLE_TEXTE_CONVERTI},
                                                {const_cast<gchar*>("COMPOUND_TEXT"), 0, CIBLE_TEXTE_CONVERTI},
                                                {const_cast<gchar*>("text/plain"), 0, CIBLE_TEXTE_CONVERTI},
                                                {const_cast<gchar*>("text/uri-list"), 0, CIBLE_URIS},
                                                {const_cast<gchar*>("x-special/gnome-copied-files"), 0, CIBLE_GNOME}};
// Text alone uses entries 0 to 5, a file alone uses 6 and 7, and text with files uses all eight.
constexpr guint N_CIBLES_TEXTE = 6;
const GtkTargetEntry CIBLES_PNG[] = {{const_cast<gchar*>("image/png"), 0, CIBLE_PNG}};

// What the clipboard offers while this program owns it; GTK frees it
// through sur_effacement when another owner takes over.
struct Contenu {
    std::string texte;
    // Held as a shared_ptr, so the PNG bytes are shared with the caller rather than copied into
    // the clipboard content.
    std::shared_ptr<const std::vector<uint8_t>> png;
    std::string uris;
    std::string gnome;
};

// Format 8 marks the data as plain bytes, served under whatever target was asked for.
void donner(GtkSelectionData* selection, const void* octets, size_t taille) {
    if (taille > static_cast<size_t>(INT_MAX)) return;  // the requestor gets nothing
    gtk_selection_data_set(selection, gtk_selection_data_get_target(selection), 8, static_cast<const guchar*>(octets),
                           static_cast<gint>(taille));
}

// Only the targets passed to poser are requested, so CIBLE_PNG reaches only a Contenu whose png is
// set.
void sur_demande(GtkClipboard*, GtkSelectionData* selection, guint info, gpointer donnees) {
    auto* c = static_cast<Contenu*>(donnees);
    try {
        switch (info) {
            case CIBLE_UTF8:
                donner(selection, c->texte.data(), c->texte.size());
                break;
            case CIBLE_TEXTE_CONVERTI:
                // The same int limit as in donner; a longer text gives the requestor nothing.
                if (c->texte.size() <= static_cast<size_t>(INT_MAX))
                    gtk_selection_data_set_text(selection, c->texte.data(), static_cast<gint>(c->texte.size()));
                break;
            case CIBLE_PNG:
                donner(selection, c->png->data(), c->png->size());
                break;
            case CIBLE_URIS:
                donner(selection, c->uris.data(), c->uris.size());
                break;
            case CIBLE_GNOME:
                donner(selection, c->gnome.data(), c->gnome.size());
                break;
        }
    } catch (...) {
        // Nothing may unwind into GTK; the requestor simply gets no data.
    }
}

// Called by GTK, not by this file, once the content is no longer needed.
void sur_effacement(GtkClipboard*, gpointer donnees) { delete static_cast<Contenu*>(donnees); }

class PressePapiersGtk final : public PressePapiers {
public:
    Resultat<void> copier_texte(std::string_view texte) override {
        auto* contenu = new Contenu;
        contenu->texte.assign(texte);
        return poser(contenu, CIBLES_TEXTE_FICHIERS, N_CIBLES_TEXTE);
    }

    // A null or empty PNG is refused before anything is allocated or the clipboard is touched.
    Resultat<void> copier_png(std::shared_ptr<const std::vector<uint8_t>> png) override {
        if (!png || png->empty()) return Erreur("image vide");
        auto* contenu = new Contenu;
        contenu->png = std::move(png);
        return poser(contenu, CIBLES_PNG, G_N_ELEMENTS(CIBLES_PNG));
    }

    Resultat<void> copier_fichier(const std::filesystem::path& chemin) override {
        GdkDisplay* affichage = gdk_display_get_default();
        if (!affichage) return Erreur(SANS_AFFICHAGE);
        // No owner at all: the clipboard is empty, whoever held it.
        if (!gtk_selection_owner_set_for_display(affichage, nullptr, GDK_SELECTION_CLIPBOARD, GDK_CURRENT_TIME))
            return Erreur("le presse-papiers n'a pas pu être vidé");
        const std::string uri = PIX_ESSAYER(uri_de_fichier_existant(chemin));
        auto* contenu = new Contenu;
        // Each uri-list line ends in CR LF. The gnome form is the word copy, then each URI on a
        // line of its own.
        contenu->uris = uri + "\r\n";
        contenu->gnome = "copy\n" + uri;
        return poser(contenu, CIBLES_TEXTE_FICHIERS + N_CIBLES_TEXTE,
                     G_N_ELEMENTS(CIBLES_TEXTE_FICHIERS) - N_CIBLES_TEXTE);
    }

    // Paths that give no URI are skipped. For two paths with one missing, uris gets one line and
    // gnome is copy followed by that one URI.
    Resultat<void> copier_texte_et_fichiers(std::string_view texte,
                                            const std::vector<std::filesystem::path>& chemins) override {
        std::string uris, gnome = "copy";
        for (const auto& chemin : chemins) {
            auto uri = uri_de_fichier_existant(chemin);
            if (!uri) continue;
            uris += *uri + "\r\n";
            gnome += "\n" + *uri;
        }
        if (uris.empty()) {
            // When no file works, the text is still copied, yet the call returns an error.
            PIX_VERIFIER(copier_texte(texte));
            return Erreur("aucun des fichiers ne s'ouvre");
        }
        auto* contenu = new Contenu;
        contenu->texte.assign(texte);
        contenu->uris = std::move(uris);
        contenu->gnome = std::move(gnome);
        return poser(contenu, CIBLES_TEXTE_FICHIERS, G_N_ELEMENTS(CIBLES_TEXTE_FICHIERS));
    }

private:
    static constexpr const char* SANS_AFFICHAGE = "aucun affichage ouvert";
    static constexpr const char* REFUS = "le presse-papiers n'a pas pu être pris";

    // Returns null when no display is open.
    static GtkClipboard* presse_papiers() {
        GdkDisplay* affichage = gdk_display_get_default();
        return affichage ? gtk_clipboard_get_for_display(affichage, GDK_SELECTION_CLIPBOARD) : nullptr;
    }

    // Takes ownership of contenu in every case.
    static Resultat<void> poser(Contenu* contenu, const GtkTargetEntry* cibles, guint n) {
        GtkClipboard* presse = presse_papiers();
        if (!presse) {
            delete contenu;
            return Erreur(SANS_AFFICHAGE);
        }
        // On success GTK owns contenu and frees it through sur_effacement; on refusal it is
        // deleted here.
        if (!gtk_clipboard_set_with_data(presse, cibles, n, sur_demande, sur_effacement, contenu)) {
            delete contenu;
            return Erreur(REFUS);
        }
        return {};
    }
};

}  // namespace

// The clipboard is looked up at each copy, so a display opened after this call is still used.
std::unique_ptr<PressePapiers> creer_presse_papiers() { return std::make_unique<PressePapiersGtk>(); }

}  // namespace pixomare
