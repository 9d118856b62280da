// The Q15 FFT example, driven by the generated files: its spectrum against a
// double-precision DFT of the same input, and its handling of bad input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "q15_fft.hpp"
#include "support/generated_tables.hpp"
#include "support/line_ends.hpp"
#include "support/process.hpp"
#include "support/reference_fft.hpp"
#include "support/scratch.hpp"

namespace fft_tables {
namespace {

using support::built_program;
using support::generate_tables;
using support::generated_tables;
using support::run_program;
using support::scratch_directory;
using support::window_names;

namespace fs = std::filesystem;

// The largest error of a bin, in LSB of either part, that the example may
// show against the exact DFT of its input, divided by N: 0.75 LSB a stage,
// less half an LSB. Each stage rounds once, and its twiddles, truncated
// toward zero like every table value, are a little short of unit length.
// The transforms' own tests measure the bound at full scale too.
double error_bound(std::int32_t n) { return 0.75 * std::log2(static_cast<double>(n)) - 0.5; }

// The example's input, as it describes it: the tone (c(m) + j s(m)) / 2 in
// integer arithmetic, m = K n mod N, weighted by the window in Q15.
std::vector<std::complex<double>> tone(const generated_tables& tables, int window, std::int32_t k) {
    const std::int32_t n = tables.n;
    const std::int32_t half = n / 2;
    std::vector<std::complex<double>> x;
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t m = static_cast<std::int32_t>(static_cast<std::int64_t>(k) * i % n);
        const std::int32_t c = m < half ? tables.cosine[m] : -tables.cosine[m - half];
        const std::int32_t s = m < half ? tables.sine[m] : -tables.sine[m - half];
        std::int32_t re = c / 2;
        std::int32_t im = s / 2;
        if (window > 0) {
            const std::int32_t w = tables.windows[window - 1][i];
            re = (re * w + (1 << 14)) >> 15;
            im = (im * w + (1 << 14)) >> 15;
        }
        x.emplace_back(re, im);
    }
    return x;
}

std::vector<std::complex<double>> parse_bins(const std::string& out) {
    std::vector<std::complex<double>> bins;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        long re = 0;
        long im = 0;
        std::string rest;
        if (!(fields >> re >> im) || (fields >> rest)) {
            ADD_FAILURE() << "not a \"re im\" line: " << line;
            return {};
        }
        bins.emplace_back(static_cast<double>(re), static_cast<double>(im));
    }
    return bins;
}

struct spectrum_case {
    int bits;
    int window;  // 0 none, then Hanning, Hamming, Blackman
};

void PrintTo(const spectrum_case& c, std::ostream* out) { *out << (1 << c.bits) << ' ' << window_names[c.window]; }

class Q15Example : public testing::TestWithParam<spectrum_case> {};

TEST_P(Q15Example, SpectrumIsTheDftOverNWithinTheBound) {
    const std::int32_t n = std::int32_t{1} << GetParam().bits;
    const int window = GetParam().window;
    scratch_directory dir;
    const generated_tables tables = generate_tables(n, dir.path());
    ASSERT_EQ(tables.n, n);
    // Tones low, odd, past the quarter and near the top: at least six bins
    // from their mirror image N - K, beyond the widest main lobe (Blackman's,
    // three bins each side).
    for (const std::int32_t k : {3, 7, n / 4 + 3, n - 5}) {
        SCOPED_TRACE("K=" + std::to_string(k));
        const auto run = run_program(built_program("q15-fft"), {window_names[window], std::to_string(k)}, dir.path());
        ASSERT_EQ(run.status, 0) << run.err;
        const auto bins = parse_bins(run.out);
        ASSERT_EQ(bins.size(), static_cast<std::size_t>(n));
        auto exact = support::reference_dft(tone(tables, window, k));
        double worst = 0;
        for (std::int32_t b = 0; b < n; ++b) {
            const std::complex<double> expected = exact[b] / static_cast<double>(n);
            worst = std::max(
                {worst, std::abs(bins[b].real() - expected.real()), std::abs(bins[b].imag() - expected.imag())});
        }
        EXPECT_LE(worst, error_bound(n));
        // The tone lands in bin K, the strongest, and not in its mirror image,
        // which a twiddle of the wrong sign would fill instead.
        std::int32_t strongest = 0;
        for (std::int32_t b = 1; b < n; ++b) {
            strongest = std::abs(bins[b]) > std::abs(bins[strongest]) ? b : strongest;
        }
        EXPECT_EQ(strongest, k);
        EXPECT_GT(std::abs(bins[k]), window == 0 ? 16383 - error_bound(n) : 4000);
        EXPECT_LE(std::abs(bins[n - k]), error_bound(n) * std::sqrt(2.0));
    }
}

