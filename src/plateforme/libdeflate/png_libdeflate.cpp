#include <libdeflate.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <thread>
#include <vector>

#include "plateforme/libdeflate/raccord_deflate.hpp"
#include "plateforme/png.hpp"

// The PNG writer: rows filtered by a cheap per-row choice, bands of rows
// compressed on several threads by libdeflate and joined into the one zlib
// stream the format wants.

namespace pixomare {
namespace {

constexpr const char* MEMOIRE = "mémoire insuffisante";
// libdeflate's fastest level compresses screens about as well as zlib's
// level 6, several times faster.
constexpr int NIVEAU = 1;
// Below this much filtered data per band, a thread costs more than it saves.
constexpr uint64_t OCTETS_PAR_BANDE = 512 * 1024;
constexpr uint32_t BANDES_MAX = 16;
constexpr size_t OCTETS_PAR_MORCEAU = 256 * 1024;
constexpr uint32_t ADLER_BASE = 65521;
constexpr uint64_t CHUNK_MAX = 1ull << 30;

// Written without branches so that the compiler vectorises the row loop.
inline uint8_t paeth(uint8_t a, uint8_t b, uint8_t c) {
    const int16_t pa = static_cast<int16_t>(std::abs(b - c)), pb = static_cast<int16_t>(std::abs(a - c)),
                  pc = static_cast<int16_t>(std::abs(a + b - 2 * c));
    const uint8_t bc = pb <= pc ? b : c;
    return (pa <= pb && pa <= pc) ? a : bc;
}

// Sum of the filtered bytes read as signed values: the usual estimate of
// how well a row will compress.
uint64_t cout_ligne(const uint8_t* f, size_t n) {
    uint64_t s = 0;
    for (size_t i = 0; i < n; ++i) s += static_cast<uint64_t>(f[i] < 128 ? f[i] : 256 - f[i]);
    return s;
}

// Writes the filter byte and the filtered row to sortie; candidats holds
// 3 rows of n bytes of scratch space.
void filtrer_ligne(const uint8_t* ligne, const uint8_t* precedente, size_t n, uint8_t* sortie, uint8_t* candidats) {
    uint8_t* sub = candidats;
    uint8_t* up = candidats + n;
    uint8_t* pae = candidats + 2 * n;
    for (size_t i = 0; i < 4 && i < n; ++i) {
        sub[i] = ligne[i];
        up[i] = static_cast<uint8_t>(ligne[i] - (precedente ? precedente[i] : 0));
        pae[i] = static_cast<uint8_t>(ligne[i] - (precedente ? precedente[i] : 0));
    }
    for (size_t i = 4; i < n; ++i) sub[i] = static_cast<uint8_t>(ligne[i] - ligne[i - 4]);
    if (precedente) {
        for (size_t i = 4; i < n; ++i) up[i] = static_cast<uint8_t>(ligne[i] - precedente[i]);
        for (size_t i = 4; i < n; ++i)
            pae[i] = static_cast<uint8_t>(ligne[i] - paeth(ligne[i - 4], precedente[i], precedente[i - 4]));
    }
    // Without a row above, up is none and Paeth is sub: only none and sub.
    struct Choix {
        uint8_t type;
        const uint8_t* octets;
    };
    Choix choix[4] = {{0, ligne}, {1, sub}, {2, up}, {4, pae}};
    const int nombre = precedente ? 4 : 2;
    int meilleur = 0;
    uint64_t meilleur_cout = std::numeric_limits<uint64_t>::max();
    for (int k = 0; k < nombre; ++k) {
        const uint64_t c = cout_ligne(choix[k].octets, n);
        if (c < meilleur_cout) meilleur_cout = c, meilleur = k;
    }
    sortie[0] = choix[meilleur].type;
    std::memcpy(sortie + 1, choix[meilleur].octets, n);
}

uint32_t joindre_adler(uint32_t a1, uint32_t a2, uint64_t longueur2) {
    const uint64_t s1 = a1 & 0xFFFF, t1 = a1 >> 16, s2 = a2 & 0xFFFF, t2 = a2 >> 16;
    const uint64_t s = (s1 + s2 + ADLER_BASE - 1) % ADLER_BASE;
    const uint64_t t = (t1 + t2 + (longueur2 % ADLER_BASE) * ((s1 + ADLER_BASE - 1) % ADLER_BASE)) % ADLER_BASE;
    return static_cast<uint32_t>(s | (t << 16));
}

struct Bande {
    uint32_t premiere = 0, fin = 0;  // rows [premiere, fin)
    bool derniere = false;
    std::vector<uint8_t> compresse;
    uint32_t adler = 1;
    uint64_t octets_filtres = 0;
    bool echec = false;
};

struct Compresseur {
    libdeflate_compressor* c = libdeflate_alloc_compressor(NIVEAU);
    ~Compresseur() {
        if (c) libdeflate_free_compressor(c);
    }
};

// A band is filtered and compressed a few rows at a time, each piece its
// own deflate stream joined to the next: the buffers stay small and warm,
// where a whole band's would cost a page fault every 4 KiB.
void compresser_bande(const ImageRgba& image, Bande& b) {
    try {
        const size_t n = 4ull * image.largeur;
        const size_t ligne_filtree = n + 1;
        const uint32_t lignes_morceau = static_cast<uint32_t>(std::max<size_t>(1, OCTETS_PAR_MORCEAU / ligne_filtree));
        b.octets_filtres = static_cast<uint64_t>(b.fin - b.premiere) * ligne_filtree;
        Compresseur c;
        if (!c.c) {
            b.echec = true;
            return;
        }
        const size_t max_filtre = std::min<size_t>(b.fin - b.premiere, lignes_morceau) * ligne_filtree;
        const size_t borne = libdeflate_deflate_compress_bound(c.c, max_filtre) + RACCORD_MARGE;
        std::unique_ptr<uint8_t[]> filtre(new uint8_t[max_filtre]);
        std::unique_ptr<uint8_t[]> sortie(new uint8_t[borne]);
        std::vector<uint8_t> candidats(3 * n);
        b.compresse.reserve(static_cast<size_t>(b.octets_filtres / 8));
        for (uint32_t debut = b.premiere; debut < b.fin; debut += lignes_morceau) {
            const uint32_t fin = static_cast<uint32_t>(std::min<uint64_t>(b.fin, uint64_t{debut} + lignes_morceau));
            for (uint32_t y = debut; y < fin; ++y) {
                const uint8_t* ligne = image.pixels.data() + static_cast<size_t>(y) * n;
                filtrer_ligne(ligne, y ? ligne - n : nullptr, n,
                              filtre.get() + static_cast<size_t>(y - debut) * ligne_filtree, candidats.data());
            }
            const size_t n_filtre = static_cast<size_t>(fin - debut) * ligne_filtree;
            b.adler = debut == b.premiere
                          ? libdeflate_adler32(1, filtre.get(), n_filtre)
                          : joindre_adler(b.adler, libdeflate_adler32(1, filtre.get(), n_filtre), n_filtre);
            size_t taille = libdeflate_deflate_compress(c.c, filtre.get(), n_filtre, sortie.get(), borne);
            if (taille == 0) {
                b.echec = true;
                return;
            }
            if (!(b.derniere && fin == b.fin)) {
                const auto raccorde = rendre_raccordable(sortie.get(), taille);
                if (!raccorde) {
                    b.echec = true;
                    return;
                }
                taille = *raccorde;
            }
            b.compresse.insert(b.compresse.end(), sortie.get(), sortie.get() + taille);
        }
    } catch (const std::bad_alloc&) {
        b.echec = true;
    } catch (const std::length_error&) {
        b.echec = true;
    }
}

void ajouter_u32(std::vector<uint8_t>& o, uint32_t v) {
    const uint8_t b[4] = {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                          static_cast<uint8_t>(v)};
    o.insert(o.end(), b, b + 4);
}

// One chunk from its type and the pieces of its data.
void ajouter_chunk(std::vector<uint8_t>& o, const char type[4],
                   std::initializer_list<std::span<const uint8_t>> morceaux) {
    uint64_t longueur = 0;
    for (auto m : morceaux) longueur += m.size();
    ajouter_u32(o, static_cast<uint32_t>(longueur));
    const size_t debut = o.size();
    o.insert(o.end(), type, type + 4);
    for (auto m : morceaux) o.insert(o.end(), m.begin(), m.end());
    ajouter_u32(o, libdeflate_crc32(0, o.data() + debut, o.size() - debut));
}

}  // namespace

Resultat<std::vector<uint8_t>> encoder_png_en_bandes(const ImageRgba& image, uint32_t bandes) {
    if (image.largeur == 0 || image.hauteur == 0) return Erreur("image vide");
    if (image.largeur > 0x7fffffff || image.hauteur > 0x7fffffff) return Erreur("image trop grande pour le format PNG");
    if (image.pixels.size() != image.octets()) return Erreur("image incohérente");
    if (image.octets() > std::numeric_limits<size_t>::max() / 4) return Erreur(MEMOIRE);
    bandes = std::clamp<uint32_t>(bandes, 1, std::min(image.hauteur, BANDES_MAX));

    std::vector<Bande> b;
    try {
        b.resize(bandes);
    } catch (const std::bad_alloc&) {
        return Erreur(MEMOIRE);
    }
    for (uint32_t k = 0; k < bandes; ++k) {
        b[k].premiere = static_cast<uint32_t>(static_cast<uint64_t>(image.hauteur) * k / bandes);
        b[k].fin = static_cast<uint32_t>(static_cast<uint64_t>(image.hauteur) * (k + 1) / bandes);
        b[k].derniere = k + 1 == bandes;
    }
    {
        std::vector<std::jthread> fils;
        for (uint32_t k = 1; k < bandes; ++k) {
            try {
                fils.emplace_back([&image, &bande = b[k]] { compresser_bande(image, bande); });
            } catch (const std::exception&) {
                compresser_bande(image, b[k]);  // no thread to be had: here, then
            }
        }
        compresser_bande(image, b[0]);
    }
    for (const auto& bande : b)
        if (bande.echec) return Erreur(MEMOIRE);

    uint32_t adler = b[0].adler;
    uint64_t total = 0;
    for (size_t k = 1; k < b.size(); ++k) adler = joindre_adler(adler, b[k].adler, b[k].octets_filtres);
    for (const auto& bande : b) total += bande.compresse.size() + 12 * (1 + bande.compresse.size() / CHUNK_MAX);

    std::vector<uint8_t> o;
    try {
        o.reserve(static_cast<size_t>(total + 8 + 25 + 12 + 6 + 12));
        static constexpr uint8_t SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        o.insert(o.end(), SIGNATURE, SIGNATURE + 8);
        uint8_t ihdr[13] = {};
        for (int k = 0; k < 4; ++k) {
            ihdr[k] = static_cast<uint8_t>(image.largeur >> (24 - 8 * k));
            ihdr[4 + k] = static_cast<uint8_t>(image.hauteur >> (24 - 8 * k));
        }
        ihdr[8] = 8;  // bit depth
        ihdr[9] = 6;  // RGBA
        ajouter_chunk(o, "IHDR", {std::span<const uint8_t>(ihdr)});
        // The zlib header (deflate, 32 KiB window, fastest) and its trailer
        // travel in the first and last IDAT chunks.
        static constexpr uint8_t ZLIB[2] = {0x78, 0x01};
        uint8_t fin_zlib[4] = {static_cast<uint8_t>(adler >> 24), static_cast<uint8_t>(adler >> 16),
                               static_cast<uint8_t>(adler >> 8), static_cast<uint8_t>(adler)};
        for (size_t k = 0; k < b.size(); ++k) {
            std::span<const uint8_t> reste(b[k].compresse);
            bool premier = k == 0;
            do {
                const auto morceau = reste.first(static_cast<size_t>(std::min<uint64_t>(reste.size(), CHUNK_MAX)));
                reste = reste.subspan(morceau.size());
                const bool dernier = k + 1 == b.size() && reste.empty();
                ajouter_chunk(o, "IDAT",
                              {premier ? std::span<const uint8_t>(ZLIB) : std::span<const uint8_t>(), morceau,
                               dernier ? std::span<const uint8_t>(fin_zlib) : std::span<const uint8_t>()});
                premier = false;
            } while (!reste.empty());
        }
        ajouter_chunk(o, "IEND", {});
    } catch (const std::bad_alloc&) {
        return Erreur(MEMOIRE);
    } catch (const std::length_error&) {
        return Erreur(MEMOIRE);
    }
    return o;
}

Resultat<std::vector<uint8_t>> encoder_png(const ImageRgba& image) {
    const uint64_t coeurs = std::max(1u, std::thread::hardware_concurrency());
    const uint64_t selon_taille = std::max<uint64_t>(1, image.octets() / OCTETS_PAR_BANDE);
    return encoder_png_en_bandes(image, static_cast<uint32_t>(std::min({coeurs, selon_taille, uint64_t{BANDES_MAX}})));
}

}  // namespace pixomare
