// The bit-reversal permutation by its definition, one bit at a time: what the
// program's faster bit_reverse is checked against.
#pragma once

#include <cstdint>

namespace fft_tables::support {

inline std::uint32_t reversed_bit_by_bit(std::uint32_t i, int bits) {
    std::uint32_t r = 0;
    for (int j = 0; j < bits; ++j) {
        if ((i >> (bits - 1 - j)) & 1u) {
            r |= 1u << j;
        }
    }
    return r;
}

}  // namespace fft_tables::support
