/*
 * Keeps the page windows in a map keyed by label, each record being a GTK toplevel that holds one
 * web view, with every view after the first related to the first one so that they share a web
 * process. creer builds a record, injects the bridge scripts, loads the page and only then shows
 * it. The public operations look the label up through chercher, which turns an unknown label into
 * an error, and then act on the GTK window in logical pixels converted from the device pixels they
 * receive. Closing goes through demander_fermeture, and oublier takes the record out of the map
 * before telling its handler.
 */
#include "hote/fenetres_web.hpp"

#include <cmath>

#include "commun/saturation.hpp"
#include "hote/clavier_exclusif.hpp"
#include "hote/forme_fenetre.hpp"
#include "hote/origine.hpp"
#include "hote/script_pont.hpp"
#include "hote/signaux_fenetre.hpp"
#include "plateforme/gtk/formes_natives.hpp"

namespace pixomare {
namespace {

// Sizes arrive as doubles and the result never drops below 1, so 0.4 or a negative width still
// gives 1.
int logique(double v) { return std::max(1, sature_arrondi<int>(v)); }

// Physical to GTK (logical) pixels, rounding toward minus infinity so that
// negative positions stay on their monitor.
int vers_logique(int32_t physique, int echelle) {
    // The max keeps a zero or negative scale from dividing by zero. For example, -3 at scale 2
    // gives floor(-1.5) = -2 where integer division would give -1, and 301 at scale 2 gives 150.
    return static_cast<int>(std::floor(static_cast<double>(physique) / std::max(1, echelle)));
}

// A tool window: no task-bar or pager entry, and the window manager's
// switcher leaves utility windows out.
void marquer_comme_outil(GtkWindow* w) {
    gtk_window_set_skip_taskbar_hint(w, TRUE);
    gtk_window_set_skip_pager_hint(w, TRUE);
    gtk_window_set_type_hint(w, GDK_WINDOW_TYPE_HINT_UTILITY);
}

// A fixed window is pinned by its hints rather than by GTK's own
// non-resizable mode, which sizes the window to the web view's natural size
// whatever size was asked.
void poser_taille(FenetreWeb& f, int largeur, int hauteur) {
    // With g zeroed and an empty mask, a resizable window with no minimum gets no size hints from
    // the call below.
    GdkGeometry g{};
    GdkWindowHints quoi = GdkWindowHints(0);
    if (!f.redimensionnable) {
        g.min_width = g.max_width = largeur;
        g.min_height = g.max_height = hauteur;
        quoi = GdkWindowHints(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE);
    } else if (f.largeur_min || f.hauteur_min) {
        // When only one minimum is given, the other side falls back to 1: largeur_min 300 alone
        // gives a 300×1 minimum.
        g.min_width = f.largeur_min.value_or(1);
        g.min_height = f.hauteur_min.value_or(1);
        quoi = GDK_HINT_MIN_SIZE;
    }
    gtk_window_set_geometry_hints(f.fenetre, nullptr, &g, quoi);
    // The resize comes after the hints, so a fixed window's min and max already equal the size
    // being asked for.
    gtk_window_resize(f.fenetre, largeur, hauteur);
}

// A see-through window is not cleared by GTK (it is app-paintable): each
// redraw starts from transparent, or the translucent parts of the page
// would pile up over what they showed before.
gboolean on_draw_transparent(GtkWidget*, cairo_t* cr, gpointer) {
    // save and restore keep the SOURCE operator from leaking into the rest of the draw, and FALSE
    // lets the web view paint over the cleared surface.
    cairo_save(cr);
    cairo_set_source_rgba(cr, 0, 0, 0, 0);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_paint(cr);
    cairo_restore(cr);
    return FALSE;
}

void appliquer_options(FenetreWeb& f, const OptionsFenetre& o) {
    GtkWindow* w = f.fenetre;
    WebKitWebView* vue = f.vue;
    // The minimums are stored in f before poser_taille reads them below; an absent option keeps
    // the value f already had.
    f.redimensionnable = o.redimensionnable;
    if (o.largeur_min) f.largeur_min = logique(*o.largeur_min);
    if (o.hauteur_min) f.hauteur_min = logique(*o.hauteur_min);
    gtk_window_set_title(w, o.titre.c_str());
    // The default size covers the first mapping, while poser_taille also sets the hints that a
    // fixed or minimum size needs.
    gtk_window_set_default_size(w, logique(o.largeur), logique(o.hauteur));
    poser_taille(f, logique(o.largeur), logique(o.hauteur));
    gtk_window_set_decorated(w, o.decoree);
    gtk_window_set_keep_above(w, o.au_dessus);
    // A window that is not focusable takes focus neither on click nor when it is mapped.
    gtk_window_set_accept_focus(w, o.focalisable);
    gtk_window_set_focus_on_map(w, o.focalisable);
    if (!o.dans_barre_taches) marquer_comme_outil(w);
    f.arrondi = o.arrondi;
    // f.opaque is set by creer before this runs: a transparent, outlined window on a screen
    // without compositing keeps an opaque background and is cut by appliquer_forme instead.
    // Without an RGBA visual, the window is still made app-paintable.
    if (o.transparente && !f.opaque) {
        if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(GTK_WIDGET(w))))
            gtk_widget_set_visual(GTK_WIDGET(w), rgba);
        gtk_widget_set_app_paintable(GTK_WIDGET(w), TRUE);
        // Connected with no user data, so the disconnect by data in FenetreWeb's destructor leaves
        // this handler in place.
        g_signal_connect(w, "draw", G_CALLBACK(on_draw_transparent), nullptr);
        const GdkRGBA transparent{0, 0, 0, 0};
        webkit_web_view_set_background_color(vue, &transparent);
    }
    if (o.position) {
        // o.position is in device pixels: at scale 2, (1920, -4) moves the window to (960, -2).
        const int e = gtk_widget_get_scale_factor(GTK_WIDGET(w));
        gtk_window_move(w, vers_logique(o.position->first, e), vers_logique(o.position->second, e));
    }
    // This comes last because it reads f.arrondi and f.opaque, which are set above.
    appliquer_forme(f, logique(o.largeur), logique(o.hauteur));
}

