// The numeric model behind every trigonometric table. The printed values are
// fixed to the last unit by it, so it is written out operation by operation,
// in extended precision (a 64-bit significand, rounded to nearest, ties to
// even, after every operation), and compiled with floating-point contraction
// off: a fused multiply-add would skip a rounding the model makes.
//
// The extended type is long double, whose format differs by platform:
// - x86 (x87, 80 bits): a 64-bit significand; the hardware rounds as the model
//   does.
// - aarch64, s390x, riscv64 (IEEE binary128, a 113-bit significand) and
//   ppc64el (IBM double-double, a pair of doubles, 106 bits or more): wider.
//   Every operation is computed there together with its exact error and then
//   rounded once to 64 bits: rounding the wide result again would round twice
//   and, at a 64-bit midpoint, the wrong way.
// - 32-bit ARM, hppa, Windows on MSVC (plain double): there is no wider type
//   and the model cannot be had. The arithmetic is then double precision.
// Either way the tables are the same wherever the library's sine and cosine
// are faithful: the margin test shows that no printed value changes when any
// of them moves by one unit in its last place, in 64 bits or in 53.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace fft_tables::model {

using extended = long double;

inline constexpr int extended_digits = 64;

// Whether the extended type carries the model's 64-bit significand, or more.
inline constexpr bool has_extended = std::numeric_limits<extended>::digits >= extended_digits;

namespace detail {

inline constexpr bool wider_than_64_bits = std::numeric_limits<extended>::digits > extended_digits;

// hi + lo rounded once to a 64-bit significand, ties to even: hi is the wide
// type's rounding of an exact result, lo what that rounding left out. hi has
// at least 42 bits below the 64 kept (49 in binary128); where they are exactly
// one half, lo alone tells the side of the midpoint the exact result lies on.
// A double-double hi can carry bits far below its 106: they are all in the
// rest scaled here, so a value just off a midpoint still rounds the right
// way.
inline extended round_to_extended(extended hi, extended lo) {
    if (hi == 0 || !std::isfinite(hi)) {
        return hi;
    }
    int exponent = 0;
    const extended scaled = std::ldexp(std::frexp(std::fabs(hi), &exponent), extended_digits);
    const extended below = std::floor(scaled);
    const extended rest = scaled - below;
    const extended outward = hi < 0 ? -lo : lo;
    bool up = rest > 0.5L;
    if (rest == 0.5L) {
        up = outward != 0 ? outward > 0 : std::fmod(below, 2.0L) != 0;
    }
    return std::copysign(std::ldexp(up ? below + 1 : below, exponent - extended_digits), hi);
}

// A wide result of the library's, rounded to 64 bits; a double stays as it is.
template <typename Real>
inline Real to_64_bits(Real x) {
    if constexpr (std::is_same_v<Real, extended> && wider_than_64_bits) {
        return round_to_extended(x, 0);
    } else {
        return x;
    }
}

}  // namespace detail

// a * b and a + b in the model's precision. On any other type the plain
// operation: double arithmetic on a path proved to print the same tables.
template <typename Real>
inline Real product(Real a, Real b) {
    if constexpr (std::is_same_v<Real, extended> && detail::wider_than_64_bits) {
        const extended p = a * b;
        return detail::round_to_extended(p, std::fma(a, b, -p));
    } else {
        return a * b;
    }
}

template <typename Real>
inline Real sum(Real a, Real b) {
    if constexpr (std::is_same_v<Real, extended> && detail::wider_than_64_bits) {
        // Knuth's two-sum: the exact error of the rounded sum, whatever the
        // magnitudes.
        const extended s = a + b;
        const extended b_part = s - a;
        const extended a_part = s - b_part;
        return detail::round_to_extended(s, (a - a_part) + (b - b_part));
    } else {
        return a + b;
    }
}

template <typename Real>
inline Real difference(Real a, Real b) {
    return sum(a, -b);
}

// The double nearest pi, not an extended pi: the angle is formed with it.
inline constexpr double pi = 3.141592653589793;

// 32767 stands for 1.0, not 32768, so that +1.0 is representable.
inline constexpr double fx_scale = 32767;

// Multipliers of q/N pi: one full turn (2 pi) over the table, or two (4 pi).
inline constexpr int one_turn_in_pi = 2;
inline constexpr int two_turns_in_pi = 4;

// The window coefficients, each the double nearest its decimal value. Held in
// single precision they would change the tables.
struct cosine_window {
    double a0;
    double a1;
    double a2;
    bool has_second_term;
};
inline constexpr cosine_window hanning{0.5, 0.5, 0.0, false};
inline constexpr cosine_window hamming{0.54, 0.46, 0.0, false};
inline constexpr cosine_window blackman{0.42, 0.5, 0.08, true};

// The angle of item q in a table of size n with multiplier k. q/n and the
// product with k are exact (n is a power of two); the product with pi rounds
// to extended, and the result rounds once more, to double. Sine and cosine
// are taken of that twice-rounded double, which is what makes the sine at the
// quarter turn exactly 1.0 and the cosine there a tiny positive 6.1e-17.
// Real is the model's extended type, or double where there is none: the
// product with pi then rounds once, to double.
template <typename Real = extended>
inline double angle(std::int32_t q, std::int32_t n, int k) {
    Real a = static_cast<Real>(q) / static_cast<Real>(n);
    a = a * static_cast<Real>(k);
    a = product(a, static_cast<Real>(pi));
    return static_cast<double>(a);
}

// The library's sine and cosine, in the wide type kept at 64 bits. They are
// faithful, not always correctly rounded: x87's sinl and cosl are one unit
// off in the 64th bit at thousands of the angles of N = 1048576, where
// binary128 and double-double libraries round correctly. The margin test
// shows that the tables do not depend on the difference.
template <typename Real = extended>
inline Real sine(double w) {
    return detail::to_64_bits(std::sin(static_cast<Real>(w)));
}
template <typename Real = extended>
inline Real cosine(double w) {
    return detail::to_64_bits(std::cos(static_cast<Real>(w)));
}

// Scales to "fx 1.15" and truncates toward zero: never rounded to nearest,
// never floored. A tiny negative value such as -4.5e-13 becomes 0, and
// 32766.99999999999955 becomes 32766. Real is the model's extended type, or
// double on a path proved to print the same tables.
template <typename Real>
inline std::int32_t fx15(Real x) {
    const Real y = product(x, static_cast<Real>(fx_scale));
    return static_cast<std::int32_t>(y);
}

// A window of cosine terms: (a0 - c1 * a1) + c2 * a2, with c1 the cosine at
// one turn and c2 at two. The grouping is part of the result: the first term
// is rounded before the second is added, and the two cosine terms are never
// summed first, which would turn the Blackman centre value into 32767.
template <typename Real>
inline Real window_value(const cosine_window& window, Real c1, Real c2) {
    const Real p = product(c1, static_cast<Real>(window.a1));
    const Real t = difference(static_cast<Real>(window.a0), p);
    if (!window.has_second_term) {
        return t;
    }
    const Real u = product(c2, static_cast<Real>(window.a2));
    return sum(u, t);
}

}  // namespace fft_tables::model
