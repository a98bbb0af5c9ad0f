#pragma once

#include <webkit2/webkit2.h>

#include <map>
#include <string>
#include <string_view>

#include "hote/politique.hpp"
#include "hote/reponse_schema.hpp"

namespace pixomare {

class Application;
class FenetresWeb;
struct RessourceCoeur;

// Serves pixomare://app/<path> from the embedded page table, and the core's
// resources to the one window each is made for; every answer under the
// content-security policy.
class SchemaPages {
public:
    SchemaPages(Application& app, std::string politique);
    SchemaPages(const SchemaPages&) = delete;
    SchemaPages& operator=(const SchemaPages&) = delete;
    void enregistrer(WebKitWebContext* contexte);
    // The windows whose views may ask for the core's resources; until then
    // every such request is refused.
    void relier(const FenetresWeb& fenetres) { m_fenetres = &fenetres; }

private:
    static void sur_requete(WebKitURISchemeRequest* requete, gpointer moi);
    void servir(WebKitURISchemeRequest* requete);
    void servir_ressource(WebKitURISchemeRequest* requete, const RessourceCoeur& r, bool tete, Entetes entetes);

    Application& m_app;
    std::string m_politique;
    const FenetresWeb* m_fenetres = nullptr;
};

}  // namespace pixomare
