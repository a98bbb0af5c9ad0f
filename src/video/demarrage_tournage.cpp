/*
 * Starts a recording in a fixed order: output folder, encoder, engine state, sound thread, render
 * thread, then the screen capture feeding the engine. The engine is shared by the threads, the
 * capture's receiver and the Tournage handle. If the capture cannot start, the handle is
 * abandoned: the stop flag is set, both threads are joined, and the encoder and file are thrown
 * away.
 */
#include "video/demarrage_tournage.hpp"

#include <system_error>

#include "commun/cause_systeme.hpp"
#include "video/abandon_tournage.hpp"
#include "video/horaire_images.hpp"
#include "video/recepteur_images.hpp"
#include "video/rendu.hpp"
#include "video/son_muet.hpp"

namespace pixomare {

LanceurSon lanceur_son_muet() {
    // The settings are ignored; the silent thread gets only the engine and the report promise.
    return [](std::shared_ptr<EtatMoteur> moteur, const Reglages&, std::promise<std::vector<std::string>> rapport) {
        return std::thread(fil_son_muet, std::move(moteur), std::move(rapport));
    };
}

Resultat<TournageDemarre> demarrer_encodeur_et_capture(const LancementTournage& l, MediaTournage& media) {
    const auto dossier = l.chemin.parent_path();
    std::error_code ec;
    // An existing folder is not an error, and failure comes back through `ec` instead of an
    // exception.
    std::filesystem::create_directories(dossier, ec);
    if (ec) return Erreur("Création de " + dossier.string() + " impossible : " + cause_systeme(ec));

    ProfilEncodage profil;
    profil.largeur = l.zone.largeur;
    profil.hauteur = l.zone.hauteur;
    profil.debit_video = debit_video(l.zone.largeur, l.zone.hauteur);
    auto encodeur = media.encodeurs.ouvrir(profil, l.chemin);
    if (!encodeur) return Erreur("Encodeur vidéo impossible à ouvrir : " + encodeur.error());

    auto moteur = std::make_shared<EtatMoteur>();
    moteur->zone = l.zone;
    moteur->horloge_video = l.horloge;
    *moteur->encodeur.verrouiller_malgre_poison() = std::move(*encodeur);

    Tournage tournage;
    tournage.moteur = moteur;
    tournage.chemin = l.chemin;
    tournage.fils.moteur = moteur;

    std::promise<std::vector<std::string>> rapport;
    auto notes_son = rapport.get_future();
    tournage.fils.fils.push_back(media.lancer_son(moteur, l.reglages, std::move(rapport)));
    // This note stays when the sound thread misses attente_son (5000 ms by default) or drops its
    // promise unfulfilled.
    std::vector<std::string> notes{"sans son (périphériques muets)"};
    if (notes_son.wait_for(l.attente_son) == std::future_status::ready) {
        try {
            notes = notes_son.get();
        } catch (const std::future_error&) {
            // The sound thread ended without a word: the note above stays.
        }
    }

    // The render thread starts only once the sound report has arrived or its wait has run out.
    tournage.fils.fils.emplace_back(fil_rendu, moteur);

    ReglagesCaptureVideo capture;
    capture.x_ecran = l.origine_ecran.x;
    capture.y_ecran = l.origine_ecran.y;
    capture.x = l.zone.x;
    capture.y = l.zone.y;
    capture.largeur = l.zone.largeur;
    capture.hauteur = l.zone.hauteur;
    capture.curseur = curseur_par_capture(l.reglages);
    // The receiver holds the engine as well, so captured images reach it directly.
    auto lancee = media.captures.demarrer(capture, std::make_shared<RecepteurImages>(moteur));
    if (!lancee) {
        // The capture is still empty here, so only the threads are stopped and the encoder and
        // file discarded.
        abandonner_enregistrement(std::move(tournage));
        return Erreur("Capture de l'écran impossible à lancer : " + lancee.error());
    }
    tournage.capture = std::move(*lancee);
    return TournageDemarre{std::move(tournage), std::move(notes)};
}

}  // namespace pixomare
