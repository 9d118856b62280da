// The transforms of the Q15 example's header, the model the AVR library
// follows, against a double-precision DFT of the same input: full and half
// scale, on a bin and between bins with noise, for every window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "q15_fft.hpp"
#include "support/generated_tables.hpp"
#include "support/reference_fft.hpp"
#include "support/scratch.hpp"
#include "support/signals.hpp"

namespace fft_tables {
namespace {

using support::generate_tables;
using support::generated_tables;
using support::scratch_directory;
using support::shape;
using support::signal;
using support::window_names;

// The largest error of a bin, in LSB of either part, against the exact DFT
// of the transform's own input divided by N: each stage rounds once, and its
// twiddles, truncated toward zero like every table value, are a little short
// of unit length, which shrinks a strong bin a little at every stage.
// Measured over these cases, the largest error is 2.2 LSB at N = 64, 2.7 at
// 256, 3.1 at 1024 and 4.0 at 16384 for the complex transform, and 3.3, 3.7,
// 4.9 and 6.6 for the real one, against bounds of 4, 5.5, 7 and 10.
double error_bound(std::size_t n) { return 0.75 * std::log2(static_cast<double>(n)) - 0.5; }

// The tables of N, read back from the program's files once per N.
q15::tables tables_of(std::int32_t n, const std::vector<std::int16_t>** windows = nullptr) {
    static std::vector<generated_tables> cache;
    auto found = std::find_if(cache.begin(), cache.end(), [n](const generated_tables& c) { return c.n == n; });
    if (found == cache.end()) {
        scratch_directory dir;
        cache.push_back(generate_tables(n, dir.path()));
        found = cache.end() - 1;
    }
    if (windows != nullptr) {
        *windows = found->windows;
    }
    return found->view();
}

double worst_error(const std::vector<q15::complex16>& bins, const std::vector<std::complex<double>>& input) {
    const auto exact = support::reference_dft(input);
    const double n = static_cast<double>(input.size());
    double worst = 0;
    for (std::size_t k = 0; k < bins.size(); ++k) {
        worst =
            std::max({worst, std::abs(bins[k].re - exact[k].real() / n), std::abs(bins[k].im - exact[k].imag() / n)});
    }
    return worst;
}

struct accuracy_case {
    int bits;
    signal kind;
    double peak;  // the largest sample's magnitude
};

void PrintTo(const accuracy_case& c, std::ostream* out) {
    const char* const kinds[] = {" tone", " two tones and noise", " at the range's edges"};
    *out << "N=" << (1 << c.bits) << kinds[static_cast<int>(c.kind)] << " peak " << c.peak;
}

std::string case_name(const accuracy_case& c) {
    const char* const kinds[] = {"_tone_", "_two_tones_and_noise_", "_at_the_range_edges_"};
    return "N" + std::to_string(1 << c.bits) + kinds[static_cast<int>(c.kind)] +
           (c.peak > 20000 ? "full_scale" : "half_scale");
}

class Q15Model : public testing::TestWithParam<accuracy_case> {};

// The forward transform's contract allows samples up to 32764 long; the real
// transform's, any part in -32767..32767.
TEST_P(Q15Model, ComplexTransformIsTheDftOverNWithinTheBound) {
    const auto [bits, kind, peak] = GetParam();
    const std::int32_t n = std::int32_t{1} << bits;
    const std::vector<std::int16_t>* windows = nullptr;
    const q15::tables t = tables_of(n, &windows);
    const auto shaped = shape(kind, static_cast<std::size_t>(n), std::min(peak, 32764.0), false);
    for (int window = 0; window < 4; ++window) {
        SCOPED_TRACE(window_names[window]);
        std::vector<q15::complex16> x;
        for (const auto& v : shaped) {
            x.push_back({static_cast<std::int16_t>(v.real()), static_cast<std::int16_t>(v.imag())});
        }
        if (window > 0) {
            q15::apply_window(x.data(), windows[window - 1].data(), x.size());
        }
        std::vector<std::complex<double>> input;
        for (const auto& v : x) {
            input.emplace_back(v.re, v.im);
        }
        q15::reorder(x.data(), x.size(), t);
        q15::forward(x.data(), x.size(), t);
        EXPECT_LE(worst_error(x, input), error_bound(static_cast<std::size_t>(n)));
    }
}

TEST_P(Q15Model, RealTransformIsTheDftOverNWithinTheBound) {
    const auto [bits, kind, peak] = GetParam();
    const std::int32_t n = std::int32_t{1} << bits;
    const std::vector<std::int16_t>* windows = nullptr;
    const q15::tables t = tables_of(n, &windows);
    const auto shaped = shape(kind, static_cast<std::size_t>(n), peak, true);
    for (int window = 0; window < 4; ++window) {
        SCOPED_TRACE(window_names[window]);
        std::vector<std::int16_t> x;
        for (const auto& v : shaped) {
            x.push_back(static_cast<std::int16_t>(v.real()));
        }
        if (window > 0) {
            q15::apply_window(x.data(), windows[window - 1].data(), x.size());
        }
        const std::vector<std::complex<double>> input(x.begin(), x.end());
        std::vector<q15::complex16> bins(static_cast<std::size_t>(n / 2 + 1));
        q15::real_forward(x.data(), t, bins.data());
        EXPECT_LE(worst_error(bins, input), error_bound(static_cast<std::size_t>(n)));
    }
}

// The inverse undoes the forward transform, to within the rounding of both:
// the forward transform keeps 16 bits of DFT / N, and the inverse adds up N
// of its bins, so the lost fractions come back about sqrt(N) times as large.
// Measured here at most 14 LSB at N = 64, 36 at 256, 61 at 1024 and 953 at
// 16384, against bounds of 48, 128, 320 and 1792.
double round_trip_bound(std::int32_t n) { return std::sqrt(double(n)) * std::log2(double(n)); }
TEST_P(Q15Model, InverseReturnsTheInputWithinTheRoundTripBound) {
    const auto [bits, kind, peak] = GetParam();
    const std::int32_t n = std::int32_t{1} << bits;
    const q15::tables t = tables_of(n);
    // The inverse's range: samples within 32767 less the bound of zero.
    const auto shaped = shape(kind, static_cast<std::size_t>(n), std::min(peak, 32767 - round_trip_bound(n)), false);
    std::vector<q15::complex16> x;
    for (const auto& v : shaped) {
        x.push_back({static_cast<std::int16_t>(v.real()), static_cast<std::int16_t>(v.imag())});
    }
    auto y = x;
    q15::reorder(y.data(), y.size(), t);
    q15::forward(y.data(), y.size(), t);
    q15::reorder(y.data(), y.size(), t);
    q15::inverse(y.data(), y.size(), t);
    double worst = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        worst = std::max({worst, std::abs(double(y[i].re) - x[i].re), std::abs(double(y[i].im) - x[i].im)});
    }
    EXPECT_LE(worst, round_trip_bound(n));
}

std::vector<accuracy_case> accuracy_cases() {
    std::vector<accuracy_case> cases;
    for (const int bits : {2, 6, 8, 10, 14}) {
        for (const signal kind : {signal::tone, signal::two_tones_and_noise}) {
            for (const double peak : {32767.0, 16383.0}) {
                cases.push_back({bits, kind, peak});
            }
        }
        cases.push_back({bits, signal::range_edges, 32767.0});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(SizesSignalsAndScales, Q15Model, testing::ValuesIn(accuracy_cases()),
                         [](const auto& info) { return case_name(info.param); });

// floor(sqrt(re^2 + im^2)), exactly, at the edges of the 16-bit range and
// of the square roots.
TEST(Q15ModelMagnitude, IsTheFloorOfTheExactLength) {
    const q15::complex16 bins[] = {{0, 0},      {1, 0},          {0, -1},        {3, 4},
                                   {-3, -4},    {1, 1},          {32767, 32767}, {-32768, -32768},
                                   {-32768, 0}, {32767, -32768}, {23170, 23170}, {23171, 23170},
                                   {181, 181},  {255, 256},      {-12345, 6789}, {16384, 0}};
    std::uint16_t lengths[std::size(bins)] = {};
    q15::magnitude(bins, std::size(bins), lengths);
    for (std::size_t i = 0; i < std::size(bins); ++i) {
        const std::uint64_t square =
            std::uint64_t(std::int64_t{bins[i].re} * bins[i].re) + std::uint64_t(std::int64_t{bins[i].im} * bins[i].im);
        const std::uint64_t root = lengths[i];
        EXPECT_LE(root * root, square) << bins[i].re << ' ' << bins[i].im;
        EXPECT_GT((root + 1) * (root + 1), square) << bins[i].re << ' ' << bins[i].im;
    }
}

}  // namespace
}  // namespace fft_tables
