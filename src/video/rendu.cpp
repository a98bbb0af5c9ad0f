#include "video/rendu.hpp"

#include <chrono>

#include "video/horaire_images.hpp"

namespace pixomare {
namespace {

constexpr std::chrono::milliseconds PAS{2};

// Sleeps one step; false when the recording is being stopped.
bool patienter(EtatMoteur& moteur) {
    moteur.horloge_video.attendre(PAS);
    return !moteur.arret;
}

void noter_retard(EtatMoteur& moteur, double retard_s) {
    const int64_t ns = static_cast<int64_t>(retard_s * 1e9);
    int64_t avant = moteur.retard_max_ns.load();
    while (ns > avant && !moteur.retard_max_ns.compare_exchange_weak(avant, ns)) {
    }
}

}  // namespace

void fil_rendu(std::shared_ptr<EtatMoteur> partage) {
    auto& moteur = *partage;
    if (moteur.arret) return;
    std::optional<InstantVideo> debut;
    while (!(debut = *moteur.horloge.verrouiller_malgre_poison())) {
        if (!patienter(moteur)) return;
    }

    uint64_t n = 0;
    double t = 0.0;
    for (;;) {
        const auto fin = *moteur.fin.verrouiller_malgre_poison();
        if (fin && t >= *fin) return;
        Pauses pauses = *moteur.pauses.verrouiller_malgre_poison();
        const double d = heure_due(t, pauses.intervalles);
        // Once the end is fixed an open pause no longer holds frames back:
        // those still owed fall before the pause began.
        if (pauses.debut_pause && !fin) {
            if (!patienter(moteur)) return;
            continue;
        }
        const double heure = secondes_depuis(*debut, moteur.horloge_video.maintenant());
        if (heure < d) {
            if (!patienter(moteur)) return;
            continue;
        }

        TramePartagee trame = *moteur.image_recente.verrouiller_malgre_poison();
        if (!trame) {
            noter_erreur_moteur(moteur, erreur_image("aucune image copiée"));
            return;
        }
        Resultat<void> envoi;
        {
            auto encodeur = moteur.encodeur.verrouiller_malgre_poison();
            if (*encodeur) envoi = (*encodeur)->envoyer_image(std::move(trame), horodatage_image(n));
        }
        if (!envoi) {
            noter_erreur_moteur(moteur, erreur_image(envoi.error()));
            return;
        }
        // Measured once the encoder took the frame: a full queue shows here.
        noter_retard(moteur, secondes_depuis(*debut, moteur.horloge_video.maintenant()) - d);
        ++moteur.images_envoyees;

        ++n;
        t = static_cast<double>(n) / IMAGES_PAR_SECONDE;
        if (moteur.arret) return;
    }
}

}  // namespace pixomare
