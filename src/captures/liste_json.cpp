/*
 * Serialises captures to JSON in two ways. ecrire_captures_json builds an ordered JSON array from
 * Capture values. EcrivainListe::ecrire instead appends one database row straight to a string,
 * checks each column's type as it goes, derives the original, rendered and thumbnail paths from
 * the folder, and decodes the stored shapes, crop and background. A column of the wrong type stops
 * the row with an error that names that column.
 */
#include "captures/liste_json.hpp"

#include <limits>

#include "captures/json_texte.hpp"

namespace pixomare {
namespace {

// These are the column type codes that Requete::genre answers.
constexpr int ENTIER = 1, REEL = 2, TEXTE = 3, NUL = 5;

// Indexed by column number in the order ecrire reads them (0 to 16); they are used only to name
// the column in errors.
constexpr const char* NOMS[] = {"id",        "cree_le", "modifie_le", "fichier",     "largeur",    "hauteur",
                                "ecran",     "echelle", "fenetre",    "application", "note",       "formes",
                                "recadrage", "texte",   "fond",       "duree_ms",    "orientation"};

std::unexpected<std::string> faute(int c, const char* attendu) {
    return Erreur("colonne " + std::string(NOMS[c]) + " : " + attendu + " attendu");
}

// Writes a leading comma, so only the first key ("id") is written by hand.
void cle(const char* nom, std::string& s) { s.append(",\"").append(nom).append("\":"); }

// "[]", null or the stored text read leniently, as the record holds it.
void ajouter_formes(std::string_view stockees, std::string& s) {
    // The common empty list is copied without parsing.
    if (stockees == "[]") {
        s.append("[]");
        return;
    }
    const Json formes = lire_formes_stockees(stockees);
    // Invalid UTF-8 in the stored shapes is replaced rather than thrown on, so one bad row cannot
    // fail the whole listing.
    if (formes.is_array() && formes.empty())
        s.append("[]");
    else
        s.append(formes.dump(-1, ' ', false, Json::error_handler_t::replace));
}

void ajouter_recadrage(const std::optional<Recadrage>& r, std::string& s) {
    if (!r) {
        s.append("null");
        return;
    }
    s.append("{\"x\":");
    ajouter_entier_json(r->x, s);
    s.append(",\"y\":");
    ajouter_entier_json(r->y, s);
    s.append(",\"largeur\":");
    ajouter_entier_json(r->largeur, s);
    s.append(",\"hauteur\":");
    ajouter_entier_json(r->hauteur, s);
    s.push_back('}');
}

void ajouter_fond(const std::optional<Fond>& f, std::string& s) {
    if (!f) {
        s.append("null");
        return;
    }
    s.append("{\"couleurs\":[");
    ajouter_chaine_json(f->couleurs[0], s);
    s.push_back(',');
    ajouter_chaine_json(f->couleurs[1], s);
    s.append("],\"marge\":");
    ajouter_entier_json(f->marge, s);
    s.append(",\"arrondi\":");
    ajouter_entier_json(f->arrondi, s);
    s.append(f->ombre ? ",\"ombre\":true}" : ",\"ombre\":false}");
}

}  // namespace

JsonOrdonne ecrire_captures_json(const std::vector<Capture>& captures) {
    JsonOrdonne liste = JsonOrdonne::array();
    // Reserves one slot per capture so that the pushes do not reallocate the array.
    liste.get_ref<JsonOrdonne::array_t&>().reserve(captures.size());
    for (const auto& c : captures) liste.push_back(capture_json(c));
    return liste;
}

EcrivainListe::EcrivainListe(const std::filesystem::path& dossier) : m_dossier(dossier.native()) {
    // A trailing slash lets ecrire append file names directly; for example, "/home/u/Captures"
    // becomes "/home/u/Captures/".
    if (m_dossier.empty() || m_dossier.back() != '/') m_dossier.push_back('/');
}

Resultat<void> EcrivainListe::ecrire(const Requete& l, std::string& s) {
    const auto texte = [&](int c) -> Resultat<std::string_view> {
        // The view points into the current row, so it is used before the row advances.
        if (l.genre(c) != TEXTE) return faute(c, "un texte");
        return l.vue(c);
    };
    const auto chaine = [&](const char* nom, int c) -> Resultat<void> {
        const auto v = PIX_ESSAYER(texte(c));
        cle(nom, s);
        ajouter_chaine_json(v, s);
        return {};
    };
    const auto texte_ou_nul = [&](int c) -> Resultat<std::optional<std::string>> {
        if (l.genre(c) == NUL) return std::nullopt;
        if (l.genre(c) != TEXTE) return faute(c, "un texte ou NULL");
        return std::string(l.vue(c));
    };
    const auto cote = [&](const char* nom, int c) -> Resultat<void> {
        // Width and height must fit in uint32_t; a negative value or one above 4294967295 fails
        // the row.
        if (l.genre(c) != ENTIER || l.entier(c) < 0 || l.entier(c) > std::numeric_limits<uint32_t>::max())
            return faute(c, "un entier de 0 à 4294967295");
        cle(nom, s);
        ajouter_entier_json(l.entier(c), s);
        return {};
    };

    if (l.genre(0) != ENTIER) return faute(0, "un entier");
    s.append("{\"id\":");
    ajouter_entier_json(l.entier(0), s);
    PIX_VERIFIER(chaine("creeLe", 1));
    PIX_VERIFIER(chaine("modifieLe", 2));

    // The three paths: the folder joined with `fichier` (or `fichier` when
    // absolute), then its derived files, as chemin_capture and chemin_derive.
    const auto fichier = PIX_ESSAYER(texte(3));
    if (!fichier.empty() && fichier.front() == '/')
        m_origine.assign(fichier);
    else
        m_origine.assign(m_dossier).append(fichier);
    cle("origine", s);
    ajouter_chaine_json(m_origine, s);
    const size_t barre = m_origine.rfind('/');
    const size_t debut = barre == std::string::npos ? 0 : barre + 1;
    const size_t point = m_origine.rfind('.');
    // Only a dot inside the last name counts as the start of an extension. "/d/shot.png" has
    // radical 7, giving "/d/shot.rendu.png". In "/d.x/shot" the dot lies before the name, so the
    // whole path is kept, giving "/d.x/shot.rendu.png". A leading dot such as ".hidden" is not
    // counted as an extension either.
    const size_t radical = point != std::string::npos && point > debut ? point : m_origine.size();
    for (const auto& [nom, extension] : {std::pair{"rendu", ".rendu.png"}, std::pair{"vignette", ".vignette.png"}}) {
        m_derive.assign(m_origine, 0, radical).append(extension);
        cle(nom, s);
        ajouter_chaine_json(m_derive, s);
    }

    PIX_VERIFIER(cote("largeur", 4));
    PIX_VERIFIER(cote("hauteur", 5));
    PIX_VERIFIER(chaine("ecran", 6));
    // The scale may be stored as an integer or as a real; both are written through reel.
    if (l.genre(7) != ENTIER && l.genre(7) != REEL) return faute(7, "un nombre");
    cle("echelle", s);
    ajouter_reel_json(l.reel(7), s);
    PIX_VERIFIER(chaine("fenetre", 8));
    PIX_VERIFIER(chaine("application", 9));
    PIX_VERIFIER(chaine("note", 10));
    const auto formes = PIX_ESSAYER(texte(11));
    cle("formes", s);
    ajouter_formes(formes, s);

    // NULL is tested first so that texte_ou_nul only sees text or a wrongly typed value, and
    // rejects the latter.
    if (l.genre(12) == NUL) {
        cle("recadrage", s);
        s.append("null");
    } else {
        const auto recadrage = lire_recadrage_stocke(PIX_ESSAYER(texte_ou_nul(12)));
        cle("recadrage", s);
        // When the stored text yields no crop, ajouter_recadrage writes null, just as for a NULL
        // column.
        ajouter_recadrage(recadrage, s);
    }
    if (l.genre(13) != NUL && l.genre(13) != TEXTE) return faute(13, "un texte ou NULL");
    cle("texte", s);
    if (l.genre(13) == NUL)
        s.append("null");
    else
        ajouter_chaine_json(l.vue(13), s);
    if (l.genre(14) == NUL) {
        cle("fond", s);
        s.append("null");
    } else {
        const auto fond = lire_fond_stocke(PIX_ESSAYER(texte_ou_nul(14)));
        cle("fond", s);
        ajouter_fond(fond, s);
    }
    cle("dureeMs", s);
    // An integer or NULL is accepted here; any other type fails the row.
    if (l.genre(15) == ENTIER)
        ajouter_entier_json(l.entier(15), s);
    else if (l.genre(15) == NUL)
        s.append("null");
    else
        return faute(15, "un entier ou NULL");
    // A non-integer or NULL orientation, or any value outside 0 to 7 (for example 9 or -1), is
    // written as 0.
    const int64_t orientation = l.genre(16) == ENTIER ? l.entier(16) : 0;
    cle("orientation", s);
    ajouter_entier_json(orientation >= 0 && orientation <= 7 ? orientation : 0, s);
    s.push_back('}');
    return {};
}

}  // namespace pixomare
