/*
 * Reads and writes the recording settings through a table that pairs each JSON key with a pointer
 * to a Mise field. lire_champ and valeur_champ visit the pointer's type to choose the reader or
 * writer. Adding a setting therefore means a Mise field, a table row and a slot in ORDRE_REGLAGES.
 * Scene settings are written in table order and stored settings in ORDRE_REGLAGES order. That
 * order also places curseur and gives the meaning of the array form that lire_reglages accepts.
 */
#include "video/reglages.hpp"

#include <cstdlib>
#include <iterator>
#include <string_view>
#include <variant>

#include "commun/nombre_json.hpp"
#include "video/lecture_enregistrement.hpp"

namespace pixomare {
namespace {

using Place = std::optional<std::array<double, 2>>;
using Membre = std::variant<bool Mise::*, std::optional<std::string> Mise::*, float Mise::*, TailleCamera Mise::*,
                            ModeTouches Mise::*, Place Mise::*>;

// A JSON key and the Mise field it fills; the variant's alternative picks the reader and the
// writer.
struct Champ {
    std::string_view nom;
    Membre membre;
};

// In the order a scene's settings are written.
const Champ CHAMPS_MISE[] = {
    {"micro", &Mise::micro},
    {"microId", &Mise::microId},
    {"sonSysteme", &Mise::sonSysteme},
    {"sortieId", &Mise::sortieId},
    {"volumeMicro", &Mise::volumeMicro},
    {"volumeSon", &Mise::volumeSon},
    {"camera", &Mise::camera},
    {"cameraId", &Mise::cameraId},
    {"cameraTaille", &Mise::cameraTaille},
    {"cameraMiroir", &Mise::cameraMiroir},
    {"cameraPlace", &Mise::cameraPlace},
    {"onde", &Mise::onde},
    {"trainee", &Mise::trainee},
    {"curseurTaille", &Mise::curseurTaille},
    {"touches", &Mise::touches},
    {"zoomAuto", &Mise::zoomAuto},
    {"curseurLisse", &Mise::curseurLisse},
};

// The order of the stored settings, `curseur` among them.
constexpr std::string_view ORDRE_REGLAGES[] = {
    "micro",     "sonSysteme", "curseur",       "microId",      "sortieId",     "volumeMicro",
    "volumeSon", "camera",     "cameraId",      "cameraTaille", "cameraMiroir", "cameraPlace",
    "onde",      "trainee",    "curseurTaille", "touches",      "zoomAuto",     "curseurLisse",
};

// Index i stands for enum value i in declaration order; both lire_mot and the writer rely on this.
constexpr std::string_view TAILLES[] = {"petite", "moyenne", "grande"};
constexpr std::string_view TOUCHES[] = {"aucune", "raccourcis", "toutes"};

template <class E, size_t N>
Resultat<E> lire_mot(const Json& v, const std::string& chemin, const std::string_view (&mots)[N]) {
    // A non-string skips the search and falls to the error, as does a string that matches no word.
    if (v.is_string()) {
        const auto& texte = v.get_ref<const std::string&>();
        for (size_t i = 0; i < N; ++i)
            if (texte == mots[i]) return static_cast<E>(i);
    }
    std::string attendu;
    // Lists the words as « a », « b » ou « c », with a comma before middle words and "ou" before
    // the last.
    for (size_t i = 0; i < N; ++i)
        attendu += (i ? (i + 1 == N ? " ou " : ", ") : "") + std::string("« ") + std::string(mots[i]) + " »";
    return Erreur(chemin + " : " + attendu + " attendu");
}

Resultat<Place> lire_place(const Json& v, const std::string& chemin) {
    // null clears the place, which means the default position.
    if (v.is_null()) return Place();
    // The size is checked here too, so that the message mentions null as allowed.
    if (!v.is_array() || v.size() != 2) return Erreur(chemin + " : null ou un tableau de 2 nombres attendu");
    return Place(PIX_ESSAYER(lire_tableau<2>(v, chemin, lire_nombre)));
}

Resultat<void> lire_champ(const Json& v, const std::string& chemin, Mise& mise, const Membre& membre) {
    struct Lecteur {
        const Json& v;
        const std::string& chemin;
        Mise& mise;
        Resultat<void> operator()(bool Mise::*m) const {
            mise.*m = PIX_ESSAYER(lire_booleen(v, chemin));
            return {};
        }
        Resultat<void> operator()(std::optional<std::string> Mise::*m) const {
            mise.*m = PIX_ESSAYER(lire_texte_ou_nul(v, chemin));
            return {};
        }
        Resultat<void> operator()(float Mise::*m) const {
            mise.*m = vers_f32(PIX_ESSAYER(lire_nombre(v, chemin)));
            return {};
        }
        Resultat<void> operator()(TailleCamera Mise::*m) const {
            mise.*m = PIX_ESSAYER(lire_mot<TailleCamera>(v, chemin, TAILLES));
            return {};
        }
        Resultat<void> operator()(ModeTouches Mise::*m) const {
            mise.*m = PIX_ESSAYER(lire_mot<ModeTouches>(v, chemin, TOUCHES));
            return {};
        }
        Resultat<void> operator()(Place Mise::*m) const {
            mise.*m = PIX_ESSAYER(lire_place(v, chemin));
            return {};
        }
    };
    // The visitor has one overload per alternative, so a new field type will not compile until it
    // gets one here and in Ecrivain.
    return std::visit(Lecteur{v, chemin, mise}, membre);
}

JsonOrdonne valeur_champ(const Mise& mise, const Membre& membre) {
    struct Ecrivain {
        const Mise& mise;
        JsonOrdonne operator()(bool Mise::*m) const { return mise.*m; }
        JsonOrdonne operator()(std::optional<std::string> Mise::*m) const {
            return mise.*m ? JsonOrdonne(*(mise.*m)) : JsonOrdonne(nullptr);
        }
        JsonOrdonne operator()(float Mise::*m) const { return nombre_f32(mise.*m); }
        // The cast indexes the word table, so the enum must hold one of its three named values.
        JsonOrdonne operator()(TailleCamera Mise::*m) const { return TAILLES[static_cast<size_t>(mise.*m)]; }
        JsonOrdonne operator()(ModeTouches Mise::*m) const { return TOUCHES[static_cast<size_t>(mise.*m)]; }
        JsonOrdonne operator()(Place Mise::*m) const {
            if (!(mise.*m)) return nullptr;
            // The doubles are written as stored, unlike floats, which pass through nombre_f32.
            return JsonOrdonne::array({(*(mise.*m))[0], (*(mise.*m))[1]});
        }
    };
    return std::visit(Ecrivain{mise}, membre);
}

// Linear search over the 17 rows; it is reached only from reglages_json, with names from
// ORDRE_REGLAGES other than curseur.
const Champ& champ(std::string_view nom) {
    for (const auto& c : CHAMPS_MISE)
        if (c.nom == nom) return c;
    std::abort();  // ORDRE_REGLAGES names only fields of the table
}

Resultat<void> lire_champs_mise(const LecteurObjet& objet, Mise& mise) {
    for (const auto& c : CHAMPS_MISE) {
        // An absent member leaves its field at the default. The first faulty member stops the
        // read, so later members are not checked.
        const Json* v = PIX_ESSAYER(objet.membre(c.nom));
        if (v) PIX_VERIFIER(lire_champ(*v, objet.chemin(c.nom), mise, c.membre));
    }
    return {};
}

}  // namespace

Resultat<Mise> lire_mise(const Json& valeur, const std::string& chemin) {
    const auto objet = PIX_ESSAYER(LecteurObjet::ouvrir(valeur, chemin));
    Mise mise;
    PIX_VERIFIER(lire_champs_mise(objet, mise));
    return mise;
}

Resultat<Reglages> lire_reglages(const Json& valeur) {
    if (valeur.is_array()) {
        // The array form maps position i to ORDRE_REGLAGES[i]; of the 18 slots, element 2 is
        // curseur and element 3 is microId.
        if (valeur.size() != std::size(ORDRE_REGLAGES))
            return Erreur("un objet ou un tableau de " + std::to_string(std::size(ORDRE_REGLAGES)) +
                          " valeurs attendu");
        Json objet = Json::object();
        for (size_t i = 0; i < valeur.size(); ++i) objet[std::string(ORDRE_REGLAGES[i])] = valeur[i];
        // The rebuilt object goes through the object path, so each value gets the same checks and
        // an error path that names the key rather than the index.
        return lire_reglages(objet);
    }
    // With an empty path, errors name top-level keys bare, as in "volumeSon : un nombre attendu".
    const auto objet = PIX_ESSAYER(LecteurObjet::ouvrir(valeur, ""));
    Reglages reglages;
    PIX_VERIFIER(lire_champs_mise(objet, reglages));
    // curseur lies outside the table, so it is read on its own after the shared fields.
    if (const Json* v = PIX_ESSAYER(objet.membre("curseur")))
        reglages.curseur = PIX_ESSAYER(lire_booleen(*v, "curseur"));
    return reglages;
}

JsonOrdonne mise_json(const Mise& mise) {
    JsonOrdonne j = JsonOrdonne::object();
    // Keys go in table order, so microId follows micro here, unlike in the stored order.
    for (const auto& c : CHAMPS_MISE) j[std::string(c.nom)] = valeur_champ(mise, c.membre);
    return j;
}

JsonOrdonne reglages_json(const Reglages& reglages) {
    JsonOrdonne j = JsonOrdonne::object();
    for (const auto nom : ORDRE_REGLAGES)
        j[std::string(nom)] =
            nom == "curseur" ? JsonOrdonne(reglages.curseur) : valeur_champ(reglages, champ(nom).membre);
    return j;
}

std::string serialiser_reglages(const Reglages& reglages) { return ecrire_json(reglages_json(reglages)); }

}  // namespace pixomare
