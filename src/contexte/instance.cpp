/*
 * Decides from the environment whether this process is an ordinary or a development instance, and
 * derives demo mode from that answer. A development instance also fills in page-engine debugging
 * variables, but only those not already set.
 */
#include "contexte/instance.hpp"

#include "commun/texte.hpp"

namespace pixomare {

Resultat<bool> lire_instance(const Environnement& env) {
    const auto valeur = env.lire(VARIABLE_INSTANCE);
    // A missing, empty or non-UTF-8 value means an ordinary instance, not an error. Only a
    // readable, non-empty value other than "dev" refuses the start.
    if (!valeur || valeur->empty() || !est_utf8_valide(*valeur)) return false;
    if (*valeur == "dev") return true;
    return Erreur(std::string(VARIABLE_INSTANCE) + " vaut « " + *valeur +
                  " » : seule la valeur « dev » est reconnue, Pixomare ne démarre pas.");
}

bool exclure_des_captures(const Environnement& env) {
    const auto dev = lire_instance(env);
    // A refusal counts the same as an ordinary instance. So the answer is true except for a
    // development instance whose PIXOMARE_DEMO is exactly "1"; "1 " or an unset variable still
    // gives true.
    if (!dev || !*dev) return true;
    return env.lire("PIXOMARE_DEMO") != std::optional<std::string>("1");
}

void preparer_environnement_dev(Environnement& env) {
    // Kept for tools that still read it; a value already there, even empty, stays.
    if (!env.lire("WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS"))
        env.ecrire("WEBVIEW2_ADDITIONAL_BROWSER_ARGUMENTS", "--remote-debugging-port=9334");
    // Uses the same port as the WebView2 argument above, and also leaves any existing value
    // untouched.
    if (!env.lire("WEBKIT_INSPECTOR_HTTP_SERVER")) env.ecrire("WEBKIT_INSPECTOR_HTTP_SERVER", "127.0.0.1:9334");
}

}  // namespace pixomare
