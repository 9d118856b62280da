// The host model's dominant tone: its estimate against the true frequency
// of tones between bins, with and without noise, against a plain reference
// of the same integer steps, at the search's edges, on ties and silence;
// and the helpers for hertz, the mean and dBFS.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "q15_fft.hpp"
#include "support/generated_tables.hpp"
#include "support/scratch.hpp"

namespace fft_tables {
namespace {

using q15::complex16;
using q15::window_type;

constexpr double pi = 3.14159265358979323846;

const support::generated_tables& tables_of(std::int32_t n) {
    static std::vector<support::generated_tables> cache;
    for (const auto& c : cache) {
        if (c.n == n) {
            return c;
        }
    }
    support::scratch_directory dir;
    cache.push_back(support::generate_tables(n, dir.path()));
    return cache.back();
}

// The bins of real samples after the window, as a program makes them.
std::vector<complex16> bins_of(std::vector<std::int16_t> x, window_type window) {
    const auto n = static_cast<std::int32_t>(x.size());
    const support::generated_tables& t = tables_of(n);
    if (window != window_type::none) {
        q15::apply_window(x.data(), t.windows[static_cast<int>(window) - 1].data(), x.size());
    }
    std::vector<complex16> bins(x.size() / 2 + 1);
    q15::real_forward(x.data(), t.view(), bins.data());
    return bins;
}

// amplitude sin(2 pi f i / n + phase) + noise, rounded, within the ADC's
// range.
std::vector<std::int16_t> tone(std::size_t n, double f, double amplitude, double phase, double noise = 0,
                               std::mt19937* random = nullptr) {
    std::normal_distribution<double> gauss(0.0, 1.0);
    std::vector<std::int16_t> x(n);
    for (std::size_t i = 0; i < n; ++i) {
        double v = amplitude * std::sin(2 * pi * f * static_cast<double>(i) / static_cast<double>(n) + phase);
        if (noise > 0) {
            v += noise * gauss(*random);
        }
        x[i] = static_cast<std::int16_t>(std::clamp(std::lround(v), -32767L, 32767L));
    }
    return x;
}

double bins_of_position(std::uint32_t position) { return static_cast<double>(position & 0xffffffu) / 256.0; }

const window_type windows[] = {window_type::none, window_type::hanning, window_type::hamming, window_type::blackman};

const char* name_of(window_type w) { return support::window_names[static_cast<int>(w)]; }

// ---------------------------------------------------------------- accuracy

// Noise-free tones at 500 frequencies drawn from mt19937 seeded 46 + N,
// uniform over the bins the search covers up to N/2 - 2 (from 2, or 3 with
// Blackman), each with a phase drawn from the same generator: the worst
// error of the position against the true frequency. Measured here, at most
// 0.0080 bin at 0 dBFS, 0.0067 at -20 and 0.027 at -40 over the three
// windows, and 0.018, 0.035 and 0.026 with none.
struct level_bound {
    double dbfs;
    double windowed;    // Hanning, Hamming and Blackman
    double unwindowed;  // none, whose leakage the estimate tolerates least
};

const level_bound level_bounds[] = {{0, 0.012, 0.04}, {-20, 0.012, 0.04}, {-40, 0.04, 0.04}};

TEST(PeakAccuracy, NoiseFreeTonesBetweenBinsAtEveryLevelWindowAndLength) {
    for (const std::size_t n : {64u, 256u, 1024u, 4096u}) {
        std::mt19937 random(46 + static_cast<unsigned>(n));
        for (const window_type w : windows) {
            const double low = w == window_type::blackman ? 3.0 : 2.0;
            std::uniform_real_distribution<double> frequency(low, static_cast<double>(n) / 2 - 2);
            std::uniform_real_distribution<double> phase(0, 2 * pi);
            for (const level_bound& level : level_bounds) {
                const double amplitude = 32767 * std::pow(10.0, level.dbfs / 20);
                double worst = 0;
                double worst_at = 0;
                for (int i = 0; i < 500; ++i) {
                    const double f = frequency(random);
                    const auto found = q15::peak(bins_of(tone(n, f, amplitude, phase(random)), w).data(), n, w);
                    const double error = std::abs(bins_of_position(found.position) - f);
                    if (error > worst) {
                        worst = error;
                        worst_at = f;
                    }
                }
                const double bound = w == window_type::none ? level.unwindowed : level.windowed;
                EXPECT_LE(worst, bound) << "N " << n << ", " << name_of(w) << ", " << level.dbfs << " dBFS: worst at "
                                        << worst_at << " bins";
            }
        }
    }
}

// White noise at 20 dB SNR on a tone of -6 dBFS: the rms error over 400
// tones (frequencies, phases and noise from mt19937 seeded 2046 + N) at most
// 0.016, 0.008 and 0.005 bin at N = 64, 256 and 1024 under Hanning and
// Hamming; Blackman's wider lobe takes in more noise (measured 0.0163,
// 0.0090 and 0.0041, against 0.0146, 0.0079 and 0.0037 for Hanning).
TEST(PeakAccuracy, RmsErrorOfTonesInNoise) {
    const struct {
        std::size_t n;
        double bound;
        double blackman;
    } cases[] = {{64, 0.016, 0.018}, {256, 0.008, 0.010}, {1024, 0.005, 0.005}};
    for (const auto& c : cases) {
        for (const window_type w : {window_type::hanning, window_type::hamming, window_type::blackman}) {
            std::mt19937 random(2046 + static_cast<unsigned>(c.n));
            std::uniform_real_distribution<double> frequency(4.0, static_cast<double>(c.n) / 2 - 4);
            std::uniform_real_distribution<double> phase(0, 2 * pi);
            const double amplitude = 16384;
            const double noise = amplitude / std::sqrt(2 * 100.0);  // sigma^2 = (A^2 / 2) / 100
            double squares = 0;
            const int tones = 400;
            for (int i = 0; i < tones; ++i) {
                const double f = frequency(random);
                const auto x = tone(c.n, f, amplitude, phase(random), noise, &random);
                const double error = bins_of_position(q15::peak(bins_of(x, w).data(), c.n, w).position) - f;
                squares += error * error;
            }
            EXPECT_LE(std::sqrt(squares / tones), w == window_type::blackman ? c.blackman : c.bound)
                << "N " << c.n << ", " << name_of(w);
        }
    }
}

// Two tones pull each other: 3.5 bins apart (4 with Blackman) the stronger
// one's estimate stays within half a bin, as the documents say; closer, it
// can be anywhere between them.
TEST(PeakAccuracy, ATonePulledByAnotherNearItStaysWithinHalfABin) {
    const std::size_t n = 256;
    for (const window_type w : {window_type::hanning, window_type::hamming, window_type::blackman}) {
        const double apart = w == window_type::blackman ? 4.0 : 3.5;
        double worst = 0;
        for (double f = 20.0; f < 21.0; f += 0.05) {
            std::vector<std::int16_t> x = tone(n, f, 16000, 0.3);
            const std::vector<std::int16_t> second = tone(n, f + apart, 8000, 1.1);
            for (std::size_t i = 0; i < n; ++i) {
                x[i] = static_cast<std::int16_t>(x[i] + second[i]);
            }
            worst = std::max(worst, std::abs(bins_of_position(q15::peak(bins_of(x, w).data(), n, w).position) - f));
        }
        EXPECT_LE(worst, 0.5) << name_of(w);
    }
}

// ---------------------------------------------------------------- the steps

// The integer steps written out the long way, with the division done in
// double and checked for an exact quotient: what the model must equal.
q15::peak_found reference_peak(const std::vector<complex16>& bins, std::size_t n, window_type w) {
    const q15::peak_window& c = q15::peak_windows[static_cast<int>(w)];
    const auto power = [&](std::size_t k) {
        return static_cast<std::int64_t>(bins[k].re) * bins[k].re + static_cast<std::int64_t>(bins[k].im) * bins[k].im;
    };
    std::size_t k = c.first;
    for (std::size_t j = c.first; j < n / 2; ++j) {
        if (power(j) > power(k)) {
            k = j;
        }
    }
    if (power(k) == 0) {
        return {0, 0};
    }
    std::int64_t part[4] = {bins[k - 1].re - bins[k + 1].re, bins[k - 1].im - bins[k + 1].im,
                            2 * bins[k].re - bins[k - 1].re - bins[k + 1].re,
                            2 * bins[k].im - bins[k - 1].im - bins[k + 1].im};
    while (std::any_of(std::begin(part), std::end(part), [](std::int64_t v) { return v < -32767 || v > 32767; })) {
        for (std::int64_t& v : part) {
            v = v >= 0 ? v / 2 : -((-v + 1) / 2);  // floor
        }
    }
    const std::int64_t num = part[0] * part[2] + part[1] * part[3];
    const std::int64_t den = part[2] * part[2] + part[3] * part[3];
    const std::int64_t t = std::abs(num) >= den ? 65535 : (std::abs(num) * 65536) / den;
    const std::int64_t d = std::min<std::int64_t>((c.q * t + 32768) / 65536, 128);
    std::int64_t position = 256 * static_cast<std::int64_t>(k) + (num < 0 ? -d : d);
    if (k == c.first && power(k - 1) > power(k)) {
        position += std::int64_t{1} << 31;
    }
    const std::int64_t p3 = power(k - 1) + power(k) + power(k + 1);
    const std::int64_t scaled = std::min<std::int64_t>(p3 * c.g / 65536, 0xffffffff);
    int level = 0;
    while (level < 255 && std::pow(2.0, (level + 1) / 8.0) <= static_cast<double>(scaled)) {
        ++level;
    }
    return {static_cast<std::uint32_t>(position), static_cast<std::uint8_t>(scaled == 0 ? 0 : level)};
}

// Bins that are no transform's, to reach every branch: random parts, parts
// at the limits where Nu and D need shifting, ties, a rising DC lobe.
TEST(PeakSteps, TheModelTakesTheStepsOfAPlainReference) {
    std::mt19937 random(4646);
    const std::size_t n = 64;
    int checked = 0;
    for (int round = 0; round < 40000; ++round) {
        std::vector<complex16> bins(n / 2 + 1);
        const int scale = round % 4 == 0 ? 32768 : round % 4 == 1 ? 1024 : round % 4 == 2 ? 8 : 2;
        std::uniform_int_distribution<int> part(-scale, scale - 1);
        for (auto& b : bins) {
            b = {static_cast<std::int16_t>(part(random)), static_cast<std::int16_t>(part(random))};
        }
        const window_type w = windows[round % 4];
        const auto model = q15::peak(bins.data(), n, w);
        const auto reference = reference_peak(bins, n, w);
        ASSERT_EQ(model.position, reference.position) << "round " << round;
        ASSERT_EQ(model.level, reference.level) << "round " << round;
        ++checked;
    }
    EXPECT_EQ(checked, 40000);
}

struct edge_case {
    const char* name;
    std::vector<complex16> (*bins)();
    window_type window;
    std::uint32_t position;
};

constexpr std::size_t edge_n = 16;  // bins 0 .. 8, searched 2 .. 7 (3 .. 7 with Blackman)

std::vector<complex16> flat(std::int16_t v) { return std::vector<complex16>(edge_n / 2 + 1, complex16{v, 0}); }

const edge_case edge_cases[] = {
    {"SilenceIsZero", [] { return flat(0); }, window_type::hanning, 0},
    {"OnlyDcIsSilence",
     [] {
         auto b = flat(0);
         b[0] = {32767, 0};
         b[1] = {16000, 0};
         return b;
     },
     window_type::hanning, 0},
    {"AFallingDcLobeIsMarked",
     [] {
         auto b = flat(0);
         b[1] = {20000, 0};
         b[2] = {5000, 0};
         b[3] = {100, 0};
         return b;
     },
     window_type::hanning, q15::peak_in_dc_lobe | (256 * 2 - 128)},
    {"ATieGoesToTheLowestBin",
     [] {
         auto b = flat(0);
         b[4] = {1000, 0};
         b[6] = {0, -1000};
         return b;
     },
     window_type::none, 256 * 4},
    {"APeakAtTheSearchsLastBin",
     [] {
         auto b = flat(0);
         b[6] = {3000, 0};
         b[7] = {9000, 0};
         b[8] = {3000, 0};
         return b;
     },
     window_type::hanning, 256 * 7},
    {"BlackmanSkipsBinTwo",
     [] {
         auto b = flat(0);
         b[2] = {30000, 0};
         b[3] = {1000, 0};
         b[4] = {100, 0};
         return b;
     },
     window_type::blackman, q15::peak_in_dc_lobe | (256 * 3 - 128)},
    {"FullScaleNeedsShifting",
     [] {
         auto b = flat(0);
         b[3] = {32767, 32767};
         b[4] = {-32768, -32768};
         b[5] = {32767, 32767};
         return b;
     },
     window_type::none, 256 * 4},
};

void PrintTo(const edge_case& c, std::ostream* out) { *out << c.name; }

class PeakEdges : public testing::TestWithParam<edge_case> {};

TEST_P(PeakEdges, AreFoundAsDocumented) {
    const edge_case& c = GetParam();
    const std::vector<complex16> bins = c.bins();
    const auto found = q15::peak(bins.data(), edge_n, c.window);
    EXPECT_EQ(found.position, c.position);
    EXPECT_EQ(found.position, reference_peak(bins, edge_n, c.window).position);
    EXPECT_EQ(found.level, reference_peak(bins, edge_n, c.window).level);
}

INSTANTIATE_TEST_SUITE_P(Cases, PeakEdges, testing::ValuesIn(edge_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the helpers

// Every position of every N at rates up to the stated limit, against the
// rounded quotient in 64 bits; above the limit, a refusal.
TEST(PeakHertz, ExactlyRoundedForEveryPositionUpToTheLimit) {
    for (std::size_t n = 16; n <= 4096; n *= 2) {
        const std::uint32_t limit = q15::hertz16_rate_limit(n);
        for (const std::uint32_t rate : {1u, 16u * 8000, 16u * 44100 + 3, limit / 3, limit - 1, limit}) {
            for (std::uint32_t p = 0; p < 256 * n / 2; ++p) {
                const std::uint64_t exact = (std::uint64_t{p} * rate * 2 + 256 * n) / (2 * 256 * n);
                ASSERT_EQ(q15::hertz16(p | q15::peak_in_dc_lobe, rate, n), exact) << "N " << n << ", rate " << rate;
            }
        }
        EXPECT_EQ(q15::hertz16(256 * 3, limit + 1, n), 0xffffffffu) << "N " << n;
    }
}

TEST(PeakMean, IsRoundedHalfUpAndTheDifferencesClamped) {
    const struct {
        std::vector<std::int16_t> in;
        std::vector<std::int16_t> out;
    } cases[] = {
        {{1, 2, 3, 4}, {-2, -1, 0, 1}},                                    // mean 2.5 rounds up to 3
        {{-1, -2, -3, -4}, {1, 0, -1, -2}},                                // -2.5 rounds up to -2
        {{32767, 32767, -32767, -32767}, {32767, 32767, -32767, -32767}},  // mean 0
        {{32767, 32767, 32767, -32767}, {16383, 16383, 16383, -32767}},    // -49151 clamped
        {{1000, 1000, 1000, 1000}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        std::vector<std::int16_t> x = c.in;
        q15::remove_mean(x.data(), x.size());
        EXPECT_EQ(x, c.out);
    }
    std::vector<complex16> z = {{1, -4}, {2, -4}, {3, -4}, {4, -5}};
    q15::remove_mean(z.data(), z.size());
    const std::vector<complex16> expected = {{-2, 0}, {-1, 0}, {0, 0}, {1, -1}};  // means 3 and -4
    EXPECT_EQ(z, expected);
}

// 0 dBFS is a full-scale sine's level under each window, at every N and
// wherever the tone lies between bins, within the level's steps.
TEST(PeakDbfs, AFullScaleSineIsZeroAndEachStepAThirdOfADecibelOrSo) {
    for (const std::size_t n : {64u, 1024u}) {
        for (const window_type w : windows) {
            for (const double f : {5.0, 9.25, 17.5, 30.75}) {
                const auto found = q15::peak(bins_of(tone(n, f, 32767, 0.4), w).data(), n, w);
                // A tone between bins loses up to a level step (0.376 dB)
                // under a window, two without one.
                EXPECT_NEAR(q15::dbfs10(found.level, w), 0, w == window_type::none ? 8 : 4)
                    << name_of(w) << " at " << f;
            }
            const auto quieter = q15::peak(bins_of(tone(n, 9.25, 3277, 0.4), w).data(), n, w);
            EXPECT_NEAR(q15::dbfs10(quieter.level, w), -200, 8) << name_of(w) << " at -20 dBFS";
        }
    }
    EXPECT_EQ(q15::dbfs10(207, window_type::hanning), 0);
    EXPECT_EQ(q15::dbfs10(206, window_type::hanning), -4);  // -0.376 dB
    EXPECT_EQ(q15::dbfs10(0, window_type::hanning), -779);
}

}  // namespace
}  // namespace fft_tables
