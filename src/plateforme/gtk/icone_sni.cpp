/*
 * Publishes a tray icon as a StatusNotifierItem on the session bus. An object at
 * /StatusNotifierItem answers property reads and click methods, while libdbusmenu serves the given
 * GtkMenu at /MenuBar. IconeSni::creer takes the bus, and demarrer then registers the object,
 * builds the menu server and finally watches the watcher's name. Each time the watcher appears,
 * the item registers by its unique name, and the presence callback learns whether that worked or
 * the watcher left.
 */
#include "plateforme/gtk/icone_sni.hpp"

#include <libdbusmenu-glib/server.h>
#include <libdbusmenu-gtk/parser.h>

#include <cstring>

#include "commun/rappel_c.hpp"

// We export the item ourselves over GDBus rather than through
// libayatana-appindicator: that library has no ToolTip, and the tooltip
// carries the delayed capture's countdown. The menu itself is served by
// libdbusmenu-gtk, which mirrors our GtkMenu as it changes, so both icons
// show one and the same menu.

namespace pixomare::gtk {
namespace {

constexpr const char* CHEMIN_ITEM = "/StatusNotifierItem";
constexpr const char* CHEMIN_MENU = "/MenuBar";
constexpr const char* INTERFACE_ITEM = "org.kde.StatusNotifierItem";
constexpr const char* NOM_VEILLEUR = "org.kde.StatusNotifierWatcher";

// Introspection for the one interface served; of the New* signals, only NewToolTip is ever emitted
// here.
constexpr const char* INTROSPECTION = R"xml(<node>
 <interface name="org.kde.StatusNotifierItem">
  <property name="Category" type="s" access="read"/>
  <property name="Id" type="s" access="read"/>
  <property name="Title" type="s" access="read"/>
  <property name="Status" type="s" access="read"/>
  <property name="WindowId" type="i" access="read"/>
  <property name="IconName" type="s" access="read"/>
  <property name="IconThemePath" type="s" access="read"/>
  <property name="IconPixmap" type="a(iiay)" access="read"/>
  <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
  <property name="Menu" type="o" access="read"/>
  <property name="ItemIsMenu" type="b" access="read"/>
  <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
  <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
  <signal name="NewTitle"/>
  <signal name="NewIcon"/>
  <signal name="NewToolTip"/>
  <signal name="NewStatus"><arg name="status" type="s"/></signal>
 </interface>
</node>)xml";

// Where the program's hicolor icons are, when they are found there.
std::string dossier_icones() {
#ifdef PIXOMARE_DOSSIER_ICONES
    // A theme path is sent only when the build-time folder has a hicolor subtree; otherwise
    // IconThemePath is the empty string.
    if (g_file_test(PIXOMARE_DOSSIER_ICONES "/hicolor", G_FILE_TEST_IS_DIR)) return PIXOMARE_DOSSIER_ICONES;
#endif
    return {};
}

// One ARGB32 picture, big-endian, as the item's pixmaps are sent.
GVariant* pixmaps(const ImageRgba& image) {
    GVariantBuilder liste;
    g_variant_builder_init(&liste, G_VARIANT_TYPE("a(iiay)"));
    // Computed in size_t. A buffer that is not exactly 4 bytes per pixel, or a side outside
    // 1..1024, yields an empty array instead of a picture.
    const size_t n = static_cast<size_t>(image.largeur) * static_cast<size_t>(image.hauteur);
    if (image.largeur > 0 && image.hauteur > 0 && image.largeur <= 1024 && image.hauteur <= 1024 &&
        image.pixels.size() == n * 4) {
        std::vector<uint8_t> argb(n * 4);
        for (size_t i = 0; i < n; ++i) {
            // RGBA to ARGB by moving alpha to the front: bytes (10, 20, 30, 255) go out as (255,
            // 10, 20, 30), read big-endian as 0xFF0A141E.
            argb[i * 4] = image.pixels[i * 4 + 3];
            argb[i * 4 + 1] = image.pixels[i * 4];
            argb[i * 4 + 2] = image.pixels[i * 4 + 1];
            argb[i * 4 + 3] = image.pixels[i * 4 + 2];
        }
        GVariant* octets = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
        g_variant_builder_add(&liste, "(ii@ay)", static_cast<gint32>(image.largeur), static_cast<gint32>(image.hauteur),
                              octets);
    }
    // The result is floating; the constructor sinks it, so m_pixmaps holds one strong reference
    // until the destructor.
    return g_variant_builder_end(&liste);
}

class IconeSniGdbus final : public IconeSni {
public:
    // Takes over the bus reference from creer, which the destructor drops last. The cancellable
    // lets the destructor stop a pending registration.
    IconeSniGdbus(GDBusConnection* bus, std::string id, std::string titre, std::string infobulle,
                  const ImageRgba& image, Rappels rappels)
        : m_bus(bus),
          m_id(std::move(id)),
          m_titre(std::move(titre)),
          m_infobulle(std::move(infobulle)),
          m_pixmaps(g_variant_ref_sink(pixmaps(image))),
          m_dossier_icones(dossier_icones()),
          m_rappels(std::move(rappels)),
          m_annulation(g_cancellable_new()) {}

