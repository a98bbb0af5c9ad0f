#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "commun/json_strict.hpp"
#include "commun/resultat.hpp"
#include "plateforme/base.hpp"

namespace pixomare {

class Application;
struct AppState;

// The circumstances of a new capture, written into its row.
struct ContexteCapture {
    std::string ecran;
    std::string fenetre;
    std::string application;
    double echelle = 1.0;
};

// In pixels of the oriented image.
struct Recadrage {
    uint32_t x = 0, y = 0, largeur = 0, hauteur = 0;
    bool operator==(const Recadrage&) const = default;
};

struct Fond {
    // Top-left stop, then bottom-right stop, "#rrggbb" as received.
    std::array<std::string, 2> couleurs;
    uint32_t marge = 0;
    uint32_t arrondi = 0;
    bool ombre = false;
    bool operator==(const Fond&) const = default;
};

// One stored capture as the pages receive it; a copy is an independent clone.
struct Capture {
    int64_t id = 0;
    std::string cree_le;
    std::string modifie_le;
    std::string origine;
    std::string rendu;
    std::string vignette;
    uint32_t largeur = 0;
    uint32_t hauteur = 0;
    std::string ecran;
    double echelle = 1.0;
    std::string fenetre;
    std::string application;
    std::string note;
    Json formes = Json::array();
    std::optional<Recadrage> recadrage;
    std::optional<std::string> texte;
    std::optional<Fond> fond;
    // Present for a video.
    std::optional<int64_t> duree_ms;
    uint8_t orientation = 0;
    // The stored `fichier` itself, for the code that needs the exact path
    // bytes; not part of what the pages receive.
    std::string fichier;
};

// A JSON integer written without fraction or exponent and not negative.
std::optional<uint64_t> entier_naturel(const Json& valeur);

// The select list every reader of `captures` rows uses, in this order.
inline constexpr const char* COLONNES_CAPTURE =
    "c.id, c.cree_le, c.modifie_le, c.fichier, c.largeur, c.hauteur, c.ecran, c.echelle, c.fenetre, "
    "c.application, c.note, c.formes, c.recadrage, c.texte, c.fond, c.duree_ms, c.orientation";

// A capture's file: the folder joined with `fichier`, or `fichier` itself
// when it is absolute (a video's row).
std::filesystem::path chemin_capture(const std::filesystem::path& dossier, std::string_view fichier);
// The extension of the last component replaced (".rendu.png", …).
std::filesystem::path chemin_derive(const std::filesystem::path& chemin, std::string_view extension);
// A path as the pages get it: bytes that are not UTF-8 become U+FFFD.
std::string texte_chemin(const std::filesystem::path& chemin);

// A crop given as an object {x, y, largeur, hauteur}: other members are
// ignored; the error describes the faulty member.
Resultat<Recadrage> lire_recadrage_objet(const Json& valeur);
// A background given as an object with exactly its four members, or as a
// list of the four values in member order.
Resultat<Fond> lire_fond_json(const Json& valeur);

// Stored texts, read leniently: anything unreadable is absent (or []).
Json lire_formes_stockees(std::string_view texte);
std::optional<Recadrage> lire_recadrage_stocke(const std::optional<std::string>& texte);
std::optional<Fond> lire_fond_stocke(const std::optional<std::string>& texte);

// One row holding the COLONNES_CAPTURE columns; the error is the cause.
Resultat<Capture> lire_ligne_capture(const Requete& ligne, const std::filesystem::path& dossier);
// The caller holds the database lock.
Resultat<Capture> lire_capture_par_id(Base& base, const std::filesystem::path& dossier, int64_t id);
// Takes the database lock for the one read.
Resultat<Capture> relire_capture(AppState& etat, const std::filesystem::path& dossier, int64_t id);
// Resolves the captures folder first, then reads.
Resultat<Capture> lire_capture(Application& app, int64_t id);

// The record as the pages receive it, members in their fixed order.
JsonOrdonne capture_json(const Capture& capture);
// Appends the compact JSON text of the record, byte for byte what writing
// capture_json gives, without building it.
void ecrire_capture_json(const Capture& capture, std::string& sortie);

}  // namespace pixomare
