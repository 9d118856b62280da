// q15_fft.hpp: a 16-bit fixed-point FFT on the tables of fft-tables, in one
// header of plain C++17 with no dependency: copy it into your program.
//
// It is also the model of the AVR library it is the host twin of (fft.inc,
// in the folder above this one): every routine there computes exactly these values, to the last
// bit, so a spectrum made on the host is the one the chip makes.
//
// The tables, as fft-tables N writes them (see `tables` below; the reader
// src/tables/table_reader.hpp reads them from the files):
//   bit_reversal  the word table of bitrev.txt, rev(i) for i = 0 .. N-1
//   sine, cosine  s(q) and c(q) of sincos.txt, q = 0 .. N/2-1, Q15 with
//                 32767 for 1.0, each truncated toward zero
//   window        one table of windows.txt, N weights in Q15
//
// The routines work in place on the caller's arrays and allocate nothing.
// For N a power of two from 2 up (4 up for the real one), and n the
// transform's own length, a power of two up to N:
//
//   apply_window(x, w, n)       x[i] = x[i] w[i] / 32768, rounded to
//                               nearest, ties up; real or complex samples.
//   reorder(x, n, t)            x in bit-reversed order, for a transform of n.
//   forward(x, n, t)            x in bit-reversed order -> X[k] =
//                               DFT(x)[k] / n.
//   inverse(x, n, t)            X in bit-reversed order -> the sum over k of
//                               X[k] e^(2 pi j k i / n): undoes forward, with
//                               no scaling.
//   real_forward(x, t, bins)    N = t.n real samples -> bins 0 .. N/2 of
//                               DFT(x) / N, by an N/2-point complex transform
//                               and a split pass on the same tables of N.
//   real_inverse(bins, t, x)    bins 0 .. N/2 -> the N real samples of the
//                               sum over k of X[k] e^(2 pi j k i / N):
//                               undoes real_forward, with no scaling.
//   magnitude(bins, count, m)   floor(sqrt(re^2 + im^2)) of each bin, exact.
//   power(bins, count, p)       re^2 + im^2 of each bin, exact, 32 bits.
//   log_power(bins, count, l)   the largest integer L with 2^(L/8) <=
//                               re^2 + im^2 of each bin (0 for a zero bin),
//                               exact: a byte, 8 steps an octave of power,
//                               0.376 dB a step; 16 log2 of the magnitude
//                               on the same scale.
//   octave_levels(bins, n, l)   the level, on log_power's scale, of the mean
//                               power of each octave band of the bins 0 ..
//                               n/2 of a real transform: bin 0, bin 1, bins
//                               2 .. 3, 4 .. 7, up to n/4 .. n/2 - 1, exact;
//                               octave_bands(n) = log2 n bytes.
//
// Every precondition (lengths, table sizes, a real transform's N/2 + 1 bins)
// is asserted: build with assertions on while you fit it into your program.
//
// The input range, over which nothing overflows 16 bits:
//   forward       re^2 + im^2 <= 32764^2 for every sample, n <= 16384: each
//                 stage rounds, which can lengthen a value by 0.21 LSB.
//   real_forward  any samples in -32767 .. 32767.
//   inverse       the output of forward for samples within 32767 - E of
//                 zero in both parts, E = sqrt(n) log2 n being the bound of
//                 the round trip's error; the sums then stay within 16 bits
//                 at every stage.
//   real_inverse  the output of real_forward for samples within 32767 - E
//                 of zero, E = 2 sqrt(N) log2 N being the bound of its
//                 round trip's error.
// reorder, and so every transform, takes the table's entries as indices:
// they must be the bit reversal itself (the reader checks it).
//
// The arithmetic. A butterfly of the forward transform takes a, b and the
// twiddle W = (c - j s) / 32768, c and s rescaled (see `rescaled`), and
// forms p = b (c - j s) exactly in 32 bits. Each output is the exact
// (a +- p / 32768) / 2 rounded to nearest, once: a' = (a + (p >> 15) + 1) >> 1
// is exact, since p's bits below 15 cannot move the floor of
// (a + 1 + p / 32768) / 2, and b' = a - a' (the difference rounded the other
// way) costs a subtraction. The twiddles 1 and -j, whose sums tie one time
// in two, break ties by a's last bit instead (see `half_sum_whole`), and
// the real transform's first stage quarters with the sum's ties down and
// the difference's up: over random input of half scale the mean error of
// every bin, bin 0 included, stays within 0.2 LSB (complex) and 0.4
// (real; its bin 0 sits a quarter LSB low, the price of never wrapping);
// at full scale, every sample +-32767 with random signs, the real bin 0 is
// half an LSB low and the other bins within 0.3. Every stage halves, so
// bin k is the DFT divided by n; the error against a double-precision DFT
// stays within 0.75 log2 n - 0.5 LSB. (Shifts of negative values are arithmetic on every
// compiler in use, and C++20 guarantees it.)
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>

