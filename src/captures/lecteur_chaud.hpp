#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "commun/resultat.hpp"
#include "plateforme/lecteur_texte.hpp"

namespace pixomare {

class Application;

// The warm recogniser shared by the text worker and the zone reading, so
// that neither loads the models again; a managed state registered at set-up.
class LecteurTexteChaud {
public:
    using Ouverture = std::function<Resultat<std::unique_ptr<LecteurTexte>>()>;
    // `enregistrement_en_cours` tells whether a recording runs (empty: never).
    LecteurTexteChaud(Ouverture ouvrir, std::function<bool()> enregistrement_en_cours);

    // Loads it on the first call; a failed load is tried again by the next.
    Resultat<std::shared_ptr<LecteurTexte>> obtenir();
    // The engines one reading may use at once: every core, but one while a
    // recording runs, whose frames must not wait for the processor.
    uint32_t moteurs() const;

private:
    Ouverture m_ouvrir;
    std::function<bool()> m_enregistrement_en_cours;
    std::mutex m_mutex;
    std::shared_ptr<LecteurTexte> m_lecteur;
};

// The shared recogniser, or a new one where none is registered.
Resultat<std::shared_ptr<LecteurTexte>> lecteur_texte_chaud(Application& app);
// What `LecteurTexteChaud::moteurs` says, or one where none is registered.
uint32_t moteurs_lecture_texte(Application& app);

}  // namespace pixomare
