/*
 * Decodes menu item ids and dispatches them. lire_id_menu first looks the id up among the fixed
 * names, then tries prefixed forms that carry a number or a pin's action and label; anything else
 * stays Genre::rien, which traiter_menu ignores. traiter_menu reads the target window before
 * decoding and then calls one service per kind.
 */
#include "application/menu/traiter_menu.hpp"

#include <cstdio>
#include <limits>
#include <map>

#include "contexte/application.hpp"
#include "application/fenetre_principale.hpp"
#include "application/menu/services_menu.hpp"

namespace pixomare {
namespace {

// Decimal digits with an optional leading sign among those allowed.
template <class I>
bool lire_nombre(std::string_view t, bool moins_permis, I& sortie) {
    bool negatif = false;
    if (!t.empty() && (t.front() == '+' || (moins_permis && t.front() == '-'))) {
        negatif = t.front() == '-';
        t.remove_prefix(1);
    }
    if (t.empty()) return false;
    // __int128 holds every value the loop allows: it stops once v passes 2^64, so v * 10 + 9
    // cannot overflow, and both the signed and the unsigned 64-bit ranges fit.
    __int128 v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
        // Example: "-9223372036854775808" passes this bound and is accepted for int64_t, because
        // the sign is applied before the range check; "4294967296" passes here but fails the
        // uint32_t range below.
        if (v > (__int128{1} << 64)) return false;
    }
    if (negatif) v = -v;
    if (v < std::numeric_limits<I>::min() || v > std::numeric_limits<I>::max()) return false;
    sortie = static_cast<I>(v);
    return true;
}

bool commence(std::string_view t, std::string_view prefixe, std::string_view& reste) {
    // substr clamps, so an id shorter than the prefix simply fails to match.
    if (t.substr(0, prefixe.size()) != prefixe) return false;
    reste = t.substr(prefixe.size());
    return true;
}

}  // namespace

ActionMenu lire_id_menu(std::string_view id) {
    using G = ActionMenu::Genre;
    static const std::map<std::string_view, G> fixes = {
        {"maj", G::maj},           {"zone", G::zone},
        {"texte", G::texte},       {"video", G::video},
        {"ecran", G::ecran},       {"galerie", G::galerie},
        {"quitter", G::quitter},   {"derniere", G::derniere},
        {"reglages", G::reglages}, {"differe-annuler", G::differe_annuler},
    };
    ActionMenu a;
    // Exact names come first, so "differe-annuler" is never read as a delay, which would fail on
    // "annuler" and end as rien.
    if (auto it = fixes.find(id); it != fixes.end()) {
        a.genre = it->second;
        return a;
    }
    std::string_view reste;
    if (commence(id, "differe-", reste)) {
        // Delay seconds take no minus sign, and a value outside uint32_t such as
        // "differe-4294967296" leaves the genre at rien.
        if (lire_nombre(reste, false, a.secondes)) a.genre = G::differe;
    } else if (commence(id, "scene-", reste)) {
        if (lire_nombre(reste, true, a.id)) a.genre = G::scene;
    } else if (commence(id, "epingle-", reste)) {
        // Only the first '@' splits, so the label may itself hold '@': "epingle-ouvrir@a@b" puts
        // "ouvrir" in numero and "a@b" in action.
        const auto arobase = reste.find('@');
        if (arobase != std::string_view::npos) {
            a.genre = G::epingle;
            a.numero = reste.substr(0, arobase);
            a.action = reste.substr(arobase + 1);
        }
    } else if (commence(id, "capture-menu-montrer@", reste)) {
        if (lire_nombre(reste, true, a.id)) a.genre = G::montrer_capture;
    }
    return a;
}

void traiter_menu(Application& app, std::string_view id) {
    using G = ActionMenu::Genre;
    // Taken on every choice, whatever the item.
    const uint64_t cible = fenetre_cible_menu(app);
    const ActionMenu a = lire_id_menu(id);
    switch (a.genre) {
        case G::zone:
            menu_lancer_capture(app, 0, 0);
            break;
        case G::texte:
            menu_lancer_capture(app, 1, 0);
            break;
        case G::video:
            // Only video and scene choices use the target window; the other kinds ignore it.
            menu_lancer_capture(app, 2, cible);
            break;
        case G::ecran:
            menu_ecran_entier(app);
            break;
        case G::derniere:
            menu_derniere_zone(app);
            break;
        case G::galerie:
        case G::reglages:
            // The id itself, "galerie" or "reglages", names the section to open; a failure is only
            // printed.
            if (auto r = ouvrir_principale(app, id); !r) std::fprintf(stderr, "%s\n", r.error().c_str());
            break;
        case G::quitter:
            app.quitter(0);
            break;
        case G::maj:
            menu_installer_maj(app);
            break;
        case G::differe_annuler:
            menu_annuler_differe(app);
            break;
        case G::differe:
            menu_differer(app, a.secondes);
            break;
        case G::scene:
            menu_filmer_scene(app, a.id, cible);
            break;
        case G::epingle:
            menu_epingle(app, a.numero, a.action);
            break;
        case G::montrer_capture:
            menu_montrer_capture(app, a.id);
            break;
        case G::rien:
            break;
    }
}

}  // namespace pixomare
