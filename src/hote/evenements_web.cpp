/*
 * Sends events to the pages. emettre and emettre_vers serialise the payload on the caller's
 * thread, then post delivery to the main thread. There livrer runs one fixed script in a page,
 * with nom and charge passed as arguments. A label targets one window; without a label every
 * window gets the event.
 */
#include "hote/evenements_web.hpp"

#include <optional>
#include <string>

#include "hote/script_pont.hpp"

namespace pixomare {
namespace {

void livrer(const FenetreWeb& f, const std::string& nom, const std::string& charge) {
    GVariantDict arguments;
    g_variant_dict_init(&arguments, nullptr);
    g_variant_dict_insert(&arguments, "nom", "s", nom.c_str());
    g_variant_dict_insert(&arguments, "charge", "s", charge.c_str());
    // Built once. nom and charge arrive as script arguments rather than text spliced into it, so
    // their content is never read as code. A page without the receiver ignores the event.
    static const std::string corps =
        "const r = window[\"" + std::string(RECEPTEUR_EVENEMENTS) + "\"]; if (r) r(nom, charge);";
    executer_dans_page(f.vue, corps.c_str(), g_variant_dict_end(&arguments));
}

void envoyer(Runtime& runtime, FenetresWeb& fenetres, std::optional<std::string> label, std::string nom,
             std::string charge) {
    // The values are moved into the task because it runs later on the main thread; fenetres is
    // captured by reference.
    runtime.poster_main([&fenetres, label = std::move(label), nom = std::move(nom), charge = std::move(charge)] {
        if (label) {
            // If the target window is gone by the time the task runs, the event is dropped without
            // any answer.
            if (const FenetreWeb* f = fenetres.trouver(*label)) livrer(*f, nom, charge);
            return;
        }
        // Every window gets the same serialised payload.
        fenetres.pour_chaque([&](FenetreWeb& f) { livrer(f, nom, charge); });
    });
}

}  // namespace

void EvenementsWeb::emettre(std::string_view nom, const JsonOrdonne& charge) {
    envoyer(m_runtime, m_fenetres, std::nullopt, std::string(nom), ecrire_json(charge));
}

void EvenementsWeb::emettre_vers(std::string_view label, std::string_view nom, const JsonOrdonne& charge) {
    envoyer(m_runtime, m_fenetres, std::string(label), std::string(nom), ecrire_json(charge));
}

}  // namespace pixomare
