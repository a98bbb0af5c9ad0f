#pragma once

#include <webkit2/webkit2.h>

#include <atomic>
#include <memory>
#include <string>

#include "contexte/commandes/appel.hpp"
#include "commun/runtime.hpp"

namespace pixomare {

// The reply text the page's bridge reads: {"ok": value}, {"octets":
// base64} or {"erreur": text}. Built on the answering thread; an answer
// already written is moved, not copied.
std::string texte_reponse(Resultat<Reponse> r);

// One pending page call. repondre() may come from any thread, once; the
// reply itself goes out on the main thread. A call dropped without an
// answer is answered with an error rather than left hanging.
class ReponsePage : public std::enable_shared_from_this<ReponsePage> {
public:
    ReponsePage(Runtime& runtime, WebKitScriptMessageReply* reponse, JSCContext* contexte);
    ~ReponsePage();
    ReponsePage(const ReponsePage&) = delete;
    ReponsePage& operator=(const ReponsePage&) = delete;

    void repondre(Resultat<Reponse> r);

private:
    void transmettre(const std::string& texte);

    Runtime& m_runtime;
    WebKitScriptMessageReply* m_reponse;
    JSCContext* m_contexte;
    std::atomic<bool> m_repondue{false};
};

}  // namespace pixomare
