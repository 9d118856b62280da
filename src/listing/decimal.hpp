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

// "%d": returns the end of the text.
inline char* format_decimal(char* out, std::int32_t value) {
    if (value < 0) {
        *out++ = '-';
    }
    const std::uint32_t magnitude = detail::magnitude(value);
    char* end = out + decimal_digits(magnitude);
    detail::fill_digits(end, magnitude);
    return end;
}

// "%*d": right-aligned in a field of `width` characters, wider if it must be.
inline char* format_decimal(char* out, std::int32_t value, int width) {
    const std::uint32_t magnitude = detail::magnitude(value);
    const int length = decimal_digits(magnitude) + (value < 0 ? 1 : 0);
    if (length < width) {
        std::memset(out, ' ', static_cast<std::size_t>(width - length));
        out += width - length;
    }
    return format_decimal(out, value);
}

}  // namespace fft_tables
