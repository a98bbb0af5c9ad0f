/*
 * Verifies a minisign signature with libsodium. Both inputs are base64 of whole files; each
 * decoded file is split into lines, and the second line is itself base64 of a record holding a
 * two-letter algorithm tag, an 8-byte key number and the key or signature bytes. The signature is
 * checked over the data, or over its BLAKE2b hash when the tag is "ED", and then the fourth line's
 * global signature is checked over the signature bytes followed by the trusted comment. A key
 * number that differs is reported before any cryptographic check.
 */
#include <sodium.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "commun/base64.hpp"
#include "plateforme/signature.hpp"

namespace pixomare {
namespace {

constexpr size_t TAILLE_NUMERO = 8;
constexpr char PREFIXE_CONFIANCE[] = "trusted comment: ";

Resultat<std::vector<uint8_t>> lire_base64(std::string_view texte, std::string_view quoi) {
    auto octets = decoder_base64(texte);
    if (!octets) return Erreur(std::string(quoi) + " illisible (base64)");
    return octets;
}

// The lines of a key or signature file, without their line ends.
std::vector<std::string_view> lignes(std::string_view texte) {
    std::vector<std::string_view> sortie;
    while (!texte.empty()) {
        const auto fin = texte.find('\n');
        std::string_view l = texte.substr(0, fin);
        if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
        sortie.push_back(l);
        if (fin == std::string_view::npos) break;
        texte.remove_prefix(fin + 1);
    }
    return sortie;
}

struct ClePublique {
    std::array<uint8_t, TAILLE_NUMERO> numero;
    std::array<uint8_t, crypto_sign_PUBLICKEYBYTES> cle;
};

Resultat<ClePublique> lire_cle(std::string_view base64) {
    const auto fichier = PIX_ESSAYER(lire_base64(base64, "clé publique"));
    const auto l = lignes(std::string_view(reinterpret_cast<const char*>(fichier.data()), fichier.size()));
    if (l.size() < 2) return Erreur("clé publique illisible");
    const auto brut = PIX_ESSAYER(lire_base64(l[1], "clé publique"));
    // The record must be exactly 2 + 8 + 32 = 42 bytes and tagged "Ed".
    if (brut.size() != 2 + TAILLE_NUMERO + crypto_sign_PUBLICKEYBYTES || brut[0] != 'E' || brut[1] != 'd')
        return Erreur("clé publique illisible");
    ClePublique c;
    std::memcpy(c.numero.data(), brut.data() + 2, TAILLE_NUMERO);
    std::memcpy(c.cle.data(), brut.data() + 2 + TAILLE_NUMERO, c.cle.size());
    return c;
}

}  // namespace

Resultat<void> verifier_signature_minisign(std::span<const uint8_t> octets, std::string_view signature,
                                           std::string_view cle_publique) {
    // sodium_init returns 1 when already initialised, so only a negative value is a failure.
    if (sodium_init() < 0) return Erreur("libsodium ne s'initialise pas");
    const auto cle = PIX_ESSAYER(lire_cle(cle_publique));

    const auto fichier = PIX_ESSAYER(lire_base64(signature, "signature"));
    const auto l = lignes(std::string_view(reinterpret_cast<const char*>(fichier.data()), fichier.size()));
    // The four lines are the untrusted comment, the signature, the trusted comment and the global
    // signature.
    if (l.size() < 4 || !l[2].starts_with(PREFIXE_CONFIANCE)) return Erreur("signature illisible");
    const auto brut = PIX_ESSAYER(lire_base64(l[1], "signature"));
    // 2 + 8 + 64 = 74 bytes: tag, key number, Ed25519 signature.
    if (brut.size() != 2 + TAILLE_NUMERO + crypto_sign_BYTES) return Erreur("signature illisible");
    const bool prehachee = brut[0] == 'E' && brut[1] == 'D';
    if (!prehachee && !(brut[0] == 'E' && brut[1] == 'd')) return Erreur("signature d'un algorithme inconnu");
    if (std::memcmp(brut.data() + 2, cle.numero.data(), TAILLE_NUMERO) != 0)
        return Erreur("signature faite avec une autre clé que la clé publique");
    const uint8_t* sig = brut.data() + 2 + TAILLE_NUMERO;

    int verdict;
    if (prehachee) {
        std::array<uint8_t, crypto_generichash_BYTES_MAX> empreinte;
        // An unkeyed 64-byte BLAKE2b hash of the whole data is what an "ED" signature covers.
        crypto_generichash(empreinte.data(), empreinte.size(), octets.data(), octets.size(), nullptr, 0);
        verdict = crypto_sign_verify_detached(sig, empreinte.data(), empreinte.size(), cle.cle.data());
    } else {
        verdict = crypto_sign_verify_detached(sig, octets.data(), octets.size(), cle.cle.data());
    }
    if (verdict != 0) return Erreur("signature invalide");

    // The trusted comment is signed together with the signature itself.
    const auto globale = PIX_ESSAYER(lire_base64(l[3], "signature"));
    if (globale.size() != crypto_sign_BYTES) return Erreur("signature illisible");
    // sizeof counts the terminating NUL of the prefix, hence the minus one.
    const std::string_view commentaire = l[2].substr(sizeof(PREFIXE_CONFIANCE) - 1);
    std::vector<uint8_t> couvert(sig, sig + crypto_sign_BYTES);
    couvert.insert(couvert.end(), commentaire.begin(), commentaire.end());
    if (crypto_sign_verify_detached(globale.data(), couvert.data(), couvert.size(), cle.cle.data()) != 0)
        return Erreur("commentaire de confiance de la signature invalide");
    return {};
}

}  // namespace pixomare
