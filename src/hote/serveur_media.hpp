#pragma once

#include <gio/gio.h>

#include <memory>
#include <set>
#include <thread>
#include <string>

#include "commun/resultat.hpp"
#include "hote/portee_fichiers.hpp"
#include "plateforme/gtk/gobjet.hpp"

namespace pixomare {

// WebKit's media player reads only http(s) and blob URLs, never a custom
// scheme, so videos and sounds come from this loopback HTTP server instead:
// 127.0.0.1 on a random port, an unguessable token as first path segment,
// the same folder grants as the asset scheme, GET and HEAD with ranges.
// One thread of its own serves every connection asynchronously: an idle or
// slow client holds no thread, and each step has a deadline.
class ServeurMedia {
public:
    static Resultat<std::unique_ptr<ServeurMedia>> demarrer(const PorteeFichiers& portee);
    ~ServeurMedia();
    ServeurMedia(const ServeurMedia&) = delete;
    ServeurMedia& operator=(const ServeurMedia&) = delete;

    // "http://127.0.0.1:<port>", for the content-security policy.
    const std::string& origine() const { return m_origine; }
    // The origin followed by "/<token>": a file's URL is this, "/" and its
    // encoded absolute path without the leading "/".
    std::string base() const { return m_origine + "/" + m_jeton; }

    struct Connexion;

private:
    ServeurMedia(const PorteeFichiers& portee, std::string jeton) : m_portee(portee), m_jeton(std::move(jeton)) {}
    static gboolean sur_connexion(GSocketService* service, GSocketConnection* connexion, GObject* source, gpointer moi);
    void arreter_sur_son_fil();

    friend struct Connexion;
    const PorteeFichiers& m_portee;
    std::string m_jeton;
    std::string m_origine;
    std::string m_hote;
    gtk::GRef<GSocketService> m_service;
    GMainContext* m_contexte = nullptr;
    GMainLoop* m_boucle = nullptr;
    std::thread m_fil;
    // Touched on the server's thread only.
    std::set<Connexion*> m_connexions;
    bool m_arret = false;
};

}  // namespace pixomare
