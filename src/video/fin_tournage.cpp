/*
 * Ends a stopped recording in a fixed order. It copies the clock and pauses, gathers the queued
 * mouse events and lets go of the intake, then works out the filmed duration and stores it as the
 * end. It then joins the threads and the capture, finishes the encoder and hands the video over.
 * Nothing filmed, an engine error or a failed finish removes the file and returns a French text.
 * The mouse log, written from the events copied earlier, is the last step before the handover and
 * may silently fail.
 */
#include "video/fin_tournage.hpp"

#include <span>
#include <string>

#include "commun/saturation.hpp"
#include "plateforme/fichier_provisoire.hpp"
#include "video/abandon_tournage.hpp"
#include "video/entrees_effets.hpp"
#include "video/horaire_images.hpp"
#include "video/journal_souris.hpp"

namespace pixomare {
namespace {

// Best effort: the video is stored even without its log.
void ecrire_journal(const std::filesystem::path& chemin, const std::string& texte) {
    auto fichier = FichierProvisoire::creer(chemin);
    if (!fichier) return;
    if (!fichier->ecrire(std::as_bytes(std::span(texte.data(), texte.size())))) return;
    (void)fichier->placer(Placement::remplacer);
}

}  // namespace

Resultat<void> encoder_enregistrement(Tournage tournage, EffetsPartages effets, const EnregistrerVideo& enregistrer) {
    // This copy of the shared pointer keeps the engine record alive after tournage is moved away
    // or released.
    const auto partage = tournage.moteur;
    auto& moteur = *partage;
    const auto horloge = *moteur.horloge.verrouiller_malgre_poison();
    // This copy is what the log uses. The duration below reads the pauses again under their lock.
    const Pauses pauses = *moteur.pauses.verrouiller_malgre_poison();

    std::optional<std::pair<std::vector<EvenementSouris>, InstantVideo>> entrees;
    if (effets) {
        {
            auto e = effets->verrouiller_malgre_poison();
            // Events still queued belong to the log too.
            recueillir_entrees(*e);
            // The log and its zero instant are copied so that the lock can be dropped before the
            // intake ends.
            entrees.emplace(e->journal, e->debut);
        }
        // The last holder's release stops the intake and waits for it.
        effets.reset();
    }

    double duree = 0.0;
    if (horloge) {
        const double k = secondes_depuis(*horloge, moteur.horloge_video.maintenant());
        duree = temps_filme(k, *moteur.pauses.verrouiller_malgre_poison());
    }
    // Written as !(duree > 0.0) so that a NaN duration is also treated as nothing filmed.
    if (!horloge || !(duree > 0.0)) {
        abandonner_enregistrement(std::move(tournage));
        return Erreur("Aucune image n'est arrivée de l'écran : rien n'a été filmé.");
    }

    *moteur.fin.verrouiller_malgre_poison() = duree;
    // The end is stored before the join so that the threads have a point to work up to.
    attendre_fils_et_capture(tournage);

    if (auto erreur = *moteur.derniere_erreur.verrouiller_malgre_poison()) {
        jeter_video(moteur, tournage.chemin);
        return Erreur(*erreur);
    }
    // Moving the encoder out empties the slot, as the record expects once the encoder is finished
    // or abandoned.
    if (auto encodeur = std::move(*moteur.encodeur.verrouiller_malgre_poison())) {
        if (auto r = encodeur->terminer(); !r) {
            encodeur->abandonner();
            std::error_code ignoree;
            std::filesystem::remove(tournage.chemin, ignoree);
            return Erreur("Fin de l'encodage impossible : " + r.error());
        }
    }

    VideoTerminee video;
    // Rounded and saturated; e.g. 12.3456 s gives 12346 ms.
    video.duree_ms = sature_arrondi<int64_t>(duree * 1000.0);
    video.largeur = moteur.zone.largeur;
    video.hauteur = moteur.zone.hauteur;
    video.image = std::move(*moteur.premiere_image.verrouiller_malgre_poison());
    const auto chemin = tournage.chemin;
    const auto zone = moteur.zone;
    { Tournage libere = std::move(tournage); }

    if (entrees) {
        // The rounded duration in ms bounds the log, so the log matches what the video reports.
        const auto evenements = evenements_journal(entrees->first, entrees->second, *horloge, pauses, video.duree_ms);
        ecrire_journal(chemin_journal_souris(chemin), texte_journal_souris(evenements, zone));
    }
    return enregistrer(std::move(video), chemin);
}

}  // namespace pixomare
