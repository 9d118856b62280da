// The three files, stated once: which tables each holds, what each table's
// header says, how its rows are laid out and how its numbers are printed.
// The generators write by these facts, and table_reader.hpp reads by them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "listing/layout.hpp"

namespace fft_tables {

// One table of a file.
struct table_format {
    table_layout layout;
    std::int32_t largest_n;  // present only up to this N, where its values fit its directive
    bool half;               // N/2 items rather than N
    int numbers;             // in each item: 2 for a sine/cosine pair
    int field_width;         // each number as "%*d"; 0 for a plain "%d"
    bool times_four;         // "%d*4": the multiplication is left to the assembler
    std::int32_t lowest;     // the range of the numbers
    std::int32_t highest;

    constexpr std::size_t items(std::int32_t n) const { return static_cast<std::size_t>(half ? n / 2 : n); }
};

inline constexpr std::int32_t smallest_table_n = 2;
inline constexpr std::int32_t largest_table_n = 1048576;

// bitrev.txt: the permutation as words, words *4 and, for small N, bytes.
inline constexpr table_format bit_reversal_formats[] = {
    {{"\t;Bit reversion for N=%d, word constants\n", word_directive, 8, true},
     largest_table_n,
     false,
     1,
     0,
     false,
     0,
     largest_table_n - 1},
    {{"\t;Bit reversion for N=%d, word constants *4\n", word_directive, 8, true},
     largest_table_n,
     false,
     1,
     0,
     true,
     0,
     largest_table_n - 1},
    {{"\t;Bit reversion for N=%d, byte constants\n", byte_directive, 8, true}, 256, false, 1, 0, false, 0, 255},
    {{"\t;Bit reversion for N=%d, byte constants *4\n", byte_directive, 8, true}, 64, false, 1, 0, true, 0, 63},
};

// sincos.txt: sine and cosine of 2 pi q / N for q = 0 .. N/2-1, each item a
// pair, so that a row of four holds eight words. It has no terminator: the
// file ends right after the last item.
inline constexpr table_format sine_cosine_format = {
    {"\t;sin(w), cos(w) values for w=<0,pi) for N=%d [fx 1.15]\n", word_directive, 4, false},
    largest_table_n,
    true,
    2,
    6,
    false,
    -32767,
    32767};

// windows.txt: the periodic Hanning, Hamming and Blackman windows.
inline constexpr table_format window_format(const char* header) {
    return {{header, word_directive, 8, true}, largest_table_n, false, 1, 6, false, -32767, 32767};
}
inline constexpr table_format window_formats[] = {
    window_format("\t;Hanning window for N=%d [fx 1.15]\n"),
    window_format("\t;Hamming window for N=%d [fx 1.15]\n"),
    window_format("\t;Blackman window for N=%d [fx 1.15]\n"),
};

struct table_file_format {
    const char* name;
    const table_format* tables;
    std::size_t count;
};

// The files in the order the program writes them.
inline constexpr table_file_format table_file_formats[] = {
    {"bitrev.txt", bit_reversal_formats, sizeof bit_reversal_formats / sizeof bit_reversal_formats[0]},
    {"sincos.txt", &sine_cosine_format, 1},
    {"windows.txt", window_formats, sizeof window_formats / sizeof window_formats[0]},
};

}  // namespace fft_tables
