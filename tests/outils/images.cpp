/*
 * Builds test pictures and PNG bytes without the codec under test: pattern and solid RGBA images,
 * a base64 encoder, a PNG writer assembled by hand with zlib's compress and crc32, and a lister
 * that walks a PNG's length-prefixed chunks. The writer frames each chunk as its length, type,
 * data and a CRC over type plus data.
 */
#include "outils/images.hpp"

#include <zlib.h>

#include <fstream>
#include <iterator>

namespace pixomare::test {
namespace {

void ecrire_u32(std::vector<uint8_t>& v, uint32_t n) {
    // Big-endian, as PNG requires: 0x01020304 is pushed as 01, 02, 03, 04.
    for (int d = 24; d >= 0; d -= 8) v.push_back(static_cast<uint8_t>(n >> d));
}

void morceau(std::vector<uint8_t>& v, const char* type, const std::vector<uint8_t>& donnees) {
    ecrire_u32(v, static_cast<uint32_t>(donnees.size()));
    std::vector<uint8_t> corps(type, type + 4);
    corps.insert(corps.end(), donnees.begin(), donnees.end());
    v.insert(v.end(), corps.begin(), corps.end());
    // The CRC covers the four type bytes and the data, not the length.
    ecrire_u32(v, static_cast<uint32_t>(crc32(0, corps.data(), static_cast<uInt>(corps.size()))));
}

}  // namespace

ImageRgba image_motif(uint32_t largeur, uint32_t hauteur, uint32_t graine) {
    // 4ull keeps the size product in 64 bits so it does not wrap in 32-bit arithmetic.
    ImageRgba i{largeur, hauteur, std::vector<uint8_t>(4ull * largeur * hauteur)};
    for (uint32_t y = 0; y < hauteur; ++y)
        for (uint32_t x = 0; x < largeur; ++x) {
            uint8_t* p = &i.pixels[4ull * (static_cast<uint64_t>(y) * largeur + x)];
            p[0] = static_cast<uint8_t>(x * 7 + y * 3 + graine);
            p[1] = static_cast<uint8_t>(x * 13 + y * 29 + graine * 5);
            p[2] = static_cast<uint8_t>((x ^ y) + graine * 11);
            // Alpha cycles through 255, 215 and 175 along diagonals so transparency varies too;
            // the colour channels wrap modulo 256 through the cast.
            p[3] = static_cast<uint8_t>(255 - ((x + y) % 3) * 40);
        }
    return i;
}

ImageRgba image_unie(uint32_t largeur, uint32_t hauteur, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    ImageRgba i{largeur, hauteur, std::vector<uint8_t>(4ull * largeur * hauteur)};
    for (uint64_t k = 0; k < 4ull * largeur * hauteur; k += 4) {
        i.pixels[k] = r, i.pixels[k + 1] = g, i.pixels[k + 2] = b, i.pixels[k + 3] = a;
    }
    return i;
}

std::string base64(std::string_view o) {
    static const char* A = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string s;
    size_t i = 0;
    // Each full group of three bytes becomes four characters of six bits each; for example "Man"
    // packs to 0x4D616E and gives "TWFu".
    for (; i + 3 <= o.size(); i += 3) {
        const uint32_t b = (uint8_t(o[i]) << 16) | (uint8_t(o[i + 1]) << 8) | uint8_t(o[i + 2]);
        s += A[b >> 18], s += A[(b >> 12) & 63], s += A[(b >> 6) & 63], s += A[b & 63];
    }
    // A leftover byte yields two characters and "==", two leftover bytes yield three characters
    // and "="; an empty input gives an empty string.
    if (o.size() - i == 1) {
        const uint32_t b = uint8_t(o[i]) << 16;
        s += A[b >> 18], s += A[(b >> 12) & 63], s += "==";
    } else if (o.size() - i == 2) {
        const uint32_t b = (uint8_t(o[i]) << 16) | (uint8_t(o[i + 1]) << 8);
        s += A[b >> 18], s += A[(b >> 12) & 63], s += A[(b >> 6) & 63], s += '=';
    }
    return s;
}

std::string base64(const std::vector<uint8_t>& octets) {
    return base64(std::string_view(reinterpret_cast<const char*>(octets.data()), octets.size()));
}

std::vector<uint8_t> png_a_la_main(uint32_t largeur, uint32_t hauteur, int profondeur, int type_couleur,
                                   const std::vector<uint8_t>& lignes_brutes, const std::vector<uint8_t>& palette,
                                   const std::vector<uint8_t>& trns) {
    std::vector<uint8_t> v = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> entete;
    ecrire_u32(entete, largeur);
    ecrire_u32(entete, hauteur);
    // The compression, filter and interlace method bytes are all 0.
    entete.insert(entete.end(), {static_cast<uint8_t>(profondeur), static_cast<uint8_t>(type_couleur), 0, 0, 0});
    morceau(v, "IHDR", entete);
    if (!palette.empty()) morceau(v, "PLTE", palette);
    if (!trns.empty()) morceau(v, "tRNS", trns);
    // Each row gets the filter byte 0 (none).
    const size_t par_ligne = lignes_brutes.size() / hauteur;
    std::vector<uint8_t> filtre;
    // Rows are sliced evenly, so lignes_brutes must hold hauteur rows of equal length.
    for (uint32_t y = 0; y < hauteur; ++y) {
        filtre.push_back(0);
        filtre.insert(filtre.end(), lignes_brutes.begin() + y * par_ligne, lignes_brutes.begin() + (y + 1) * par_ligne);
    }
    // compressBound sizes the buffer for the worst case; compress then sets taille to the real
    // length, which the resize keeps.
    uLongf taille = compressBound(static_cast<uLong>(filtre.size()));
    std::vector<uint8_t> z(taille);
    compress(z.data(), &taille, filtre.data(), static_cast<uLong>(filtre.size()));
    z.resize(taille);
    morceau(v, "IDAT", z);
    morceau(v, "IEND", {});
    return v;
}

std::vector<std::string> morceaux_png(const std::vector<uint8_t>& o) {
    std::vector<std::string> types;
    // The 8-byte signature is skipped, and the walk stops once fewer than 12 bytes (length, type,
    // CRC) remain; CRCs are not checked.
    for (size_t i = 8; i + 12 <= o.size();) {
        const uint32_t n = (uint32_t(o[i]) << 24) | (uint32_t(o[i + 1]) << 16) | (uint32_t(o[i + 2]) << 8) | o[i + 3];
        types.emplace_back(reinterpret_cast<const char*>(&o[i + 4]), 4);
        // Steps over the 4-byte length, the 4-byte type, n data bytes and the 4-byte CRC.
        i += 12ull + n;
    }
    return types;
}

std::vector<uint8_t> lire_octets(const std::filesystem::path& chemin) {
    std::ifstream f(chemin, std::ios::binary);
    // A missing or unreadable file gives an empty vector.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

}  // namespace pixomare::test
