/*
 * Walks a raw deflate stream without producing output, then rewrites it so another stream can
 * follow it. Bits reads the stream least significant bit first. Code turns lists of code lengths
 * into lookup tables, either the fixed ones from codes_fixes or those sent in a dynamic block
 * header and read by lire_codes_dynamiques. parcourir_deflate decodes every block's symbols only
 * to find where the final block starts and where the stream ends. rendre_raccordable uses those
 * two bit positions to clear the final flag and append an empty stored block.
 */
#include "plateforme/libdeflate/raccord_deflate.hpp"

#include <array>
#include <cstring>
#include <vector>

namespace pixomare {
namespace {

// Deflate code lengths run from 1 to 15; compte and suivant are sized by it.
constexpr int LONGUEUR_MAX = 15;

class Bits {
public:
    explicit Bits(std::span<const uint8_t> o) : m_o(o) {}

    // The next n bits (n <= 32), least significant first, zeros past the end.
    uint32_t voir(int n) const {
        // Loads up to 8 bytes starting at the byte that holds the current bit. With n at most 32
        // and a shift of at most 7, the wanted bits lie within them. Example: at bit 13, octet is
        // 1 and the word is shifted right by 5.
        const uint64_t octet = m_pos >> 3;
        uint64_t mot = 0;
        if (octet + 8 <= m_o.size()) {
            std::memcpy(&mot, m_o.data() + octet, 8);
        } else {
            // Near the end only the bytes that exist are merged, so the missing high bits read as
            // zero.
            for (uint64_t k = octet; k < m_o.size(); ++k) mot |= static_cast<uint64_t>(m_o[k]) << (8 * (k - octet));
        }
        return static_cast<uint32_t>((mot >> (m_pos & 7)) & ((1ull << n) - 1));
    }
    void avancer(int n) { m_pos += static_cast<uint64_t>(n); }
    uint32_t lire(int n) {
        const uint32_t v = voir(n);
        avancer(n);
        return v;
    }
    // Rounds up to the next multiple of 8, as a stored block needs: 13 becomes 16, and 16 stays
    // 16.
    void aligner() { m_pos = (m_pos + 7) & ~uint64_t{7}; }
    uint64_t position() const { return m_pos; }
    // Reading past the end is allowed and yields zeros, so callers check this after decoding to
    // reject truncated streams. Ending exactly at the end is not past it.
    bool depasse() const { return m_pos > 8ull * m_o.size(); }

private:
    std::span<const uint8_t> m_o;
    uint64_t m_pos = 0;
};

// A canonical Huffman code as a table indexed by the next `bits` bits.
struct Code {
    struct Entree {
        uint16_t symbole = 0;
        uint8_t longueur = 0;  // 0: no code starts with these bits
    };
    // Holds one entry per value of the next `bits` bits, so a code of length l fills every
    // 2^(bits-l)th slot.
    std::vector<Entree> table;
    int bits = 0;

