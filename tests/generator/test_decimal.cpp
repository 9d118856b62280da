/*
 * Holds the decimal formatters to the C library's printf, an independent reference for signs,
 * padding and digit counts. A shared list of boundary values goes through two formatting paths in
 * turn, and a failure names the path by its table entry. The formatters return a pointer past the
 * last character written, and the tests build the string from that range, so a wrong end fails
 * just as a wrong digit does.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "listing/decimal.hpp"

namespace fft_tables {
namespace {

// Every value where the digit count changes, on both sides, and the extremes.
std::vector<std::int32_t> boundary_values() {
    std::vector<std::int32_t> values{0, INT32_MAX, INT32_MIN, INT32_MIN + 1};
    // The counter is 64-bit because its last step reaches 10000000000, past what 32 bits hold,
    // before the loop test stops it. The largest value pushed, 1000000001, still fits
    // std::int32_t. Power 10 adds 9, 10, 11 and their negatives.
    for (std::int64_t power = 1; power <= 1000000000; power *= 10) {
        for (const std::int64_t v : {power - 1, power, power + 1}) {
            values.push_back(static_cast<std::int32_t>(v));
            values.push_back(static_cast<std::int32_t>(-v));
        }
    }
    return values;
}

std::string printf_text(const char* format, std::int32_t value) {
    char text[32];
    std::snprintf(text, sizeof text, format, static_cast<int>(value));
    return text;
}

// Both ways of writing an item: the formatters as the tables call them, which
// take packed digits where the byte order allows, and the general ones that
// every other number, and every number on a big-endian machine, goes through.
struct formatter {
    const char* name;
    char* (*plain)(char*, std::int32_t);
    char* (*field)(char*, std::int32_t, int);
};

// The lambdas capture nothing, so they convert to plain function pointers, and their argument
// count picks the call with or without a width.
const formatter formatters[] = {
    {"fast", [](char* out, std::int32_t v) { return format_decimal(out, v); },
     [](char* out, std::int32_t v, int width) { return format_decimal(out, v, width); }},
    {"by_digit_pairs", [](char* out, std::int32_t v) { return detail::format_decimal_by_digit_pairs(out, v); },
     [](char* out, std::int32_t v, int width) { return detail::format_decimal_by_digit_pairs(out, v, width); }},
};

TEST(FormatDecimal, MatchesPercentDAtEveryDigitCountBoundary) {
    for (const formatter& f : formatters) {
        for (const std::int32_t value : boundary_values()) {
            char text[32];
            char* end = f.plain(text, value);
            EXPECT_EQ(std::string(text, end), printf_text("%d", value)) << f.name;
        }
    }
}

TEST(FormatDecimal, MatchesPercent6dAtEveryDigitCountBoundary) {
    for (const formatter& f : formatters) {
        for (const std::int32_t value : boundary_values()) {
            char text[32];
            char* end = f.field(text, value, 6);
            EXPECT_EQ(std::string(text, end), printf_text("%6d", value)) << f.name;
        }
    }
}

TEST(FormatDecimal, MatchesPercent6dOverTheWholeFixedPointRange) {
    for (const formatter& f : formatters) {
        for (std::int32_t value = -32768; value <= 32768; ++value) {
            char text[32];
            char* end = f.field(text, value, 6);
            ASSERT_EQ(std::string(text, end), printf_text("%6d", value)) << f.name;
        }
    }
}

TEST(DecimalDigits, CountsAtEveryPowerOfTen) {
    std::uint32_t power = 1;
    for (int digits = 1; digits <= 10; ++digits, power *= 10) {
        EXPECT_EQ(decimal_digits(power), digits) << power;
        if (digits > 1) {
            EXPECT_EQ(decimal_digits(power - 1), digits - 1) << power - 1;
        }
        // Leaving here skips the last power *= 10, which would wrap: 1000000000 times 10 does not
        // fit 32 unsigned bits.
        if (digits == 10) {
            break;
        }
    }
    EXPECT_EQ(decimal_digits(UINT32_MAX), 10);
}

#if FFT_TABLES_PACKED_DIGITS
// Decimal addition on packed digits, where carries run through several digits
// and where the digit count grows.
TEST(PackedDecimal, AddsWithCarriesThroughEveryDigit) {
    // No sum passes 99999999, eight digits. 9999999 + 1 carries through seven nines and gains a
    // digit, while 55555555 + 44444444 reaches the top without a carry.
    const std::uint32_t pairs[][2] = {{0, 0},           {0, 7},
                                      {9, 1},           {99999, 1},
                                      {131071, 917504}, {68928, 131072},
                                      {9999999, 1},     {49999999, 50000000},
                                      {1, 9999998},     {55555555, 44444444},
                                      {12345678, 0},    {999, 999}};
    for (const auto& pair : pairs) {
        char text[32];
        char* end = format_packed_decimal(text, add_decimal(pack_decimal(pair[0]), pack_decimal(pair[1])));
        EXPECT_EQ(std::string(text, end), std::to_string(pair[0] + pair[1])) << pair[0] << " + " << pair[1];
    }
}
#endif

TEST(RepeatedField, PrintsEachValueAsPercent6dThroughRepeatsAndChanges) {
    // One object serves the whole sequence, so whatever it keeps from one value meets the next.
    // After INT32_MIN, eleven characters in a field of six, 5 must return to five spaces and a
    // digit.
    repeated_field field(6);
    const std::int32_t values[] = {0, 0, 1, 1, 1, -1, 32767, 32767, -32767, 100000, 100000, INT32_MIN, 5, 5};
    for (const std::int32_t value : values) {
        char text[64];
        char* end = field.write(text, value);
        EXPECT_EQ(std::string(text, end), printf_text("%6d", value)) << value;
    }
}

}  // namespace
}  // namespace fft_tables
