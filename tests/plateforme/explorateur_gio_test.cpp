// The file manager reveal against a stand-in file manager on the test's own
// session bus, and the fallback through a stand-in xdg-open on the PATH.
#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

#include "outils/dossier_temp.hpp"
#include "outils/processus.hpp"
#include "plateforme/explorateur.hpp"

using namespace pixomare;
using namespace std::chrono_literals;

namespace {

// Introspection data for the two methods served. Each takes an array of URIs and a startup string
// and returns nothing.
constexpr const char* INTERFACE_XML =
    "<node><interface name='org.freedesktop.FileManager1'>"
    "<method name='ShowItems'><arg type='as' name='uris' direction='in'/>"
    "<arg type='s' name='startup' direction='in'/></method>"
    "<method name='ShowFolders'><arg type='as' name='uris' direction='in'/>"
    "<arg type='s' name='startup' direction='in'/></method>"
    "</interface></node>";

// Owns org.freedesktop.FileManager1 on its own connection and main loop,
// and keeps the URIs it is asked to show, and the folders it is asked to open.
class GestionnaireFichiersFactice {
public:
    // Starts the bus thread and waits up to 10 s for it to finish setting up, whether or not it
    // got the name; pret() then tells whether it did.
    GestionnaireFichiersFactice() {
        m_fil = std::thread([this] { tourner(); });
        std::unique_lock g(m_m);
        m_cv.wait_for(g, 10s, [this] { return m_pret; });
    }
    // Quitting the loop makes g_main_loop_run return, so the thread unregisters and closes its
    // connection before the join.
    ~GestionnaireFichiersFactice() {
        if (m_boucle) g_main_loop_quit(m_boucle);
        m_fil.join();
    }
    bool pret() {
        std::lock_guard g(m_m);
        return m_nom_pris;
    }
    std::vector<std::string> montres() {
        std::lock_guard g(m_m);
        return m_uris;
    }
    std::vector<std::string> dossiers() {
        std::lock_guard g(m_m);
        return m_dossiers;
    }

private:
    // Runs on m_fil. Its own main context is pushed as this thread's default before registering,
    // so incoming calls are dispatched on this thread's loop.
    void tourner() {
        GMainContext* contexte = g_main_context_new();
        g_main_context_push_thread_default(contexte);
        m_boucle = g_main_loop_new(contexte, FALSE);
        gchar* adresse = g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        // Opens a new, unshared connection to the session bus. With the message bus flag it
        // registers with the bus, and closing it later gives the name back.
        GDBusConnection* bus =
            adresse ? g_dbus_connection_new_for_address_sync(
                          adresse,
                          static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                            G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                          nullptr, nullptr, nullptr)
                    : nullptr;
        g_free(adresse);
        guint objet = 0;
        if (bus) {
            GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(INTERFACE_XML, nullptr);
            // Static because the registration keeps using the vtable after this call returns.
            static const GDBusInterfaceVTable vtable = {&GestionnaireFichiersFactice::sur_appel, nullptr, nullptr, {}};
            objet = g_dbus_connection_register_object(bus, "/org/freedesktop/FileManager1", info->interfaces[0],
                                                      &vtable, this, nullptr, nullptr);
            g_dbus_node_info_unref(info);
            // Asks for the well-known name without queueing behind an existing owner.
            GVariant* r = g_dbus_connection_call_sync(
                bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "RequestName",
                g_variant_new("(su)", "org.freedesktop.FileManager1", 4u /* do not queue */), G_VARIANT_TYPE("(u)"),
                G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr);
            guint32 code = 0;
            if (r) {
                g_variant_get(r, "(u)", &code);
                g_variant_unref(r);
            }
            std::lock_guard g(m_m);
            // Reply 1 means this connection became the primary owner. Any other reply, or a failed
            // call that leaves code at 0, leaves m_nom_pris false.
            m_nom_pris = code == 1;
        }
        {
            std::lock_guard g(m_m);
            // Ready is set even without a bus, so the constructor does not wait out its 10 s.
            m_pret = true;
        }
        m_cv.notify_all();
        // The loop runs only with a connection, and it returns when the destructor quits it.
        if (bus) g_main_loop_run(m_boucle);
        if (bus) {
            g_dbus_connection_unregister_object(bus, objet);
            g_dbus_connection_close_sync(bus, nullptr, nullptr);
            g_object_unref(bus);
        }
        g_main_loop_unref(m_boucle);
        // The context is popped from this thread before its last reference is dropped.
        g_main_context_pop_thread_default(contexte);
        g_main_context_unref(contexte);
    }

