// The three table generators. Each creates its own file in the current
// directory, writes its tables through the listing writer, closes the file and
// says how that went; deciding what the run reports is the driver's business.
#pragma once

#include <cstdint>

#include "tables/sweep.hpp"

namespace fft_tables {

enum class outcome {
    written,
    cannot_create,
    cannot_write,
};

// Index i with its low `bits` bits in reverse order.
std::uint32_t bit_reverse(std::uint32_t i, int bits);

// "bitrev.txt": the permutation as words, words *4 and, for small N, bytes.
outcome generate_bit_reversal(std::int32_t n, int bits);

// "sincos.txt": sine and cosine of 2*pi*q/N for q = 0 .. N/2-1.
outcome generate_sine_cosine(std::int32_t n, arithmetic values = arithmetic::fast);

// "windows.txt": the Hanning, Hamming and Blackman windows of length N.
outcome generate_windows(std::int32_t n, arithmetic values = arithmetic::fast);

}  // namespace fft_tables
