// The tables as the program writes them, read back as numbers by the
// program's own reader of its files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "q15_fft.hpp"

namespace fft_tables::support {

struct generated_tables {
    std::int32_t n = 0;
    std::vector<std::int32_t> bit_reversal;  // the word table
    std::vector<std::int16_t> sine;          // q = 0 .. N/2-1
    std::vector<std::int16_t> cosine;
    std::vector<std::int16_t> windows[3];  // Hanning, Hamming, Blackman

    // The host model's view of them.
    q15::tables view() const { return {bit_reversal.data(), sine.data(), cosine.data(), static_cast<std::size_t>(n)}; }
};

// The program's files, in the order it writes them.
inline const char* const file_names[] = {"bitrev.txt", "sincos.txt", "windows.txt"};

// The examples' names of the windows: none, then those of windows.txt in
// its order.
inline const char* const window_names[] = {"none", "hanning", "hamming", "blackman"};

// Runs fft-tables N in `directory` and reads the three files it writes there;
// a failed run or a file the reader refuses fails the calling test.
generated_tables generate_tables(std::int32_t n, const std::filesystem::path& directory);

}  // namespace fft_tables::support
