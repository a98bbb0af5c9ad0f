#pragma once

#include <webkit2/webkit2.h>

#include <map>
#include <string>
#include <string_view>

#include "application/contexte.hpp"
#include "hote/politique.hpp"

namespace pixomare {

// Serves pixomare://app/<path> from the embedded page table, every answer
// under the content-security policy.
class SchemaPages {
public:
    SchemaPages(const ContexteApplication& contexte, std::string politique);
    SchemaPages(const SchemaPages&) = delete;
    SchemaPages& operator=(const SchemaPages&) = delete;
    void enregistrer(WebKitWebContext* contexte);

private:
    static void sur_requete(WebKitURISchemeRequest* requete, gpointer moi);
    void servir(WebKitURISchemeRequest* requete);

    const ContexteApplication& m_contexte;
    std::string m_politique;
};

}  // namespace pixomare
