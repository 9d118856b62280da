// Decimal item texts, as "%d" and "%6d" would print them, written straight
// into the listing buffer. In general the number is sized first, then filled
// in from the right, two digits at a time; where the byte order allows, a
// number below 10^8 is instead split into a whole word of digits at once.
#pragma once

#include <cassert>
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

// The digits of value, ending at `end`: the caller has sized the number.
inline void fill_digits(char* end, std::uint32_t value) {
    while (value >= 100) {
        const std::size_t pair = value % 100;
        value /= 100;
        end -= 2;
        std::memcpy(end, digit_pairs + pair * 2, 2);
    }
    if (value >= 10) {
        end -= 2;
        std::memcpy(end, digit_pairs + std::size_t{value} * 2, 2);
    } else {
        *--end = static_cast<char>('0' + value);
    }
}

inline std::uint32_t magnitude(std::int32_t value) {
    return value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
}

}  // namespace detail

// Packed digits are stored as words and read back as text, which only a
// little-endian machine lays out in reading order. A build may set this to 0
// to take the general path on any machine, as the tests do so that every
// build runs both.
#ifndef FFT_TABLES_PACKED_DIGITS
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define FFT_TABLES_PACKED_DIGITS 1
#else
#define FFT_TABLES_PACKED_DIGITS 0
#endif
#endif

namespace detail {

// The general cases, out of line so that the fast ones stay small enough to
// be inlined into every item loop.
char* format_decimal_by_digit_pairs(char* out, std::int32_t value);
char* format_decimal_by_digit_pairs(char* out, std::int32_t value, int width);

}  // namespace detail

#if FFT_TABLES_PACKED_DIGITS

// The eight decimal digits of a number below 10^8 as byte values 0..9 in one
// word, the least significant digit in the lowest byte. Whole words of digits
// are split, added and printed without a branch or a table per digit: the
// digit counts in a table change from item to item, and branches on them
// would be mispredicted again and again.
using packed_decimal = std::uint64_t;

inline packed_decimal pack_decimal(std::uint32_t value) {
    assert(value < 100000000);
    const std::uint64_t fours = value % 10000 | static_cast<std::uint64_t>(value / 10000) << 32;
    // x * 10486 >> 20 is x / 100 for every x below 43699.
    const std::uint64_t hundreds = (fours * 10486 >> 20) & 0x0000007F0000007Fu;
    const std::uint64_t twos = (fours - hundreds * 100) | hundreds << 16;
    // x * 103 >> 10 is x / 10 for every x below 179.
    const std::uint64_t tens = (twos * 103 >> 10) & 0x000F000F000F000Fu;
    return (twos - tens * 10) | tens << 8;
}

// The decimal sum, as long as it stays below 10^8. Each byte is biased by 246
// so that a digit sum of ten or more carries into the next byte exactly as
// the binary addition carries; the bias is then taken back from the bytes
// that did not carry.
inline packed_decimal add_decimal(packed_decimal a, packed_decimal b) {
    const std::uint64_t biased = a + 0xF6F6F6F6F6F6F6F6u;
    const std::uint64_t sum = biased + b;
    const std::uint64_t carried_in = (biased ^ b ^ sum) & 0x0101010101010100u;
    const std::uint64_t kept = ((~carried_in >> 8) & 0x0001010101010101u) | 0x0100000000000000u;
    return sum - kept * 0xF6;
}

inline int packed_digit_count(packed_decimal digits) {
    if (digits == 0) {
        return 1;
    }
#if defined(__GNUC__) || defined(__clang__)
    return 8 - __builtin_clzll(digits) / 8;
#else
    int count = 8;
    for (; (digits >> 56) == 0; digits <<= 8) {
        --count;
    }
    return count;
#endif
}

// The characters of the digits, most significant first in the lowest byte,
// as a little-endian store writes them.
inline std::uint64_t decimal_characters(packed_decimal digits) {
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_bswap64(digits | 0x3030303030303030u);
#else
    std::uint64_t text = 0;
    for (int i = 0; i < 8; ++i, digits >>= 8) {
        text = text << 8 | ((digits & 0xFF) | 0x30);
    }
    return text;
#endif
}

// The item formatters below may write up to 8 bytes past the end they return;
// the listing buffer leaves room for that.

// The `count` low digits, 1 to 8, of which the highest is not a zero.
inline char* format_packed_decimal(char* out, packed_decimal digits, int count) {
    assert(count >= 1 && count <= 8);
    const std::uint64_t text = decimal_characters(digits) >> (8 * (8 - count));
    std::memcpy(out, &text, 8);
    return out + count;
}

inline char* format_packed_decimal(char* out, packed_decimal digits) {
    return format_packed_decimal(out, digits, packed_digit_count(digits));
}

#endif

// "%d": returns the end of the text.
inline char* format_decimal(char* out, std::int32_t value) {
#if FFT_TABLES_PACKED_DIGITS
    if (value >= 0 && value < 100000000) {
        return format_packed_decimal(out, pack_decimal(static_cast<std::uint32_t>(value)));
    }
#endif
    return detail::format_decimal_by_digit_pairs(out, value);
}

// "%*d": right-aligned in a field of `width` characters, wider if it must be.
inline char* format_decimal(char* out, std::int32_t value, int width) {
#if FFT_TABLES_PACKED_DIGITS
    const std::uint32_t magnitude = detail::magnitude(value);
    if (width == 6 && magnitude < 100000) {
        // "0ddddd": five digits behind a zero, then the leading zeros turned
        // to blanks and the blank before the first digit to a minus sign.
        const packed_decimal digits = pack_decimal(magnitude);
        const int count = packed_digit_count(digits);
        std::uint64_t text = decimal_characters(digits) >> 16;
        const std::uint64_t blanks = (std::uint64_t{1} << (8 * (6 - count))) - 1;
        text = (text & ~blanks) | (0x2020202020202020u & blanks);
        text ^= (std::uint64_t{' ' ^ '-'} << (8 * (5 - count))) & (0u - std::uint64_t{value < 0});
        std::memcpy(out, &text, 8);
        return out + 6;
    }
#endif
    return detail::format_decimal_by_digit_pairs(out, value, width);
}

// A "%*d" field, at most 16 characters wide, that remembers its last number.
// Neighbouring items of a large table mostly print the same value, and copying
// the text kept from the last item is cheaper than making it anew.
class repeated_field {
public:
    explicit repeated_field(int width) : width_(width) {
        assert(width >= 0 && width <= static_cast<int>(copied));
        remember(INT32_MIN);
    }

    char* write(char* out, std::int32_t value) {
        if (value != value_) {
            remember(value);
        }
        std::memcpy(out, text_, copied);
        return out + length_;
    }

private:
    static constexpr std::size_t copied = 16;

    void remember(std::int32_t value) {
        value_ = value;
        length_ = static_cast<std::size_t>(format_decimal(text_, value, width_) - text_);
        assert(length_ <= copied);
    }

    int width_;
    std::int32_t value_ = 0;
    std::size_t length_ = 0;
    char text_[copied + 16] = {};  // the text and the formatter's scratch bytes
};

}  // namespace fft_tables
