/*
 * Handles each message a page posts through its bridge channel. The caller is checked first:
 * trusted origin, string JSON object, and the window's token. The message is then sent by its
 * "genre": "invoke" goes to the command dispatcher, "deplacer" starts a window move from the last
 * mouse press, and "confirmer" opens the confirmation box. Every path answers the page's promise
 * through a single shared ReponsePage. The asynchronous paths keep it alive past recevoir.
 */
#include "hote/canal_commandes.hpp"

#include <memory>

#include "contexte/application.hpp"
#include "hote/capacites.hpp"
#include "hote/confirmation.hpp"
#include "hote/fenetre_web.hpp"
#include "hote/origine.hpp"
#include "hote/reponse_page.hpp"

namespace pixomare {
namespace {

constexpr const char* APPEL_REFUSE = "Appel refusé : cette page n'est pas une page de Pixomare.";
constexpr const char* MESSAGE_ILLISIBLE = "Message de la page illisible.";

// Returns a pointer into objet, valid only while objet lives. It is null when the key is absent or
// not a string, so {"nom": 42} reads as a missing "nom".
const std::string* texte_de(const Json& objet, std::string_view cle) {
    auto it = objet.find(cle);
    return it != objet.end() && it->is_string() ? it->get_ptr<const std::string*>() : nullptr;
}

void deplacer(FenetreWeb& f, ReponsePage& reponse) {
    // The capability list comes first, and a recorded press is needed next. Both failures are
    // answered as errors, never ignored.
    if (!peut_deplacer(f.label))
        return reponse.repondre(Erreur("La fenêtre « " + f.label + " » ne peut pas être déplacée."));
    if (!f.dernier_appui) return reponse.repondre(Erreur("Aucun appui de souris à suivre pour déplacer la fenêtre."));
    // One press starts one move.
    const AppuiSouris a = *f.dernier_appui;
    // The press is consumed, so a second request without a new press is refused instead of
    // replaying a stale one.
    f.dernier_appui.reset();
    gtk_window_begin_move_drag(f.fenetre, static_cast<gint>(a.bouton), a.x_racine, a.y_racine, a.temps);
    // The page gets null at once, while the move itself carries on under the window manager.
    reponse.repondre(JsonOrdonne(nullptr));
}

void confirmer(FenetreWeb& f, const Json& message, std::shared_ptr<ReponsePage> reponse) {
    if (!peut_confirmer(f.label))
        return reponse->repondre(Erreur("La fenêtre « " + f.label + " » ne peut pas ouvrir de boîte de confirmation."));
    const std::string* texte = texte_de(message, "message");
    const std::string* options_json = texte_de(message, "options");
    // "options" is a JSON text inside the message and is parsed again. When it is absent, "" is
    // parsed, which fails and gives the same refusal as a bad object.
    auto options = lire_json_strict(options_json ? *options_json : "");
    if (!texte || !options || !options->is_object())
        return reponse->repondre(Erreur("Demande de confirmation illisible."));
    const std::string *titre = texte_de(*options, "titre"), *ok = texte_de(*options, "ok"),
                      *annuler = texte_de(*options, "annuler"), *genre = texte_de(*options, "genre");
    // Only the "avertissement" genre is accepted; any other genre is refused even when every other
    // field is present.
    if (!titre || !ok || !annuler || !genre || *genre != "avertissement")
        return reponse->repondre(Erreur("Demande de confirmation illisible."));
    // The shared pointer captured here keeps the answer alive until the user picks a button, long
    // after recevoir has returned.
    demander_confirmation(f.fenetre, {*texte, *titre, *ok, *annuler},
                          [reponse](bool oui) { reponse->repondre(JsonOrdonne(oui)); });
}

}  // namespace

void CanalCommandes::recevoir(FenetreWeb& f, JSCValue* valeur, WebKitScriptMessageReply* brute) {
    // Built before any check, so each refusal below still answers the page's promise.
    auto reponse = std::make_shared<ReponsePage>(m_app.runtime(), brute, jsc_value_get_context(valeur));

    // Only our own pages, in the window's top frame, may call: the channel
    // exists only in the bridge's world of the top frame, the view must show
    // our origin and the message must carry the window's token.
    const char* uri = webkit_web_view_get_uri(f.vue);
    // A non-string value is refused as a foreign call, not as an unreadable message.
    if (!uri || !est_page_de_confiance(uri) || !jsc_value_is_string(valeur))
        return reponse->repondre(Erreur(APPEL_REFUSE));
    gtk::GChaine texte(jsc_value_to_string(valeur));
    auto message = lire_json_strict(texte ? texte.get() : "");
    if (!message || !message->is_object()) return reponse->repondre(Erreur(MESSAGE_ILLISIBLE));
    const std::string* jeton = texte_de(*message, "jeton");
    // A missing token is refused exactly like a wrong one.
    if (!jeton || *jeton != f.jeton) return reponse->repondre(Erreur(APPEL_REFUSE));

    const std::string* genre = texte_de(*message, "genre");
    if (!genre) return reponse->repondre(Erreur(MESSAGE_ILLISIBLE));
    if (*genre == "invoke") {
        const std::string* nom = texte_de(*message, "nom");
        const std::string* args_json = texte_de(*message, "args");
        if (!nom || !args_json) return reponse->repondre(Erreur(MESSAGE_ILLISIBLE));
        // The arguments travel as their own JSON text, so that what the
        // page sent is refused as an argument error, not as a bad message.
        auto args = lire_json_strict(*args_json);
        if (!args)
            return reponse->repondre(Erreur("Arguments de la commande " + *nom + " illisibles : " + args.error()));
        // The callback keeps the shared answer, so the dispatcher may reply later from its own
        // work.
        AppelCommande appel{*nom, std::move(*args), f.label,
                            [reponse](Resultat<Reponse> r) { reponse->repondre(std::move(r)); }};
        // A false result means no command has that name; the page is told here, since the callback
        // will never run.
        if (!m_app.commandes().aiguiller(m_app, std::move(appel)))
            reponse->repondre(Erreur(texte_commande_absente(*nom)));
        return;
    }
    if (*genre == "deplacer") return deplacer(f, *reponse);
    if (*genre == "confirmer") return confirmer(f, *message, reponse);
    // Reached for any genre other than the three above.
    reponse->repondre(Erreur(MESSAGE_ILLISIBLE));
}

}  // namespace pixomare