namespace fft_tables::q15 {

struct complex16 {
    std::int16_t re;
    std::int16_t im;
};

constexpr bool operator==(complex16 a, complex16 b) { return a.re == b.re && a.im == b.im; }

// The tables of one N, in the caller's arrays. A transform of n <= N points
// takes every (N/n)-th twiddle, and its reordering every (N/n)-th entry of
// the bit-reversal table.
struct tables {
    const std::int32_t* bit_reversal;  // N entries
    const std::int16_t* sine;          // N/2 entries
    const std::int16_t* cosine;        // N/2 entries
    std::size_t n;                     // N
};

namespace detail {

constexpr bool is_power_of_two(std::size_t n) { return n != 0 && (n & (n - 1)) == 0; }

// A transform of n points on the tables of N.
constexpr bool fits(std::size_t n, const tables& t) {
    return is_power_of_two(n) && is_power_of_two(t.n) && n >= 2 && n <= t.n;
}

constexpr std::int16_t to16(std::int32_t v) { return static_cast<std::int16_t>(v); }

// x w / 32768 rounded to nearest, ties up: a Q15 product.
constexpr std::int16_t weighted(std::int32_t x, std::int32_t w) { return to16((x * w + (1 << 14)) >> 15); }

// A table value v stands for v / 32767; the products divide by 32768, so
// the twiddle is taken as v 32768 / 32767 rounded to nearest (never a tie).
// Without it every stage would shrink a strong bin by half an LSB. The
// twiddles 1 and -j become 32768, which the AVR code forms without a
// multiply.
constexpr std::int32_t rescaled(std::int32_t v) { return v + (v >= 16384) - (v <= -16384); }

// (a + p / 32768) / 2 rounded to nearest, ties up, for an exact product p.
constexpr std::int16_t half_sum(std::int32_t a, std::int32_t p) { return to16((a + (p >> 15) + 1) >> 1); }

// (a + q) / 2 rounded to nearest for the twiddles 1 and -j, whose products
// q are whole: half of a rounded up plus half of q rounded down, so that a
// tie goes up where a is odd and down where it is even. There one sum in
// two is a tie; broken upward every time, as the other twiddles break their
// rare ones, they would lift bin 0 by a quarter LSB a stage.
constexpr std::int16_t half_sum_whole(std::int32_t a, std::int32_t q) { return to16(((a + 1) >> 1) + (q >> 1)); }

// The split pass's sums for A and B: E = A + conj(B), and the parts of
// O = A - conj(B) that its products take, d = -O.re and o = O.im.
struct split_sums {
    std::int32_t e_re;
    std::int32_t e_im;
    std::int32_t d;
    std::int32_t o_im;
};
constexpr split_sums split_sums_of(complex16 a, complex16 b) {
    return {a.re + b.re, a.im - b.im, b.re - a.re, a.im + b.im};
}

// The forward transform's stages from span `first_half` on, the n samples
// already in bit-reversed order; `stride` is N over the transform's length.
inline void forward_stages(complex16* x, std::size_t n, const tables& t, std::size_t first_half, std::size_t stride) {
    for (std::size_t half = first_half; half < n; half *= 2) {
        const std::size_t step = stride * n / (2 * half);
        for (std::size_t j = 0; j < half; ++j) {
            const std::int32_t c = rescaled(t.cosine[j * step]);
            const std::int32_t s = rescaled(t.sine[j * step]);
            for (std::size_t at = j; at < n; at += 2 * half) {
                complex16& a = x[at];
                complex16& b = x[at + half];
                const std::int32_t p_re = b.re * c + b.im * s;  // b (c - j s)
                const std::int32_t p_im = b.im * c - b.re * s;
                // W = 1 or -j: p is b or -j b, times 32768.
                const bool whole = j == 0 || 2 * j == half;
                const complex16 sum =
                    whole ? complex16{half_sum_whole(a.re, p_re >> 15), half_sum_whole(a.im, p_im >> 15)}
                          : complex16{half_sum(a.re, p_re), half_sum(a.im, p_im)};
                b = {to16(a.re - sum.re), to16(a.im - sum.im)};
                a = sum;
            }
        }
    }
}

}  // namespace detail

// Real samples.
inline void apply_window(std::int16_t* x, const std::int16_t* w, std::size_t n) {
    assert(x != nullptr && w != nullptr);
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = detail::weighted(x[i], w[i]);
    }
}