    // Both methods take the same arguments: "as" yields an iterator over the URIs, and "&s"
    // borrows the startup string, which is ignored. Each URI is copied into the matching list
    // under the mutex, and the call is answered with no value.
    static void sur_appel(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* methode,
                          GVariant* parametres, GDBusMethodInvocation* invocation, gpointer donnees) {
        auto* soi = static_cast<GestionnaireFichiersFactice*>(donnees);
        const bool dossiers = g_strcmp0(methode, "ShowFolders") == 0;
        if (dossiers || g_strcmp0(methode, "ShowItems") == 0) {
            GVariantIter* iter = nullptr;
            const gchar* demarrage = nullptr;
            g_variant_get(parametres, "(as&s)", &iter, &demarrage);
            const gchar* uri = nullptr;
            std::lock_guard g(soi->m_m);
            while (g_variant_iter_next(iter, "&s", &uri)) (dossiers ? soi->m_dossiers : soi->m_uris).emplace_back(uri);
            g_variant_iter_free(iter);
        }
        g_dbus_method_invocation_return_value(invocation, nullptr);
    }

    // m_m guards m_pret, m_nom_pris and both URI lists, which the bus thread and the test share;
    // m_cv signals m_pret.
    std::thread m_fil;
    GMainLoop* m_boucle = nullptr;
    std::mutex m_m;
    std::condition_variable m_cv;
    bool m_pret = false;
    bool m_nom_pris = false;
    std::vector<std::string> m_uris;
    std::vector<std::string> m_dossiers;
};

// Only checks that the variable is set, not that a bus answers.
bool bus_de_session() { return std::getenv("DBUS_SESSION_BUS_ADDRESS") != nullptr; }

}  // namespace

TEST(ExplorateurGio, LeGestionnaireDeFichiersMontreLeFichierOuOuvreLeDossier) {
    if (!bus_de_session()) GTEST_SKIP() << "pas de bus de session";
    test::DossierTemp dossier;
    std::filesystem::create_directories(dossier / "2026-12");
    // The name has spaces and accented letters, so the URI sent must be escaped the way
    // g_filename_to_uri escapes it.
    const auto fichier = dossier / "2026-12" / "20261214-201530-123 été.rendu.png";
    std::ofstream(fichier) << "x";

    GestionnaireFichiersFactice gestionnaire;
    ASSERT_TRUE(gestionnaire.pret());
    auto explorateur = creer_explorateur();
    // A path with a detour still names the file itself.
    auto r = explorateur->montrer_fichier(dossier / "2026-12" / ".." / "2026-12" / fichier.filename());
    ASSERT_TRUE(r) << r.error();
    // Exactly one URI was sent, equal to g_filename_to_uri of the canonical path.
    gchar* uri = g_filename_to_uri(std::filesystem::canonical(fichier).c_str(), nullptr, nullptr);
    EXPECT_EQ(gestionnaire.montres(), std::vector<std::string>{uri});
    g_free(uri);

    // A folder opened is the folder itself, not shown inside its parent.
    r = explorateur->ouvrir_dossier(dossier / "." / "2026-12");
    ASSERT_TRUE(r) << r.error();
    uri = g_filename_to_uri(std::filesystem::canonical(dossier / "2026-12").c_str(), nullptr, nullptr);
    EXPECT_EQ(gestionnaire.dossiers(), std::vector<std::string>{uri});
    // ShowItems still holds only the file from before, so opening the folder went through
    // ShowFolders alone.
    EXPECT_EQ(gestionnaire.montres().size(), 1u);
    g_free(uri);
}

