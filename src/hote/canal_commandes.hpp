#pragma once

#include <webkit2/webkit2.h>

namespace pixomare {

class Application;
struct FenetreWeb;

// The pages' message channel: checks who is calling, then routes a command
// to the dispatcher, starts a window move or opens the confirmation box,
// and answers the page's promise. Main thread.
class CanalCommandes {
public:
    explicit CanalCommandes(Application& app) : m_app(app) {}
    void recevoir(FenetreWeb& fenetre, JSCValue* valeur, WebKitScriptMessageReply* reponse);

private:
    Application& m_app;
};

}  // namespace pixomare
