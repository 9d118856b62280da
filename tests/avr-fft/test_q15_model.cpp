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
#include "support/level_edges.hpp"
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
    *out << "N=" << (1 << c.bits) << " " << support::signal_name(c.kind) << " peak " << c.peak;
}

std::string case_name(const accuracy_case& c) {
    return "N" + std::to_string(1 << c.bits) + "_" + support::signal_name(c.kind) + "_" +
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

// The real round trip: the split taken backwards halves, and the doubled
// samples lose their last bit, so its bound is twice the complex one.
// Measured here at most 21 LSB at N = 64, 43 at 256, 87 at 1024 and 985 at
// 16384, against bounds of 96, 256, 640 and 3584; over 200,000 random
// inputs at N = 8, 10, against 17.
double real_round_trip_bound(std::int32_t n) { return 2 * round_trip_bound(n); }
TEST_P(Q15Model, RealInverseReturnsTheInputWithinItsRoundTripBound) {
    const auto [bits, kind, peak] = GetParam();
    const std::int32_t n = std::int32_t{1} << bits;
    const q15::tables t = tables_of(n);
    const auto shaped =
        shape(kind, static_cast<std::size_t>(n), std::min(peak, 32767 - real_round_trip_bound(n)), true);
    std::vector<std::int16_t> x;
    for (const auto& v : shaped) {
        x.push_back(static_cast<std::int16_t>(v.real()));
    }
    std::vector<q15::complex16> bins(x.size() / 2 + 1);
    q15::real_forward(x.data(), t, bins.data());
    std::vector<std::int16_t> y(x.size());
    q15::real_inverse(bins.data(), t, y.data());
    double worst = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        worst = std::max(worst, std::abs(double(y[i]) - x[i]));
    }
    EXPECT_LE(worst, real_round_trip_bound(n));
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

// The real transform at the edges of its stated range, every N: within the
// error bound of the exact DFT / N, so never wrapped. (With the first
// stage's ties all up, +32767 throughout made bin 0 32768, which wrapped.)
TEST(Q15ModelRange, RealTransformHoldsAtTheEdgesOfItsRange) {
    struct edge {
        const char* name;
        std::int16_t (*sample)(std::size_t i, std::size_t n);
    };
    const edge edges[] = {
        {"all +32767", [](std::size_t, std::size_t) -> std::int16_t { return 32767; }},
        {"all -32767", [](std::size_t, std::size_t) -> std::int16_t { return -32767; }},
        {"alternating", [](std::size_t i, std::size_t) -> std::int16_t { return i % 2 ? -32767 : 32767; }},
        {"32767 and 32766", [](std::size_t i, std::size_t) -> std::int16_t { return i % 2 ? 32766 : 32767; }},
        {"square", [](std::size_t i, std::size_t n) -> std::int16_t { return i < n / 2 ? 32767 : -32767; }},
    };
    for (int bits = 2; bits <= 11; ++bits) {
        const std::int32_t n = std::int32_t{1} << bits;
        const auto count = static_cast<std::size_t>(n);
        const q15::tables t = tables_of(n);
        for (const edge& e : edges) {
            std::vector<std::int16_t> x(count);
            std::vector<std::complex<double>> input(count);
            for (std::size_t i = 0; i < count; ++i) {
                x[i] = e.sample(i, count);
                input[i] = {double(x[i]), 0.0};
            }
            std::vector<q15::complex16> bins(count / 2 + 1);
            q15::real_forward(x.data(), t, bins.data());
            EXPECT_LE(worst_error(bins, input), error_bound(count)) << e.name << ", N = " << n;
        }
    }
}

// The power exactly, and its level: L is the largest integer with
// 2^(L/8) <= P, that is 2^L <= P^8, checked here in exact integers.
class wide {
public:
    explicit wide(std::uint64_t v) : limbs_{static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(v >> 32)} {}
    static wide power_of_two(int e) {
        wide w(0);
        w.limbs_.assign(static_cast<std::size_t>(e / 32 + 1), 0);
        w.limbs_.back() = std::uint32_t{1} << (e % 32);
        return w;
    }
    wide operator*(const wide& other) const {
        wide product(0);
        product.limbs_.assign(limbs_.size() + other.limbs_.size(), 0);
        for (std::size_t i = 0; i < limbs_.size(); ++i) {
            std::uint64_t carry = 0;
            for (std::size_t j = 0; j < other.limbs_.size(); ++j) {
                const std::uint64_t t = std::uint64_t{limbs_[i]} * other.limbs_[j] + product.limbs_[i + j] + carry;
                product.limbs_[i + j] = static_cast<std::uint32_t>(t);
                carry = t >> 32;
            }
            product.limbs_[i + other.limbs_.size()] += static_cast<std::uint32_t>(carry);
        }
        return product;
    }
    bool operator>=(const wide& other) const {
        const std::size_t size = std::max(limbs_.size(), other.limbs_.size());
        for (std::size_t i = size; i-- > 0;) {
            const std::uint32_t a = i < limbs_.size() ? limbs_[i] : 0;
            const std::uint32_t b = i < other.limbs_.size() ? other.limbs_[i] : 0;
            if (a != b) {
                return a > b;
            }
        }
        return true;
    }

private:
    std::vector<std::uint32_t> limbs_;
};

wide eighth_power(std::uint64_t p) {
    const wide w(p);
    const wide square = w * w;
    const wide fourth = square * square;
    return fourth * fourth;
}

// The definition itself: the largest L with 2^L <= P^8.
int level_by_definition(std::uint32_t p) {
    if (p == 0) {
        return 0;
    }
    const wide p8 = eighth_power(p);
    int level = 0;
    while (level < 255 && p8 >= wide::power_of_two(level + 1)) {
        ++level;
    }
    return level;
}

TEST(Q15ModelLogPower, ThresholdsAreTheCeilingsOfTheEighthRoots) {
    for (int j = 0; j < 8; ++j) {
        const std::uint64_t t = q15::log_power_thresholds[j];
        EXPECT_TRUE(eighth_power(t) >= wide::power_of_two(248 + j)) << j;
        EXPECT_FALSE(eighth_power(t - 1) >= wide::power_of_two(248 + j)) << j;
    }
}

TEST(Q15ModelLogPower, IsTheLargestLevelAtEveryEdge) {
    std::vector<std::uint32_t> powers = {0, 1, 2, 3, 4, 5, 7, 8, 9, 2147483647u, 2147483648u};
    // Just below, at and just above each level's least power, for every level.
    for (int e = 0; e <= 31; ++e) {
        for (int j = 0; j < 8; ++j) {
            const std::uint64_t least =
                (std::uint64_t{q15::log_power_thresholds[j]} + (std::uint64_t{1} << (31 - e)) - 1) >> (31 - e);
            for (const std::uint64_t p : {least - 1, least, least + 1}) {
                if (p <= 2147483648u) {
                    powers.push_back(static_cast<std::uint32_t>(p));
                }
            }
        }
    }
    for (const std::uint32_t p : powers) {
        EXPECT_EQ(q15::log_level(p), level_by_definition(p)) << "P = " << p;
    }
}

// The octave levels by their definition: the band's bins summed in 64
// bits, the sum floor-divided by the band's width, and the level of that
// mean from the 256-bit thresholds.
std::vector<int> octave_levels_by_definition(const std::vector<q15::complex16>& bins, std::size_t n) {
    std::vector<int> levels;
    for (std::size_t first = 0, last = 0; last < n / 2; first = last + 1, last = 2 * last + 1) {
        std::uint64_t sum = 0;
        for (std::size_t k = first; k <= last; ++k) {
            sum += static_cast<std::uint64_t>(std::int64_t{bins[k].re} * bins[k].re +
                                              std::int64_t{bins[k].im} * bins[k].im);
        }
        levels.push_back(level_by_definition(static_cast<std::uint32_t>(sum / (last - first + 1))));
    }
    return levels;
}

struct octave_case {
    const char* name;
    std::size_t n;
    // bin k of the n/2 + 1
    q15::complex16 (*bin)(std::size_t k, std::size_t n);
};

void PrintTo(const octave_case& c, std::ostream* out) { *out << c.name << "_N" << c.n; }

// A fixed pseudo-random bin anywhere in the range.
q15::complex16 noise_bin(std::size_t k, std::size_t) {
    const auto word = [](std::uint64_t v) {
        v = (v + 0x9e3779b97f4a7c15u) * 0xbf58476d1ce4e5b9u;
        return static_cast<std::int16_t>((v ^ (v >> 31)) >> 48);
    };
    return {word(2 * k), word(2 * k + 1)};
}

// The bins of the edges of the levels, one for all of a band's bins:
// level_edges() holds, for each level, a bin at its least power and one
// just below it.
template <std::size_t offset>
q15::complex16 edge_bin(std::size_t k, std::size_t) {
    static const std::vector<q15::complex16> edges = support::level_edges();
    std::size_t band = 0;
    while ((std::size_t{1} << band) <= k) {
        ++band;
    }
    return edges[(band * 13 + offset * 5) % edges.size()];
}

const octave_case octave_cases[] = {
    {"EveryBinAtTheLargestPower", 4096,
     [](std::size_t, std::size_t) {
         return q15::complex16{-32768, -32768};
     }},
    {"EveryBinAtTheLargestPower", 4,
     [](std::size_t, std::size_t) {
         return q15::complex16{-32768, -32768};
     }},
    {"Silence", 256,
     [](std::size_t, std::size_t) {
         return q15::complex16{0, 0};
     }},
    // A sum below the band's width has a mean of 0, not a level of its own.
    {"OneUnitInEachBand", 256,
     [](std::size_t k, std::size_t) {
         return (k & (k - 1)) == 0 ? q15::complex16{1, 0} : q15::complex16{0, 0};
     }},
    // Every bin of the widest band just under 2^31 but its first, at 2^31:
    // a mean just below 2^31, which a rounded division would lift.
    {"JustBelowTheTopLevel", 2048,
     [](std::size_t k, std::size_t n) {
         return k == n / 4 ? q15::complex16{-32768, -32768} : q15::complex16{-32768, 32767};
     }},
    {"Noise", 8, noise_bin},
    {"Noise", 256, noise_bin},
    {"Noise", 4096, noise_bin},
    // Every bin of a band at one power, a level's least power or just below
    // it, so that the band's mean is that power.
    {"LevelEdgesInEveryBand", 4096, edge_bin<0>},
    {"LevelEdgesInEveryBand", 2048, edge_bin<1>},
    {"LevelEdgesInEveryBand", 1024, edge_bin<2>},
};

class Q15ModelOctaves : public testing::TestWithParam<octave_case> {};

TEST_P(Q15ModelOctaves, AreTheLevelsOfTheBandsMeanPowers) {
    const octave_case& c = GetParam();
    std::vector<q15::complex16> bins(c.n / 2 + 1);
    for (std::size_t k = 0; k < bins.size(); ++k) {
        bins[k] = c.bin(k, c.n);
    }
    const std::vector<int> expected = octave_levels_by_definition(bins, c.n);
    ASSERT_EQ(q15::octave_bands(c.n), expected.size());
    std::vector<std::uint8_t> levels(expected.size() + 1, 0xa5);
    q15::octave_levels(bins.data(), c.n, levels.data());
    for (std::size_t band = 0; band < expected.size(); ++band) {
        EXPECT_EQ(levels[band], expected[band]) << "band " << band;
    }
    EXPECT_EQ(levels.back(), 0xa5) << "a byte past the bands";
}

INSTANTIATE_TEST_SUITE_P(Bins, Q15ModelOctaves, testing::ValuesIn(octave_cases), [](const auto& info) {
    return std::string(info.param.name) + "_N" + std::to_string(info.param.n);
});

TEST(Q15ModelPower, IsExactAtTheRangesEdges) {
    const q15::complex16 bins[] = {{0, 0},          {1, -1}, {-32768, -32768}, {32767, -32768},
                                   {-32767, 32767}, {3, -4}, {181, 181}};
    std::uint32_t powers[std::size(bins)] = {};
    std::uint8_t levels[std::size(bins)] = {};
    q15::power(bins, std::size(bins), powers);
    q15::log_power(bins, std::size(bins), levels);
    for (std::size_t i = 0; i < std::size(bins); ++i) {
        const std::uint64_t exact =
            std::uint64_t(std::int64_t{bins[i].re} * bins[i].re) + std::uint64_t(std::int64_t{bins[i].im} * bins[i].im);
        EXPECT_EQ(powers[i], exact) << bins[i].re << ' ' << bins[i].im;
        EXPECT_EQ(levels[i], level_by_definition(static_cast<std::uint32_t>(exact))) << bins[i].re << ' ' << bins[i].im;
    }
}

// Unbiased: the mean error of every bin, bin 0 included, over 100 random
// inputs of half scale, against the exact DFT / N. Rounding every tie up
// lifted bin 0 by 2 to 4 LSB here; measured now at most 0.17 LSB for the
// complex transform and 0.36 for the real one, whose first stage rounds
// the sum's ties down (bin 0 by -0.25 on average) to keep it in range.
TEST(Q15ModelBias, EveryBinsMeanErrorIsWithinHalfAnLsb) {
    struct row {
        int bits;
        bool real;
    };
    for (const row r : {row{6, false}, row{8, false}, row{10, false}, row{6, true}, row{8, true}, row{10, true}}) {
        const std::int32_t n = std::int32_t{1} << r.bits;
        const auto count = static_cast<std::size_t>(n);
        const q15::tables t = tables_of(n);
        const std::size_t bins = r.real ? count / 2 + 1 : count;
        std::vector<std::complex<double>> sum(bins);
        // A fixed sequence, the same with every standard library.
        std::uint64_t state = 1234567;
        auto half_scale = [&state] {
            state = state * 6364136223846793005u + 1442695040888963407u;
            return static_cast<std::int16_t>(static_cast<std::int32_t>(state >> 49) - 16384);
        };
        const int trials = 100;
        for (int trial = 0; trial < trials; ++trial) {
            std::vector<std::complex<double>> input(count);
            std::vector<q15::complex16> out(bins);
            if (r.real) {
                std::vector<std::int16_t> x(count);
                for (std::size_t i = 0; i < count; ++i) {
                    x[i] = half_scale();
                    input[i] = x[i];
                }
                q15::real_forward(x.data(), t, out.data());
            } else {
                for (std::size_t i = 0; i < count; ++i) {
                    out[i] = {half_scale(), half_scale()};
                    input[i] = {double(out[i].re), double(out[i].im)};
                }
                q15::reorder(out.data(), count, t);
                q15::forward(out.data(), count, t);
            }
            const auto exact = support::reference_dft(input);
            for (std::size_t k = 0; k < bins; ++k) {
                sum[k] += std::complex<double>(out[k].re, out[k].im) - exact[k] / double(n);
            }
        }
        for (std::size_t k = 0; k < bins; ++k) {
            const std::complex<double> mean = sum[k] / double(trials);
            ASSERT_LE(std::abs(mean.real()), 0.5) << "N = " << n << (r.real ? " real" : "") << ", bin " << k;
            ASSERT_LE(std::abs(mean.imag()), 0.5) << "N = " << n << (r.real ? " real" : "") << ", bin " << k;
        }
    }
}

// At full scale the real transform's bin 0 sits lower: its first stage
// rounds the sums' ties down, so that every sample at +32767 stays in
// range, and with every sample at +-32767 every sum ties. Over 20,000
// inputs of random signs the mean error of bin 0 is half an LSB low, as the
// contract says; every other bin's stays within 0.3.
TEST(Q15ModelBias, AtFullScaleWithRandomSignsTheRealBinZeroIsHalfAnLsbLow) {
    for (const int bits : {4, 6, 8}) {
        const std::int32_t n = std::int32_t{1} << bits;
        const auto count = static_cast<std::size_t>(n);
        const q15::tables t = tables_of(n);
        const std::size_t bins = count / 2 + 1;
        std::vector<std::complex<double>> sum(bins);
        std::uint64_t state = 7654321;
        const int trials = 20000;
        for (int trial = 0; trial < trials; ++trial) {
            std::vector<std::int16_t> x(count);
            std::vector<std::complex<double>> input(count);
            for (std::size_t i = 0; i < count; ++i) {
                state = state * 6364136223846793005u + 1442695040888963407u;
                x[i] = (state >> 63) != 0 ? 32767 : -32767;
                input[i] = x[i];
            }
            std::vector<q15::complex16> out(bins);
            q15::real_forward(x.data(), t, out.data());
            const auto exact = support::reference_dft(input);
            for (std::size_t k = 0; k < bins; ++k) {
                sum[k] += std::complex<double>(out[k].re, out[k].im) - exact[k] / double(n);
            }
        }
        const std::complex<double> bin_zero = sum[0] / double(trials);
        EXPECT_NEAR(bin_zero.real(), -0.5, 0.02) << "N = " << n;
        for (std::size_t k = 1; k < bins; ++k) {
            const std::complex<double> mean = sum[k] / double(trials);
            EXPECT_LE(std::abs(mean.real()), 0.3) << "N = " << n << ", bin " << k;
            EXPECT_LE(std::abs(mean.imag()), 0.3) << "N = " << n << ", bin " << k;
        }
    }
}

}  // namespace
}  // namespace fft_tables
