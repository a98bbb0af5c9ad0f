/*
 * Runs a StatusNotifierWatcher on a thread of its own and talks to StatusNotifierItems as a
 * client, each over a private GDBus connection. VeilleurSni's constructor starts a thread that
 * owns a fresh main context. That thread connects, exports the watcher object, claims the
 * well-known name and then runs the loop, while the constructor polls the shared flags under the
 * mutex. Method and property callbacks run on that thread and share the item list with other
 * threads through the same mutex. ClientSni makes asynchronous calls and spins the default main
 * context until each reply arrives, then unpacks properties, tooltips and dbusmenu layouts.
 */
#include "outils/sni.hpp"

#include <unistd.h>

#include <cstring>

namespace pixomare::test {
namespace {

// Introspection data from which the exported interface is built; executer registers interfaces[0],
// so the watcher interface must stay the first one.
constexpr const char* INTROSPECTION_VEILLEUR = R"xml(<node>
 <interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
 </interface>
</node>)xml";

// Opens a private connection to the given bus address, or to the session bus address when the
// string is empty; returns null when neither the address nor the connection can be had.
GDBusConnection* nouvelle_connexion(const std::string& adresse_donnee, GMainContext* contexte) {
    // With a context given, the connection is created while that context is thread-default, which
    // ties its dispatch to contexte instead of the caller's default; the push is undone before
    // returning.
    if (contexte) g_main_context_push_thread_default(contexte);
    GDBusConnection* bus = nullptr;
    gchar* adresse = adresse_donnee.empty() ? g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr)
                                            : g_strdup(adresse_donnee.c_str());
    if (adresse) {
        // Authenticates as a client and does the message-bus handshake, so the connection gets a
        // unique name and can own names, as RequestName needs.
        bus = g_dbus_connection_new_for_address_sync(
            adresse,
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        g_free(adresse);
    }
    if (contexte) g_main_context_pop_thread_default(contexte);
    return bus;
}

// Turns one (ia{sv}av) dbusmenu node into an ElementDbusmenu, recursing into its children; keys
// missing from the map keep the struct's defaults, so an item with no enabled key stays enabled.
ElementDbusmenu lire_element(GVariant* v) {
    ElementDbusmenu e;
    GVariant* proprietes = nullptr;
    GVariant* enfants = nullptr;
    g_variant_get(v, "(i@a{sv}@av)", &e.id, &proprietes, &enfants);
    const gchar* s = nullptr;
    // The &s lookups borrow strings from proprietes; they are copied into the std::string fields
    // before proprietes is unreffed below.
    if (g_variant_lookup(proprietes, "type", "&s", &s)) e.type = s;
    if (g_variant_lookup(proprietes, "label", "&s", &s)) e.libelle = s;
    if (g_variant_lookup(proprietes, "children-display", "&s", &s)) e.affichage_enfants = s;
    gboolean actif = TRUE;
    if (g_variant_lookup(proprietes, "enabled", "b", &actif)) e.actif = actif;
    GVariantIter it;
    g_variant_iter_init(&it, enfants);
    // Each child is boxed in a variant (av), so it is unwrapped before recursion; both the box and
    // its content are released on each turn.
    while (GVariant* enfant = g_variant_iter_next_value(&it)) {
        GVariant* interieur = g_variant_get_variant(enfant);
        e.enfants.push_back(lire_element(interieur));
        g_variant_unref(interieur);
        g_variant_unref(enfant);
    }
    g_variant_unref(proprietes);
    g_variant_unref(enfants);
    return e;
}

}  // namespace

// Starts the watcher thread and polls every 10 ms for at most 1000 rounds, about 10 seconds, until
// it reports success or failure; after that the constructor returns anyway, and pret() tells
// whether the name was won.
VeilleurSni::VeilleurSni(std::string adresse) : m_adresse(std::move(adresse)) {
    m_contexte = g_main_context_new();
    m_boucle = g_main_loop_new(m_contexte, FALSE);
    m_fil = std::thread([this] { executer(); });
    for (int i = 0; i < 1000; ++i) {
        {
            std::lock_guard verrou(m_mutex);
            if (m_pret || m_echec) break;
        }
        ::usleep(10000);
    }
}

VeilleurSni::~VeilleurSni() {
    // The quit runs through the loop's own context, so it happens on the watcher thread; join then
    // waits for executer's cleanup, which still uses the loop and context, before they are
    // unreffed.
    g_main_context_invoke(
        m_contexte,
        [](gpointer b) {
            g_main_loop_quit(static_cast<GMainLoop*>(b));
            return G_SOURCE_REMOVE;
        },
        m_boucle);
    m_fil.join();
    g_main_loop_unref(m_boucle);
    g_main_context_unref(m_contexte);
}

bool VeilleurSni::pret() const {
    std::lock_guard verrou(m_mutex);
    return m_pret;
}

