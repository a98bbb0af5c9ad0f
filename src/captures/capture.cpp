/*
 * Turns rows of the `captures` table into `Capture` records and those records into ordered JSON
 * for the pages. A read goes `lire_capture` → `resoudre_dossier_captures` → `relire_capture`,
 * which takes the base lock, → `lire_capture_par_id`, which runs the query over
 * `COLONNES_CAPTURE`, → `lire_ligne_capture`. Row reading is strict about column types but lenient
 * about the JSON stored inside text columns: unreadable shapes, crops or backgrounds become empty
 * or absent instead of failing the row. File paths are rebuilt from the captures folder, and the
 * render and thumbnail paths are derived from them.
 */
#include "captures/capture.hpp"

#include <cmath>
#include <limits>

#include "contexte/app_state.hpp"
#include "contexte/application.hpp"
#include "captures/dossier_captures.hpp"
#include "commun/texte.hpp"

namespace pixomare {
namespace {

// These are SQLite's type codes for integer, float, text and null. A blob (code 4) has no name
// here, so it fails every check below.
constexpr int ENTIER = 1, REEL = 2, TEXTE = 3, NUL = 5;

// Only non-negative integers up to 4294967295 pass. For example, `-1`, `2.5` and `4294967296` all
// give nullopt.
std::optional<uint32_t> en_u32(const Json& v) {
    const auto n = entier_naturel(v);
    if (!n || *n > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    return static_cast<uint32_t>(*n);
}

Resultat<uint32_t> membre_u32(const Json& v, std::string_view nom) {
    auto u = en_u32(v);
    if (!u) return Erreur("« " + std::string(nom) + " » n'est pas un entier de 0 à 4294967295");
    return *u;
}

}  // namespace

// A float such as `3.0` is not an integer in the JSON model, so it is refused even though its
// value is whole.
std::optional<uint64_t> entier_naturel(const Json& v) {
    if (v.is_number_unsigned()) return v.get<uint64_t>();
    if (v.is_number_integer() && v.get<int64_t>() >= 0) return static_cast<uint64_t>(v.get<int64_t>());
    return std::nullopt;
}

// The path is built as text on the native bytes, adding a slash only when the folder lacks one.
// For example, `/d` or `/d/` with `a.png` both give `/d/a.png`.
std::filesystem::path chemin_capture(const std::filesystem::path& dossier, std::string_view fichier) {
    if (!fichier.empty() && fichier.front() == '/') return std::filesystem::path(std::string(fichier));
    std::string texte = dossier.native();
    if (texte.empty() || texte.back() != '/') texte.push_back('/');
    texte.append(fichier);
    return std::filesystem::path(std::move(texte));
}

// For example, `/d/a.png` with `rendu.png` gives `/d/a.rendu.png`. `/d/.cache` gives
// `/d/.cache.rendu.png`, and `/d.x/a` keeps its folder's dot, giving `/d.x/a.rendu.png`.
std::filesystem::path chemin_derive(const std::filesystem::path& chemin, std::string_view extension) {
    std::string texte = chemin.native();
    const size_t debut = texte.rfind('/') == std::string::npos ? 0 : texte.rfind('/') + 1;
    const size_t point = texte.rfind('.');
    // A leading dot names the file, it does not start an extension.
    if (point != std::string::npos && point > debut) texte.resize(point);
    texte.push_back('.');
    texte.append(extension);
    return std::filesystem::path(std::move(texte));
}

std::string texte_chemin(const std::filesystem::path& chemin) {
    const auto& brut = chemin.native();
    // Valid UTF-8 is returned byte for byte; only invalid paths are rewritten.
    return est_utf8_valide(brut) ? brut : utf8_lisible(brut);
}

Resultat<Recadrage> lire_recadrage_objet(const Json& valeur) {
    if (!valeur.is_object()) return Erreur("un objet est attendu");
    Recadrage r;
    // Pointers into `r` let one loop fill all four members. Their order decides which missing
    // member is reported first.
    const std::pair<const char*, uint32_t*> membres[] = {
        {"x", &r.x}, {"y", &r.y}, {"largeur", &r.largeur}, {"hauteur", &r.hauteur}};
    for (const auto& [nom, cible] : membres) {
        auto it = valeur.find(nom);
        if (it == valeur.end()) return Erreur("« " + std::string(nom) + " » manque");
        *cible = PIX_ESSAYER(membre_u32(*it, nom));
    }
    return r;
}

Resultat<Fond> lire_fond_json(const Json& valeur) {
    static constexpr const char* NOMS[] = {"couleurs", "marge", "arrondi", "ombre"};
    const Json* membres[4] = {};
    // Each key is matched against the four names. Any other key fails, and the check after the
    // loop requires all four.
    if (valeur.is_object()) {
        for (auto it = valeur.begin(); it != valeur.end(); ++it) {
            bool connu = false;
            for (int i = 0; i < 4; ++i)
                if (it.key() == NOMS[i]) membres[i] = &*it, connu = true;
            if (!connu) return Erreur("membre « " + it.key() + " » inconnu");
        }
        for (int i = 0; i < 4; ++i)
            if (!membres[i]) return Erreur("« " + std::string(NOMS[i]) + " » manque");
    } else if (valeur.is_array()) {
        if (valeur.size() != 4) return Erreur("une liste de quatre valeurs est attendue");
        // List positions 0 to 3 map to `couleurs`, `marge`, `arrondi`, `ombre`; both forms then go
        // through the same type checks.
        for (int i = 0; i < 4; ++i) membres[i] = &valeur[static_cast<size_t>(i)];
    } else {
        return Erreur("un objet { couleurs, marge, arrondi, ombre } est attendu");
    }
    Fond f;
    const Json& couleurs = *membres[0];
    // Colour texts are only checked to be strings and are kept as given.
    if (!couleurs.is_array() || couleurs.size() != 2 || !couleurs[0].is_string() || !couleurs[1].is_string())
        return Erreur("« couleurs » n'est pas une liste de deux textes");
    f.couleurs = {couleurs[0].get<std::string>(), couleurs[1].get<std::string>()};
    f.marge = PIX_ESSAYER(membre_u32(*membres[1], "marge"));
    f.arrondi = PIX_ESSAYER(membre_u32(*membres[2], "arrondi"));
    if (!membres[3]->is_boolean()) return Erreur("« ombre » n'est pas un booléen");
    f.ombre = membres[3]->get<bool>();
    return f;
}

Json lire_formes_stockees(std::string_view texte) {
    auto v = lire_json_strict(texte);
    // Readable JSON is kept whatever its kind, so a stored object stays an object; only unreadable
    // text becomes `[]`.
    return v ? std::move(*v) : Json::array();
}

std::optional<Recadrage> lire_recadrage_stocke(const std::optional<std::string>& texte) {
    if (!texte) return std::nullopt;
    auto v = lire_json_strict(*texte);
    if (!v) return std::nullopt;
    // A four-number list `[x, y, largeur, hauteur]` is accepted besides the object form. For
    // example, `[1,2,3]` or `[1,-2,3,4]` gives no crop.
    if (v->is_array()) {
        if (v->size() != 4) return std::nullopt;
        std::optional<uint32_t> n[4];
        for (size_t i = 0; i < 4; ++i)
            if (!(n[i] = en_u32((*v)[i]))) return std::nullopt;
        return Recadrage{*n[0], *n[1], *n[2], *n[3]};
    }
    auto r = lire_recadrage_objet(*v);
    return r ? std::optional(*r) : std::nullopt;
}

std::optional<Fond> lire_fond_stocke(const std::optional<std::string>& texte) {
    if (!texte) return std::nullopt;
    auto v = lire_json_strict(*texte);
    if (!v) return std::nullopt;
    auto f = lire_fond_json(*v);
    return f ? std::optional(std::move(*f)) : std::nullopt;
}

// Indices 0 to 16 must follow the order of `COLONNES_CAPTURE`. Core columns fail the row on a
// wrong type, while the stored JSON columns only become absent.
Resultat<Capture> lire_ligne_capture(const Requete& l, const std::filesystem::path& dossier) {
    static constexpr const char* NOMS[] = {"id",        "cree_le", "modifie_le", "fichier",     "largeur",    "hauteur",
                                           "ecran",     "echelle", "fenetre",    "application", "note",       "formes",
                                           "recadrage", "texte",   "fond",       "duree_ms",    "orientation"};
    const auto faute = [](int c, const char* attendu) {
        return Erreur("colonne " + std::string(NOMS[c]) + " : " + attendu + " attendu");
    };
    const auto texte = [&](int c) -> Resultat<std::string> {
        if (l.genre(c) != TEXTE) return faute(c, "un texte");
        return l.texte(c);
    };
    const auto texte_ou_nul = [&](int c) -> Resultat<std::optional<std::string>> {
        if (l.genre(c) == NUL) return std::nullopt;
        if (l.genre(c) != TEXTE) return faute(c, "un texte ou NULL");
        return l.texte(c);
    };
    const auto cote = [&](int c) -> Resultat<uint32_t> {
        // For example, `-1` or `5000000000` fail, as does a width stored as text or float.
        if (l.genre(c) != ENTIER || l.entier(c) < 0 || l.entier(c) > std::numeric_limits<uint32_t>::max())
            return faute(c, "un entier de 0 à 4294967295");
        return static_cast<uint32_t>(l.entier(c));
    };

    Capture c;
    if (l.genre(0) != ENTIER) return faute(0, "un entier");
    c.id = l.entier(0);
    c.cree_le = PIX_ESSAYER(texte(1));
    c.modifie_le = PIX_ESSAYER(texte(2));
    c.fichier = PIX_ESSAYER(texte(3));
    // The render and thumbnail paths derive from the file, e.g. `a.png` gives `a.rendu.png` and
    // `a.vignette.png`.
    const auto origine = chemin_capture(dossier, c.fichier);
    c.origine = texte_chemin(origine);
    c.rendu = texte_chemin(chemin_derive(origine, "rendu.png"));
    c.vignette = texte_chemin(chemin_derive(origine, "vignette.png"));
    c.largeur = PIX_ESSAYER(cote(4));
    c.hauteur = PIX_ESSAYER(cote(5));
    c.ecran = PIX_ESSAYER(texte(6));
    // A whole scale stored as INTEGER is accepted and read as a real, e.g. `1` becomes `1.0`.
    if (l.genre(7) != ENTIER && l.genre(7) != REEL) return faute(7, "un nombre");
    c.echelle = l.reel(7);
    c.fenetre = PIX_ESSAYER(texte(8));
    c.application = PIX_ESSAYER(texte(9));
    c.note = PIX_ESSAYER(texte(10));
    // The column must be text, but its content is parsed leniently.
    c.formes = lire_formes_stockees(PIX_ESSAYER(texte(11)));
    c.recadrage = lire_recadrage_stocke(PIX_ESSAYER(texte_ou_nul(12)));
    c.texte = PIX_ESSAYER(texte_ou_nul(13));
    c.fond = lire_fond_stocke(PIX_ESSAYER(texte_ou_nul(14)));
    if (l.genre(15) == ENTIER)
        c.duree_ms = l.entier(15);
    else if (l.genre(15) != NUL)
        return faute(15, "un entier ou NULL");
    // Any value outside 0 to 7, or not an integer, leaves the default 0 instead of failing the
    // row.
    if (l.genre(16) == ENTIER && l.entier(16) >= 0 && l.entier(16) <= 7)
        c.orientation = static_cast<uint8_t>(l.entier(16));
    return c;
}

Resultat<Capture> lire_capture_par_id(Base& base, const std::filesystem::path& dossier, int64_t id) {
    const auto echec = [id](const std::string& e) {
        return Erreur("Lecture de la capture " + std::to_string(id) + " impossible : " + e);
    };
    auto requete = base.preparer(std::string("SELECT ") + COLONNES_CAPTURE + " FROM captures c WHERE c.id = ?1");
    if (!requete) return echec(requete.error());
    requete->lier(1, id);
    auto ligne = requete->pas();
    if (!ligne) return echec(ligne.error());
    // A missing id gets its own message, distinct from a failed read.
    if (!*ligne) return Erreur("Capture " + std::to_string(id) + " introuvable.");
    auto capture = lire_ligne_capture(*requete, dossier);
    if (!capture) return echec(capture.error());
    return capture;
}

Resultat<Capture> relire_capture(AppState& etat, const std::filesystem::path& dossier, int64_t id) {
    auto base = etat.base.verrouiller();
    if (!base) return Erreur(BASE_INCOHERENTE);
    return lire_capture_par_id(**base, dossier, id);
}

// The folder is resolved before the lock is taken, so the lock covers only the query.
Resultat<Capture> lire_capture(Application& app, int64_t id) {
    const auto dossier = PIX_ESSAYER(resoudre_dossier_captures(app));
    return relire_capture(app.etat<AppState>(), dossier, id);
}

JsonOrdonne capture_json(const Capture& c) {
    // Members appended in their fixed order, without the key look-up of
    // operator[]: a listing builds a hundred thousand of these.
    JsonOrdonne j = JsonOrdonne::object();
    auto& membres = j.get_ref<JsonOrdonne::object_t&>();
    // 19 is the exact number of members appended below.
    membres.reserve(19);
    // Members are appended with no duplicate-key check; every key below is distinct.
    const auto mettre = [&](const char* cle, JsonOrdonne valeur) { membres.emplace_back(cle, std::move(valeur)); };
    // Texts that are not valid UTF-8 are made readable. The three paths were already converted by
    // `texte_chemin`.
    const auto lisible = [](const std::string& t) { return est_utf8_valide(t) ? t : utf8_lisible(t); };
    mettre("id", c.id);
    mettre("creeLe", lisible(c.cree_le));
    mettre("modifieLe", lisible(c.modifie_le));
    mettre("origine", c.origine);
    mettre("rendu", c.rendu);
    mettre("vignette", c.vignette);
    mettre("largeur", c.largeur);
    mettre("hauteur", c.hauteur);
    mettre("ecran", lisible(c.ecran));
    // JSON has no NaN or infinity, so such a scale is written as null.
    mettre("echelle", std::isfinite(c.echelle) ? JsonOrdonne(c.echelle) : JsonOrdonne(nullptr));
    mettre("fenetre", lisible(c.fenetre));
    mettre("application", lisible(c.application));
    mettre("note", lisible(c.note));
    mettre("formes", JsonOrdonne(c.formes));
    if (c.recadrage) {
        const auto& r = *c.recadrage;
        mettre("recadrage", JsonOrdonne{{"x", r.x}, {"y", r.y}, {"largeur", r.largeur}, {"hauteur", r.hauteur}});
    } else {
        mettre("recadrage", nullptr);
    }
    mettre("texte", c.texte ? JsonOrdonne(lisible(*c.texte)) : JsonOrdonne(nullptr));
    if (c.fond) {
        const auto& f = *c.fond;
        mettre("fond", JsonOrdonne{{"couleurs", {lisible(f.couleurs[0]), lisible(f.couleurs[1])}},
                                   {"marge", f.marge},
                                   {"arrondi", f.arrondi},
                                   {"ombre", f.ombre}});
    } else {
        mettre("fond", nullptr);
    }
    // Null for a capture without a duration, i.e. one that is not a video.
    mettre("dureeMs", c.duree_ms ? JsonOrdonne(*c.duree_ms) : JsonOrdonne(nullptr));
    mettre("orientation", c.orientation);
    return j;
}

}  // namespace pixomare
