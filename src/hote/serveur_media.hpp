#pragma once

#include <gio/gio.h>

#include <memory>
#include <string>

#include "commun/resultat.hpp"
#include "hote/portee_fichiers.hpp"
#include "plateforme/gtk/gobjet.hpp"

namespace pixomare {

// WebKit's media player reads only http(s) and blob URLs, never a custom
// scheme, so videos and sounds come from this loopback HTTP server instead:
// 127.0.0.1 on a random port, an unguessable token as first path segment,
// the same folder grants as the asset scheme, GET and HEAD with ranges.
// Each connection is served on a thread of GIO's pool.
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

private:
    ServeurMedia(const PorteeFichiers& portee, std::string jeton) : m_portee(portee), m_jeton(std::move(jeton)) {}
    static gboolean sur_connexion(GThreadedSocketService* service, GSocketConnection* connexion, GObject* source,
                                  gpointer moi);
    void servir(GSocketConnection* connexion) const;

    const PorteeFichiers& m_portee;
    std::string m_jeton;
    std::string m_origine;
    std::string m_hote;
    gtk::GRef<GSocketService> m_service;
};

}  // namespace pixomare
