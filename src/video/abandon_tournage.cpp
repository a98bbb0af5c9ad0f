/*
 * Ends a recording without keeping it: the threads are joined before the capture stops, and the
 * encoder is taken from the engine and abandoned before its file is removed.
 */
#include "video/abandon_tournage.hpp"

#include <system_error>

namespace pixomare {

void attendre_fils_et_capture(Tournage& tournage) {
    tournage.fils.attendre();
    if (tournage.capture) tournage.capture->arreter();
}

void jeter_video(EtatMoteur& moteur, const std::filesystem::path& chemin) {
    // The lock leaves the engine holding a null pointer, so a second call finds nothing to
    // abandon.
    std::unique_ptr<EncodeurVideo> encodeur = std::move(*moteur.encodeur.verrouiller_malgre_poison());
    // Closed before the file goes, so nothing writes it again afterwards.
    if (encodeur) encodeur->abandonner();
    std::error_code ignoree;
    // A file that cannot be deleted is silently left in place.
    std::filesystem::remove(chemin, ignoree);
}

void abandonner_enregistrement(Tournage tournage) {
    if (tournage.moteur) tournage.moteur->arret = true;
    attendre_fils_et_capture(tournage);
    if (tournage.moteur) jeter_video(*tournage.moteur, tournage.chemin);
}

}  // namespace pixomare
