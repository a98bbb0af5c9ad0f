/*
 * Serves the magnifier and the keyboard nudges of the cursor while a selection is open. Both read
 * the monitor's rectangle and the frozen picture under the lock, then the live cursor position
 * outside it. lire_loupe turns the cursor into an offset within the monitor and copies the 15 x 15
 * patch around it from the frozen picture. deplacer_curseur moves the cursor by a nudge held on
 * the monitor.
 */
#include "captures/selection/loupe.hpp"

#include <algorithm>
#include <cstring>

#include "contexte/application.hpp"
#include "captures/etat_captures.hpp"
#include "commun/saturation.hpp"

namespace pixomare {
namespace {

// DEMI puts the cursor's pixel at cell (7, 7) of the 15-cell side; the answer is 8 + 15 * 15 * 4 =
// 908 bytes.
constexpr int32_t COTE = 15, DEMI = 7;

// Two's complement, low byte first: -1 becomes FF FF FF FF.
void ecrire_i32(uint8_t* o, int32_t v) {
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) o[i] = static_cast<uint8_t>(u >> (8 * i));
}

struct Lecture {
    int32_t mx = 0, my = 0;
    uint32_t mw = 0, mh = 0;
    int32_t cx = 0, cy = 0;
    std::shared_ptr<const EcranFige> fige;
};

Resultat<Lecture> lire_position_curseur(Application& app) {
    Lecture l;
    {
        auto g = app.etat<EtatCaptures>().selection.verrouiller();
        if (!g) return Erreur(ETAT_CAPTURES_INCOHERENT);
        if (!**g) return Erreur("Aucune capture en cours.");
        const SelectionEnCours& s = ***g;
        l.mx = s.x, l.my = s.y, l.mw = s.largeur, l.mh = s.hauteur;
        l.fige = s.fige;
    }
    auto p = app.moniteurs().position_curseur();
    if (!p) return Erreur("Position du curseur illisible : " + p.error());
    // Cursor coordinates are rounded and saturated to 32 bits.
    l.cx = sature_arrondi<int32_t>(p->x);
    l.cy = sature_arrondi<int32_t>(p->y);
    return l;
}

}  // namespace

Loupe composer_loupe(const ImageRgba& m, int32_t dx, int32_t dy) {
    Loupe o{};
    ecrire_i32(&o[0], dx);
    ecrire_i32(&o[4], dy);
    for (int32_t r = 0; r < COTE; ++r) {
        // Computed in 64 bits so that edges cannot wrap. With dy = 3, rows r = 0..3 give y =
        // -4..-1 and stay zero.
        const int64_t y = int64_t{dy} - DEMI + r;
        if (y < 0 || y >= m.hauteur) continue;
        for (int32_t c = 0; c < COTE; ++c) {
            const int64_t x = int64_t{dx} - DEMI + c;
            if (x < 0 || x >= m.largeur) continue;
            // Cell (r, c) starts at 8 + (r * 15 + c) * 4; the centre (7, 7) is at byte 456.
            std::memcpy(&o[8 + (static_cast<size_t>(r) * COTE + c) * 4],
                        &m.pixels[4 * (static_cast<size_t>(y) * m.largeur + x)], 4);
        }
    }
    return o;
}

PointBureau cible_curseur(int32_t cx, int32_t cy, int32_t dx, int32_t dy, int32_t mx, int32_t my, uint32_t mw,
                          uint32_t mh) {
    // Held on the last pixel: with mx = 0, mw = 1920, cx = 1915 and dx = 10, the target 1925
    // becomes 1919.
    const int64_t x = borne<int64_t>(int64_t{cx} + dx, mx, int64_t{mx} + mw - 1);
    const int64_t y = borne<int64_t>(int64_t{cy} + dy, my, int64_t{my} + mh - 1);
    return {sature<int32_t>(x), sature<int32_t>(y)};
}

Resultat<Loupe> lire_loupe(Application& app) {
    const Lecture l = PIX_ESSAYER(lire_position_curseur(app));
    const int64_t dx = int64_t{l.cx} - l.mx, dy = int64_t{l.cy} - l.my;
    // Compared in 64 bits, so a cursor on another monitor fails rather than reading outside the
    // picture.
    if (dx < 0 || dy < 0 || dx >= l.mw || dy >= l.mh) return Erreur("Le curseur a quitté l'écran de la sélection.");
    // The frozen picture of the monitor stands for the screen.
    const std::shared_ptr<const ImageRgba> image = l.fige ? l.fige->attendre().image : nullptr;
    if (!image || image->largeur != l.mw || image->hauteur != l.mh || image->pixels.size() != image->octets())
        return Erreur(
            "Lecture de la loupe impossible : l'image de l'écran ne correspond plus à l'écran de la sélection");
    return composer_loupe(*image, static_cast<int32_t>(dx), static_cast<int32_t>(dy));
}

Resultat<void> deplacer_curseur(Application& app, int32_t dx, int32_t dy) {
    const Lecture l = PIX_ESSAYER(lire_position_curseur(app));
    const PointBureau p = cible_curseur(l.cx, l.cy, dx, dy, l.mx, l.my, l.mw, l.mh);
    (void)app.moniteurs().deplacer_curseur(p.x, p.y);
    return {};
}

}  // namespace pixomare
