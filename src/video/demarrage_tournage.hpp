#pragma once

#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "plateforme/capture_video.hpp"
#include "plateforme/encodeur_video.hpp"
#include "video/etat_moteur.hpp"
#include "video/etat_video.hpp"
#include "video/reglages.hpp"

namespace pixomare {

// Starts the sound thread of a recording; it reports its notes once, when
// its sources are open.
using LanceurSon =
    std::function<std::thread(std::shared_ptr<EtatMoteur>, const Reglages&, std::promise<std::vector<std::string>>)>;

// What a recording needs of the platform.
struct MediaTournage {
    FabriqueEncodeurs& encodeurs;
    SourceCaptureVideo& captures;
    LanceurSon lancer_son;
};

// A launched recording once its countdown is over.
struct LancementTournage {
    Reglages reglages;
    std::filesystem::path chemin;
    PointBureau origine_ecran;
    ZoneVideo zone;
    HorlogeVideo horloge = horloge_video_systeme();
    // How long the sound thread has to report.
    std::chrono::milliseconds attente_son{5000};
};

struct TournageDemarre {
    Tournage tournage;
    std::vector<std::string> notes;
};

// Opens the encoder, starts the sound and render threads and the screen
// capture whose images reach the engine; the handle and the start notes, or
// the French text of the step that failed (nothing left running then).
Resultat<TournageDemarre> demarrer_encodeur_et_capture(const LancementTournage& lancement, MediaTournage& media);

// The sound thread used until sound sources exist: silence beside the picture.
LanceurSon lanceur_son_muet();

}  // namespace pixomare