// Complex samples: both parts by the same weight.
inline void apply_window(complex16* x, const std::int16_t* w, std::size_t n) {
    assert(x != nullptr && w != nullptr);
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = {detail::weighted(x[i].re, w[i]), detail::weighted(x[i].im, w[i])};
    }
}

// x[i] and x[rev(i)] trade places; rev(i) for n = N/m points is entry m i of
// the table of N.
inline void reorder(complex16* x, std::size_t n, const tables& t) {
    assert(x != nullptr && detail::fits(n, t));
    const std::size_t stride = t.n / n;
    for (std::size_t i = 0; i < n; ++i) {
        const auto r = static_cast<std::size_t>(t.bit_reversal[i * stride]);
        assert(r < n);
        if (i < r) {
            const complex16 kept = x[i];
            x[i] = x[r];
            x[r] = kept;
        }
    }
}

inline void forward(complex16* x, std::size_t n, const tables& t) {
    assert(x != nullptr && detail::fits(n, t));
    detail::forward_stages(x, n, t, 1, t.n / n);
}

// Unscaled, so that inverse(forward(x)) is x again, within the round trip's
// error: t = b (c + j s) / 32768 rounded to nearest, ties up, then a +- t.
inline void inverse(complex16* x, std::size_t n, const tables& t) {
    assert(x != nullptr && detail::fits(n, t));
    const std::size_t stride = t.n / n;
    for (std::size_t half = 1; half < n; half *= 2) {
        const std::size_t step = stride * n / (2 * half);
        for (std::size_t j = 0; j < half; ++j) {
            const std::int32_t c = detail::rescaled(t.cosine[j * step]);
            const std::int32_t s = detail::rescaled(t.sine[j * step]);
            for (std::size_t at = j; at < n; at += 2 * half) {
                complex16& a = x[at];
                complex16& b = x[at + half];
                const std::int32_t t_re = (b.re * c - b.im * s + (1 << 14)) >> 15;
                const std::int32_t t_im = (b.im * c + b.re * s + (1 << 14)) >> 15;
                b = {detail::to16(a.re - t_re), detail::to16(a.im - t_im)};
                a = {detail::to16(a.re + t_re), detail::to16(a.im + t_im)};
            }
        }
    }
}

