#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "commun/point_bureau.hpp"
#include "commun/resultat.hpp"
#include "commun/temps.hpp"
#include "commun/verrou.hpp"
#include "video/cible.hpp"
#include "video/etat_effets.hpp"
#include "video/etat_moteur.hpp"
#include "video/mesure_niveaux.hpp"
#include "video/reglages.hpp"

namespace pixomare {

enum class OutilVideo { souris, pointeur, crayon };

// A camera that the camera bubble's page reported.
struct Camera {
    std::string id;
    std::string nom;
    bool operator==(const Camera&) const = default;
};

// What the video's captures row will say.
struct InfoCapture {
    std::string ecran;
    std::string fenetre;
    std::string application;
    double echelle = 1.0;
};

// Physical desktop pixels.
struct RectangleVideo {
    int32_t x = 0, y = 0;
    uint32_t largeur = 0, hauteur = 0;
};

// One recording, from its preparation until it is stopped, abandoned or
// replaced. `reglages` present: prepared; absent: launched (counting down
// until `tournage` is stored, then filming).
struct EnregistrementVideo {
    std::optional<Reglages> reglages;
    std::filesystem::path fichier;
    PointBureau origine_ecran;
    // Width and height even, at least 16 each.
    ZoneVideo zone;
    // Kept for the stop: the captures row and the clipboard.
    std::filesystem::path fichier_capture;
    InfoCapture info;
    std::vector<std::string> notes_lancement;
    std::vector<Camera> cameras;
    std::vector<std::string> notes_bulle;
    std::vector<std::string> notes_preparation;
    // Zoom, spotlight and drawing shortcuts, each key joined by " + ".
    std::array<std::string, 3> libelles_raccourcis;
    std::optional<Tournage> tournage;
    std::optional<MesureNiveaux> mesure_niveaux;
    Cible cible;
    Horloge::time_point cree_le;
    uint64_t id = 0;
    // The bar window's corner while it shows its set-up panel, and as the bar.
    PointBureau position_panneau;
    PointBureau position_barre;
    // Window id of the window to give the foreground back to; 0: none.
    uint64_t fenetre_avant = 0;
    RectangleVideo rectangle;
    double echelle = 1.0;
    EffetsPartages effets;
    uint32_t reste = 3;
    OutilVideo outil = OutilVideo::souris;
};

// The recording state: at most one recording. Its lock is used even when
// poisoned; it is held only to read or swap members, never while an event
// is sent, a window is touched, a thread is waited for or a file is written.
struct EtatVideo {
    Verrou<std::optional<EnregistrementVideo>> enregistrement;
    // Source of preparation ids: one atomic step per attempt, outside the lock.
    std::atomic<uint64_t> compteur_preparations{0};
};

enum class PhaseVideo { aucun, prepare, lance };

PhaseVideo phase_video(const std::optional<EnregistrementVideo>& enregistrement);

// The moves between phases. Each is one swap under the lock, so that no
// other operation sees a half-taken recording.

// Stores a prepared recording under a new id. Every attempt uses up an id,
// refused or not; refused while a recording exists.
Resultat<uint64_t> installer_preparation(EtatVideo& etat, EnregistrementVideo preparation);

// What the launch takes from a prepared recording, which becomes launched.
struct PreparationPrise {
    uint64_t id = 0;
    Reglages reglages;
    std::optional<MesureNiveaux> mesure_niveaux;
    std::filesystem::path fichier;
    PointBureau origine_ecran;
    ZoneVideo zone;
    PointBureau position_barre;
    uint64_t fenetre_avant = 0;
};
// "Rien à lancer." without a prepared recording.
Resultat<PreparationPrise> prendre_pour_lancement(EtatVideo& etat);

// The countdown of launched recording `id`; false when it is no longer the
// current one (the caller then gives up).
bool ecrire_reste(EtatVideo& etat, uint64_t id, uint32_t reste);

// Stores the running pipeline into launched recording `id`; false, storing
// nothing, when it is no longer the current one.
bool publier_tournage(EtatVideo& etat, uint64_t id, Tournage tournage, EffetsPartages effets,
                      std::vector<std::string> notes_lancement);

// Takes the recording out, whatever its phase (stop, abandon).
std::optional<EnregistrementVideo> retirer_enregistrement(EtatVideo& etat);
// Takes it out only while prepared (a scene replaces the preparation); a
// launched recording stays.
std::optional<EnregistrementVideo> retirer_preparation(EtatVideo& etat);
// Takes it out only while it is recording `id` (the preparation or the
// launch of that recording failed).
std::optional<EnregistrementVideo> retirer_si_courant(EtatVideo& etat, uint64_t id);

}  // namespace pixomare