    ~IconeSniGdbus() override {
        // Cancel first, so a registration reply still pending ends as cancelled and on_enregistre
        // returns without touching this object.
        g_cancellable_cancel(m_annulation);
        g_object_unref(m_annulation);
        if (m_veille) g_bus_unwatch_name(m_veille);
        if (m_objet) g_dbus_connection_unregister_object(m_bus, m_objet);
        if (m_serveur) g_object_unref(m_serveur);
        if (m_racine) g_object_unref(m_racine);
        if (m_noeud) g_dbus_node_info_unref(m_noeud);
        g_variant_unref(m_pixmaps);
        g_object_unref(m_bus);
    }

    // Each early false leaves what was already made to the destructor, which frees only fields
    // that are set.
    bool demarrer(GtkWidget* menu) {
        m_noeud = g_dbus_node_info_new_for_xml(INTROSPECTION, nullptr);
        if (!m_noeud) return false;
        // Static, because GDBus keeps this pointer while the object stays registered; there is no
        // setter, as every property is read-only.
        static const GDBusInterfaceVTable vtable{&IconeSniGdbus::on_methode, &IconeSniGdbus::on_propriete, nullptr, {}};
        // interfaces[0] is the only interface in INTROSPECTION; this is the user data every
        // handler receives.
        m_objet = g_dbus_connection_register_object(m_bus, CHEMIN_ITEM, m_noeud->interfaces[0], &vtable, this, nullptr,
                                                    nullptr);
        if (!m_objet) return false;
        m_racine = dbusmenu_gtk_parse_menu_structure(menu);
        m_serveur = dbusmenu_server_new(CHEMIN_MENU);
        if (!m_racine || !m_serveur) return false;
        dbusmenu_server_set_root(m_serveur, m_racine);
        // Watching comes last, so on_veilleur_apparu finds the object and menu already served.
        // GDBus calls it again whenever the watcher reappears, and calls on_veilleur_parti at once
        // if no watcher is there at the start.
        m_veille = g_bus_watch_name_on_connection(m_bus, NOM_VEILLEUR, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                  &IconeSniGdbus::on_veilleur_apparu, &IconeSniGdbus::on_veilleur_parti,
                                                  this, nullptr);
        return true;
    }

    void changer_infobulle(const std::string& texte) override {
        // Stored before the signal, so any ToolTip read it prompts already returns the new text
        // through on_propriete.
        m_infobulle = texte;
        g_dbus_connection_emit_signal(m_bus, nullptr, CHEMIN_ITEM, INTERFACE_ITEM, "NewToolTip", nullptr, nullptr);
    }

private:
    static void on_veilleur_apparu(GDBusConnection*, const gchar*, const gchar*, gpointer moi) {
        auto* self = static_cast<IconeSniGdbus*>(moi);
        // Registered by our unique name: the watcher finds the item at its
        // usual path, and no well-known name has to be owned.
        g_dbus_connection_call(self->m_bus, NOM_VEILLEUR, "/StatusNotifierWatcher", NOM_VEILLEUR,
                               "RegisterStatusNotifierItem",
                               g_variant_new("(s)", g_dbus_connection_get_unique_name(self->m_bus)), nullptr,
                               G_DBUS_CALL_FLAGS_NONE, -1, self->m_annulation, &IconeSniGdbus::on_enregistre, self);
    }