// Without a compositing manager, transparent pixels would show as black:
// an outlined window is then opaque and cut to its outline instead.
bool sans_composition(const OptionsFenetre& o) {
    // Reads the default screen rather than the window's, and only for a window asking for both
    // transparency and an outline.
    return o.transparente && o.arrondi && !gdk_screen_is_composited(gdk_screen_get_default());
}

// The context is passed only when there is no related view; a related view follows the view it is
// related to.
WebKitWebView* nouvelle_vue(WebKitWebContext* contexte, WebKitSettings* reglages, WebKitUserContentManager* contenu,
                            WebKitWebView* voisine) {
    // A view related to an existing one shares its web process: one process
    // for every window instead of one each.
    GtkWidget* vue = voisine ? GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", voisine, "settings",
                                                       reglages, "user-content-manager", contenu, nullptr))
                             : GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", contexte, "settings",
                                                       reglages, "user-content-manager", contenu, nullptr));
    return WEBKIT_WEB_VIEW(vue);
}

}  // namespace

FenetreWeb::~FenetreWeb() {
    // The keyboard is released first, while the record's fields are still set. Then every handler
    // connected with this record as data is cut, so no later signal reaches a freed record.
    liberer_clavier(*this);
    if (fenetre) g_signal_handlers_disconnect_by_data(fenetre, this);
    if (vue) g_signal_handlers_disconnect_by_data(vue, this);
    if (contenu) g_signal_handlers_disconnect_by_data(contenu.get(), this);
}

// Each gtk_widget_destroy must take its record out of m_fenetres through the window's destroy
// reaction, or the loop never ends; begin() is read again on each turn as the map shrinks.
FenetresWeb::~FenetresWeb() {
    while (!m_fenetres.empty()) gtk_widget_destroy(GTK_WIDGET(m_fenetres.begin()->second->fenetre));
}

