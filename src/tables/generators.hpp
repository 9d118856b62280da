// The three table generators. Each makes its own file in the current
// directory through the listing writer, for the table size N = 2^bits, and
// says how that went; deciding what the run reports is the driver's business.
#pragma once

#include <cstddef>
#include <cstdint>

#include "listing/outcome.hpp"

namespace fft_tables {

// The files the generators write, in the order they write them.
inline constexpr const char* table_files[] = {"bitrev.txt", "sincos.txt", "windows.txt"};
inline constexpr std::size_t table_file_count = sizeof table_files / sizeof table_files[0];

// Index i with its low `bits` bits in reverse order.
std::uint32_t bit_reverse(std::uint32_t i, int bits);

// "bitrev.txt": the permutation as words, words *4 and, for small N, bytes.
outcome generate_bit_reversal(std::int32_t n, int bits);

// "sincos.txt": sine and cosine of 2*pi*q/N for q = 0 .. N/2-1.
outcome generate_sine_cosine(std::int32_t n, int bits);

// "windows.txt": the Hanning, Hamming and Blackman windows of length N.
outcome generate_windows(std::int32_t n, int bits);

}  // namespace fft_tables