    static void on_enregistre(GObject* source, GAsyncResult* res, gpointer moi) {
        GError* erreur = nullptr;
        GVariant* r = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, &erreur);
        if (r) g_variant_unref(r);
        // A cancelled call means the destructor ran and self may be gone, so it is left untouched.
        // Any other end reports presence true only when the watcher answered.
        const bool annule = erreur && g_error_matches(erreur, G_IO_ERROR, G_IO_ERROR_CANCELLED);
        if (erreur) g_error_free(erreur);
        if (annule) return;
        auto* self = static_cast<IconeSniGdbus*>(moi);
        if (self->m_rappels.presence) sans_exception([&] { self->m_rappels.presence(r != nullptr); });
    }

    static void on_veilleur_parti(GDBusConnection*, const gchar*, gpointer moi) {
        auto* self = static_cast<IconeSniGdbus*>(moi);
        if (self->m_rappels.presence) sans_exception([&] { self->m_rappels.presence(false); });
    }

    static void on_methode(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* methode, GVariant*,
                           GDBusMethodInvocation* invocation, gpointer moi) {
        auto* self = static_cast<IconeSniGdbus*>(moi);
        // Answer first: the handlers may run a nested loop (a popup menu).
        g_dbus_method_invocation_return_value(invocation, nullptr);
        // Only Activate and ContextMenu reach callbacks; SecondaryActivate, Scroll and any other
        // name get the empty reply alone.
        if (std::strcmp(methode, "Activate") == 0) {
            if (self->m_rappels.clic_gauche) sans_exception(self->m_rappels.clic_gauche);
        } else if (std::strcmp(methode, "ContextMenu") == 0) {
            if (self->m_rappels.menu_contextuel) sans_exception(self->m_rappels.menu_contextuel);
        }
    }

    static GVariant* on_propriete(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* nom,
                                  GError** erreur, gpointer moi) {
        auto* self = static_cast<IconeSniGdbus*>(moi);
        const std::string_view n = nom;
        // Each branch returns a new floating variant, except IconPixmap, which adds a reference to
        // the stored one for GDBus to take.
        if (n == "Category") return g_variant_new_string("ApplicationStatus");
        if (n == "Id") return g_variant_new_string(self->m_id.c_str());
        if (n == "Title") return g_variant_new_string(self->m_titre.c_str());
        if (n == "Status") return g_variant_new_string("Active");
        if (n == "WindowId") return g_variant_new_int32(0);
        // IconName reuses the id, so the icon is named after it, found in IconThemePath when that
        // is set.
        if (n == "IconName") return g_variant_new_string(self->m_id.c_str());
        if (n == "IconThemePath") return g_variant_new_string(self->m_dossier_icones.c_str());
        if (n == "IconPixmap") return g_variant_ref(self->m_pixmaps);
        // ToolTip is (icon name, pixmaps, title, text): the id, no pixmaps, the stored text as
        // title, and an empty description.
        if (n == "ToolTip") {
            return g_variant_new("(s@a(iiay)ss)", self->m_id.c_str(),
                                 g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0), self->m_infobulle.c_str(),
                                 "");
        }
        if (n == "Menu") return g_variant_new_object_path(CHEMIN_MENU);
        if (n == "ItemIsMenu") return g_variant_new_boolean(FALSE);
        g_set_error(erreur, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "Propriété inconnue : %s", nom);
        return nullptr;
    }

    GDBusConnection* m_bus;
    std::string m_id;
    std::string m_titre;
    std::string m_infobulle;
    GVariant* m_pixmaps;
    std::string m_dossier_icones;
    Rappels m_rappels;
    GCancellable* m_annulation;
    GDBusNodeInfo* m_noeud = nullptr;
    guint m_objet = 0;
    guint m_veille = 0;
    DbusmenuMenuitem* m_racine = nullptr;
    DbusmenuServer* m_serveur = nullptr;
};

}  // namespace

std::unique_ptr<IconeSni> IconeSni::creer(std::string id, std::string titre, std::string infobulle,
                                          const ImageRgba& image, GtkWidget* menu, Rappels rappels) {
    // Without a session bus, the XEmbed icon is all there is.
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (!bus) return nullptr;
    auto icone = std::make_unique<IconeSniGdbus>(bus, std::move(id), std::move(titre), std::move(infobulle), image,
                                                 std::move(rappels));
    // A failed start returns null; the unique_ptr's deletion runs the destructor, which undoes
    // what demarrer managed and drops the bus reference.
    if (!icone->demarrer(menu)) return nullptr;
    return icone;
}

}  // namespace pixomare::gtk
