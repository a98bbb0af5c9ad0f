/*
 * Puts the program's notification-area icon and its menus on screen with GTK. A GtkStatusIcon
 * serves XEmbed trays, and an IconeSni mirrors the same GtkMenu for panels without one. construire
 * builds items recursively and records each item that has a non-empty id in an id-to-widget map.
 * When an item is chosen, its activate handler reads the id stored on the widget and passes it to
 * the sur_choix callback. Most later calls look items up in m_elements, so they only find
 * something after creer_icone has built the menu. Removed items are kept in m_retires with an
 * extra reference until they are inserted again or the object is destroyed.
 */
#include "plateforme/gtk/menus_gtk.hpp"

#include <gtk/gtk.h>

#include <map>
#include <set>

#include "commun/rappel_c.hpp"
#include "plateforme/gtk/icone_sni.hpp"
#include "plateforme/gtk/pixbuf.hpp"

// GtkStatusIcon is deprecated in GTK 3 but is what XEmbed trays speak.
G_GNUC_BEGIN_IGNORE_DEPRECATIONS

namespace pixomare {
namespace {

class MenusGtk final : public Menus {
public:
    // The SNI goes first because it holds m_menu and its callbacks capture this. Each parked item
    // in m_retires carries the reference taken by retirer, which is dropped here.
    ~MenusGtk() override {
        m_sni.reset();
        for (auto& [_, w] : m_retires) g_object_unref(w);
        if (m_icone) g_object_unref(m_icone);
        if (m_menu) g_object_unref(m_menu);
        if (m_popup) g_object_unref(m_popup);
    }

    // Only one icon per object: a second call returns an error before touching anything. The menu
    // is sunk, so m_menu owns one reference, which the destructor releases.
    Resultat<void> creer_icone(const IconeNotification& icone, std::vector<ElementMenu> menu) override {
        if (m_icone) return Erreur("Icône de notification déjà créée.");
        m_menu = GTK_WIDGET(g_object_ref_sink(gtk_menu_new()));
        for (const auto& e : menu) gtk_menu_shell_append(GTK_MENU_SHELL(m_menu), construire(e, m_elements));
        gtk_widget_show_all(m_menu);
        m_icone = gtk_status_icon_new();
        if (!m_icone) return Erreur("Icône de notification impossible à créer.");
        gtk_status_icon_set_name(m_icone, icone.id.c_str());
        gtk_status_icon_set_title(m_icone, icone.infobulle.c_str());
        gtk_status_icon_set_tooltip_text(m_icone, icone.infobulle.c_str());
        if (auto image = gtk::pixbuf_rgba(icone.image)) gtk_status_icon_set_from_pixbuf(m_icone, image.get());
        // Both handlers receive this as user data. Right click goes through popup-menu and left
        // click through button-release-event.
        g_signal_connect(m_icone, "popup-menu", G_CALLBACK(&MenusGtk::on_popup_menu), this);
        g_signal_connect(m_icone, "button-release-event", G_CALLBACK(&MenusGtk::on_button_release), this);
        gtk_status_icon_set_visible(m_icone, TRUE);
        // The same menu, also as a StatusNotifierItem for the panels that
        // have no XEmbed tray; the XEmbed icon stands aside while it is shown.
        m_sni = gtk::IconeSni::creer(icone.id, icone.infobulle, icone.infobulle, icone.image, m_menu,
                                     {[this] {
                                          // A left click on the SNI reaches the same callback as a
                                          // left click on the XEmbed icon. The context-menu
                                          // request pops m_menu at the pointer without an event.
                                          // The presence callback hides the XEmbed icon while a
                                          // watcher holds the item.
                                          if (m_sur_clic) m_sur_clic();
                                      },
                                      [this] { gtk_menu_popup_at_pointer(GTK_MENU(m_menu), nullptr); },
                                      [this](bool present) { gtk_status_icon_set_visible(m_icone, !present); }});
        return {};
    }

    // The callbacks are read only when a signal fires, so they may be set before or after
    // creer_icone.
    void sur_choix(std::function<void(const std::string&)> g) override { m_sur_choix = std::move(g); }
    void sur_clic_gauche(std::function<void()> g) override { m_sur_clic = std::move(g); }