Resultat<FenetreWeb*> FenetresWeb::chercher(std::string_view label) const {
    if (FenetreWeb* f = trouver(label)) return f;
    return Erreur("La fenêtre « " + std::string(label) + " » est introuvable.");
}

FenetreWeb* FenetresWeb::trouver(std::string_view label) const {
    auto it = m_fenetres.find(label);
    return it == m_fenetres.end() ? nullptr : it->second.get();
}

FenetreWeb* FenetresWeb::trouver_vue(const WebKitWebView* vue) const {
    // A linear scan, since the map is keyed by label rather than by view.
    for (const auto& [label, f] : m_fenetres)
        if (f->vue == vue) return f.get();
    return nullptr;
}

void FenetresWeb::pour_chaque(const std::function<void(FenetreWeb&)>& fn) const {
    for (const auto& [label, f] : m_fenetres) fn(*f);
}

Resultat<void> FenetresWeb::creer(const OptionsFenetre& o) {
    // An empty label is refused before the duplicate check, and a duplicate leaves the existing
    // window untouched.
    if (o.label.empty()) return Erreur("Une fenêtre sans nom ne peut pas être créée.");
    if (trouver(o.label)) return Erreur("La fenêtre « " + o.label + " » existe déjà.");

    auto f = std::make_unique<FenetreWeb>();
    f->proprietaire = this;
    f->label = o.label;
    // Each window gets a fresh token, which is handed only to the isolated world's script below.
    f->jeton = jeton_aleatoire();
    // Decided before the scripts, since script_pont is told whether the window is opaque, and
    // before appliquer_options, which skips transparency for an opaque window.
    f->opaque = sans_composition(o);
    f->contenu = gtk::GRef<WebKitUserContentManager>::adopter(webkit_user_content_manager_new());
    const std::string monde(MONDE_PONT);
    const std::string source = script_pont(o.label, m_reglages.base_media, f->opaque);
    const std::string source_isolee = script_pont_isole(f->jeton);
    // The main bridge script runs in the page's own world, only in the top frame and at document
    // start, with the label, the media prefix and the opaque flag built into its source.
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(f->contenu.get(), script);
    webkit_user_script_unref(script);
    // The token script goes into the named world MONDE_PONT, which is where the message handler
    // below is registered.
    script =
        webkit_user_script_new_for_world(source_isolee.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                         WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, monde.c_str(), nullptr, nullptr);
    webkit_user_content_manager_add_script(f->contenu.get(), script);
    webkit_user_script_unref(script);
    // In the bridge's world only: no frame's page script can post.
    const std::string canal(CANAL_MESSAGES);
    webkit_user_content_manager_register_script_message_handler_with_reply(f->contenu.get(), canal.c_str(),
                                                                           monde.c_str());

    // The first window in label order lends its web process; with no window yet, the view is made
    // on the shared context.
    WebKitWebView* voisine = m_fenetres.empty() ? nullptr : m_fenetres.begin()->second->vue;
    f->vue = nouvelle_vue(m_reglages.contexte, m_reglages.reglages, f->contenu.get(), voisine);
    f->fenetre = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    appliquer_options(*f, o);
    gtk_container_add(GTK_CONTAINER(f->fenetre), GTK_WIDGET(f->vue));
    // The view is shown now, while the window itself waits for o.visible.
    gtk_widget_show(GTK_WIDGET(f->vue));
    // Signals are connected before the page starts loading.
    connecter_signaux(*f);
    if (o.clavier_exclusif) installer_clavier_exclusif(*f);

    std::string page = o.page;
    while (!page.empty() && page.front() == '/') page.erase(0, 1);
    const std::string uri = std::string(ORIGINE_PAGES) + "/" + page;
    webkit_web_view_load_uri(f->vue, uri.c_str());

    // The reference is taken before the move; the record keeps its address inside the unique_ptr.
    FenetreWeb& ref = *f;
    // The record is stored before the window is shown, so anything that showing triggers can find
    // it by label.
    m_fenetres.emplace(o.label, std::move(f));
    if (o.visible) gtk_widget_show(GTK_WIDGET(ref.fenetre));
    return {};
}