TEST(ExplorateurGio, SansGestionnaireLeDossierSOuvreParXdgOpen) {
    test::DossierTemp dossier;
    const auto fichier = dossier / "a b" / "capture.mp4";
    std::filesystem::create_directories(fichier.parent_path());
    std::ofstream(fichier) << "x";
    // A stand-in opener that writes each argument on a line, then "fin":
    // no path is that short, and after it that opener writes no more.
    const auto bin = dossier / "bin";
    std::filesystem::create_directories(bin);
    const auto trace = dossier / "trace";
    // trace is written into the script inside single quotes, so the script appends to that exact
    // path.
    std::ofstream(bin / "xdg-open") << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" << trace.string()
                                    << "'; done\necho fin >> '" << trace.string() << "'\n";
    // owner_all gives the owner read, write and execute, so the script can run.
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    const std::string ancien = std::getenv("PATH") ? std::getenv("PATH") : "";
    // Prepending bin makes this xdg-open the first one found.
    setenv("PATH", (bin.string() + ":" + ancien).c_str(), 1);
    // No bus at all, so that a stand-in running in a parallel test is not found.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    const std::optional<std::string> ancien_bus = bus ? std::optional<std::string>(bus) : std::nullopt;
    // The address names a socket that is never created in the fresh folder, so any connection
    // attempt fails.
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (dossier / "aucun-bus").string()).c_str(), 1);

    // A file's own folder, or the folder itself, each as one argument.
    const auto dossier_ouvert = dossier / "c 'd' $(e)";
    // Quotes and $( ) in the name would split or change under a shell. With one argument a line,
    // any such change would show as an unexpected line.
    std::filesystem::create_directories(dossier_ouvert);
    auto r = creer_explorateur()->montrer_fichier(fichier);
    auto r_dossier = creer_explorateur()->ouvrir_dossier(dossier_ouvert);
    // The environment is restored before the asserts, because a failing ASSERT returns at once and
    // would leave PATH and the bus address changed for later tests.
    setenv("PATH", ancien.c_str(), 1);
    if (ancien_bus) {
        setenv("DBUS_SESSION_BUS_ADDRESS", ancien_bus->c_str(), 1);
    } else {
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
    }
    ASSERT_TRUE(r) << r.error();
    ASSERT_TRUE(r_dossier) << r_dossier.error();
    std::vector<std::string> lignes;
    // Rereads the whole trace on each check and keeps the argument lines. It is done when two
    // "fin" lines show both scripts have finished.
    const auto lire = [&] {
        lignes.clear();
        int fins = 0;
        std::ifstream lu(trace);
        std::string ligne;
        while (std::getline(lu, ligne)) {
            if (ligne == "fin")
                ++fins;
            else
                lignes.push_back(ligne);
        }
        return fins == 2;
    };
    // The openers may still be running after the calls return, so this polls for up to 10 s.
    ASSERT_TRUE(test::attendre_que(lire, 10s));
    // The two openers run at once: either may write first.
    std::sort(lignes.begin(), lignes.end());
    // montrer_fichier opens the file's canonical parent folder "a b", and ouvrir_dossier opens the
    // canonical folder itself, each as a single argument.
    EXPECT_EQ(lignes, (std::vector<std::string>{std::filesystem::canonical(dossier / "a b").string(),
                                                std::filesystem::canonical(dossier_ouvert).string()}));
}

TEST(ExplorateurGio, UnFichierAbsentEstRefuse) {
    test::DossierTemp dossier;
    // An absent file is refused, and the error names the file.
    auto r = creer_explorateur()->montrer_fichier(dossier / "absent.png");
    ASSERT_FALSE(r);
    EXPECT_NE(r.error().find("absent.png"), std::string::npos);
}
