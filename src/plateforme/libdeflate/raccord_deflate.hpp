#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace pixomare {

// Joining raw deflate streams compressed apart (bands of one image) into
// one stream: every stream but the last loses its final-block flag and ends
// on a byte boundary with an empty stored block, as a sync flush does.

struct FinDeflate {
    uint64_t bit_dernier_bloc = 0;  // where the final block's header starts
    uint64_t bit_fin = 0;           // the first bit after the stream
};

// Walks the blocks of one complete raw deflate stream (decoding their
// symbols, producing nothing). Empty when the bytes are not exactly one
// valid stream followed by at most its padding bits.
std::optional<FinDeflate> parcourir_deflate(std::span<const uint8_t> flux);

// Makes the stream of `taille` bytes at `flux` joinable in place, writing at
// most RACCORD_MARGE bytes past its end. Returns its new size, or empty when
// the stream is not valid (nothing is changed then).
constexpr size_t RACCORD_MARGE = 5;
std::optional<size_t> rendre_raccordable(uint8_t* flux, size_t taille);

}  // namespace pixomare
