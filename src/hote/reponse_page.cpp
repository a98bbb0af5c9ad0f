/*
 * Carries a page's script-message reply from whichever thread answers back to the main thread,
 * where WebKit objects are used. texte_reponse turns a result into the JSON the bridge reads.
 * ReponsePage holds its own references to the reply and the JS context, and sends at most one
 * answer, guarded by an atomic flag. On destruction it posts a task that sends an error if nothing
 * was sent and then drops those references.
 */
#include "hote/reponse_page.hpp"

#include <glib.h>

#include <variant>

#include "plateforme/gtk/gobjet.hpp"

namespace pixomare {
namespace {

constexpr const char* SANS_REPONSE = "Travail interrompu : la commande n'a pas répondu.";

void envoyer(WebKitScriptMessageReply* reponse, JSCContext* contexte, const std::string& texte) {
    auto valeur = gtk::GRef<JSCValue>::adopter(jsc_value_new_string(contexte, texte.c_str()));
    webkit_script_message_reply_return_value(reponse, valeur.get());
}

}  // namespace

std::string texte_reponse(Resultat<Reponse> r) {
    // An error becomes {"erreur": text}; bytes are base64-encoded because the reply goes out as a
    // string.
    if (!r) return ecrire_json(JsonOrdonne{{"erreur", r.error()}});
    if (const auto* octets = std::get_if<Octets>(&*r)) {
        gtk::GChaine b64(g_base64_encode(octets->data(), octets->size()));
        return ecrire_json(JsonOrdonne{{"octets", gtk::texte(b64)}});
    }
    // JSON written beforehand passes through unchanged.
    if (auto* ecrit = std::get_if<JsonEcrit>(&*r)) return std::move(ecrit->texte);
    return ecrire_json(JsonOrdonne{{"ok", std::get<JsonOrdonne>(*r)}});
}

ReponsePage::ReponsePage(Runtime& runtime, WebKitScriptMessageReply* reponse, JSCContext* contexte)
    : m_runtime(runtime),
      m_reponse(webkit_script_message_reply_ref(reponse)),
      m_contexte(static_cast<JSCContext*>(g_object_ref(contexte))) {}

ReponsePage::~ReponsePage() {
    // WebKit objects are only touched on the main thread; this may be the
    // last owner on a worker.
    m_runtime.poster_main([reponse = m_reponse, contexte = m_contexte, repondue = m_repondue.load()] {
        if (!repondue) envoyer(reponse, contexte, texte_reponse(Erreur(SANS_REPONSE)));
        webkit_script_message_reply_unref(reponse);
        g_object_unref(contexte);
    });
}

void ReponsePage::repondre(Resultat<Reponse> r) {
    // exchange lets the first caller win; later calls from any thread are dropped.
    if (m_repondue.exchange(true)) return;
    // Answered on the main thread (the synchronous commands): at once,
    // saving a trip through the loop.
    if (m_runtime.sur_fil_principal()) return transmettre(texte_reponse(std::move(r)));
    // shared_from_this keeps the object alive until the posted send has run, so the destructor's
    // task can only come after it and finds repondue true. The object must therefore be owned by a
    // shared_ptr.
    m_runtime.poster_main([moi = shared_from_this(), texte = texte_reponse(std::move(r))] { moi->transmettre(texte); });
}

void ReponsePage::transmettre(const std::string& texte) { envoyer(m_reponse, m_contexte, texte); }

}  // namespace pixomare
