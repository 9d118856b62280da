// Decimal item texts, as "%d" and "%6d" would print them, written straight
// into the listing buffer. The digit count is found first, then the digits are
// filled in from the right, two at a time.
#pragma once

#include <cstdint>
#include <cstring>

namespace fft_tables {

inline int decimal_digits(std::uint32_t value) {
    int digits = 1;
    while (value >= 100) {
        value /= 100;
        digits += 2;
    }
    return value >= 10 ? digits + 1 : digits;
}

namespace detail {

inline constexpr char digit_pairs[] =
    "00010203040506070809"
    "10111213141516171819"
    "20212223242526272829"
    "30313233343536373839"
    "40414243444546474849"
    "50515253545556575859"
    "60616263646566676869"
    "70717273747576777879"
    "80818283848586878889"
    "90919293949596979899";

// Fills the `digits` characters that end at `end` with the digits of value.
inline void fill_digits(char* end, std::uint32_t value) {
    while (value >= 100) {
        const std::uint32_t pair = value % 100;
        value /= 100;
        end -= 2;
        std::memcpy(end, digit_pairs + pair * 2, 2);
    }
    if (value >= 10) {
        end -= 2;
        std::memcpy(end, digit_pairs + value * 2, 2);
    } else {
        *--end = static_cast<char>('0' + value);
    }
}

inline std::uint32_t magnitude(std::int32_t value) {
    return value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
}

}  // namespace detail

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define FFT_TABLES_PACKED_DIGITS 1
#else
#define FFT_TABLES_PACKED_DIGITS 0
#endif

#if FFT_TABLES_PACKED_DIGITS
namespace detail {

// The eight decimal digits of value < 10^8 as bytes 0..9, packed into a word
// with the most significant digit in the lowest byte, the order of a
// little-endian store. The digits are split by multiplications on all lanes
// of the word at once (four digits, then two, then one per lane), with no
// branch and no table: the digit counts of a table change from item to item,
// and a branch on them would be mispredicted again and again.
inline std::uint64_t packed_digits(std::uint32_t value) {
    const std::uint64_t fours = value / 10000 | static_cast<std::uint64_t>(value % 10000) << 32;
    // x * 10486 >> 20 is x / 100 for every x below 43699.
    const std::uint64_t hundreds = (fours * 10486 >> 20) & 0x0000007F0000007Fu;
    const std::uint64_t twos = hundreds | (fours - hundreds * 100) << 16;
    // x * 103 >> 10 is x / 10 for every x below 179.
    const std::uint64_t tens = (twos * 103 >> 10) & 0x000F000F000F000Fu;
    return tens | (twos - tens * 10) << 8;
}

// The number of digits of value < 10^8, from its packed digits: the leading
// zero digits are the low zero bytes.
inline int packed_digit_count(std::uint64_t digits) {
    if (digits == 0) {
        return 1;
    }
#if defined(__GNUC__) || defined(__clang__)
    return 8 - __builtin_ctzll(digits) / 8;
#else
    int count = 8;
    while ((digits & 0xFF) == 0) {
        digits >>= 8;
        --count;
    }
    return count;
#endif
}

inline constexpr std::uint64_t zeros = 0x3030303030303030u;

}  // namespace detail
#endif

namespace detail {

// The general cases, out of line so that the fast ones stay small enough to
// be inlined into every item loop.
char* format_any_decimal(char* out, std::int32_t value);
char* format_any_decimal(char* out, std::int32_t value, int width);

}  // namespace detail

// The item formatters below may write up to 8 bytes past the end they return;
// the listing buffer leaves room for that.

// "%d": returns the end of the text.
inline char* format_decimal(char* out, std::int32_t value) {
#if FFT_TABLES_PACKED_DIGITS
    if (value >= 0 && value < 100000000) {
        const std::uint64_t packed = detail::packed_digits(static_cast<std::uint32_t>(value));
        const int digits = detail::packed_digit_count(packed);
        const std::uint64_t text = (packed | detail::zeros) >> (8 * (8 - digits));
        std::memcpy(out, &text, 8);
        return out + digits;
    }
#endif
    return detail::format_any_decimal(out, value);
}

// "%*d": right-aligned in a field of `width` characters, wider if it must be.
inline char* format_decimal(char* out, std::int32_t value, int width) {
#if FFT_TABLES_PACKED_DIGITS
    const std::uint32_t magnitude = detail::magnitude(value);
    if (width == 6 && magnitude < 100000) {
        // "0ddddd": the low five digits behind a zero, then the leading zeros
        // turned to blanks and the blank before the first digit to a sign.
        const std::uint64_t packed = detail::packed_digits(magnitude);
        const int digits = detail::packed_digit_count(packed);
        std::uint64_t text = (packed | detail::zeros) >> 16;
        const std::uint64_t blanks = (std::uint64_t{1} << (8 * (6 - digits))) - 1;
        text = (text & ~blanks) | (0x2020202020202020u & blanks);
        const std::uint64_t sign = (std::uint64_t{' ' ^ '-'} << (8 * (5 - digits))) & (0u - std::uint64_t{value < 0});
        text ^= sign;
        std::memcpy(out, &text, 8);
        return out + 6;
    }
#endif
    return detail::format_any_decimal(out, value, width);
}

}  // namespace fft_tables
