/*
 * Reads the engine record of a recording. It works out the filmed time with pauses taken out,
 * keeps only the first engine error and raises the stop flag with it, and joins a recording's
 * worker threads. duree_active_ms takes the clock lock and then the pause lock, one after the
 * other and never both at once, because the clock guard ends with its own statement. FilsTournage
 * raises the engine's stop flag before it joins whenever a thread is still joinable, both when it
 * is destroyed and when a move overwrites it.
 */
#include "video/etat_moteur.hpp"

#include <chrono>

#include "commun/saturation.hpp"

namespace pixomare {

uint64_t duree_active_ms(const Tournage& tournage, InstantVideo maintenant) {
    if (!tournage.moteur) return 0;
    auto& moteur = *tournage.moteur;
    const auto debut = *moteur.horloge.verrouiller_malgre_poison();
    if (!debut) return 0;
    double maintenant_s = 0.0;
    if (maintenant > *debut) {
        const auto ecart = std::chrono::duration_cast<std::chrono::nanoseconds>(maintenant - *debut).count();
        // Whole seconds and the remainder are converted apart so that the double keeps the
        // nanoseconds of a long span; e.g. 3 500 000 000 ns gives 3 + 0.5 = 3.5 s.
        maintenant_s = static_cast<double>(ecart / 1'000'000'000) + static_cast<double>(ecart % 1'000'000'000) / 1e9;
    }
    double h = maintenant_s;
    double en_pause = 0.0;
    {
        auto pauses = moteur.pauses.verrouiller_malgre_poison();
        // An open pause begun at or before now wins. Otherwise an ended pause that holds now
        // freezes the time at its start.
        if (pauses->debut_pause && *pauses->debut_pause <= maintenant_s) {
            h = *pauses->debut_pause;
        } else {
            for (const auto& [s, e] : pauses->intervalles) {
                if (s <= maintenant_s && maintenant_s < e) {
                    h = s;
                    break;
                }
            }
        }
        // Only pauses that end at or before the freeze point are subtracted; e.g. now 10 s with
        // pauses (2,4) and (6,7) gives h = 10 and en_pause = 3, so 7000 ms.
        for (const auto& [s, e] : pauses->intervalles)
            if (e <= h) en_pause += e - s;
    }
    return sature_tronque<uint64_t>((h - en_pause) * 1000.0);
}

void noter_erreur_moteur(EtatMoteur& moteur, std::string texte) {
    {
        auto erreur = moteur.derniere_erreur.verrouiller_malgre_poison();
        if (!*erreur) *erreur = std::move(texte);
    }
    // The flag is raised even when the text is dropped, so every error stops the threads.
    moteur.arret = true;
}

void FilsTournage::attendre() {
    for (auto& f : fils)
        if (f.joinable()) f.join();
}

FilsTournage::~FilsTournage() { finir(); }

void FilsTournage::finir() {
    bool restants = false;
    // With nothing left to join, the stop flag is not raised, so a handle whose threads were
    // already waited for leaves the engine untouched.
    for (auto& f : fils) restants = restants || f.joinable();
    if (!restants) return;
    if (moteur) moteur->arret = true;
    attendre();
}

FilsTournage& FilsTournage::operator=(FilsTournage&& autre) {
    if (this == &autre) return *this;
    // The threads held now are stopped and joined first, because assigning over a joinable
    // std::thread ends the process.
    finir();
    moteur = std::move(autre.moteur);
    fils = std::move(autre.fils);
    return *this;
}

}  // namespace pixomare
