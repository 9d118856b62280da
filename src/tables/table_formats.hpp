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
    table_layout layout{};
    std::int32_t largest_n = 0;  // present only up to this N, where its values fit its directive
    int numbers = 1;             // in each item: 2 for a sine/cosine pair
    int field_width = 0;         // each number as "%*d"; 0 for a plain "%d"
    std::int32_t lowest = 0;     // the range of the numbers
    std::int32_t highest = 0;
    bool half = false;          // N/2 items rather than N
    bool times_four = false;    // "%d*4": the multiplication is left to the assembler
    bool bit_reversed = false;  // item i is bit_reverse(i, log2 N)

    constexpr std::size_t items(std::int32_t n) const { return static_cast<std::size_t>(half ? n / 2 : n); }
};

inline constexpr std::int32_t smallest_table_n = 2;
inline constexpr std::int32_t largest_table_n = 1048576;

// A bit-reversal table: rows of eight plain numbers, item i being the index i
// with its log2 N bits reversed.
constexpr table_format bit_reversal_format(const char* header, std::string_view directive, std::int32_t largest_n,
                                           bool times_four) {
    table_format format;
    format.layout = {header, directive, 8, true};
    format.largest_n = largest_n;
    format.times_four = times_four;
    format.highest = largest_n - 1;
    format.bit_reversed = true;
    return format;
}

// bitrev.txt: the permutation as words, words *4 and, for small N, bytes.
inline constexpr table_format bit_reversal_formats[] = {
    bit_reversal_format("\t;Bit reversion for N=%d, word constants\n", word_directive, largest_table_n, false),
    bit_reversal_format("\t;Bit reversion for N=%d, word constants *4\n", word_directive, largest_table_n, true),
    bit_reversal_format("\t;Bit reversion for N=%d, byte constants\n", byte_directive, 256, false),
    bit_reversal_format("\t;Bit reversion for N=%d, byte constants *4\n", byte_directive, 64, true),
};

// A table of Q15 values, "%6d" each, with 32767 standing for 1.0.
constexpr table_format q15_format(const char* header, std::size_t width, bool terminated, bool half, int numbers) {
    table_format format;
    format.layout = {header, word_directive, width, terminated};
    format.largest_n = largest_table_n;
    format.half = half;
    format.numbers = numbers;
    format.field_width = 6;
    format.lowest = -32767;
    format.highest = 32767;
    return format;
}

// sincos.txt: sine and cosine of 2 pi q / N for q = 0 .. N/2-1, each item a
// pair, so that a row of four holds eight words. It has no terminator: the
// file ends right after the last item.
inline constexpr table_format sine_cosine_format =
    q15_format("\t;sin(w), cos(w) values for w=<0,pi) for N=%d [fx 1.15]\n", 4, false, true, 2);

// windows.txt: the periodic Hanning, Hamming and Blackman windows.
inline constexpr table_format window_formats[] = {
    q15_format("\t;Hanning window for N=%d [fx 1.15]\n", 8, true, false, 1),
    q15_format("\t;Hamming window for N=%d [fx 1.15]\n", 8, true, false, 1),
    q15_format("\t;Blackman window for N=%d [fx 1.15]\n", 8, true, false, 1),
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
