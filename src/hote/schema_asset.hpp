#pragma once

#include <webkit2/webkit2.h>

#include "commun/runtime.hpp"
#include "hote/portee_fichiers.hpp"

namespace pixomare {

// Serves asset://localhost/<encoded absolute path> from the granted folders.
// File work runs as a task; the request is finished on the main thread.
class SchemaAsset {
public:
    SchemaAsset(Runtime& runtime, const PorteeFichiers& portee) : m_runtime(runtime), m_portee(portee) {}
    SchemaAsset(const SchemaAsset&) = delete;
    SchemaAsset& operator=(const SchemaAsset&) = delete;
    void enregistrer(WebKitWebContext* contexte);

private:
    static void sur_requete(WebKitURISchemeRequest* requete, gpointer moi);
    void servir(WebKitURISchemeRequest* requete);

    Runtime& m_runtime;
    const PorteeFichiers& m_portee;
};

}  // namespace pixomare