// The N = t.n real samples x, N >= 4, to the N/2 + 1 bins 0 .. N/2 in `bins`,
// which must hold that many (and may not overlap x).
//
// The samples, taken in pairs, are N/2 complex samples z[i] = x[2i] + j
// x[2i+1]. Their first stage quarters instead of halving: z can be as long
// as 32767 sqrt(2), and a quarter keeps every later stage within 16 bits.
// Its twiddle is 1 (c(0), rescaled), so each result is (a +- b) / 4. The
// other stages halve as in forward, so Z = DFT(z) / N.
//
// The split pass then makes bins k and N/2 - k from A = Z[k] and B =
// Z[N/2 - k], with W = c(k) - j s(k) from the table of N:
//   E = A + conj(B), O = A - conj(B), T = -j W O
//   X[k] = (E + T) / 2, X[N/2 - k] = conj((E - T) / 2)
// which is a butterfly of E and T rounded as forward rounds. T is formed
// exactly, from the 17-bit parts of O (O.re enters negated, as d).
inline void real_forward(const std::int16_t* x, const tables& t, complex16* bins) {
    assert(x != nullptr && bins != nullptr && t.n >= 4 && detail::is_power_of_two(t.n));
    const std::size_t n = t.n / 2;
    complex16* const z = bins;
    for (std::size_t i = 0; i < n; ++i) {
        z[i] = {x[2 * i], x[2 * i + 1]};
    }
    reorder(z, n, t);
    for (std::size_t at = 0; at < n; at += 2) {
        complex16& a = z[at];
        complex16& b = z[at + 1];
        // (a +- b) / 4 rounded to nearest, the twiddle being 1: the sum's
        // ties down, so that 32767 throughout gives bin 0 = 32766 rather
        // than 32768, which 16 bits cannot hold; the difference's up, which
        // balances them.
        const complex16 sum{detail::to16((a.re + b.re + 1) >> 2), detail::to16((a.im + b.im + 1) >> 2)};
        b = {detail::to16((a.re - b.re + 2) >> 2), detail::to16((a.im - b.im + 2) >> 2)};
        a = sum;
    }
    detail::forward_stages(z, n, t, 2, 2);
    z[n] = {0, 0};  // bin N/2

    for (std::size_t k = 0; k <= n / 2; ++k) {
        const complex16 a = z[k];
        const complex16 b = z[k == 0 ? 0 : n - k];
        const std::int32_t c = detail::rescaled(t.cosine[k]);
        const std::int32_t s = detail::rescaled(t.sine[k]);
        const auto [e_re, e_im, d, o_im] = detail::split_sums_of(a, b);
        const std::int32_t p_re = c * o_im + s * d;  // T * 32768
        const std::int32_t p_im = c * d - s * o_im;
        const std::int16_t x_re = detail::half_sum(e_re, p_re);
        const std::int16_t x_im = detail::half_sum(e_im, p_im);
        z[k] = {x_re, x_im};
        z[n - k] = {detail::to16(e_re - x_re), detail::to16(x_im - e_im)};
    }
}