    // Builds the table from n code lengths, where 0 means unused. bits becomes the longest length
    // present, so all zeros gives an empty table and decoder then returns -1.
    bool construire(const uint8_t* longueurs, int n) {
        std::array<int, LONGUEUR_MAX + 1> compte{};
        for (int s = 0; s < n; ++s) ++compte[longueurs[s]];
        // Zero lengths must not count as codes, either in the check below or in the first-code
        // computation.
        compte[0] = 0;
        bits = 0;
        for (int l = 1; l <= LONGUEUR_MAX; ++l)
            if (compte[l]) bits = l;
        table.assign(size_t{1} << bits, Entree{});
        if (bits == 0) return true;
        // Over-subscribed codes are invalid; incomplete ones are allowed.
        int reste = 1;
        for (int l = 1; l <= LONGUEUR_MAX; ++l) {
            // Example lengths {2,1,3,3}: reste goes 2-1=1, then 2-1=1, then 2-2=0, which is a
            // complete code.
            reste = (reste << 1) - compte[l];
            if (reste < 0) return false;
        }
        std::array<uint32_t, LONGUEUR_MAX + 2> suivant{};
        uint32_t code = 0;
        for (int l = 1; l <= LONGUEUR_MAX; ++l) {
            // Computes the first code of each length from the counts of the shorter lengths. For
            // {2,1,3,3} this gives 0 for length 1, 2 (10) for length 2 and 6 (110) for length 3.
            code = (code + static_cast<uint32_t>(compte[l - 1])) << 1;
            suivant[l] = code;
        }
        for (int s = 0; s < n; ++s) {
            const int l = longueurs[s];
            if (!l) continue;
            uint32_t c = suivant[l]++, inverse = 0;
            // Codes are sent most significant bit first while Bits reads least significant first,
            // so each code is reversed to index the table. Symbol 0's code 10 becomes 01 and fills
            // slots 1 and 5 of 8.
            for (int k = 0; k < l; ++k, c >>= 1) inverse = (inverse << 1) | (c & 1);
            for (uint32_t i = inverse; i < table.size(); i += 1u << l)
                table[i] = {static_cast<uint16_t>(s), static_cast<uint8_t>(l)};
        }
        return true;
    }

