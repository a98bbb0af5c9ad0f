/*
 * Updater ties the HTTPS client to the update settings. creer checks them once; verifier fetches
 * the manifest at the endpoint within the check delay and hands its body to lire_manifeste;
 * telecharger fetches the offered file within the record's delay and returns its bytes only after
 * the minisign check against the configured public key passes.
 */
#include "application/maj/service_maj.hpp"

#include "plateforme/programme.hpp"
#include "plateforme/signature.hpp"

namespace pixomare {

Resultat<Updater> Updater::creer(ClientHttps& client, const ReglagesMaj& reglages, std::string version_courante,
                                 std::chrono::seconds delai) {
    if (!reglages.point_acces.starts_with("https://"))
        return Erreur("adresse de mise à jour non HTTPS : « " + reglages.point_acces + " »");
    if (reglages.cle_publique.empty()) return Erreur("clé publique de mise à jour absente");
    return Updater(client, reglages, std::move(version_courante), delai);
}

Resultat<std::optional<EnregistrementMaj>> Updater::verifier() const {
    const auto reponse = PIX_ESSAYER(m_client->obtenir(m_reglages.point_acces, m_delai));
    // A server may answer "no content" when there is nothing newer.
    if (reponse.statut == 204) return std::optional<EnregistrementMaj>();
    // The body is viewed in place as text, so it has to stay alive through the parse, which
    // happens within this call.
    const std::string_view texte(reinterpret_cast<const char*>(reponse.corps.data()), reponse.corps.size());
    return lire_manifeste(texte, m_version, plateforme_maj());
}

Resultat<std::vector<uint8_t>> Updater::telecharger(const EnregistrementMaj& enregistrement) const {
    auto reponse = PIX_ESSAYER(m_client->obtenir(enregistrement.url, enregistrement.delai));
    // A failed signature returns its error here, so unverified bytes never reach the caller.
    PIX_VERIFIER(verifier_signature_minisign(reponse.corps, enregistrement.signature, m_reglages.cle_publique));
    return std::move(reponse.corps);
}

}  // namespace pixomare