// The N/2 + 1 bins 0 .. N/2 that real_forward makes, back to the N = t.n
// real samples x: x[i] = the sum over k of X[k] e^(2 pi j k i / N), with
// X[N - k] = conj(X[k]), unscaled, so that real_inverse undoes real_forward
// within the round trip's error. `bins`, which must hold N/2 + 1, is the
// work space and is left changed; x may not overlap it.
//
// The split runs backwards. From A = X[k] and B = X[N/2 - k], W as in
// real_forward, E = A + conj(B) and T = A - conj(B) give
//   O = j conj(W) T, V = (E - O) / 2, Z[k] = E - V, Z[N/2 - k] = conj(V)
// with V rounded as the forward butterfly rounds (E + O alone would need 17
// bits): the forward split with W conjugated, from the same E, d and o.
// The N/2-point inverse of Z then makes z[i] / 2, z[i] = x[2i] + j x[2i+1],
// and each sample is that doubled.
inline void real_inverse(complex16* bins, const tables& t, std::int16_t* x) {
    assert(x != nullptr && bins != nullptr && t.n >= 4 && detail::is_power_of_two(t.n));
    const std::size_t n = t.n / 2;
    complex16* const z = bins;
    for (std::size_t k = 0; k <= n / 2; ++k) {
        const complex16 a = z[k];
        const complex16 b = z[n - k];  // bin N/2 for k = 0
        const std::int64_t c = detail::rescaled(t.cosine[k]);
        const std::int64_t s = detail::rescaled(t.sine[k]);
        const auto [e_re, e_im, d, o_im] = detail::split_sums_of(a, b);
        const std::int64_t q_re = c * o_im - s * d;  // -O * 32768
        const std::int64_t q_im = c * d + s * o_im;
        const auto v_re = static_cast<std::int32_t>((e_re + (q_re >> 15) + 1) >> 1);
        const auto v_im = static_cast<std::int32_t>((e_im + (q_im >> 15) + 1) >> 1);
        z[n - k] = {detail::to16(v_re), detail::to16(-v_im)};
        z[k] = {detail::to16(e_re - v_re), detail::to16(e_im - v_im)};
    }
    reorder(z, n, t);
    inverse(z, n, t);
    for (std::size_t i = 0; i < n; ++i) {
        x[2 * i] = detail::to16(2 * z[i].re);
        x[2 * i + 1] = detail::to16(2 * z[i].im);
    }
}

// floor(sqrt(re^2 + im^2)), digit by digit: exact for every pair of int16.
constexpr std::uint16_t magnitude(complex16 bin) {
    std::uint32_t rest = static_cast<std::uint32_t>(bin.re * bin.re) + static_cast<std::uint32_t>(bin.im * bin.im);
    std::uint32_t root = 0;
    for (std::uint32_t bit = std::uint32_t{1} << 30; bit != 0; bit >>= 2) {
        if (rest >= root + bit) {
            rest -= root + bit;
            root = (root >> 1) + bit;
        } else {
            root >>= 1;
        }
    }
    return static_cast<std::uint16_t>(root);
}

// The magnitudes of `count` bins into `lengths`.
inline void magnitude(const complex16* bins, std::size_t count, std::uint16_t* lengths) {
    assert((bins != nullptr && lengths != nullptr) || count == 0);
    for (std::size_t k = 0; k < count; ++k) {
        lengths[k] = magnitude(bins[k]);
    }
}

// re^2 + im^2: at most 2 32768^2 = 2^31, so 32 bits hold it exactly.
constexpr std::uint32_t power(complex16 bin) {
    return static_cast<std::uint32_t>(bin.re * bin.re) + static_cast<std::uint32_t>(bin.im * bin.im);
}

inline void power(const complex16* bins, std::size_t count, std::uint32_t* powers) {
    assert((bins != nullptr && powers != nullptr) || count == 0);
    for (std::size_t k = 0; k < count; ++k) {
        powers[k] = power(bins[k]);
    }
}

// The thresholds of log_power: T[j] = ceil(2^(31 + j/8)), the least 32-bit
// integer at or above 2^31 2^(j/8). 2^(j/8) is irrational for j = 1 .. 7, so
// for an integer m, m >= 2^(31 + j/8) exactly when m >= T[j].
inline constexpr std::uint32_t log_power_thresholds[8] = {
    2147483648u, 2341847524u, 2553802834u, 2784941738u, 3037000500u, 3311872530u, 3611622603u, 3938502376u,
};

