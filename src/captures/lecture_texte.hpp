#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "commun/resultat.hpp"
#include "plateforme/lecteur_texte.hpp"

namespace pixomare {

class Application;

// What the worker uses from outside; each empty member means the real one.
struct OutilsLectureTexte {
    // Made when the worker starts and kept warm for the next images.
    std::function<Resultat<std::shared_ptr<LecteurTexte>>()> lecteur;
    // The engines one reading may use at once.
    std::function<uint32_t()> moteurs;
    // Times the announcements.
    std::function<std::chrono::steady_clock::time_point()> horloge;
};

// At set-up, on the main thread: registers the worker's wake channel and
// the warm recogniser; the start-up shortcut registration starts the worker
// afterwards. `enregistrement_en_cours` tells whether a recording runs.
void preparer_lecture_texte(Application& app, std::function<bool()> enregistrement_en_cours = {});

// Starts the text-recognition worker once, on a thread of its own that the
// channel owns (so the set-up never waits for it): it resolves the captures
// folder, reads every capture still without text, newest first, then makes
// one pass per wake-up. Needs the channel registered.
void demarrer_lecture_texte(Application& app, OutilsLectureTexte outils = {});

}  // namespace pixomare