std::vector<spectrum_case> spectrum_cases() {
    std::vector<spectrum_case> cases;
    for (const int bits : {6, 10, 14}) {
        for (int window = 0; window < 4; ++window) {
            cases.push_back({bits, window});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(SizesAndWindows, Q15Example, testing::ValuesIn(spectrum_cases()), [](const auto& info) {
    return "N" + std::to_string(1 << info.param.bits) + "_" + window_names[info.param.window];
});

// ---------------------------------------------------------------- bad input

struct bad_input_case {
    const char* name;
    void (*spoil)(const fs::path& directory);  // done to the files of N = 64
    std::vector<std::string> arguments;
    const char* input;  // standard input, or nullptr for none
    int status;
    const char* message;  // the start of what the example says on standard error
};

void PrintTo(const bad_input_case& c, std::ostream* out) { *out << c.name; }

void leave_alone(const fs::path&) {}
void remove_windows(const fs::path& directory) { fs::remove(directory / "windows.txt"); }
void truncate_sincos(const fs::path& directory) { fs::resize_file(directory / "sincos.txt", 300); }
void truncate_windows(const fs::path& directory) { fs::resize_file(directory / "windows.txt", 900); }
void garble_bitrev(const fs::path& directory) {
    std::ofstream(directory / "bitrev.txt") << "\t;Bit reversion\n\t.dw\tx,y\n";
}
void index_out_of_range(const fs::path& directory) {
    std::ofstream(directory / "bitrev.txt") << "\t;Bit reversion for N=2, word constants\n\t.dw\t0,7,\t\n\n";
    std::ofstream(directory / "sincos.txt") << "\t;sin(w), cos(w) values for w=<0,pi) for N=2 [fx 1.15]\n"
                                               "\t.dw\t     0, 32767,";
}
// Items too large for a long, or for a long once multiplied by 4.
void overflow_sincos(const fs::path& directory) {
    std::ofstream(directory / "sincos.txt") << "\t;sin(w), cos(w) values for w=<0,pi) for N=64 [fx 1.15]\n"
                                               "\t.dw\t99999999999999999999, 0\n";
}
// Every index in range, but not the bit reversal: the real transform,
// which takes every other entry, would index past its half.
void identity_bitrev(const fs::path& directory) {
    std::string items;
    for (int i = 0; i < 64; ++i) {
        items += std::to_string(i) + (i % 16 == 15 ? "\n" : ",");
    }
    std::string rows;
    for (std::size_t at = 0; at < items.size();) {
        const std::size_t end = items.find('\n', at);
        rows += "\t.dw\t" + items.substr(at, end - at) + "\n";
        at = end + 1;
    }
    std::ofstream(directory / "bitrev.txt") << "\t;Bit reversion for N=64, word constants\n" << rows << "\t\n";
}
void tables_of_two(const fs::path& directory) { ASSERT_EQ(run_program({"2"}, directory).status, 0); }

void tables_of_eight(const fs::path& directory) { ASSERT_EQ(run_program({"8"}, directory).status, 0); }
void overflow_bitrev(const fs::path& directory) {
    std::ofstream(directory / "bitrev.txt") << "\t;Bit reversion for N=64, word constants\n"
                                               "\t.dw\t0,4611686018427387904*4,\t\n";
}

const bad_input_case bad_input_cases[] = {
    {"no_arguments", leave_alone, {}, nullptr, 1, "q15-fft: usage:"},
    {"unknown_window", leave_alone, {"hann", "1"}, nullptr, 1, "q15-fft: unknown window \"hann\""},
    {"k_equal_to_n", leave_alone, {"none", "64"}, nullptr, 1, "q15-fft: K must be an integer from 0 to 63"},
    {"k_negative", leave_alone, {"none", "-1"}, nullptr, 1, "q15-fft: K must be"},
    {"k_not_a_number", leave_alone, {"none", "3x"}, nullptr, 1, "q15-fft: K must be"},
    {"missing_file", remove_windows, {"none", "1"}, nullptr, 2, "q15-fft: cannot read windows.txt"},
    {"truncated_sine_cosine_table",
     truncate_sincos,
     {"none", "1"},
     nullptr,
     3,
     "q15-fft: not a table file of fft-tables: sincos.txt, line "},
    {"truncated_window_table",
     truncate_windows,
     {"blackman", "1"},
     nullptr,
     3,
     "q15-fft: not a table file of fft-tables: windows.txt, line "},
    {"not_a_table",
     garble_bitrev,
     {"none", "1"},
     nullptr,
     3,
     "q15-fft: not a table file of fft-tables: bitrev.txt, line 1: expected the header"},
    {"item_beyond_a_long",
     overflow_sincos,
     {"none", "1"},
     nullptr,
     3,
     "q15-fft: not a table file of fft-tables: sincos.txt, line 2: item 0 is not a number"},
    {"item_beyond_a_long_once_times_4",
     overflow_bitrev,
     {"none", "1"},
     nullptr,
     3,
     "q15-fft: not a table file of fft-tables: bitrev.txt, line 2: item 1 is not a number"},
    {"index_past_the_table",
     index_out_of_range,
     {"none", "1"},
     nullptr,
     3,
     "q15-fft: not a table file of fft-tables: bitrev.txt, line 2: item 1 is not the bit reversal"},
    {"indices_that_are_no_bit_reversal",
     identity_bitrev,
     {"real", "none", "1"},
     nullptr,
     3,
     "q15-fft: not a table file of fft-tables: bitrev.txt, line 2: item 1 is not the bit reversal"},
    {"real_transform_of_two_points",
     tables_of_two,
     {"real", "none", "1"},
     nullptr,
     1,
     "q15-fft: the real transform needs N = 4 or more"},
    {"bands_of_two_points",
     tables_of_two,
     {"bands", "none", "1"},
     nullptr,
     1,
     "q15-fft: the real transform needs N = 4 or more"},
    {"peak_of_eight_points",
     tables_of_eight,
     {"peak", "none", "1"},
     nullptr,
     1,
     "q15-fft: the peak needs N = 16 or more"},
    {"too_few_real_samples",
     leave_alone,
     {"real", "none", "-"},
     "1\n2\n",
     3,
     "q15-fft: standard input does not hold N = 64 lines of an integer"},
    {"real_sample_as_a_pair", leave_alone, {"real", "none", "-"}, "1 0\n", 3, "q15-fft: standard input does not hold"},
    {"too_few_samples", leave_alone, {"none", "-"}, "1 0\n2 0\n", 3, "q15-fft: standard input does not hold N = 64"},
    {"sample_out_of_range", leave_alone, {"none", "-"}, "32768 0\n", 3, "q15-fft: standard input does not hold"},
    {"sample_not_a_pair", leave_alone, {"none", "-"}, "1\n", 3, "q15-fft: standard input does not hold"},
};

class Q15ExampleBadInput : public testing::TestWithParam<bad_input_case> {};

TEST_P(Q15ExampleBadInput, SaysWhatIsWrongWithItsStatus) {
    const auto& c = GetParam();
    scratch_directory dir;
    ASSERT_EQ(run_program({"64"}, dir.path()).status, 0);
    c.spoil(dir.path());
    if (c.input != nullptr) {
        support::write_file(dir / "samples.txt", c.input);
    }
    const auto run = c.input == nullptr ? run_program(built_program("q15-fft"), c.arguments, dir.path())
                                        : support::run_program_with_input(built_program("q15-fft"), c.arguments,
                                                                          dir.path(), dir / "samples.txt");
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err.rfind(c.message, 0), 0u) << run.err;
    EXPECT_EQ(run.out, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, Q15ExampleBadInput, testing::ValuesIn(bad_input_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Asked for help, it prints its usage where help is read, and succeeds.
TEST(Q15ExampleHelp, PrintsTheUsageOnStandardOutputAndSucceeds) {
    scratch_directory dir;
    for (const char* asked : {"--help", "-h"}) {
        const auto run = run_program(built_program("q15-fft"), {asked}, dir.path());
        EXPECT_EQ(run.status, 0) << asked;
        EXPECT_EQ(run.out.rfind("usage: q15-fft [real|bands|peak] none|hanning|hamming|blackman K|-", 0), 0u)
            << run.out;
        EXPECT_EQ(run.err, "") << asked;
    }
}

// The bins "real" printed, as the model's words.
std::vector<q15::complex16> real_bins_of(const std::string& printed) {
    std::vector<q15::complex16> bins;
    for (const auto& b : parse_bins(printed)) {
        bins.push_back({static_cast<std::int16_t>(b.real()), static_cast<std::int16_t>(b.imag())});
    }
    return bins;
}

// "bands" prints a line "first last level" for each octave band of the
// real transform's bins: bin 0, bin 1, 2..3 and so on to N/4..N/2-1, each
// level that of the band's mean power on log_power's scale, the tone's band
// the loudest.
TEST(Q15ExampleBands, PrintTheLevelOfEachOctaveBandOfTheRealBins) {
    scratch_directory dir;
    ASSERT_EQ(run_program({"256"}, dir.path()).status, 0);
    const auto bands = run_program(built_program("q15-fft"), {"bands", "hanning", "37"}, dir.path());
    ASSERT_EQ(bands.status, 0) << bands.err;
    const auto spectrum = run_program(built_program("q15-fft"), {"real", "hanning", "37"}, dir.path());
    ASSERT_EQ(spectrum.status, 0) << spectrum.err;
    const std::vector<q15::complex16> bins = real_bins_of(spectrum.out);
    ASSERT_EQ(bins.size(), 129u);
    std::uint8_t expected[8] = {};
    q15::octave_levels(bins.data(), 256, expected);

    std::istringstream lines(bands.out);
    const long firsts[] = {0, 1, 2, 4, 8, 16, 32, 64};
    std::vector<long> levels;
    for (const long first : firsts) {
        long from = -1, to = -1, level = -1;
        ASSERT_TRUE(lines >> from >> to >> level) << bands.out;
        EXPECT_EQ(from, first);
        EXPECT_EQ(to, first == 0 ? 0 : 2 * first - 1);
        EXPECT_EQ(level, expected[levels.size()]) << "band " << levels.size();
        levels.push_back(level);
    }
    std::string rest;
    EXPECT_FALSE(lines >> rest) << "more than the 8 bands: " << bands.out;
    EXPECT_EQ(std::max_element(levels.begin(), levels.end()) - levels.begin(), 6)
        << "the band of bin 37, 32..63, is not the loudest: " << bands.out;
}

// "peak" prints the dominant tone of the real transform's bins as the model
// finds it, "position level": a tone on bin 37 at 37 * 256.
TEST(Q15ExamplePeak, PrintsThePositionAndLevelOfTheDominantTone) {
    scratch_directory dir;
    ASSERT_EQ(run_program({"256"}, dir.path()).status, 0);
    const auto peak = run_program(built_program("q15-fft"), {"peak", "hamming", "37"}, dir.path());
    ASSERT_EQ(peak.status, 0) << peak.err;
    const auto spectrum = run_program(built_program("q15-fft"), {"real", "hamming", "37"}, dir.path());
    ASSERT_EQ(spectrum.status, 0) << spectrum.err;
    const std::vector<q15::complex16> bins = real_bins_of(spectrum.out);
    const q15::peak_found expected = q15::peak(bins.data(), 256, q15::window_type::hamming);
    EXPECT_EQ(expected.position, 37u * 256);
    EXPECT_EQ(peak.out, support::with_platform_line_ends(std::to_string(expected.position) + " " +
                                                         std::to_string(expected.level) + "\n"));
}

// ---------------------------------------------------------------- what a window is for

// Two real tones between bins, N = 256: a strong one at bin 40.5 and one
// 50 dB weaker at bin 60.5, as the generator guide's picture shows them. Without a
// window the strong tone's leakage buries the weak one; with Blackman's the
// weak one stands clear of a quiet floor: 19.7 dB above the loudest bin 6
// to 13 bins away in the exact DFT of the same windowed samples, where the
// strong tone's leakage still reaches.
std::vector<double> two_tone_levels_db(const char* window) {
    constexpr int n = 256;
    constexpr double strong = 30000;
    const double weak = strong * std::pow(10.0, -50.0 / 20);
    const double pi = std::acos(-1.0);
    scratch_directory dir;
    EXPECT_EQ(run_program({std::to_string(n)}, dir.path()).status, 0);
    std::string samples;
    for (int i = 0; i < n; ++i) {
        const double x = strong * std::cos(2 * pi * 40.5 * i / n) + weak * std::cos(2 * pi * 60.5 * i / n);
        samples += std::to_string(std::lround(x)) + " 0\n";
    }
    support::write_file(dir / "samples.txt", samples);
    const auto run =
        support::run_program_with_input(built_program("q15-fft"), {window, "-"}, dir.path(), dir / "samples.txt");
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<double> levels;
    std::istringstream bins(run.out);
    long re = 0;
    long im = 0;
    while (bins >> re >> im) {
        // A bin of 0 counts as 0.5 LSB: below any bin that holds something.
        const double magnitude = std::max(std::hypot(double(re), double(im)), 0.5);
        levels.push_back(20 * std::log10(magnitude / 16383));
    }
    EXPECT_EQ(levels.size(), static_cast<std::size_t>(n));
    levels.resize(n);
    return levels;
}

double loudest(const std::vector<double>& levels, std::initializer_list<int> bins) {
    double most = -1000;
    for (const int bin : bins) {
        most = std::max(most, levels[static_cast<std::size_t>(bin)]);
    }
    return most;
}

TEST(Q15ExampleTwoTones, WithoutAWindowTheWeakToneIsLostInTheLeakage) {
    const auto levels = two_tone_levels_db("none");
    EXPECT_LT(loudest(levels, {60, 61}) - loudest(levels, {56, 57, 64, 65}), 3.0);
}

TEST(Q15ExampleTwoTones, WithBlackmansWindowTheWeakToneStandsClear) {
    const auto levels = two_tone_levels_db("blackman");
    EXPECT_GE(loudest(levels, {60, 61}) - loudest(levels, {48, 49, 50, 51, 52, 53, 54, 67, 68, 69, 70, 71, 72, 73}),
              18.0);
    EXPECT_GT(loudest(levels, {40, 41}), -12.0) << "the strong tone itself";
}

}  // namespace
}  // namespace fft_tables
