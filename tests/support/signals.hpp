// The test signals of the Q15 transforms and the AVR library: a tone on a
// bin, and two tones between bins with fixed noise, at any scale.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fft_tables::support {

// A fixed pseudo-random sequence in [-1, 1), the same on every platform.
class noise {
public:
    double next() {
        state_ = state_ * 6364136223846793005u + 1442695040888963407u;
        return static_cast<double>(state_ >> 11) / 4503599627370496.0 - 1.0;
    }

private:
    std::uint64_t state_ = 2026;
};

enum class signal { tone, two_tones_and_noise, range_edges, all_positive, all_negative, alternating, square };

// The signal's name, as the tests' names spell it.
inline const char* signal_name(signal kind) {
    const char* const names[] = {"tone",         "two_tones_and_noise", "range_edges", "all_positive",
                                 "all_negative", "alternating",         "square"};
    return names[static_cast<int>(kind)];
}

// Complex samples of largest magnitude `peak`: the tone e^(2 pi j 37 n / N)
// (on bin 37 mod N), or tones at bins 40.3 and 121.7 (mod N), the second
// 30 dB down, with noise 50 dB down in both parts; or every sample `peak`
// long, in one of the eight directions k pi / 4 picked at random (real: plus
// or minus `peak`); or the range's edges: every sample `peak` long at pi / 4
// (real: `peak`), all of them negated, alternating in sign, or positive for
// the first half and negative for the second (a full-scale square). Parts
// are truncated toward zero.
inline std::vector<std::complex<double>> shape(signal kind, std::size_t n, double peak, bool real) {
    const double pi = std::acos(-1.0);
    noise random;
    std::vector<std::complex<double>> x(n);
    double largest = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double t = 2 * pi * static_cast<double>(i) / static_cast<double>(n);
        std::complex<double> v;
        const std::complex<double> edge = real ? 1.0 : std::polar(1.0, pi / 4);
        if (kind == signal::range_edges) {
            v = std::polar(1.0, std::floor((random.next() + 1) * 4) * pi / 4);
        } else if (kind == signal::all_positive) {
            v = edge;
        } else if (kind == signal::all_negative) {
            v = -edge;
        } else if (kind == signal::alternating) {
            v = i % 2 == 0 ? edge : -edge;
        } else if (kind == signal::square) {
            v = 2 * i < n ? edge : -edge;
        } else if (kind == signal::tone) {
            v = std::polar(1.0, t * 37);
        } else {
            v = std::polar(1.0, t * 40.3) + std::polar(0.0316, t * 121.7 + 1) +
                0.00316 * std::complex<double>(random.next(), random.next());
        }
        x[i] = real ? std::complex<double>(kind == signal::range_edges ? (v.real() < 0 ? -1.0 : 1.0) : v.real(), 0) : v;
        largest = std::max(largest, std::abs(x[i]));
    }
    if (kind != signal::tone && kind != signal::two_tones_and_noise) {
        largest = 1;
    }
    for (auto& v : x) {
        v = {std::trunc(v.real() * peak / largest), std::trunc(v.imag() * peak / largest)};
    }
    return x;
}

}  // namespace fft_tables::support
