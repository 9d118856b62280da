// The three table generators. Each makes its own file in the current
// directory through the listing writer, for the table size N = 2^bits, and
// says how that went; deciding what the run reports is the driver's business.
#pragma once

#include <cstddef>
#include <cstdint>

#include "files/output_file.hpp"
#include "listing/outcome.hpp"
#include "tables/table_formats.hpp"

namespace fft_tables {

// The files the generators write, in the order they write them.
inline constexpr const char* table_files[] = {table_file_formats[0].name, table_file_formats[1].name,
                                              table_file_formats[2].name};
inline constexpr std::size_t table_file_count = sizeof table_files / sizeof table_files[0];

// Each generator writes through `calls`, the platform's own but in tests.

// "bitrev.txt": the permutation as words, words *4 and, for small N, bytes.
outcome generate_bit_reversal(std::int32_t n, int bits, const file_system_calls& calls = platform_file_system);

// "sincos.txt": sine and cosine of 2*pi*q/N for q = 0 .. N/2-1.
outcome generate_sine_cosine(std::int32_t n, int bits, const file_system_calls& calls = platform_file_system);

// "windows.txt": the Hanning, Hamming and Blackman windows of length N.
outcome generate_windows(std::int32_t n, int bits, const file_system_calls& calls = platform_file_system);

}  // namespace fft_tables