    // Returns the symbol, or -1 when no code matches the next bits. Only the matched code's length
    // is consumed.
    int decoder(Bits& b) const {
        if (bits == 0) return -1;
        const Entree e = table[b.voir(bits)];
        if (!e.longueur) return -1;
        b.avancer(e.longueur);
        return e.symbole;
    }
};

// Gives the extra bits after a length symbol: none for 257..264 and 285, then one more every four
// symbols. For example, 265 gives 1 and 284 gives (284-261)/4 = 5.
int bits_longueur(int symbole) {  // 257..285
    if (symbole < 265 || symbole == 285) return 0;
    return (symbole - 261) / 4;
}

// Gives the extra bits after a distance symbol: none for 0..3, then 4 gives 1 and 29 gives 13.
int bits_distance(int symbole) {  // 0..29
    return symbole < 4 ? 0 : symbole / 2 - 1;
}

bool lire_codes_dynamiques(Bits& b, Code& litteraux, Code& distances) {
    // Reads the header counts for literal/length codes, distance codes and code-length codes, each
    // stored minus its minimum.
    const int hlit = static_cast<int>(b.lire(5)) + 257;
    const int hdist = static_cast<int>(b.lire(5)) + 1;
    const int hclen = static_cast<int>(b.lire(4)) + 4;
    if (hlit > 286 || hdist > 30) return false;
    // The order in which the 19 code-length code lengths are sent; those not sent stay 0.
    static constexpr int ORDRE[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
    uint8_t l_codes[19] = {};
    for (int k = 0; k < hclen; ++k) l_codes[ORDRE[k]] = static_cast<uint8_t>(b.lire(3));
    Code code_longueurs;
    if (!code_longueurs.construire(l_codes, 19)) return false;
    // Literal and distance lengths share one array, so a repeat may run across the boundary
    // between the two.
    uint8_t longueurs[286 + 30] = {};
    for (int k = 0; k < hlit + hdist;) {
        const int s = code_longueurs.decoder(b);
        if (s < 0 || b.depasse()) return false;
        // Symbols 0..15 are literal lengths. 16 repeats the previous length 3..6 times, 17 writes
        // 3..10 zeros and 18 writes 11..138 zeros; for example, 18 with extra bits 127 gives 138
        // zeros.
        if (s < 16) {
            longueurs[k++] = static_cast<uint8_t>(s);
            continue;
        }
        int repetitions = 0;
        uint8_t valeur = 0;
        if (s == 16) {
            if (k == 0) return false;
            valeur = longueurs[k - 1];
            repetitions = 3 + static_cast<int>(b.lire(2));
        } else if (s == 17) {
            repetitions = 3 + static_cast<int>(b.lire(3));
        } else {
            repetitions = 11 + static_cast<int>(b.lire(7));
        }
        if (k + repetitions > hlit + hdist) return false;
        while (repetitions--) longueurs[k++] = valeur;
    }
    // Symbol 256 ends a block, so a literal code without it could never end one.
    if (longueurs[256] == 0) return false;
    return litteraux.construire(longueurs, hlit) && distances.construire(longueurs + hlit, hdist);
}

void codes_fixes(Code& litteraux, Code& distances) {
    uint8_t l[288];
    // The fixed literal/length code lengths of deflate. Symbols 286 and 287 get codes, but the
    // caller rejects them when decoded.
    for (int s = 0; s < 288; ++s) l[s] = s < 144 ? 8 : s < 256 ? 9 : s < 280 ? 7 : 8;
    litteraux.construire(l, 288);
    uint8_t d[30];
    std::memset(d, 5, sizeof d);
    distances.construire(d, 30);
}

}  // namespace

std::optional<FinDeflate> parcourir_deflate(std::span<const uint8_t> flux) {
    Bits b(flux);
    Code litteraux, distances;
    // Makes one pass per block until the block with its final flag set.
    for (;;) {
        const uint64_t debut = b.position();
        const bool final = b.lire(1) != 0;
        const uint32_t type = b.lire(2);
        if (type == 0) {
            b.aligner();
            // A stored block: after alignment come LEN and its ones' complement, then LEN bytes
            // that are skipped unread.
            const uint32_t longueur = b.lire(16), complement = b.lire(16);
            if ((longueur ^ 0xFFFF) != complement) return std::nullopt;
            b.avancer(static_cast<int>(8 * longueur));
        } else if (type == 1 || type == 2) {
            if (type == 1) {
                // The fixed tables are rebuilt for each such block, since an earlier dynamic block
                // may have replaced them.
                codes_fixes(litteraux, distances);
            } else if (!lire_codes_dynamiques(b, litteraux, distances)) {
                return std::nullopt;
            }
            for (;;) {
                const int s = litteraux.decoder(b);
                if (s < 0 || s > 285 || b.depasse()) return std::nullopt;
                if (s == 256) break;
                if (s < 256) continue;
                // Length and distance extra bits are skipped, because their values are not needed
                // to find the end.
                b.avancer(bits_longueur(s));
                const int d = distances.decoder(b);
                if (d < 0 || d > 29) return std::nullopt;
                b.avancer(bits_distance(d));
            }
        } else {
            return std::nullopt;
        }
        if (b.depasse()) return std::nullopt;
        if (final) {
            // Only padding may follow.
            if ((b.position() + 7) / 8 != flux.size()) return std::nullopt;
            return FinDeflate{debut, b.position()};
        }
    }
}

std::optional<size_t> rendre_raccordable(uint8_t* flux, size_t taille) {
    const auto fin = parcourir_deflate({flux, taille});
    if (!fin) return std::nullopt;
    // Clears the final flag, which is the first bit of the last block's header. The padding above
    // bit_fin is then zeroed so that the new block header there reads as three zero bits.
    flux[fin->bit_dernier_bloc / 8] &= static_cast<uint8_t>(~(1u << (fin->bit_dernier_bloc % 8)));
    // An empty stored block: three zero header bits, padding, 0000 FFFF.
    if (fin->bit_fin % 8) flux[fin->bit_fin / 8] &= static_cast<uint8_t>((1u << (fin->bit_fin % 8)) - 1);
    // The stored block's LEN starts on the byte after its 3-bit header. With bit_fin 21, n = 31/8
    // = 3 and the header fills bits 21..23 of byte 2. With bit_fin 22, n = 4 and the header spills
    // into byte 3, which lies past taille (3) and is zeroed by the loop. So one byte plus the four
    // below can lie past the end, within RACCORD_MARGE.
    size_t n = static_cast<size_t>((fin->bit_fin + 3 + 7) / 8);
    for (size_t k = taille; k < n; ++k) flux[k] = 0;
    flux[n++] = 0x00;
    flux[n++] = 0x00;
    flux[n++] = 0xFF;
    flux[n++] = 0xFF;
    return n;
}

}  // namespace pixomare
