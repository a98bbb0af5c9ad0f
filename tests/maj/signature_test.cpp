// Release signatures: the key tool's files work with minisign, and the
// verifier accepts minisign's signatures and nothing else.
#include <sys/stat.h>

#include "maj/outils_maj.hpp"
#include "plateforme/signature.hpp"

using namespace pixomare;
using namespace pixomare::test;

namespace {

// The view borrows the string's bytes, so it is valid only while `s` lives and stays unchanged.
std::span<const uint8_t> octets(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// Replaces line `n` (0-based) of a decoded signature file.
std::string changer_ligne(const std::string& sig_b64, size_t n, const std::string& ligne) {
    // Decodes the file, splits it on newlines, replaces one line and rejoins with a newline after
    // every line, so the final newline survives re-encoding. at(n) throws if the file has fewer
    // lines.
    gsize taille = 0;
    g_autofree guchar* brut = g_base64_decode(sig_b64.c_str(), &taille);
    std::string texte(reinterpret_cast<const char*>(brut), taille);
    std::vector<std::string> lignes;
    std::stringstream s(texte);
    for (std::string l; std::getline(s, l);) lignes.push_back(l);
    lignes.at(n) = ligne;
    std::string sortie;
    for (const auto& l : lignes) sortie += l + "\n";
    return base64(sortie);
}

}  // namespace

TEST(CleMaj, OutilDonneUneClePubliqueDeMinisignEtUnSecretProtege) {
    DossierTemp d;
    CleDeTest cle(d.chemin());
    // The public setting from the key tool has a fixed length.
    EXPECT_EQ(cle.publique.size(), 152u);

    struct stat infos {};
    ASSERT_EQ(::stat(cle.secrete.c_str(), &infos), 0);
    // The secret file must be readable and writable by its owner only.
    EXPECT_EQ(infos.st_mode & 0777, 0600u);

    // minisign rebuilds the same public key from the secret file.
    executer(d.chemin(), "/usr/bin/minisign", {"-R", "-s", cle.secrete.string(), "-p", (d / "refait.pub").string()});
    const std::string fichier_public = [&] {
        gsize n = 0;
        g_autofree guchar* b = g_base64_decode(cle.publique.c_str(), &n);
        return std::string(reinterpret_cast<const char*>(b), n);
    }();
    // Both files are compared from their first newline onward. This skips the untrusted comment
    // line, so only the key lines must be identical.
    EXPECT_EQ(fichier_public.substr(fichier_public.find('\n')),
              lire_fichier(d / "refait.pub").substr(lire_fichier(d / "refait.pub").find('\n')));

    // An existing secret is never replaced.
    const std::string avant = lire_fichier(cle.secrete);
    // Running the tool on an existing secret path must fail and leave the file's bytes untouched.
    Processus p(PIXOMARE_OUTIL_CLE, {cle.secrete.string()}, {}, d / "encore");
    EXPECT_NE(p.attendre(20s), 0);
    EXPECT_EQ(lire_fichier(cle.secrete), avant);
}

TEST(SignatureMinisign, AccepteLesSignaturesDeMinisignEtRefuseLeReste) {
    DossierTemp d;
    CleDeTest cle(d.chemin()), autre(d.chemin(), "autre");
    // The literal is split so that "\x7F" is not read together with the hex digits "E" and "F"
    // that follow it.
    const std::string contenu =
        "\x7F"
        "ELF version 0.25.0";
    ecrire_fichier(d / "pixomare", contenu);
    // Three signatures of the same file: the default prehashed one, a legacy one, and one made
    // with a different key.
    const std::string prehachee = cle.signer(d / "pixomare");
    const std::string heritee = cle.signer(d / "pixomare", true);
    const std::string d_une_autre = autre.signer(d / "pixomare");

    EXPECT_TRUE(verifier_signature_minisign(octets(contenu), prehachee, cle.publique));
    EXPECT_TRUE(verifier_signature_minisign(octets(contenu), heritee, cle.publique));

    struct Cas {
        const char* quoi;
        std::string contenu, signature, cle;
        std::string erreur;
    };
    std::string modifie = contenu;
    // Flipping the lowest bit of the last byte changes exactly one byte.
    modifie.back() ^= 1;
    const Cas refus[] = {
        {"one byte changed", modifie, prehachee, cle.publique, "signature invalide"},
        {"one byte changed (legacy)", modifie, heritee, cle.publique, "signature invalide"},
        {"bytes cut short", contenu.substr(1), prehachee, cle.publique, "signature invalide"},
        {"another key's signature", contenu, d_une_autre, cle.publique,
         "signature faite avec une autre clé que la clé publique"},
        {"trusted comment changed", contenu, changer_ligne(prehachee, 2, "trusted comment: version 9.9.9"),
         cle.publique, "commentaire de confiance de la signature invalide"},
        {"signature not base64", contenu, "pas du base64 !", cle.publique, "signature illisible (base64)"},
        {"signature file cut", contenu, base64("untrusted comment: x\n"), cle.publique, "signature illisible"},
        {"public key not base64", contenu, prehachee, "%%%", "clé publique illisible (base64)"},
        {"empty public key", contenu, prehachee, "", "clé publique illisible"},
    };
    for (const auto& c : refus) {
        const auto r = verifier_signature_minisign(octets(c.contenu), c.signature, c.cle);
        ASSERT_FALSE(r) << c.quoi;
        EXPECT_EQ(r.error(), c.erreur) << c.quoi;
    }
}