bool FenetresWeb::existe(std::string_view label) const { return trouver(label) != nullptr; }

std::vector<std::string> FenetresWeb::labels() const {
    std::vector<std::string> v;
    // Labels come out in the map's sorted order.
    v.reserve(m_fenetres.size());
    for (const auto& [label, f] : m_fenetres) v.push_back(label);
    return v;
}

Resultat<bool> FenetresWeb::visible(std::string_view label) const {
    const FenetreWeb* f = PIX_ESSAYER(chercher(label));
    return gtk_widget_get_visible(GTK_WIDGET(f->fenetre)) != FALSE;
}

Resultat<void> FenetresWeb::montrer(std::string_view label) {
    FenetreWeb* f = PIX_ESSAYER(chercher(label));
    // Deiconifying first brings back a minimised window as well as a hidden one.
    gtk_window_deiconify(f->fenetre);
    gtk_widget_show(GTK_WIDGET(f->fenetre));
    return {};
}

Resultat<void> FenetresWeb::montrer_sans_focus(std::string_view label) {
    FenetreWeb* f = PIX_ESSAYER(chercher(label));
    // Mapped with a zero user time, which the window manager reads as "do
    // not focus"; the window's own setting comes back afterwards.
    const gboolean avant = gtk_window_get_focus_on_map(f->fenetre);
    gtk_window_set_focus_on_map(f->fenetre, FALSE);
    gtk_widget_show(GTK_WIDGET(f->fenetre));
    gtk_window_set_focus_on_map(f->fenetre, avant);
    // Already shown, it is lifted above what has come over it since; a
    // restack takes no focus.
    if (GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(f->fenetre))) gdk_window_raise(g);
    return {};
}

Resultat<void> FenetresWeb::cacher(std::string_view label) {
    FenetreWeb* f = PIX_ESSAYER(chercher(label));
    gtk_widget_hide(GTK_WIDGET(f->fenetre));
    return {};
}

Resultat<void> FenetresWeb::focaliser(std::string_view label) {
    FenetreWeb* f = PIX_ESSAYER(chercher(label));
    // When focus is refused, present would ask for focus, so the window is only shown and raised
    // instead.
    if (!f->focus_refuse) {
        gtk_window_present_with_time(f->fenetre, GDK_CURRENT_TIME);
        return {};
    }
    gtk_widget_show(GTK_WIDGET(f->fenetre));
    if (GdkWindow* g = gtk_widget_get_window(GTK_WIDGET(f->fenetre))) gdk_window_raise(g);
    return {};
}

Resultat<void> FenetresWeb::fermer(std::string_view label) {
    FenetreWeb* f = PIX_ESSAYER(chercher(label));
    // Unlike detruire, this sends fermeture_demandee to the handler first, and the page is asked
    // to close.
    demander_fermeture(*f);
    return {};
}

Resultat<void> FenetresWeb::detruire(std::string_view label) {
    FenetreWeb* f = PIX_ESSAYER(chercher(label));
    // Immediate: no fermeture_demandee event is sent.
    gtk_widget_destroy(GTK_WIDGET(f->fenetre));
    return {};
}

Resultat<void> FenetresWeb::placer(std::string_view label, int32_t x, int32_t y) {
    FenetreWeb* f = PIX_ESSAYER(chercher(label));
    const int e = gtk_widget_get_scale_factor(GTK_WIDGET(f->fenetre));
    // x and y are device pixels, converted to logical ones the same way appliquer_options does it.
    gtk_window_move(f->fenetre, vers_logique(x, e), vers_logique(y, e));
    return {};
}

Resultat<void> FenetresWeb::redimensionner(std::string_view label, double largeur, double hauteur) {
    FenetreWeb* f = PIX_ESSAYER(chercher(label));
    // Goes through poser_taille, so a fixed window's min and max hints follow the new size.
    poser_taille(*f, logique(largeur), logique(hauteur));
    return {};
}