    // Only the main menu's map is searched. Separators are never recorded and so are never found,
    // and neither are items whose id was empty.
    Resultat<void> activer(std::string_view id, bool actif) override {
        GtkWidget* w = trouver(id);
        if (!w) return Erreur("Élément de menu introuvable : " + std::string(id));
        gtk_widget_set_sensitive(w, actif);
        return {};
    }

    Resultat<void> changer_infobulle(std::string_view texte) override {
        if (!m_icone) return Erreur("Icône de notification absente.");
        gtk_status_icon_set_tooltip_text(m_icone, std::string(texte).c_str());
        if (m_sni) m_sni->changer_infobulle(std::string(texte));
        return {};
    }

    // Works on submenu headers as well as leaf items, since both are recorded under their id.
    Resultat<void> changer_libelle(std::string_view id, std::string_view libelle) override {
        GtkWidget* w = trouver(id);
        if (!w) return Erreur("Élément de menu introuvable : " + std::string(id));
        gtk_menu_item_set_label(GTK_MENU_ITEM(w), std::string(libelle).c_str());
        return {};
    }

    // The item named by id gets a new submenu even if it had none before.
    Resultat<void> remplacer_sous_menu(std::string_view id, std::vector<ElementMenu> enfants) override {
        GtkWidget* w = trouver(id);
        if (!w) return Erreur("Sous-menu introuvable : " + std::string(id));
        // The old items die with their menu, so their ids must go, and go
        // first: the new items often reuse them.
        if (GtkWidget* ancien = gtk_menu_item_get_submenu(GTK_MENU_ITEM(w))) {
            // The set holds every widget of the old submenu tree, and map entries are dropped by
            // widget, not by id. For example, with old children r1 and r2, both entries go,
            // whatever the new children are named.
            std::set<GtkWidget*> elements;
            elements_de(ancien, elements);
            std::erase_if(m_elements, [&](const auto& e) { return elements.contains(e.second); });
            // Destroyed, not merely detached, so that no other holder (an
            // open popup) keeps it alive.
            gtk_widget_destroy(ancien);
        }
        // The new menu starts floating; gtk_menu_item_set_submenu attaches it to the item, which
        // then holds it.
        GtkWidget* sous = gtk_menu_new();
        for (const auto& e : enfants) gtk_menu_shell_append(GTK_MENU_SHELL(sous), construire(e, m_elements));
        gtk_widget_show_all(sous);
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(w), sous);
        return {};
    }

    // position is an index among the menu's top-level children, separators included.
    Resultat<void> inserer(size_t position, const ElementMenu& element) override {
        if (!m_menu) return Erreur("Menu de notification absent.");
        GtkWidget* w = nullptr;
        // A parked item is reused rather than rebuilt. Its label and sensitivity are refreshed
        // from element, but its children are kept as they were.
        if (auto it = m_retires.find(element.id); it != m_retires.end()) {
            w = it->second;
            m_retires.erase(it);
            gtk_menu_item_set_label(GTK_MENU_ITEM(w), element.libelle.c_str());
            gtk_widget_set_sensitive(w, element.actif);
            gtk_menu_shell_insert(GTK_MENU_SHELL(m_menu), w, static_cast<gint>(position));
            // The shell now holds the item, so the extra reference taken by retirer is dropped.
            g_object_unref(w);
            return {};
        }
        // A new item is also recorded in m_elements by construire.
        w = construire(element, m_elements);
        gtk_widget_show_all(w);
        gtk_menu_shell_insert(GTK_MENU_SHELL(m_menu), w, static_cast<gint>(position));
        return {};
    }

    // The entry stays in m_elements, so activer and changer_libelle still reach a removed item. A
    // second call finds no parent and changes nothing.
    Resultat<void> retirer(std::string_view id) override {
        auto it = m_elements.find(std::string(id));
        if (it == m_elements.end()) return Erreur("Élément de menu introuvable : " + std::string(id));
        // Keep the item alive: it may be inserted again later.
        if (GtkWidget* parent = gtk_widget_get_parent(it->second)) {
            g_object_ref(it->second);
            gtk_container_remove(GTK_CONTAINER(parent), it->second);
            // emplace leaves an already parked entry with the same id untouched.
            m_retires.emplace(it->first, it->second);
        }
        return {};
    }

