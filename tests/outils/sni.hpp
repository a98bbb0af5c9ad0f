#pragma once

// A StatusNotifierWatcher of our own, on its own thread and bus connection,
// and a client that reads a StatusNotifierItem and its dbusmenu.
#include <gio/gio.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace pixomare::test {

class VeilleurSni {
public:
    // Owns org.kde.StatusNotifierWatcher on the bus at `adresse` (the
    // session bus when empty) until destroyed.
    explicit VeilleurSni(std::string adresse = {});
    ~VeilleurSni();
    VeilleurSni(const VeilleurSni&) = delete;
    VeilleurSni& operator=(const VeilleurSni&) = delete;

    bool pret() const;
    // The services registered so far, as their senders gave them.
    std::vector<std::string> items() const;

private:
    static void on_methode(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant*,
                           GDBusMethodInvocation*, gpointer);
    static GVariant* on_propriete(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GError**,
                                  gpointer);
    void executer();

    std::string m_adresse;
    GMainContext* m_contexte = nullptr;
    GMainLoop* m_boucle = nullptr;
    std::thread m_fil;
    mutable std::mutex m_mutex;
    bool m_pret = false;
    bool m_echec = false;
    std::vector<std::string> m_items;
};

// One dbusmenu item, as GetLayout gives it.
struct ElementDbusmenu {
    int32_t id = 0;
    std::string type;
    std::string libelle;
    bool actif = true;
    std::string affichage_enfants;
    std::vector<ElementDbusmenu> enfants;
};

// Calls over its own connection; the calling thread's default main
// context is run meanwhile, so an item served on that thread answers.
class ClientSni {
public:
    explicit ClientSni(const std::string& adresse = {});
    ~ClientSni();
    ClientSni(const ClientSni&) = delete;
    ClientSni& operator=(const ClientSni&) = delete;

    // The reply (owned by the caller), or null with the error text in `erreur`.
    GVariant* appeler(const std::string& service, const std::string& chemin, const std::string& interface,
                      const std::string& methode, GVariant* parametres, std::string* erreur = nullptr);
    std::optional<std::string> texte(const std::string& service, const std::string& propriete);
    // The ToolTip's title.
    std::optional<std::string> titre_infobulle(const std::string& service);
    std::optional<ElementDbusmenu> disposition(const std::string& service);
    bool cliquer(const std::string& service, int32_t id);
    // How many NewToolTip signals have arrived.
    int nouvelles_infobulles() const { return m_nouvelles_infobulles; }

private:
    GDBusConnection* m_bus = nullptr;
    guint m_abonnement = 0;
    int m_nouvelles_infobulles = 0;
};

}  // namespace pixomare::test