Resultat<GeometrieFenetre> FenetresWeb::geometrie(std::string_view label) const {
    FenetreWeb* f = PIX_ESSAYER(chercher(label));
    return geometrie_de(f->fenetre);
}

Resultat<void> FenetresWeb::changer_fragment(std::string_view label, std::string_view fragment) {
    FenetreWeb* f = PIX_ESSAYER(chercher(label));
    // The dict's contents become the argument GVariant at g_variant_dict_end, and the page reads
    // the value as `fragment`.
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    const std::string texte(fragment);
    g_variant_dict_insert(&arguments, "fragment", "s", texte.c_str());
    executer_dans_page(f->vue, "window.location.hash = fragment;", g_variant_dict_end(&arguments));
    return {};
}

Resultat<void> FenetresWeb::mettre_au_dessus(std::string_view label, bool au_dessus) {
    FenetreWeb* f = PIX_ESSAYER(chercher(label));
    gtk_window_set_keep_above(f->fenetre, au_dessus);
    return {};
}

Resultat<void> FenetresWeb::marquer_outil(std::string_view label) {
    FenetreWeb* f = PIX_ESSAYER(chercher(label));
    marquer_comme_outil(f->fenetre);
    return {};
}

Resultat<void> FenetresWeb::refuser_focus(std::string_view label) {
    FenetreWeb* f = PIX_ESSAYER(chercher(label));
    // Told to the window manager by the input hint; focaliser keeps to it too.
    f->focus_refuse = true;
    gtk_window_set_accept_focus(f->fenetre, FALSE);
    gtk_window_set_focus_on_map(f->fenetre, FALSE);
    return {};
}

double FenetresWeb::echelle() const {
    GdkDisplay* d = gdk_display_get_default();
    // Tries the primary monitor first, then the first monitor listed, then falls back to 1 when
    // there is no display or no monitor; the factor is at least 1.
    GdkMonitor* m = d ? gdk_display_get_primary_monitor(d) : nullptr;
    if (!m && d && gdk_display_get_n_monitors(d) > 0) m = gdk_display_get_monitor(d, 0);
    return m ? std::max(1, gdk_monitor_get_scale_factor(m)) : 1.0;
}

Resultat<void> FenetresWeb::percer(std::string_view label, std::optional<ZoneEcran> trou) {
    FenetreWeb* f = PIX_ESSAYER(chercher(label));
    GtkWidget* w = GTK_WIDGET(f->fenetre);
    GdkWindow* g = gtk_widget_get_window(w);
    if (!trou) {
        // With no hole, both of GTK's shapes are cleared, and the native shapes are cleared too
        // once the window is realised.
        gtk_widget_shape_combine_region(w, nullptr);
        gtk_widget_input_shape_combine_region(w, nullptr);
        if (g) PIX_VERIFIER(gtk::poser_formes_natives(g, nullptr));
        return {};
    }
    // A hole needs the GdkWindow's screen origin, so an unrealised window is an error here.
    if (!g) return Erreur("La fenêtre « " + f->label + " » n'est pas affichée.");
    // The bounding shape shows the windows beneath through the hole, the
    // input shape lets the pointer (and the wheel) reach them. GTK keeps
    // both so that its own later updates agree; the server gets them now.
    gint ox = 0, oy = 0;
    gdk_window_get_origin(g, &ox, &oy);
    const int e = std::max(1, gtk_widget_get_scale_factor(w));
    // Worked example: at scale 2 with origin (100, 50), a hole at (300, 200) sized 101×51 gives
    // gauche 50 and haut 50, then x0 = 50 and y0 = 50, width ceil(100.5) - 50 = 51 and height
    // ceil(75.5) - 50 = 26.
    const double gauche = static_cast<double>(trou->x) / e - ox, haut = static_cast<double>(trou->y) / e - oy;
    // The whole allocation, at least 1×1, from which the hole is cut.
    const cairo_rectangle_int_t tout{0, 0, std::max(1, gtk_widget_get_allocated_width(w)),
                                     std::max(1, gtk_widget_get_allocated_height(w))};
    // Flooring the start and ceiling the end grow the hole outward to whole logical pixels.
    const int x0 = static_cast<int>(std::floor(gauche)), y0 = static_cast<int>(std::floor(haut));
    const cairo_rectangle_int_t creux{x0, y0, static_cast<int>(std::ceil(gauche + double(trou->largeur) / e)) - x0,
                                      static_cast<int>(std::ceil(haut + double(trou->hauteur) / e)) - y0};
    cairo_region_t* forme = cairo_region_create_rectangle(&tout);
    cairo_region_subtract_rectangle(forme, &creux);
    gtk_widget_shape_combine_region(w, forme);
    gtk_widget_input_shape_combine_region(w, forme);
    // The native result is what gets returned, so a failure here still leaves GTK's shapes set.
    auto pose = gtk::poser_formes_natives(g, forme);
    cairo_region_destroy(forme);
    return pose;
}