    // Returns the labels of the submenu's direct children, separators skipped. It returns an empty
    // list for an unknown id or an item without a submenu.
    std::vector<std::string> libelles_sous_menu(std::string_view id) const override {
        std::vector<std::string> libelles;
        auto it = m_elements.find(std::string(id));
        if (it == m_elements.end()) return libelles;
        GtkWidget* sous = gtk_menu_item_get_submenu(GTK_MENU_ITEM(it->second));
        if (!sous) return libelles;
        GList* enfants = gtk_container_get_children(GTK_CONTAINER(sous));
        for (GList* l = enfants; l; l = l->next)
            if (!GTK_IS_SEPARATOR_MENU_ITEM(l->data))
                if (const char* t = gtk_menu_item_get_label(GTK_MENU_ITEM(l->data))) libelles.emplace_back(t);
        g_list_free(enfants);
        return libelles;
    }

    // Each call replaces the previous popup: its reference is dropped and its id map cleared
    // before the new one is built. Its leaf items report through the same sur_choix as the main
    // menu.
    Resultat<void> afficher_menu(std::vector<ElementMenu> menu) override {
        if (m_popup) g_object_unref(m_popup);
        m_elements_popup.clear();
        m_popup = GTK_WIDGET(g_object_ref_sink(gtk_menu_new()));
        for (const auto& e : menu) gtk_menu_shell_append(GTK_MENU_SHELL(m_popup), construire(e, m_elements_popup));
        gtk_widget_show_all(m_popup);
        return montrer_au_pointeur(GTK_MENU(m_popup));
    }

private:
    // A menu asked from a page command has no GTK event to pop from: a press
    // at the pointer's place is made for it, so GTK can grab and place it.
    static Resultat<void> montrer_au_pointeur(GtkMenu* menu) {
        // Inside a GTK event handler, the current event is used so GTK can anchor the grab to it.
        // The returned copy must be freed.
        if (GdkEvent* evenement = gtk_get_current_event()) {
            gtk_menu_popup_at_pointer(menu, evenement);
            gdk_event_free(evenement);
            return {};
        }
        // No display, seat or pointer ends in an error; nothing is shown.
        GdkDisplay* affichage = gdk_display_get_default();
        GdkSeat* siege = affichage ? gdk_display_get_default_seat(affichage) : nullptr;
        GdkDevice* pointeur = siege ? gdk_seat_get_pointer(siege) : nullptr;
        if (!pointeur) return Erreur("pointeur introuvable");
        GdkScreen* ecran = nullptr;
        gint x = 0, y = 0;
        gdk_device_get_position(pointeur, &ecran, &x, &y);
        GdkWindow* racine = ecran ? gdk_screen_get_root_window(ecran) : gdk_get_default_root_window();
        if (!racine) return Erreur("fenêtre racine introuvable");
        GdkEvent* appui = gdk_event_new(GDK_BUTTON_PRESS);
        // The event gets its own reference to the root window, released with the event by
        // gdk_event_free.
        appui->button.window = GDK_WINDOW(g_object_ref(racine));
        appui->button.send_event = TRUE;
        // When no event is being handled, gtk_get_current_event_time gives GDK_CURRENT_TIME.
        appui->button.time = gtk_get_current_event_time();
        // The pointer position is in root-window coordinates, so window and root coordinates are
        // the same here.
        appui->button.x = appui->button.x_root = x;
        appui->button.y = appui->button.y_root = y;
        appui->button.button = GDK_BUTTON_SECONDARY;
        gdk_event_set_device(appui, pointeur);
        gtk_menu_popup_at_pointer(menu, appui);
        gdk_event_free(appui);
        return {};
    }

