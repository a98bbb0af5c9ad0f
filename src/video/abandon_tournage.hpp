#pragma once

#include "video/etat_moteur.hpp"

namespace pixomare {

// Waits for the worker threads (sound, then render), then stops the screen
// capture and waits for its thread.
void attendre_fils_et_capture(Tournage& tournage);

// Stops a started recording and keeps nothing: stop flag, threads and
// capture ended, encoder abandoned (no trailer), then the file deleted.
void abandonner_enregistrement(Tournage tournage);

// Abandons the engine's encoder, if it still has one, and deletes the file.
void jeter_video(EtatMoteur& moteur, const std::filesystem::path& chemin);

}  // namespace pixomare
