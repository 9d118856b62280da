// Reading and validating the one command-line argument, the table size N.
#pragma once

#include <cstdint>
#include <optional>

#include "driver/report.hpp"

namespace fft_tables {

// The decimal integer at the start of `text`, read as the C library's "%d"
// reads it: leading white space skipped, one optional sign, then digits up to
// the first other character, at most 32767 characters (sign included) looked
// at past the white space. Digits build an unsigned 64-bit value whose low 32
// bits are the result, negated modulo 2^32 after a minus sign; a value that
// reaches 2^64 reads as -1, or as 0 after a minus sign. Empty when no digit
// follows the white space and the sign. Written out rather than left to
// sscanf, whose overflow behaviour differs between C libraries.
std::optional<std::int32_t> read_decimal(const char* text);

struct table_size {
    std::int32_t n;
    int bits;  // log2(N)
};

// Either the validated size, or the failure to report.
struct validation {
    std::optional<table_size> size;
    report result;  // what the run reports if it ends here: all_done once valid
};

// Checks, in this order, the argument count, that an integer can be read, the
// range 2..1048576 and that N is a power of two.
validation validate_arguments(int argc, const char* const argv[]);

}  // namespace fft_tables