    // Separators return early and are never recorded. Submenu headers get no activate handler and
    // no stored id, but are recorded when their id is non-empty, so remplacer_sous_menu can find
    // them. With duplicate ids, the later item wins in the map.
    GtkWidget* construire(const ElementMenu& e, std::map<std::string, GtkWidget*>& table) {
        if (e.genre == ElementMenu::Genre::separateur) return gtk_separator_menu_item_new();
        GtkWidget* w = gtk_menu_item_new_with_label(e.libelle.c_str());
        gtk_widget_set_sensitive(w, e.actif);
        if (e.genre == ElementMenu::Genre::sous_menu) {
            GtkWidget* sous = gtk_menu_new();
            for (const auto& f : e.enfants) gtk_menu_shell_append(GTK_MENU_SHELL(sous), construire(f, table));
            gtk_menu_item_set_submenu(GTK_MENU_ITEM(w), sous);
        } else {
            // The string is owned by the widget and deleted by the destroy notify when the widget
            // is finalised.
            auto* id = new std::string(e.id);
            g_object_set_data_full(G_OBJECT(w), "pixomare-id", id,
                                   [](gpointer p) { delete static_cast<std::string*>(p); });
            g_signal_connect(w, "activate", G_CALLBACK(&MenusGtk::on_activate), this);
        }
        // A leaf with an empty id is not recorded, yet still reports an empty string when chosen.
        if (!e.id.empty()) table[e.id] = w;
        return w;
    }

    // The items of `menu` and of its submenus, at any depth.
    static void elements_de(GtkWidget* menu, std::set<GtkWidget*>& sortie) {
        GList* enfants = gtk_container_get_children(GTK_CONTAINER(menu));
        for (GList* l = enfants; l; l = l->next) {
            auto* enfant = GTK_WIDGET(l->data);
            sortie.insert(enfant);
            if (GTK_IS_MENU_ITEM(enfant))
                if (GtkWidget* sous = gtk_menu_item_get_submenu(GTK_MENU_ITEM(enfant))) elements_de(sous, sortie);
        }
        g_list_free(enfants);
    }

    GtkWidget* trouver(std::string_view id) const {
        auto it = m_elements.find(std::string(id));
        return it == m_elements.end() ? nullptr : it->second;
    }

    // Submenu headers carry no id data, so activating one calls nothing.
    static void on_activate(GtkMenuItem* item, gpointer moi) {
        auto* self = static_cast<MenusGtk*>(moi);
        const auto* id = static_cast<const std::string*>(g_object_get_data(G_OBJECT(item), "pixomare-id"));
        if (id && self->m_sur_choix) sans_exception([&] { self->m_sur_choix(*id); });
    }
    // A failure to pop the menu is dropped: a signal handler has nowhere to report it.
    static void on_popup_menu(GtkStatusIcon*, guint, guint, gpointer moi) {
        auto* self = static_cast<MenusGtk*>(moi);
        (void)montrer_au_pointeur(GTK_MENU(self->m_menu));
    }
    // Only button 1 calls sur_clic. Returning FALSE lets GTK go on handling the release.
    static gboolean on_button_release(GtkStatusIcon*, GdkEventButton* e, gpointer moi) {
        auto* self = static_cast<MenusGtk*>(moi);
        if (e->button == 1 && self->m_sur_clic) sans_exception(self->m_sur_clic);
        return FALSE;
    }

    // m_icone, m_menu and m_popup each own one reference; m_sni holds m_menu but does not own it.
    GtkStatusIcon* m_icone = nullptr;
    std::unique_ptr<gtk::IconeSni> m_sni;
    GtkWidget* m_menu = nullptr;
    GtkWidget* m_popup = nullptr;
    // Maps ids to the main menu's items. m_elements_popup does the same for the latest popup, and
    // m_retires for detached items, each holding one extra reference.
    std::map<std::string, GtkWidget*> m_elements;
    std::map<std::string, GtkWidget*> m_elements_popup;
    std::map<std::string, GtkWidget*> m_retires;
    std::function<void(const std::string&)> m_sur_choix;
    std::function<void()> m_sur_clic;
};

}  // namespace

// GTK must already be initialised before the returned object is used.
std::unique_ptr<Menus> creer_menus_gtk() { return std::make_unique<MenusGtk>(); }

}  // namespace pixomare

// Closes the deprecation silence opened before the namespace.
G_GNUC_END_IGNORE_DEPRECATIONS
