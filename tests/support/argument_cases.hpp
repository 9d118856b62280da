// Every argument case, once: the argument reader's tests and the program's
// end-to-end tests run the same table.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "support/messages.hpp"

namespace fft_tables::support {

struct argument_case {
    const char* name;
    std::vector<std::string> arguments;  // after the program name
    int status;
    const char* message;
    int bits;  // log2(N) where the arguments are valid
};

inline void PrintTo(const argument_case& c, std::ostream* out) { *out << c.name; }

// clang-format off
inline const argument_case argument_cases[] = {
    {"no_argument", {}, 1, count_message, 0},
    {"two_arguments", {"8", "16"}, 1, count_message, 0},
    {"count_before_value", {"abc", "x"}, 1, count_message, 0},
    {"letters", {"abc"}, 2, invalid_message, 0},
    {"empty", {""}, 2, invalid_message, 0},
    {"blanks", {"   "}, 2, invalid_message, 0},
    {"lone_minus", {"-"}, 2, invalid_message, 0},
    {"zero", {"0"}, 3, range_message, 0},
    {"one", {"1"}, 3, range_message, 0},
    {"minus_eight", {"-8"}, 3, range_message, 0},
    {"two_to_21", {"2097152"}, 3, range_message, 0},
    {"just_above", {"1048577"}, 3, range_message, 0},
    {"hexadecimal", {"0x10"}, 3, range_message, 0},
    {"ten_to_20", {"99999999999999999999"}, 3, range_message, 0},
    {"two_to_31", {"2147483648"}, 3, range_message, 0},
    {"twelve", {"12"}, 3, power_message, 0},
    {"thousand", {"1000"}, 3, power_message, 0},
    {"three", {"3"}, 3, power_message, 0},
    {"just_below_top", {"1048575"}, 3, power_message, 0},
    {"two", {"2"}, 0, done_message, 1},
    {"leading_blank", {" 64"}, 0, done_message, 6},
    {"plus_sign", {"+64"}, 0, done_message, 6},
    {"trailing_text", {"64xyz"}, 0, done_message, 6},
    {"wrapped_sixteen", {"4294967312"}, 0, done_message, 4},
    {"top", {"1048576"}, 0, done_message, 20},
    // Characters outside ASCII, as UTF-8: none is a digit or white space,
    // whatever a code page might make of them.
    {"full_width_digits", {"\xef\xbc\x91\xef\xbc\x96"}, 2, invalid_message, 0},
    {"ideographic_space_first", {"\xe3\x80\x80" "16"}, 2, invalid_message, 0},
    {"no_break_space_first", {"\xc2\xa0" "16"}, 2, invalid_message, 0},
    {"accented_letter_first", {"\xc3\xa9" "16"}, 2, invalid_message, 0},
    {"full_width_digit_after", {"16\xef\xbc\x96"}, 0, done_message, 4},
};
// clang-format on

}  // namespace fft_tables::support
