// The numeric model behind every trigonometric table. The printed values are
// fixed to the last unit by it, so it is written out operation by operation,
// in x86 extended precision (long double, a 64-bit significand), and compiled
// with floating-point contraction off: a fused multiply-add would skip a
// rounding the model makes.
#pragma once

#include <cmath>
#include <cstdint>

namespace fft_tables::model {

using extended = long double;

// The double nearest pi, not an extended pi: the angle is formed with it.
inline constexpr double pi = 3.141592653589793;

// 32767 stands for 1.0, not 32768, so that +1.0 is representable.
inline constexpr double fx_scale = 32767;

// Multipliers of q/N: one full turn over the table, or two.
inline constexpr int one_turn = 2;
inline constexpr int two_turns = 4;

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
inline double angle(std::int32_t q, std::int32_t n, int k) {
    extended a = static_cast<extended>(q) / static_cast<extended>(n);
    a = a * static_cast<extended>(k);
    a = a * static_cast<extended>(pi);
    return static_cast<double>(a);
}

inline extended sine(double w) { return std::sin(static_cast<extended>(w)); }
inline extended cosine(double w) { return std::cos(static_cast<extended>(w)); }

// Scales to "fx 1.15" and truncates toward zero: never rounded to nearest,
// never floored. A tiny negative value such as -4.5e-13 becomes 0, and
// 32766.99999999999955 becomes 32766. Real is the model's extended type, or
// double on a path proved to print the same tables.
template <typename Real>
inline std::int32_t fx15(Real x) {
    const Real y = x * static_cast<Real>(fx_scale);
    return static_cast<std::int32_t>(y);
}

// A window of cosine terms: (a0 - c1 * a1) + c2 * a2, with c1 the cosine at
// one turn and c2 at two. The grouping is part of the result: the first term
// is rounded before the second is added, and the two cosine terms are never
// summed first, which would turn the Blackman centre value into 32767.
template <typename Real>
inline Real window_value(const cosine_window& window, Real c1, Real c2) {
    const Real p = c1 * static_cast<Real>(window.a1);
    const Real t = static_cast<Real>(window.a0) - p;
    if (!window.has_second_term) {
        return t;
    }
    const Real u = c2 * static_cast<Real>(window.a2);
    return u + t;
}

}  // namespace fft_tables::model
