#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "commun/json_strict.hpp"
#include "plateforme/evenements.hpp"
#include "video/etat_video.hpp"
#include "video/horloge_video.hpp"

namespace pixomare {

class Application;

enum class PhaseVue { aucun, prepare, decompte, filme, pause };

// What the recording bar shows of the recording state.
struct VueEtatVideo {
    PhaseVue phase = PhaseVue::aucun;
    uint32_t reste = 0;
    uint64_t actifMs = 0;
    std::optional<std::string> avertissement;
    NiveauxSon niveaux;
    std::vector<std::string> notes;
    std::vector<Camera> cameras;
    std::optional<Cible> cible;
    bool zoom = false;
    bool projecteur = false;
    OutilVideo outil = OutilVideo::souris;
    std::array<std::string, 3> raccourcisEffets;
};

// From 55 minutes of active time the bar warns of the stop at one hour.
inline constexpr uint64_t SEUIL_AVERTISSEMENT_MS = 3'300'000;

// The view when there is no recording.
VueEtatVideo vue_aucun();

// The view of a present recording. The caller holds the recording state's
// lock; the inner locks are taken one after the other, each for a copy.
VueEtatVideo instantane_etat_video(const EnregistrementVideo& enregistrement, InstantVideo maintenant);

// The view as the bar and `video_etat` receive it: twelve keys in a fixed
// order, compact.
JsonOrdonne vue_etat_video_json(const VueEtatVideo& vue);
std::string serialiser_etat_video(const VueEtatVideo& vue);

// The view of the current state, built under the state's lock.
VueEtatVideo vue_etat_courante(EtatVideo& etat, InstantVideo maintenant);

// Sends the current view as `video://etat` to the window `video-barre`
// (nothing when it does not exist). The lock is released before sending.
void emettre_etat_video(EtatVideo& etat, Evenements& evenements, InstantVideo maintenant);
void emettre_etat_video(Application& app);

// The registered clock of the recordings, or the system's.
HorlogeVideo horloge_video(Application& app);

}  // namespace pixomare