std::vector<std::string> VeilleurSni::items() const {
    std::lock_guard verrou(m_mutex);
    return m_items;
}

// Body of the watcher thread; its context stays thread-default for the whole run, so m_boucle
// dispatches the exported object's callbacks.
void VeilleurSni::executer() {
    g_main_context_push_thread_default(m_contexte);
    GDBusConnection* bus = nouvelle_connexion(m_adresse, m_contexte);
    GDBusNodeInfo* noeud = g_dbus_node_info_new_for_xml(INTROSPECTION_VEILLEUR, nullptr);
    // Static because the registration keeps a pointer to the vtable for as long as the object
    // stays exported.
    static const GDBusInterfaceVTable vtable{&VeilleurSni::on_methode, &VeilleurSni::on_propriete, nullptr, {}};
    // The object is exported before the name is requested, so a client that sees the name appear
    // already finds the interface.
    guint objet = bus ? g_dbus_connection_register_object(bus, "/StatusNotifierWatcher", noeud->interfaces[0], &vtable,
                                                          this, nullptr, nullptr)
                      : 0;
    guint reponse = 0;
    if (objet) {
        // Flag 4 (do not queue) makes the request fail at once instead of waiting for a current
        // owner to leave; a reply of 1 means this connection became the primary owner.
        GVariant* r = g_dbus_connection_call_sync(
            bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
            g_variant_new("(su)", "org.kde.StatusNotifierWatcher", 4u /* DO_NOT_QUEUE */), G_VARIANT_TYPE("(u)"),
            G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
        if (r) {
            g_variant_get(r, "(u)", &reponse);
            g_variant_unref(r);
        }
    }
    {
        std::lock_guard verrou(m_mutex);
        // Any other outcome, including no bus or no reply, counts as failure, which ends the
        // constructor's wait just as success does.
        m_pret = reponse == 1;
        m_echec = !m_pret;
    }
    // The loop runs only once the name is owned; on failure the thread goes straight to cleanup.
    if (m_pret) g_main_loop_run(m_boucle);
    if (objet) g_dbus_connection_unregister_object(bus, objet);
    if (bus) {
        // Closing drops the name: the items see the watcher leave.
        g_dbus_connection_close_sync(bus, nullptr, nullptr);
        g_object_unref(bus);
    }
    g_dbus_node_info_unref(noeud);
    g_main_context_pop_thread_default(m_contexte);
}

// Every method gets an empty reply; only RegisterStatusNotifierItem changes state, and
// RegisterStatusNotifierHost is accepted without effect.
void VeilleurSni::on_methode(GDBusConnection*, const gchar* expediteur, const gchar*, const gchar*,
                             const gchar* methode, GVariant* parametres, GDBusMethodInvocation* invocation,
                             gpointer moi) {
    auto* self = static_cast<VeilleurSni*>(moi);
    if (std::strcmp(methode, "RegisterStatusNotifierItem") == 0) {
        const gchar* service = nullptr;
        g_variant_get(parametres, "(&s)", &service);
        // A path alone names an object of the sender.
        std::string nom = service[0] == '/' ? expediteur : service;
        std::lock_guard verrou(self->m_mutex);
        // Duplicates are kept; items() returns every registration in order of arrival.
        self->m_items.push_back(std::move(nom));
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

// Any property name other than the two checked below falls through to the item list, so
// RegisteredStatusNotifierItems is answered by the builder.
GVariant* VeilleurSni::on_propriete(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* nom,
                                    GError**, gpointer moi) {
    auto* self = static_cast<VeilleurSni*>(moi);
    if (std::strcmp(nom, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
    if (std::strcmp(nom, "ProtocolVersion") == 0) return g_variant_new_int32(0);
    GVariantBuilder b;
    g_variant_builder_init(&b, G_VARIANT_TYPE("as"));
    // The lock covers the read of m_items, which on_methode appends to and items() copies from
    // another thread.
    std::lock_guard verrou(self->m_mutex);
    for (const auto& i : self->m_items) g_variant_builder_add(&b, "s", i.c_str());
    return g_variant_builder_end(&b);
}

// A failed connection leaves m_bus null; every later call then answers without reaching a bus.
ClientSni::ClientSni(const std::string& adresse) : m_bus(nouvelle_connexion(adresse, nullptr)) {
    if (!m_bus) return;
    // Listens for NewToolTip from any sender and path; the callback is dispatched in the main
    // context that was thread-default here, so the count grows only while that context runs, as
    // during appeler's wait.
    m_abonnement = g_dbus_connection_signal_subscribe(
        m_bus, nullptr, "org.kde.StatusNotifierItem", "NewToolTip", nullptr, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*, gpointer moi) {
            ++static_cast<ClientSni*>(moi)->m_nouvelles_infobulles;
        },
        this, nullptr);
}

ClientSni::~ClientSni() {
    if (!m_bus) return;
    // Unsubscribing first means no callback reaches this object once it is gone.
    g_dbus_connection_signal_unsubscribe(m_bus, m_abonnement);
    g_dbus_connection_close_sync(m_bus, nullptr, nullptr);
    g_object_unref(m_bus);
}

GVariant* ClientSni::appeler(const std::string& service, const std::string& chemin, const std::string& interface,
                             const std::string& methode, GVariant* parametres, std::string* erreur) {
    if (!m_bus) {
        // parametres is usually a floating reference from g_variant_new; sinking and dropping it
        // consumes it as the call would have.
        if (parametres) g_variant_unref(g_variant_ref_sink(parametres));
        if (erreur) *erreur = "pas de bus de session";
        return nullptr;
    }
    // Lives on this stack frame and is written by the callback, so the wait below must not end
    // before fini is set.
    struct Appel {
        bool fini = false;
        GVariant* reponse = nullptr;
        std::string erreur;
    } appel;
    // The 10000 ms timeout makes a silent service end in an error reply instead of an endless
    // wait.
    g_dbus_connection_call(
        m_bus, service.c_str(), chemin.c_str(), interface.c_str(), methode.c_str(), parametres, nullptr,
        G_DBUS_CALL_FLAGS_NONE, 10000, nullptr,
        [](GObject* source, GAsyncResult* res, gpointer a) {
            auto* appel = static_cast<Appel*>(a);
            GError* e = nullptr;
            appel->reponse = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, &e);
            if (e) {
                appel->erreur = e->message;
                g_error_free(e);
            }
            appel->fini = true;
        },
        &appel);
    while (!appel.fini) g_main_context_iteration(nullptr, TRUE);
    if (erreur) *erreur = appel.erreur;
    return appel.reponse;
}

// Reads one StatusNotifierItem property as text: strings and object paths as they are, booleans as
// true or false; any other type, or a failed call, gives nullopt.
std::optional<std::string> ClientSni::texte(const std::string& service, const std::string& propriete) {
    GVariant* r = appeler(service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                          g_variant_new("(ss)", "org.kde.StatusNotifierItem", propriete.c_str()));
    if (!r) return std::nullopt;
    GVariant* v = nullptr;
    g_variant_get(r, "(v)", &v);
    std::optional<std::string> s;
    if (g_variant_is_of_type(v, G_VARIANT_TYPE_STRING) || g_variant_is_of_type(v, G_VARIANT_TYPE_OBJECT_PATH))
        s = g_variant_get_string(v, nullptr);
    else if (g_variant_is_of_type(v, G_VARIANT_TYPE_BOOLEAN))
        s = g_variant_get_boolean(v) ? "true" : "false";
    g_variant_unref(v);
    g_variant_unref(r);
    return s;
}

std::optional<std::string> ClientSni::titre_infobulle(const std::string& service) {
    GVariant* r = appeler(service, "/StatusNotifierItem", "org.freedesktop.DBus.Properties", "Get",
                          g_variant_new("(ss)", "org.kde.StatusNotifierItem", "ToolTip"));
    if (!r) return std::nullopt;
    GVariant* v = nullptr;
    g_variant_get(r, "(v)", &v);
    std::optional<std::string> s;
    // Only the third element of the tuple, the title, is kept; a value of any other type gives
    // nullopt.
    if (g_variant_is_of_type(v, G_VARIANT_TYPE("(sa(iiay)ss)"))) {
        const gchar* titre = nullptr;
        g_variant_get(v, "(&s@a(iiay)&s&s)", nullptr, nullptr, &titre, nullptr);
        s = titre;
    }
    g_variant_unref(v);
    g_variant_unref(r);
    return s;
}

std::optional<ElementDbusmenu> ClientSni::disposition(const std::string& service) {
    // A null-terminated empty list for ^as, so no property names are named in the request.
    const gchar* aucune[] = {nullptr};
    // Asks from parent 0 with depth -1, the root and its whole subtree; the revision is read but
    // not returned.
    GVariant* r =
        appeler(service, "/MenuBar", "com.canonical.dbusmenu", "GetLayout", g_variant_new("(ii^as)", 0, -1, aucune));
    if (!r) return std::nullopt;
    guint32 revision = 0;
    GVariant* racine = nullptr;
    g_variant_get(r, "(u@(ia{sv}av))", &revision, &racine);
    ElementDbusmenu e = lire_element(racine);
    g_variant_unref(racine);
    g_variant_unref(r);
    return e;
}

bool ClientSni::cliquer(const std::string& service, int32_t id) {
    // Sends a clicked event with an int32 0 payload and timestamp 0; any reply counts as success,
    // and its content is ignored.
    GVariant* r = appeler(service, "/MenuBar", "com.canonical.dbusmenu", "Event",
                          g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0u));
    if (!r) return false;
    g_variant_unref(r);
    return true;
}

}  // namespace pixomare::test
