#include "captures/stockage.hpp"

#include "contexte/app_state.hpp"
#include "contexte/application.hpp"
#include "captures/dossier_captures.hpp"
#include "captures/fichiers_capture.hpp"
#include "captures/formes.hpp"
#include "captures/image_annotee.hpp"
#include "captures/lignes_capture.hpp"
#include "captures/presse_papiers.hpp"
#include "captures/texte.hpp"
#include "commun/texte.hpp"
#include "captures/avis_captures.hpp"

namespace pixomare {

Resultat<VerrouLectureEcriture::GardeLecture> lire_etat_captures(EtatCaptures& etat) {
    auto garde = etat.ecriture.lire();
    if (!garde) return Erreur(ETAT_CAPTURES_INCOHERENT);
    return std::move(*garde);
}

Resultat<CaptureEnregistree> enregistrer_capture(Application& app, NouvelleCapture n) {
    if (!n.image || n.image->largeur == 0 || n.image->hauteur == 0 || n.image->pixels.size() != n.image->octets())
        return Erreur("Capture vide : rien à enregistrer.");
    const auto& image = *n.image;
    const std::string formes = PIX_ESSAYER(valider_formes(n.formes));
    std::shared_ptr<const ImageRgba> a_rendre = n.image;
    if (n.rendu)
        a_rendre =
            std::make_shared<const ImageRgba>(PIX_ESSAYER(decoder_png_base64(*n.rendu, image.largeur, image.hauteur)));

    CaptureEnregistree resultat;
    // The rendered image's PNG, as written: the clipboard's copy.
    OctetsPartages png_rendu;
    {
        // Released before the card and the clipboard copy, which wait on the
        // main thread.
        auto garde = PIX_ESSAYER(lire_etat_captures(app.etat<EtatCaptures>()));
        const auto dossier = PIX_ESSAYER(resoudre_dossier_captures(app));
        const auto instant = Horloge::now();

        // The order after which a crash at any instant can be told apart at
        // start-up (ranger_captures_inachevees): 1. the source image claims
        // its name (complete, renamed exclusively); 2. the rendered and
        // thumbnail images, each complete before it is renamed; 3. the
        // folder is flushed; 4. the row and its full-text row, committed in
        // one transaction. Files without a row are an unfinished store;
        // a row exists only once its three files do.
        const auto png_source = std::make_shared<const std::vector<uint8_t>>(
            PIX_ESSAYER(encoder_png_pour(chemin_capture(dossier, nom_fichier_capture(instant)), image)));
        const auto source = PIX_ESSAYER(creer_fichier_source(dossier, instant, *png_source));
        // Without an annotated image the rendered image is the source: encoded once.
        const bool meme_image = a_rendre == n.image;
        auto ecrit = ecrire_rendu_vignette(dossier, source.fichier, *a_rendre, meme_image ? png_source : nullptr);
        if (!ecrit) {
            effacer_fichiers_capture(dossier, source.fichier);
            return Erreur(ecrit.error());
        }
        png_rendu = std::move(*ecrit);

        Resultat<int64_t> id = Erreur(BASE_INCOHERENTE);
        Resultat<Capture> capture = Erreur(BASE_INCOHERENTE);
        {
            auto base = app.etat<AppState>().base.verrouiller();
            if (base) {
                id = inserer_capture(**base, {source.instant, source.fichier, image.largeur, image.hauteur, n.contexte,
                                              formes, n.texte, std::nullopt});
                if (id) capture = lire_capture_par_id(**base, dossier, *id);
            }
        }
        if (!id) {
            effacer_fichiers_capture(dossier, source.fichier);
            return Erreur(id.error());
        }
        if (!n.texte) reveiller_lecture_texte(app);
        resultat.capture = PIX_ESSAYER(std::move(capture));
    }
    if (n.carte) app.avis().envoyer(AvisCaptureGardee{resultat.capture});

    Resultat<void> copie;
    if (n.texte) {
        if (!rogner(*n.texte).empty()) copie = copier_texte(app, *n.texte);
    } else {
        copie = copier_png(app, std::move(png_rendu));
    }
    if (!copie) resultat.erreur_copie = copie.error();
    return resultat;
}

}  // namespace pixomare
