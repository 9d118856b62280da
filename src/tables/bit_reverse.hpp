// The bit-reversal permutation, the one the bit-reversal tables list.
#pragma once

#include <cstdint>

namespace fft_tables {

// Index i with its low `bits` bits in reverse order, by swapping ever larger
// groups of bits.
constexpr std::uint32_t bit_reverse(std::uint32_t i, int bits) {
    if (bits <= 0) {
        return 0;
    }
    i = ((i >> 1) & 0x55555555u) | ((i & 0x55555555u) << 1);
    i = ((i >> 2) & 0x33333333u) | ((i & 0x33333333u) << 2);
    i = ((i >> 4) & 0x0F0F0F0Fu) | ((i & 0x0F0F0F0Fu) << 4);
    i = ((i >> 8) & 0x00FF00FFu) | ((i & 0x00FF00FFu) << 8);
    i = (i >> 16) | (i << 16);
    return i >> (32 - bits);
}

}  // namespace fft_tables
