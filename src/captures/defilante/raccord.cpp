/*
 * Stitches successive views of scrolling content, oriented so the content moves up, into one tall
 * image. Each view is matched against the last appended one. Fixed header and footer rows are set
 * aside, then a shift s is sought where new row i shows old row i + s, by exact signatures first
 * and then tolerantly. Only ajouter changes the stitching; edge-column counts gathered there
 * decide the columns the final image drops.
 */
#include "captures/defilante/raccord.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstddef>
#include <cstring>
#include <utility>

namespace pixomare {
namespace {

// Column counts look at smaller moves than row matching: a scroll bar's
// thumb or a fading shadow still tells a column that did not scroll.
constexpr int ECART_COLONNE = 24;

// The fewest rows a shift must still compare, never below 8: a band of 400 rows needs 50, so
// shifts up to 350 are tried.
uint32_t recouvrement_min(uint32_t bande) { return std::max(8u, bande / 8); }

// The best shift of the tolerant search and what step 8 needs of it.
struct Meilleur {
    // f counts rows failing even the tolerant comparison, e those with equal signatures, n the
    // rows compared; scores scale f and e to P rows to rank shifts comparing different counts.
    uint32_t s = 0;
    uint64_t f = 0, e = 0, n = 0;
    uint64_t score_f = 0, score_e = 0, distance = 0;
};

// Whether (f, e, d, s) comes before the best: lower F, then higher E, then
// lower D, then the smaller shift. This order does not depend on the order
// in which shifts are tried, so they can be tried nearest the last shift
// first and cut short once they cannot win.
bool avant(const Meilleur& a, const Meilleur& b) {
    if (a.score_f != b.score_f) return a.score_f < b.score_f;
    if (a.score_e != b.score_e) return a.score_e > b.score_e;
    if (a.distance != b.distance) return a.distance < b.distance;
    return a.s < b.s;
}

uint64_t distance(const Raccord& r, uint32_t s) {
    return r.decalage_connu ? static_cast<uint64_t>(std::llabs(int64_t{s} - int64_t{r.decalage})) : s;
}

// Shifts 1..dernier, nearest the last shift first (the smaller one first on
// a tie), or ascending when no shift is known yet.
std::vector<uint32_t> ordre_decalages(const Raccord& r, uint32_t dernier) {
    std::vector<uint32_t> ordre;
    ordre.reserve(dernier);
    for (uint32_t s = 1; s <= dernier; ++s) ordre.push_back(s);
    // The stable sort keeps ascending order among equal distances: after a shift of 10 the order
    // is 10, 9, 11, 8, 12 and so on.
    if (r.decalage_connu)
        std::stable_sort(ordre.begin(), ordre.end(),
                         [&r](uint32_t a, uint32_t b) { return distance(r, a) < distance(r, b); });
    return ordre;
}

std::optional<uint32_t> passe_exacte(const Raccord& r, const VueSignee& n, const VueSignee& l, uint32_t P, uint32_t H,
                                     uint32_t S, uint32_t q) {
    const uint32_t B = P - H - S;
    auto correspond = [&](uint32_t s) {
        // New row i faces old row i + s, stopping before the old footer, so B - s rows are
        // compared, never fewer than q.
        for (uint32_t i = H; i + s + S < P; ++i)
            if (n.signatures[i] != l.signatures[i + s]) return false;
        return true;
    };
    // Nearest first with the smaller on a tie: the first match is the one.
    for (uint32_t s : ordre_decalages(r, B - q))
        if (correspond(s)) return s;
    return std::nullopt;
}

std::optional<Meilleur> recherche_tolerante(const Raccord& r, const VueSignee& n, const VueSignee& l, uint32_t P,
                                            uint32_t haut, uint32_t bas, uint32_t q) {
    const uint32_t B = P - haut - bas;
    std::optional<Meilleur> meilleur;
    for (uint32_t s : ordre_decalages(r, B - q)) {
        Meilleur c;
        c.s = s;
        c.n = B - s;
        c.distance = distance(r, s);
        const uint64_t abandon = c.n / 10;
        bool abandonne = false;
        for (uint32_t i = haut; i + s + bas < P; ++i) {
            if (n.signatures[i] == l.signatures[i + s]) {
                ++c.e;
                continue;
            }
            if (lignes_egales(n, i, l, i + s)) continue;
            ++c.f;
            // Beyond a tenth, or once its F can only be worse than the best's.
            if (c.f > abandon || (meilleur && c.f * P >= (meilleur->score_f + 1) * c.n)) {
                abandonne = true;
                break;
            }
        }
        if (abandonne) continue;
        c.score_f = c.f * P / c.n;
        c.score_e = c.e * P / c.n;
        if (!meilleur || avant(c, *meilleur)) meilleur = c;
    }
    return meilleur;
}

// Counts, per edge column, the compared rows where R, G or B moved by more than ECART_COLONNE; the
// end is clipped so row i + s stays inside the old view.
void compter_colonnes(Raccord& r, const VueSignee& n, const VueSignee& l, int64_t h, int64_t a, uint32_t s) {
    if (r.colonnes.empty()) return;
    const int64_t fin = std::min<int64_t>(a, int64_t{l.lignes()} - s);
    for (int64_t i = h; i < fin; ++i) {
        const uint8_t* ln = &n.pixels[static_cast<uint64_t>(i) * n.octets_par_ligne];
        const uint8_t* ll = &l.pixels[static_cast<uint64_t>(i + s) * l.octets_par_ligne];
        for (size_t j = 0; j < r.colonnes.size(); ++j) {
            const uint64_t x = 4ull * (r.largeur - 1 - j);
            for (int c = 0; c < 3; ++c)
                if (std::abs(int{ln[x + c]} - int{ll[x + c]}) > ECART_COLONNE) {
                    ++r.colonnes[j];
                    break;
                }
        }
    }
}

ClasseVue ajouter(Raccord& r, VueSignee&& n, uint32_t h, uint32_t f, uint32_t s) {
    const VueSignee& l = r.derniere_vue;
    const int64_t lignes_n = n.lignes();
    // Rows from a onward are the s new content rows followed by the footer.
    const int64_t a = lignes_n - f - s;
    const int64_t o = std::max<int64_t>(0, a - h);
    if (o > 0) compter_colonnes(r, n, l, h, a, s);
    r.lignes_comparees += static_cast<uint64_t>(o);
    const uint64_t ligne = n.octets_par_ligne;
    // The old footer is dropped and re-added below the new rows. Example: 600-row views, header
    // 50, footer 30, shift 100: a = 470, 30 rows dropped, rows 470 to 599 appended, a net gain of
    // 100.
    if (r.longueur() >= f) r.pixels.resize(r.pixels.size() - ligne * f);
    const int64_t debut = std::max<int64_t>(0, a);
    r.pixels.insert(r.pixels.end(), n.pixels.begin() + static_cast<std::ptrdiff_t>(ligne * debut),
                    n.pixels.begin() + static_cast<std::ptrdiff_t>(ligne * lignes_n));
    r.derniere_vue = std::move(n);
    r.decalage_connu = true;
    r.decalage = s;
    return ClasseVue::ajoutee;
}

}  // namespace

Raccord creer_raccord(const ImageRgba& premiere, SensDefilement sens, uint64_t lignes_prevues) {
    ImageRgba orientee = orienter_image(premiere, sens);
    Raccord r;
    r.sens = sens;
    r.largeur = orientee.largeur;
    // The reservation outlives the assign; pixels are copied before the view moves into its
    // signatures.
    r.pixels.reserve(std::max<uint64_t>(orientee.pixels.size(), lignes_prevues * 4ull * orientee.largeur));
    r.pixels.assign(orientee.pixels.begin(), orientee.pixels.end());
    r.derniere_vue = signatures_lignes(std::move(orientee));
    if (r.largeur >= 3) r.colonnes.assign(marge_colonnes(r.largeur), 0);
    return r;
}

ClasseVue raccorder_vue(Raccord& raccord, const ImageRgba& vue) {
    return raccorder_vue_signee(raccord, signatures_lignes(orienter_image(vue, raccord.sens)));
}

ClasseVue raccorder_vue(Raccord& raccord, ImageRgba&& vue) {
    if (raccord.sens == 0) return raccorder_vue_signee(raccord, signatures_lignes(std::move(vue)));
    return raccorder_vue(raccord, static_cast<const ImageRgba&>(vue));
}

ClasseVue raccorder_vue_signee(Raccord& r, VueSignee&& n) {
    const VueSignee& l = r.derniere_vue;
    // Rows of another width cannot join these.
    if (n.octets_par_ligne != 4ull * r.largeur) return ClasseVue::perdue;
    const uint32_t P = std::min(n.lignes(), l.lignes());
    if (P == 0) return ClasseVue::immobile;
    const auto& sn = n.signatures;
    const auto& sl = l.signatures;

    uint32_t H = 0;
    while (H < P && sn[H] == sl[H]) ++H;
    if (H == P) return ClasseVue::immobile;
    uint32_t S = 0;
    while (S < P - H && sn[P - 1 - S] == sl[P - 1 - S]) ++S;
    const uint32_t B = P - H - S;
    const uint32_t q = recouvrement_min(B);
    if (B > q)
        if (auto s = passe_exacte(r, n, l, P, H, S, q)) return ajouter(r, std::move(n), H, S, *s);

    // Header and footer are measured again with the tolerant comparison, so slightly flickering
    // rows still count as fixed.
    uint32_t haut = 0;
    while (haut < P && lignes_egales(n, haut, l, haut)) ++haut;
    if (haut == P) return ClasseVue::immobile;
    uint32_t bas = 0;
    while (bas < P - haut && lignes_egales(n, P - 1 - bas, l, P - 1 - bas)) ++bas;
    const uint32_t bande = P - haut - bas;
    const uint32_t q2 = recouvrement_min(bande);
    std::optional<Meilleur> meilleur;
    if (bande > q2) meilleur = recherche_tolerante(r, n, l, P, haut, bas, q2);

    // Has the view moved at all?
    uint64_t d0 = 0;
    const uint64_t dixieme = P / 10;
    for (uint32_t i = 0; i < P && d0 <= dixieme; ++i)
        if (sn[i] != sl[i] && !lignes_egales(n, i, l, i)) ++d0;
    // A view that changed in place takes the best shift whatever its score; without one the match
    // is lost.
    if (d0 > dixieme) {
        if (meilleur) return ajouter(r, std::move(n), haut, bas, meilleur->s);
        return ClasseVue::perdue;
    }
    // A barely changed view is appended only if the best shift fails on proportionally fewer rows
    // than staying put: d0/P > f/n.
    if (meilleur && d0 * meilleur->n > meilleur->f * P) return ajouter(r, std::move(n), haut, bas, meilleur->s);
    return ClasseVue::immobile;
}

ImageRgba assembler_image_defilante(Raccord&& r) {
    const uint64_t lignes = r.longueur();
    const uint32_t m = static_cast<uint32_t>(r.colonnes.size());
    // Unstable means differing in more than one compared row in fifty; with no compared rows no
    // column is.
    auto instable = [&r](uint32_t j) { return r.colonnes[j] * 50 > r.lignes_comparees; };
    uint32_t coupe = 0;
    // Only the seven right-most columns can start the cut; the cut also takes the unstable run
    // next to it and any stable columns to its right. Example: 0 and 1 stable, 2 to 4 unstable, 5
    // stable gives a cut of 5.
    for (uint32_t j = 0; j < std::min(7u, m); ++j)
        if (instable(j)) {
            coupe = j + 1;
            while (coupe < m && instable(coupe)) ++coupe;
            break;
        }
    const uint32_t largeur = r.largeur - coupe;
    std::vector<uint8_t> pixels = std::move(r.pixels);
    pixels.resize(lignes * 4ull * r.largeur);
    if (coupe > 0) {
        // Rows are packed front to back; each destination starts no later than its source, so
        // memmove copes with the overlap.
        for (uint64_t y = 1; y < lignes; ++y)
            std::memmove(&pixels[y * 4ull * largeur], &pixels[y * 4ull * r.largeur], 4ull * largeur);
        pixels.resize(lignes * 4ull * largeur);
    }
    return desorienter_image(ImageRgba{largeur, static_cast<uint32_t>(lignes), std::move(pixels)}, r.sens);
}

}  // namespace pixomare
