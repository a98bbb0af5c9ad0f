// Makes the Ed25519 key pair that signs release files.
//
//   pixomare_cle_maj FICHIER_SECRET
//
// Writes the secret key to FICHIER_SECRET (created, never replaced, mode
// 0600) as an unencrypted minisign secret-key file, so that `minisign -S -s
// FICHIER_SECRET -m FICHIER` signs releases with it; prints on standard
// output the program's public-key setting: the base64 of the minisign
// public-key file. Keep the secret key outside the repository.
#include <fcntl.h>
#include <sodium.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string base64(const unsigned char* octets, size_t taille) {
    std::string texte(sodium_base64_ENCODED_LEN(taille, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(texte.data(), texte.size(), octets, taille, sodium_base64_VARIANT_ORIGINAL);
    texte.resize(std::strlen(texte.c_str()));
    return texte;
}

std::string hex_numero(const unsigned char* numero) {
    uint64_t n = 0;
    for (int i = 7; i >= 0; --i) n = (n << 8) | numero[i];
    char texte[17];
    std::snprintf(texte, sizeof texte, "%016" PRIX64, n);
    return texte;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage : %s FICHIER_SECRET\n", argv[0]);
        return 2;
    }
    if (sodium_init() < 0) {
        std::fprintf(stderr, "libsodium ne s'initialise pas\n");
        return 1;
    }
    unsigned char pk[crypto_sign_PUBLICKEYBYTES];
    unsigned char sk[crypto_sign_SECRETKEYBYTES];
    unsigned char numero[8];
    crypto_sign_keypair(pk, sk);
    randombytes_buf(numero, sizeof numero);

    // sig_alg, kdf_alg (none), chk_alg, salt, opslimit, memlimit, key id,
    // secret key, checksum of (sig_alg, key id, secret key).
    std::vector<unsigned char> secret;
    secret.insert(secret.end(), {'E', 'd', 0, 0, 'B', '2'});
    secret.resize(secret.size() + 32 + 8 + 8, 0);
    secret.insert(secret.end(), numero, numero + 8);
    secret.insert(secret.end(), sk, sk + sizeof sk);
    unsigned char controle[crypto_generichash_BYTES];
    crypto_generichash_state etat;
    crypto_generichash_init(&etat, nullptr, 0, sizeof controle);
    crypto_generichash_update(&etat, reinterpret_cast<const unsigned char*>("Ed"), 2);
    crypto_generichash_update(&etat, numero, sizeof numero);
    crypto_generichash_update(&etat, sk, sizeof sk);
    crypto_generichash_final(&etat, controle, sizeof controle);
    secret.insert(secret.end(), controle, controle + sizeof controle);

    const std::string texte_secret = "untrusted comment: minisign secret key " + hex_numero(numero) + "\n" +
                                     base64(secret.data(), secret.size()) + "\n";
    sodium_memzero(sk, sizeof sk);
    sodium_memzero(secret.data(), secret.size());

    const int fd = ::open(argv[1], O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "%s : %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    const bool ecrit =
        ::write(fd, texte_secret.data(), texte_secret.size()) == static_cast<ssize_t>(texte_secret.size());
    if (!ecrit || ::fsync(fd) != 0 || ::close(fd) != 0) {
        std::fprintf(stderr, "%s : %s\n", argv[1], std::strerror(errno));
        ::unlink(argv[1]);
        return 1;
    }

    std::vector<unsigned char> publique{'E', 'd'};
    publique.insert(publique.end(), numero, numero + 8);
    publique.insert(publique.end(), pk, pk + sizeof pk);
    const std::string fichier_public = "untrusted comment: minisign public key: " + hex_numero(numero) + "\n" +
                                       base64(publique.data(), publique.size()) + "\n";
    std::printf("%s\n",
                base64(reinterpret_cast<const unsigned char*>(fichier_public.data()), fichier_public.size()).c_str());
    return 0;
}
