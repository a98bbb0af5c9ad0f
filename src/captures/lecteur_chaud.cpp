/*
 * Keeps one text recogniser loaded for every caller and decides how many engines one reading may
 * use. The free functions use the registered LecteurTexteChaud when the application has one.
 * Otherwise they open a recogniser that nobody keeps, or they answer one engine.
 */
#include "captures/lecteur_chaud.hpp"

#include <thread>

#include "contexte/application.hpp"
#include "captures/texte_image.hpp"

namespace pixomare {

LecteurTexteChaud::LecteurTexteChaud(Ouverture ouvrir, std::function<bool()> enregistrement_en_cours)
    : m_ouvrir(std::move(ouvrir)), m_enregistrement_en_cours(std::move(enregistrement_en_cours)) {}

Resultat<std::shared_ptr<LecteurTexte>> LecteurTexteChaud::obtenir() {
    // Held while loading: a second caller waits for this load, not its own.
    std::lock_guard g(m_mutex);
    // When loading fails, PIX_ESSAYER returns before the assignment, so m_lecteur stays empty and
    // the next call tries again.
    if (!m_lecteur) m_lecteur = PIX_ESSAYER(m_ouvrir());
    return m_lecteur;
}

uint32_t LecteurTexteChaud::moteurs() const {
    if (m_enregistrement_en_cours && m_enregistrement_en_cours()) return 1;
    // hardware_concurrency may answer 0; the max keeps at least one engine.
    return std::max(1u, std::thread::hardware_concurrency());
}

Resultat<std::shared_ptr<LecteurTexte>> lecteur_texte_chaud(Application& app) {
    if (auto* chaud = app.etats().essayer<LecteurTexteChaud>()) return chaud->obtenir();
    return PIX_ESSAYER(ouvrir_lecteur_texte(app.environnement()));
}

uint32_t moteurs_lecture_texte(Application& app) {
    if (auto* chaud = app.etats().essayer<LecteurTexteChaud>()) return chaud->moteurs();
    return 1;
}

}  // namespace pixomare
