/*
 * Writes decimal text without a terminating null: the digit count fixes where the number ends, and
 * the digits are then filled in backwards from there.
 */
#include "listing/decimal.hpp"

#include <cstdint>
#include <cstring>

namespace fft_tables::detail {

char* format_decimal_by_digit_pairs(char* out, std::int32_t value) {
    if (value < 0) {
        *out++ = '-';
    }
    // Unsigned, so that INT32_MIN keeps its magnitude, 2147483648.
    const std::uint32_t magnitude = detail::magnitude(value);
    char* end = out + decimal_digits(magnitude);
    fill_digits(end, magnitude);
    return end;
}

char* format_decimal_by_digit_pairs(char* out, std::int32_t value, int width) {
    // The sign takes up width too: -42 in a field of 6 gets three blanks.
    const int length = decimal_digits(magnitude(value)) + (value < 0 ? 1 : 0);
    if (length < width) {
        std::memset(out, ' ', static_cast<std::size_t>(width - length));
        out += width - length;
    }
    return format_decimal_by_digit_pairs(out, value);
}

}  // namespace fft_tables::detail