void FenetresWeb::surveiller(std::string_view label, std::function<void(EvenementFenetre)> gestionnaire) {
    // An unknown label is ignored, and a later call replaces the earlier handler.
    if (FenetreWeb* f = trouver(label)) f->gestionnaire = std::move(gestionnaire);
}

void FenetresWeb::signaler(FenetreWeb& f, EvenementFenetre e) {
    // A copy: the handler may replace itself or destroy the window.
    if (auto gestionnaire = f.gestionnaire) gestionnaire(e);
}

void FenetresWeb::demander_fermeture(FenetreWeb& f) {
    // The label is copied because the handler may destroy f; afterwards, the label is the only way
    // back to the record.
    const std::string label = f.label;
    signaler(f, EvenementFenetre::fermeture_demandee);
    FenetreWeb* encore = trouver(label);
    // Either the window is gone or a newer window now holds the label, so nothing more is done for
    // this record.
    if (encore != &f) return;
    // The page runs its unload handlers and WebKit answers with "close";
    // a page whose process is gone cannot answer.
    if (f.processus_perdu)
        gtk_widget_destroy(GTK_WIDGET(f.fenetre));
    else
        webkit_web_view_try_close(f.vue);
}

void FenetresWeb::oublier(FenetreWeb& f) {
    // Identity is checked too, so an old record whose label was reused by a newer window does not
    // remove the newer one.
    auto it = m_fenetres.find(f.label);
    if (it == m_fenetres.end() || it->second.get() != &f) return;
    // The handler is moved out and the record kept alive in garde, so the handler runs after the
    // record has left the map but before it is freed at the end of this function; trouver called
    // from the handler no longer finds it.
    auto gestionnaire = std::move(f.gestionnaire);
    auto garde = std::move(it->second);
    m_fenetres.erase(it);
    if (gestionnaire) gestionnaire(EvenementFenetre::detruite);
}

GeometrieFenetre geometrie_de(GtkWindow* fenetre) {
    gint x, y, l, h;
    gtk_window_get_position(fenetre, &x, &y);
    gtk_window_get_size(fenetre, &l, &h);
    const int e = gtk_widget_get_scale_factor(GTK_WIDGET(fenetre));
    // GTK reports logical pixels: at scale 2, a window at (100, 50) sized 800×600 gives (200,
    // 100), 1600×1200 and scale 2.0. Negative sizes are clamped to 0 before the unsigned cast.
    return GeometrieFenetre{x * e, y * e, static_cast<uint32_t>(std::max(0, l) * e),
                            static_cast<uint32_t>(std::max(0, h) * e), static_cast<double>(e)};
}

void executer_dans_page(WebKitWebView* vue, const char* corps, GVariant* arguments) {
    // -1 means corps is nul-terminated. With no world name, the script runs in the page's main
    // world, with no cancellable and no callback.
    webkit_web_view_call_async_javascript_function(vue, corps, -1, arguments, nullptr, nullptr, nullptr, nullptr,
                                                   nullptr);
}

}  // namespace pixomare
