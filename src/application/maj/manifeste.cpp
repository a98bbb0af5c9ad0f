/*
 * Turns a manifest's text into the update offered for one platform, or none. lire_manifeste reads
 * the whole text as strict JSON and compares the offered version with the running one through
 * lire_version and comparer_versions. Only when the offer is strictly newer does it look up the
 * platform entry, whose signature and url are both required. Notes are kept only when they are
 * text. texte_requis builds each missing-field error, with `ou` naming the platform where one
 * applies.
 */
#include "application/maj/manifeste.hpp"

#include "application/maj/version.hpp"
#include "commun/json_strict.hpp"

namespace pixomare {
namespace {

// A missing key and a non-string value give the same error; for a platform p, a missing "url"
// reads "manifeste sans texte « url » pour p".
Resultat<std::string> texte_requis(const Json& objet, const char* cle, std::string_view ou) {
    const auto it = objet.find(cle);
    if (it == objet.end() || !it->is_string())
        return Erreur("manifeste sans texte « " + std::string(cle) + " »" + std::string(ou));
    return it->get<std::string>();
}

}  // namespace

Resultat<std::optional<EnregistrementMaj>> lire_manifeste(std::string_view texte, std::string_view version_courante,
                                                          std::string_view plateforme) {
    auto json = lire_json_strict(texte);
    if (!json) return Erreur("manifeste illisible : " + json.error());
    if (!json->is_object()) return Erreur("manifeste illisible : un objet est attendu");

    const auto version = PIX_ESSAYER(texte_requis(*json, "version", ""));
    const auto offerte = PIX_ESSAYER(lire_version(version));
    const auto courante = PIX_ESSAYER(lire_version(version_courante));
    // Equal versions count as nothing new, so a manifest that republishes the running version
    // gives an empty optional before its platforms are looked at.
    if (comparer_versions(offerte, courante) <= 0) return std::optional<EnregistrementMaj>();

    EnregistrementMaj e;
    e.version = version;
    if (const auto notes = json->find("notes"); notes != json->end() && notes->is_string())
        e.notes = notes->get<std::string>();
    const auto plateformes = json->find("platforms");
    if (plateformes == json->end() || !plateformes->is_object()) return Erreur("manifeste sans « platforms »");
    const auto entree = plateformes->find(std::string(plateforme));
    if (entree == plateformes->end() || !entree->is_object())
        return Erreur("la version " + version + " n'existe pas pour " + std::string(plateforme));
    const std::string ou = " pour " + std::string(plateforme);
    e.signature = PIX_ESSAYER(texte_requis(*entree, "signature", ou));
    e.url = PIX_ESSAYER(texte_requis(*entree, "url", ou));
    return std::optional<EnregistrementMaj>(std::move(e));
}

}  // namespace pixomare