// The level of a power P = re^2 + im^2 <= 2^31: P = 2^e m / 2^31 with e = floor(log2 P) and m = P 2^(31 - e),
// a 32-bit integer with its top bit set, shifted without loss. Then
// 2^((8 e + j) / 8) <= P exactly when m >= 2^(31 + j/8), that is m >= T[j],
// and L = 8 e + the largest such j: at most 8 31 = 248.
constexpr std::uint8_t log_level(std::uint32_t p) {
    if (p == 0) {
        return 0;
    }
    int e = 31;
    while ((p >> e) == 0) {
        --e;
    }
    const std::uint32_t m = p << (31 - e);
    int j = 7;
    while (m < log_power_thresholds[j]) {
        --j;
    }
    return static_cast<std::uint8_t>(8 * e + j);
}

constexpr std::uint8_t log_power(complex16 bin) { return log_level(power(bin)); }

inline void log_power(const complex16* bins, std::size_t count, std::uint8_t* levels) {
    assert((bins != nullptr && levels != nullptr) || count == 0);
    for (std::size_t k = 0; k < count; ++k) {
        levels[k] = log_power(bins[k]);
    }
}

// The octave bands of a real transform of n points: band 0 is bin 0, and
// band k, for k = 1 .. log2 n - 1, the 2^(k-1) bins 2^(k-1) .. 2^k - 1; bin
// n/2 belongs to none.
constexpr std::size_t octave_bands(std::size_t n) {
    std::size_t bands = 0;
    while ((std::size_t{2} << bands) <= n) {
        ++bands;
    }
    return bands;
}

// The level of each octave band of the bins 0 .. n/2 of a real transform of
// n points into levels[0 .. octave_bands(n) - 1]: log_level of the band's
// mean power, floor(P / w) for P the exact sum of re^2 + im^2 over its w
// bins. The mean, not the sum, keeps a flat spectrum flat across bands of
// different widths, and keeps every level within a byte: at most 2^31, as
// one bin's power. The sum itself takes up to 31 + log2 n - 2 bits (2^40 at
// n = 2048), 64 here.
inline void octave_levels(const complex16* bins, std::size_t n, std::uint8_t* levels) {
    assert(bins != nullptr && levels != nullptr && detail::is_power_of_two(n) && n >= 4);
    levels[0] = log_power(bins[0]);
    for (std::size_t band = 1, first = 1; first < n / 2; ++band, first *= 2) {
        std::uint64_t sum = 0;
        for (std::size_t k = first; k < 2 * first; ++k) {
            sum += power(bins[k]);
        }
        levels[band] = log_level(static_cast<std::uint32_t>(sum / first));
    }
}

// ------------------------------------------------------------ the dominant tone

// The windows by FFT_WINDOW's numbers.
enum class window_type : int { none = 0, hanning = 1, hamming = 2, blackman = 3 };

// What finding a tone needs of each window. `first`: the search skips DC's
// main lobe, 2 bins wide, 3 for Blackman's, which leaks 0.04 of DC into bin
// 2. `q`: the three-bin estimate of the tone's offset from bin k, Re(Nu /
// D) with Nu = X[k-1] - X[k+1] and D = 2 X[k] - X[k-1] - X[k+1], is the
// offset itself without a window; under one it is shrunk by a factor that
// barely moves with the offset, 2 exactly for Hanning and about 256 / q for
// the others: the offset in 1/256 bins is Q Re(Nu / D), Q = 256 q / 256.
// `g`: the three bins' powers sum to the tone's power times a factor of
// the window, nearly constant with the offset (it varies 0.04 to 0.18 dB,
// where the peak bin alone varies 1.1 to 1.75): g / 65536 undoes it, to a
// full-scale sine's power on a bin.
struct peak_window {
    std::size_t first;
    std::uint32_t q;
    std::uint32_t g;
};

inline constexpr peak_window peak_windows[4] = {
    {2, 256, 65535},  // none
    {2, 512, 43691},  // Hanning
    {2, 466, 48089},  // Hamming
    {3, 641, 38354},  // Blackman
};

// Bit 31 of a position: the peak is the search's first bin, with more power
// in the bin before it, so what was found is DC's main lobe falling away,
// not a tone.
inline constexpr std::uint32_t peak_in_dc_lobe = std::uint32_t{1} << 31;

