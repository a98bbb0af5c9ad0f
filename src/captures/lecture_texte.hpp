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
    // Made when the first image is read and kept warm for the next ones.
    std::function<Resultat<std::unique_ptr<LecteurTexte>>()> lecteur;
    // Times the announcements.
    std::function<std::chrono::steady_clock::time_point()> horloge;
};

// At set-up, on the main thread: registers the worker's wake channel; the
// start-up shortcut registration starts the worker afterwards.
void preparer_lecture_texte(Application& app);

// Starts the text-recognition worker once, on a thread of its own that the
// channel owns (so the set-up never waits for it): it resolves the captures
// folder, reads every capture still without text, newest first, then makes
// one pass per wake-up. Needs the channel registered.
void demarrer_lecture_texte(Application& app, OutilsLectureTexte outils = {});

}  // namespace pixomare
