/*
 * Saves an edit to an existing image capture. modifier_capture validates the shapes, orientation,
 * crop and background. It rebuilds the final image from either the page's base64 rendering or the
 * oriented source file, applies the crop and background, and writes the render and thumbnail
 * beside the source. Only after that does it update the database row. If the row turns out to be
 * gone, the two files just written are removed again. The guard returned by lire_etat_captures
 * stays alive for the whole edit.
 */
#include "captures/edition.hpp"

#include "contexte/app_state.hpp"
#include "contexte/application.hpp"
#include "captures/dossier_captures.hpp"
#include "captures/fichiers_capture.hpp"
#include "captures/formes.hpp"
#include "captures/image_annotee.hpp"
#include "captures/orientation.hpp"
#include "captures/rendu_fond.hpp"
#include "captures/stockage.hpp"

namespace pixomare {
namespace {

// These are inclusive upper bounds checked by lire_fond_modifie, and its error text quotes the
// same 25 and 10.
constexpr uint32_t MARGE_MAX = 25, ARRONDI_MAX = 10;

// An absent orientation reads as none, so modifier_capture refuses it along with any value above
// 7.
std::optional<uint8_t> lire_orientation(const std::optional<Json>& v) {
    if (!v) return std::nullopt;
    const auto n = entier_naturel(*v);
    if (!n || *n > 7) return std::nullopt;
    return static_cast<uint8_t>(*n);
}

// The path of the source relative to the captures folder, component by
// component; none when it lies elsewhere.
std::optional<std::string> chemin_relatif(const std::filesystem::path& dossier, const std::filesystem::path& source) {
    // Empty components are skipped, so a trailing separator does not add an extra component.
    const auto composants = [](const std::filesystem::path& p) {
        std::vector<std::string> v;
        for (const auto& c : p)
            if (!c.empty()) v.push_back(c.native());
        return v;
    };
    const auto d = composants(dossier), s = composants(source);
    // The source must lie strictly inside the folder. Components compare whole, so /a/bc is
    // refused for folder /a/b, while /a/b/c/d.png gives c/d.png.
    if (s.size() <= d.size() || !std::equal(d.begin(), d.end(), s.begin())) return std::nullopt;
    std::string relatif;
    for (size_t i = d.size(); i < s.size(); ++i) {
        // Components are joined with '/' whatever the platform separator is.
        if (!relatif.empty()) relatif.push_back('/');
        relatif += s[i];
    }
    return relatif;
}

std::optional<std::string> texte_recadrage(const std::optional<Recadrage>& r) {
    if (!r) return std::nullopt;
    return ecrire_json_canonique(Json{{"x", r->x}, {"y", r->y}, {"largeur", r->largeur}, {"hauteur", r->hauteur}});
}

std::optional<std::string> texte_fond(const std::optional<Fond>& f) {
    if (!f) return std::nullopt;
    return ecrire_json_canonique(Json{{"couleurs", Json::array({f->couleurs[0], f->couleurs[1]})},
                                      {"marge", f->marge},
                                      {"arrondi", f->arrondi},
                                      {"ombre", f->ombre}});
}

Resultat<Capture> enregistrer_modification(Application& app, int64_t id, const std::string& formes, uint8_t orientation,
                                           const std::optional<Recadrage>& recadrage, const std::optional<Fond>& fond,
                                           const std::filesystem::path& dossier, const std::filesystem::path& source) {
    bool modifiee = false;
    Resultat<Capture> capture = Erreur(BASE_INCOHERENTE);
    {
        auto base = app.etat<AppState>().base.verrouiller();
        if (!base) return Erreur(BASE_INCOHERENTE);
        auto maj = (*base)->preparer(
            "UPDATE captures SET formes = ?1, orientation = ?2, recadrage = ?3, fond = ?4, modifie_le = ?5 WHERE id = "
            "?6");
        if (!maj) return Echec("Enregistrement des formes", maj.error());
        // The orientation is bound as int64_t, and a crop or background of none is bound as the
        // none that texte_recadrage or texte_fond returns.
        maj->lier(1, formes).lier(2, static_cast<int64_t>(orientation)).lier(3, texte_recadrage(recadrage));
        maj->lier(4, texte_fond(fond)).lier(5, maintenant_millisecondes()).lier(6, id);
        if (auto r = maj->executer(); !r) return Echec("Enregistrement des formes", r.error());
        // A count of zero changed rows means no row has this id any more.
        modifiee = (*base)->changements() > 0;
        // A capture deleted meanwhile ends here as not found.
        capture = lire_capture_par_id(**base, dossier, id);
    }
    if (!modifiee) {
        // Its deletion may have moved its files to the bin before these two
        // were written: no row will ever own them.
        std::error_code e;
        // Errors are only collected in e, so a file that is already absent does not fail the edit.
        for (const char* extension : {"rendu.png", "vignette.png"})
            std::filesystem::remove(chemin_derive(source, extension), e);
    }
    return capture;
}

}  // namespace

Resultat<std::optional<Recadrage>> lire_recadrage_modifie(const Json& valeur, uint32_t W, uint32_t H) {
    if (valeur.is_null()) return std::nullopt;
    if (!valeur.is_object()) return Erreur("Le recadrage est un objet { x, y, largeur, hauteur }.");
    auto r = lire_recadrage_objet(valeur);
    if (!r) return Erreur("Recadrage illisible : " + r.error());
    uint32_t fin_x, fin_y;
    // __builtin_add_overflow catches x + largeur wrapping past uint32_t. For example, W = 800, x =
    // 700, largeur = 200 gives 900, which is over 800 and refused, and a width of 0 keeps nothing.
    if (r->largeur < 1 || __builtin_add_overflow(r->x, r->largeur, &fin_x) || fin_x > W || r->hauteur < 1 ||
        __builtin_add_overflow(r->y, r->hauteur, &fin_y) || fin_y > H)
        return Erreur("Le recadrage sort de l'image de " + std::to_string(W) + " x " + std::to_string(H) +
                      " ou ne garde rien : refusé.");
    // A crop covering the whole image is stored as no crop; for example, 0, 0, 800 x 600 on an 800
    // x 600 image gives none.
    if (*r == Recadrage{0, 0, W, H}) return std::nullopt;
    return *r;
}

Resultat<std::optional<Fond>> lire_fond_modifie(const Json& valeur) {
    if (valeur.is_null()) return std::nullopt;
    auto f = lire_fond_json(valeur);
    if (!f) return Erreur("Fond illisible : " + f.error());
    // Both colours must be hex; the bounds below are inclusive, so marge 25 and arrondi 10 pass.
    if (!est_couleur_hex(f->couleurs[0]) || !est_couleur_hex(f->couleurs[1]))
        return Erreur("Les couleurs du fond s'écrivent #rrggbb.");
    if (f->marge > MARGE_MAX || f->arrondi > ARRONDI_MAX)
        return Erreur("La marge du fond va de 0 à 25, son arrondi de 0 à 10.");
    return std::move(*f);
}

Resultat<ImageRgba> image_orientee(const std::optional<std::string>& rendu, const std::filesystem::path& source,
                                   uint32_t largeur, uint32_t hauteur, uint8_t orientation) {
    // A rendering from the page is already oriented, so it is decoded at the size taille_orientee
    // gives for that orientation.
    if (rendu) {
        const auto [W, H] = taille_orientee(largeur, hauteur, orientation);
        return decoder_png_base64(*rendu, W, H);
    }
    // Without a rendering, the source file is read and oriented here.
    auto image = PIX_ESSAYER(lire_image_fichier(source));
    auto orientee = orienter_image(std::move(image), orientation);
    if (!orientee) return Echec("Orientation de l'image", orientee.error());
    return orientee;
}

Resultat<CaptureModifiee> modifier_capture(Application& app, const Modification& m) {
    const std::string formes = PIX_ESSAYER(valider_formes(m.formes));
    const auto orientation = lire_orientation(m.orientation);
    if (!orientation) return Erreur("L'orientation va de 0 à 7.");

    auto garde = PIX_ESSAYER(lire_etat_captures(app.etat<EtatCaptures>()));
    const auto dossier = PIX_ESSAYER(resoudre_dossier_captures(app));
    const Capture avant = PIX_ESSAYER(relire_capture(app.etat<AppState>(), dossier, m.id));
    // A capture with a duration is a video and is refused.
    if (avant.duree_ms) return Erreur("Une vidéo ne s'annote pas et ne s'épingle pas.");
    const auto source = chemin_capture(dossier, avant.fichier);
    const auto relatif = chemin_relatif(dossier, source);
    if (!relatif) return Erreur("La capture " + std::to_string(m.id) + " n'est pas dans le dossier des captures.");

    // The crop is checked against the oriented size because it applies after orientation.
    const auto [W, H] = taille_orientee(avant.largeur, avant.hauteur, *orientation);
    // A missing crop or background reads as JSON null, which means none.
    const auto recadrage = PIX_ESSAYER(lire_recadrage_modifie(m.recadrage.value_or(Json()), W, H));
    const auto fond = PIX_ESSAYER(lire_fond_modifie(m.fond.value_or(Json())));

    auto base = PIX_ESSAYER(image_orientee(m.rendu, source, avant.largeur, avant.hauteur, *orientation));
    auto recadree = appliquer_recadrage(std::move(base), recadrage);
    if (!recadree) return Echec("Recadrage de l'image", recadree.error());
    auto rendue = rendre_fond(std::move(*recadree), fond);
    if (!rendue) return Echec("Rendu du fond", rendue.error());
    // The render and thumbnail are written before the database update, which removes them again if
    // the row has vanished.
    PIX_VERIFIER(ecrire_rendu_vignette(dossier, *relatif, *rendue));

    auto capture =
        PIX_ESSAYER(enregistrer_modification(app, m.id, formes, *orientation, recadrage, fond, dossier, source));
    return CaptureModifiee{std::move(capture), std::move(*rendue)};
}

}  // namespace pixomare
