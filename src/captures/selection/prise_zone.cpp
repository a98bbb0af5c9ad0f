/*
 * Turns a zone traced on the overlay, or a window picked from the listed ones, into a crop of the
 * frozen monitor picture and records it as the selection's latest take. prendre_zone copies the
 * monitor geometry, mode and picked window under the lock. It converts page coordinates to
 * physical pixels, crops, and encodes a BMP outside the lock. It then locks again to store the
 * crop, unless a newer trace has been recorded meanwhile. garder_zone and the save path later read
 * this stored take.
 */
#include "captures/selection/prise_zone.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "contexte/application.hpp"
#include "captures/selection/fenetres_selection.hpp"
#include "commun/saturation.hpp"

namespace pixomare {
namespace {

// One edge: rounded, then held on [0, limite].
uint32_t bord(double v, uint32_t limite) {
    // Example: bord(1000.5, 800) rounds to 1001, then holds it to 800; negative values become 0.
    return static_cast<uint32_t>(borne<int64_t>(sature_arrondi<int64_t>(v), 0, limite));
}

void ecrire_u32(uint8_t* o, uint32_t v) {
    for (int i = 0; i < 4; ++i) o[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The zone is relative to the monitor, and bureau_x and bureau_y are its top-left corner on the
// desktop. Provenance is set only for a picked window.
struct Prise {
    ZoneDansMoniteur zone;
    int32_t bureau_x = 0, bureau_y = 0;
    std::optional<ProvenanceCapture> provenance;
};

}  // namespace

// Example: x = 10, largeur = 100.4 and f = 1.5 give x0 = 15 and x1 = bord(165.6) = 166, so a width
// of 151. A zone wholly past the right edge gives x0 = x1 = mw and is empty.
Resultat<ZoneDansMoniteur> zone_en_pixels(const ZoneCss& z, double f, uint32_t mw, uint32_t mh) {
    if (!std::isfinite(f) || f <= 0) return Erreur(ZONE_VIDE);
    const uint32_t x0 = bord(z.x * f, mw), x1 = bord((z.x + z.largeur) * f, mw);
    if (x1 <= x0) return Erreur(ZONE_VIDE);
    const uint32_t y0 = bord(z.y * f, mh), y1 = bord((z.y + z.hauteur) * f, mh);
    if (y1 <= y0) return Erreur(ZONE_VIDE);
    return ZoneDansMoniteur{x0, y0, x1 - x0, y1 - y0};
}

ImageRgba decouper_image(const ImageRgba& image, const ZoneDansMoniteur& z) {
    // The start is clamped and the size is trimmed to what remains, so an oversized zone crops
    // shorter instead of reading past the picture.
    const uint32_t gauche = std::min(image.largeur, z.x), haut = std::min(image.hauteur, z.y);
    ImageRgba r;
    r.largeur = std::min(image.largeur - gauche, z.largeur);
    r.hauteur = std::min(image.hauteur - haut, z.hauteur);
    r.pixels.resize(r.octets());
    for (uint32_t j = 0; j < r.hauteur; ++j)
        std::memcpy(&r.pixels[4ull * j * r.largeur],
                    &image.pixels[4ull * ((uint64_t{haut} + j) * image.largeur + gauche)], 4ull * r.largeur);
    return r;
}

std::vector<uint8_t> encoder_bmp(const ImageRgba& image) {
    // Rows are rounded up to four bytes: a width of 5 takes 15 bytes, padded to 16.
    const uint64_t pas = (3ull * image.largeur + 3) & ~uint64_t{3};
    const uint64_t donnees = pas * image.hauteur;
    // 54 bytes of headers: 14 for the file and 40 for the info block.
    std::vector<uint8_t> o(54 + donnees, 0);
    o[0] = 'B';
    o[1] = 'M';
    ecrire_u32(&o[2], static_cast<uint32_t>(54 + donnees));
    ecrire_u32(&o[10], 54);
    ecrire_u32(&o[14], 40);
    ecrire_u32(&o[18], image.largeur);
    // A positive height marks a bottom-up BMP, which is why rows are written from the last one.
    ecrire_u32(&o[22], image.hauteur);
    o[26] = 1;
    o[28] = 24;
    ecrire_u32(&o[34], static_cast<uint32_t>(donnees));
    for (uint32_t j = 0; j < image.hauteur; ++j) {
        const uint8_t* src = &image.pixels[4ull * (uint64_t{image.hauteur} - 1 - j) * image.largeur];
        uint8_t* dst = &o[54 + pas * j];
        for (uint32_t i = 0; i < image.largeur; ++i, src += 4, dst += 3) {
            // RGBA becomes BGR, and alpha is dropped.
            dst[0] = src[2];
            dst[1] = src[1];
            dst[2] = src[0];
        }
    }
    return o;
}

Resultat<std::vector<uint8_t>> prendre_zone(Application& app, const ZoneCss& zone, double facteur, uint32_t trace,
                                            std::optional<uint64_t> fenetre) {
    auto& etat = app.etat<EtatCaptures>();
    int32_t mx = 0, my = 0;
    uint32_t mw = 0, mh = 0;
    ProvenanceCapture propre;
    ModeSelection mode{};
    std::optional<FenetreListee> cliquee;
    std::shared_ptr<const EcranFige> fige;
    {
        auto g = etat.selection.verrouiller();
        if (!g) return Erreur(ETAT_CAPTURES_INCOHERENT);
        if (!**g) return Erreur("Aucune capture en cours.");
        const SelectionEnCours& s = ***g;
        if (fenetre) {
            // The index refers to the windows listed in the selection state.
            if (*fenetre >= s.fenetres.size()) return Erreur("Cette fenêtre n'est plus dans la liste.");
            cliquee = s.fenetres[*fenetre];
        }
        mx = s.x, my = s.y, mw = s.largeur, mh = s.hauteur;
        propre = s.provenance;
        mode = s.mode;
        fige = s.fige;
    }
    Prise p;
    if (cliquee) {
        p.zone = {cliquee->x, cliquee->y, cliquee->largeur, cliquee->hauteur};
        p.bureau_x = cliquee->bureau_x;
        p.bureau_y = cliquee->bureau_y;
        p.provenance =
            ProvenanceCapture{propre.ecran, cliquee->titre, trouver_fenetre(app, cliquee->id), propre.echelle};
    } else {
        p.zone = PIX_ESSAYER(zone_en_pixels(zone, facteur, mw, mh));
        // Desktop position is the monitor's origin plus the zone's offset, saturated to 32 bits.
        p.bureau_x = sature<int32_t>(int64_t{mx} + p.zone.x);
        p.bureau_y = sature<int32_t>(int64_t{my} + p.zone.y);
    }
    // The monitor as it was when the overlay opened: what the user sees.
    const std::shared_ptr<const ImageRgba> ecran = fige ? fige->attendre().image : nullptr;
    if (!ecran || ecran->pixels.size() != ecran->octets())
        return Erreur("Capture de l'écran impossible : aucune image de l'écran");
    // Zone coordinates are in the monitor's pixels, so a picture of another size is refused rather
    // than cut wrongly.
    if (ecran->largeur != mw || ecran->hauteur != mh)
        return Erreur("L'écran pris mesure " + std::to_string(ecran->largeur) + " x " + std::to_string(ecran->hauteur) +
                      ", alors que le gestionnaire de fenêtres le donne pour " + std::to_string(mw) + " x " +
                      std::to_string(mh) + " : capture refusée.");
    auto image = std::make_shared<const ImageRgba>(decouper_image(*ecran, p.zone));
    std::vector<uint8_t> octets;
    // In text mode the crop is still stored, but no bytes are returned.
    if (mode != ModeSelection::texte) octets = encoder_bmp(*image);

    auto g = etat.selection.verrouiller();
    if (!g) return Erreur(ETAT_CAPTURES_INCOHERENT);
    if (!**g) return Erreur("La sélection est fermée.");
    SelectionEnCours& s = ***g;
    // An older trace is refused while the same trace may take again; recording dernier_trace lets
    // garder_zone recognise the latest one.
    if (trace < s.dernier_trace) return Erreur(TRACE_PERIME);
    s.dernier_trace = trace;
    s.image = std::move(image);
    s.fenetre_prise = std::move(p.provenance);
    s.rectangle = RectanglePris{p.bureau_x, p.bureau_y, p.zone.x, p.zone.y, p.zone.largeur, p.zone.hauteur};
    return octets;
}

}  // namespace pixomare