struct peak_found {
    std::uint32_t position;  // 256 k + d in 1/256 bins, bit 31 peak_in_dc_lobe; 0 for silence
    std::uint8_t level;      // on log_power's scale
};

namespace detail {

constexpr bool fits15(std::int32_t v) { return v >= -32767 && v <= 32767; }

}  // namespace detail

// The dominant tone of the bins 0 .. n/2 of a real transform of n >= 16
// points: the bin k of the largest power in first .. n/2 - 1 (the lowest on
// a tie), moved by the three-bin estimate d, |d| <= 128, to 256 k + d.
// Every step is an integer one, as the AVR routine takes it: Nu and D are
// shifted right alike (arithmetically) until each part fits +-32767, num =
// Re(Nu) Re(D) + Im(Nu) Im(D) and den = |D|^2 are exact, t = floor(|num|
// 2^16 / den) (65,535 where |num| >= den), and d = (q t + 32768) >> 16,
// clamped to 128, with num's sign. The level is log_level(floor(P3 g /
// 2^16)), P3 the three bins' powers, 2^32 - 1 where that does not fit 32
// bits. Where every searched power is 0 both are 0.
inline peak_found peak(const complex16* bins, std::size_t n, window_type window) {
    assert(bins != nullptr && detail::is_power_of_two(n) && n >= 16);
    const peak_window& w = peak_windows[static_cast<int>(window)];
    std::size_t k = w.first;
    std::uint32_t best = power(bins[k]);
    for (std::size_t j = w.first + 1; j <= n / 2 - 1; ++j) {
        const std::uint32_t p = power(bins[j]);
        if (p > best) {
            best = p;
            k = j;
        }
    }
    if (best == 0) {
        return {0, 0};
    }
    const complex16 below = bins[k - 1];
    const complex16 at = bins[k];
    const complex16 above = bins[k + 1];
    std::int32_t nu_re = below.re - above.re;
    std::int32_t nu_im = below.im - above.im;
    std::int32_t d_re = 2 * at.re - below.re - above.re;
    std::int32_t d_im = 2 * at.im - below.im - above.im;
    while (!detail::fits15(nu_re) || !detail::fits15(nu_im) || !detail::fits15(d_re) || !detail::fits15(d_im)) {
        nu_re >>= 1;
        nu_im >>= 1;
        d_re >>= 1;
        d_im >>= 1;
    }
    const std::int32_t num = nu_re * d_re + nu_im * d_im;
    const auto den = static_cast<std::uint32_t>(d_re * d_re) + static_cast<std::uint32_t>(d_im * d_im);
    const std::uint32_t magnitude = num < 0 ? 0u - static_cast<std::uint32_t>(num) : static_cast<std::uint32_t>(num);
    const std::uint32_t t =
        magnitude >= den ? 65535u : static_cast<std::uint32_t>((std::uint64_t{magnitude} << 16) / den);
    std::uint32_t d = (w.q * t + 32768u) >> 16;
    if (d > 128) {
        d = 128;
    }
    std::uint32_t position = static_cast<std::uint32_t>(256 * k) + (num < 0 ? 0u - d : d);
    if (k == w.first && power(bins[k - 1]) > best) {
        position |= peak_in_dc_lobe;
    }
    const std::uint64_t p3 = std::uint64_t{power(below)} + best + power(above);
    const std::uint64_t scaled = (p3 * w.g) >> 16;
    return {position, log_level(scaled > 0xffffffffu ? 0xffffffffu : static_cast<std::uint32_t>(scaled))};
}

