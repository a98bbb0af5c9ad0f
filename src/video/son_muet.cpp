/*
 * Feeds the encoder silence so that the sound track keeps pace with the filmed picture when no
 * sound source is open. The thread first polls the shared clock, turn by turn, until a start
 * instant is set. It then turns the filmed time (pauses removed, capped at any end time) into a
 * count of sample frames, and sends the missing frames in chunks.
 */
#include "video/son_muet.hpp"

#include <algorithm>
#include <chrono>

#include "commun/saturation.hpp"
#include "video/horaire_images.hpp"

namespace pixomare {
namespace {

constexpr uint32_t FREQUENCE = 48'000;
constexpr std::chrono::milliseconds TOUR{10};

}  // namespace

void fil_son_muet(std::shared_ptr<EtatMoteur> partage, std::promise<std::vector<std::string>> rapport) {
    auto& moteur = *partage;
    // The report is empty and is set before the wait for the start instant.
    rapport.set_value({});
    std::optional<InstantVideo> debut;
    while (!(debut = *moteur.horloge.verrouiller_malgre_poison())) {
        if (moteur.arret) return;
        moteur.horloge_video.attendre(TOUR);
    }
    // A tenth of a second with two values per frame: 2 × 48 000 / 10 = 9 600 values, so 4 800
    // frames per chunk.
    const std::vector<int16_t> silence(2 * FREQUENCE / 10, 0);
    uint64_t envoyees = 0;
    while (!moteur.arret) {
        const auto fin = *moteur.fin.verrouiller_malgre_poison();
        const Pauses pauses = *moteur.pauses.verrouiller_malgre_poison();
        double filme = temps_filme(secondes_depuis(*debut, moteur.horloge_video.maintenant()), pauses);
        if (fin) filme = std::min(filme, *fin);
        // Frames due so far: for example, 2.5 s filmed gives 120 000.
        const uint64_t dues = sature_arrondi<uint64_t>(filme * FREQUENCE);
        while (envoyees < dues) {
            const uint64_t n = std::min<uint64_t>(dues - envoyees, silence.size() / 2);
            Resultat<void> envoi;
            {
                auto encodeur = moteur.encodeur.verrouiller_malgre_poison();
                if (*encodeur) envoi = (*encodeur)->envoyer_son(std::span(silence.data(), 2 * n));
            }
            if (!envoi) {
                noter_erreur_moteur(moteur, "Son : " + envoi.error());
                return;
            }
            envoyees += n;
        }
        // With an end time set, every frame up to it has just been sent, so the thread ends here.
        if (fin) return;
        moteur.horloge_video.attendre(TOUR);
    }
}

}  // namespace pixomare
