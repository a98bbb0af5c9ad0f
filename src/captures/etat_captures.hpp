#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "captures/declencheur.hpp"
#include "captures/ecran_fige.hpp"
#include "commun/ecritures_ordonnees.hpp"
#include "commun/image.hpp"
#include "commun/verrou.hpp"
#include "plateforme/ecran.hpp"

namespace pixomare {

inline constexpr const char* ETAT_CAPTURES_INCOHERENT = "L'état des captures est incohérent.";

// Where a new capture comes from, stored in its row.
struct ProvenanceCapture {
    std::string ecran;
    std::string titre;
    std::string application;
    double echelle = 1.0;
};

// A window offered on the selection overlay.
struct FenetreListee {
    std::string titre;
    int32_t bureau_x = 0, bureau_y = 0;  // clipped top-left, desktop physical pixels
    uint32_t x = 0, y = 0;               // same corner relative to the monitor
    uint32_t largeur = 1, hauteur = 1;
    uint32_t id = 0;  // low 32 bits of the window id
};

// Where the zone last taken lies.
struct RectanglePris {
    int32_t bureau_x = 0, bureau_y = 0;
    uint32_t x = 0, y = 0;
    uint32_t largeur = 0, hauteur = 0;
};

enum class ModeSelection : uint8_t { image = 0, texte = 1, video = 2 };

// One use of the selection overlay.
struct SelectionEnCours {
    std::optional<uint64_t> delai_ms;
    std::optional<int64_t> garde;
    ProvenanceCapture provenance;
    std::vector<FenetreListee> fenetres;
    std::optional<ProvenanceCapture> fenetre_prise;
    std::chrono::steady_clock::time_point ouverture;
    uint64_t premier_plan = 0;  // window id of the foreground window at the opening
    int32_t x = 0, y = 0;
    uint32_t largeur = 0, hauteur = 0;
    std::shared_ptr<const ImageRgba> image;
    std::optional<RectanglePris> rectangle;
    uint32_t dernier_trace = 0;
    ModeSelection mode = ModeSelection::image;
    // The monitor and its windows as they were at the opening (the overlay
    // shows it frozen): the magnifier, the takes, the window list and the
    // whole-monitor capture read it. None: no picture.
    std::shared_ptr<const EcranFige> fige;
};

// One global capture shortcut slot.
struct CaseRaccourci {
    Declencheur declencheur;
    // Why the trigger does not work, when it does not.
    std::optional<std::string> motif;
    // Present exactly while the keyboard combination is registered.
    std::optional<RaccourciEnregistre> raccourci_enregistre;
};

struct TableRaccourcis {
    // principal, secondaire, derniere, texte, video, ecran.
    std::array<CaseRaccourci, 6> cases;
    bool suspendu = false;
    bool dev = false;
};

struct CaptureDifferee {
    // The generation counting down, and the last one handed out.
    std::optional<uint64_t> en_cours;
    uint64_t compteur = 0;
    // The seconds left that the pages should show (none at rest), and a
    // number bumped at each change, so that an emitter can tell whether its
    // event was overtaken.
    std::optional<uint32_t> affiche;
    uint64_t version = 0;
};

// Everything the capture side keeps between two commands, one lock per
// concern. Only the write lock may be held while another is taken.
struct EtatCaptures {
    Verrou<TableRaccourcis> raccourcis;
    Verrou<CaptureDifferee> differee;
    Verrou<std::shared_ptr<std::atomic<bool>>> defilement;
    Verrou<std::optional<SelectionEnCours>> selection;
    Verrou<std::optional<std::chrono::steady_clock::time_point>> derniere_ouverture;
    Verrou<std::filesystem::path> dossier;
    Verrou<std::optional<std::filesystem::path>> dossier_autorise;
    Verrou<std::optional<std::filesystem::path>> videos_autorise;
    // The folder the last folder dialog answered: the only target a move
    // accepts, so no page can send the library somewhere of its own.
    Verrou<std::optional<std::filesystem::path>> dossier_choisi;
    // Stores, edits and deletions read; the folder move and the update write.
    VerrouLectureEcriture ecriture;
    // The title and note of each capture, one writer per capture and field.
    EcrituresOrdonnees textes;
};

}  // namespace pixomare