// The largest rate, in 1/16 Hz, that hertz16 takes for a transform of n:
// its sums stay within 32 bits for every position of n, up to 256 n / 2.
constexpr std::uint32_t hertz16_rate_limit(std::size_t n) {
    int s = 0;
    while ((std::size_t{1} << s) < n) {
        ++s;
    }
    const std::uint64_t room = 0xffffffffu - (std::uint64_t{1} << (7 + s));
    const std::uint64_t low = room / 255;  // (position & 255) rate + 2^(7 + s)
    const std::uint64_t high = (0xffffffffu - (std::uint64_t{1} << (s - 1))) * 256 / (256 * (n / 2) - 1);
    return static_cast<std::uint32_t>(low < high ? low : high);
}

// The frequency of a position (bit 31 ignored) for samples taken at rate16
// / 16 Hz, in 1/16 Hz: position rate16 / (256 n) rounded to nearest, ties
// up, in 32-bit steps: ((p >> 8) rate16 + (((p & 255) rate16 + 2^(7 + s))
// >> 8)) >> s, s = log2 n, which is the rounded quotient exactly. Above
// hertz16_rate_limit(n) it refuses, with 0xffffffff.
constexpr std::uint32_t hertz16(std::uint32_t position, std::uint32_t rate16, std::size_t n) {
    if (rate16 > hertz16_rate_limit(n)) {
        return 0xffffffffu;
    }
    int s = 0;
    while ((std::size_t{1} << s) < n) {
        ++s;
    }
    const std::uint32_t p = position & 0xffffffu;
    return ((p >> 8) * rate16 + (((p & 255u) * rate16 + (std::uint32_t{1} << (7 + s))) >> 8)) >> s;
}

// Subtracts from each of the n samples their mean, rounded half up,
// floor((sum + n/2) / n); each difference clamped to -32767 .. 32767. A
// unipolar ADC's offset would otherwise swamp the bins near DC.
inline void remove_mean(std::int16_t* x, std::size_t n) {
    assert(x != nullptr && detail::is_power_of_two(n));
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sum += x[i];
    }
    int s = 0;
    while ((std::size_t{1} << s) < n) {
        ++s;
    }
    const auto mean = static_cast<std::int32_t>((sum + static_cast<std::int64_t>(n / 2)) >> s);
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t v = x[i] - mean;
        x[i] = detail::to16(v > 32767 ? 32767 : v < -32767 ? -32767 : v);
    }
}

// Complex samples: each part its own mean.
inline void remove_mean(complex16* x, std::size_t n) {
    assert(x != nullptr && detail::is_power_of_two(n));
    std::int64_t sum_re = 0;
    std::int64_t sum_im = 0;
    for (std::size_t i = 0; i < n; ++i) {
        sum_re += x[i].re;
        sum_im += x[i].im;
    }
    int s = 0;
    while ((std::size_t{1} << s) < n) {
        ++s;
    }
    const auto half = static_cast<std::int64_t>(n / 2);
    const auto mean_re = static_cast<std::int32_t>((sum_re + half) >> s);
    const auto mean_im = static_cast<std::int32_t>((sum_im + half) >> s);
    const auto clamp = [](std::int32_t v) { return detail::to16(v > 32767 ? 32767 : v < -32767 ? -32767 : v); };
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = {clamp(x[i].re - mean_re), clamp(x[i].im - mean_im)};
    }
}

// The level peak gives a full-scale sine (amplitude 32767) on a bin,
// windowed as it is: 0 dBFS.
inline constexpr std::uint8_t full_scale_level[4] = {223, 207, 209, 203};

// A level in tenths of a dB below (negative) or above full scale: a level
// step is 10 log10(2) / 8 = 0.376287 dB, taken as 3763 / 10000 of a dB,
// rounded to nearest, ties away from zero.
constexpr int dbfs10(std::uint8_t level, window_type window) {
    const int steps = level - full_scale_level[static_cast<int>(window)];
    const int scaled = steps * 3763;
    return scaled >= 0 ? (scaled + 500) / 1000 : -((-scaled + 500) / 1000);
}

}  // namespace fft_tables::q15
