/*
 * Turns the command line into a table size or the report that ends the run. The argument goes
 * through read_decimal first, and text after its digits is ignored, so "8x" reads as 8. The range
 * test comes before the power-of-two test, whose bit search relies on a positive n.
 */
#include "driver/arguments.hpp"

#include <cstdint>
#include <optional>

namespace fft_tables {

namespace {

// Exactly the six characters "%d" skips; a locale's isspace could add others.
bool is_white_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

constexpr int examined_limit = 32767;
constexpr std::int32_t smallest_n = 2;
constexpr std::int32_t largest_n = 1048576;
constexpr int largest_bits = 20;

}  // namespace

std::optional<std::int32_t> read_decimal(const char* text) {
    while (is_white_space(*text)) {
        ++text;
    }
    int examined = 0;
    bool negative = false;
    if (*text == '+' || *text == '-') {
        negative = *text == '-';
        ++text;
        ++examined;
    }
    if (!is_digit(*text)) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    bool overflow = false;
    for (; examined < examined_limit && is_digit(*text); ++text, ++examined) {
        const auto digit = static_cast<std::uint64_t>(*text - '0');
        // Tests before multiplying whether value * 10 + digit would pass 2^64 - 1. The flag stays
        // set once raised, so the value left behind no longer matters.
        if (value > (UINT64_MAX - digit) / 10) {
            overflow = true;
        } else {
            value = value * 10 + digit;
        }
    }
    if (overflow) {
        return negative ? 0 : -1;
    }
    // Only the low 32 bits count: 4294967304, which is 2^32 + 8, reads as 8.
    auto low = static_cast<std::uint32_t>(value);
    if (negative) {
        low = 0u - low;
    }
    // Two's complement without relying on an implementation-defined conversion.
    return low <= INT32_MAX ? static_cast<std::int32_t>(low) : -static_cast<std::int32_t>(~low) - 1;
}

validation validate_arguments(int argc, const char* const argv[]) {
    if (argc != 2) {
        return {std::nullopt, bad_parameter_count};
    }
    const std::optional<std::int32_t> read = read_decimal(argv[1]);
    if (!read) {
        return {std::nullopt, invalid_parameter};
    }
    const std::int32_t n = *read;
    if (n > largest_n || n < smallest_n) {
        return {std::nullopt, out_of_range};
    }
    int bits = 0;
    // Finds the lowest set bit, which equals n only for a power of two: 12 stops at bits = 2, and
    // 4 != 12.
    while (bits < largest_bits && (n & (std::int32_t{1} << bits)) == 0) {
        ++bits;
    }
    if (n != (std::int32_t{1} << bits)) {
        return {std::nullopt, not_a_power_of_two};
    }
    return {table_size{n, bits}, all_done};
}

}  // namespace fft_tables
