// The AVR FFT library's routines, one by one and chained, on a simulated
// ATmega328P and ATmega2560: every word they leave in the buffer must be
// the one the host model q15_fft.hpp computes from the same input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "q15_fft.hpp"
#include "support/avra.hpp"
#include "support/generated_tables.hpp"
#include "support/process.hpp"
#include "support/scratch.hpp"
#include "support/signals.hpp"
#include "support/simavr.hpp"

namespace fft_tables {
namespace {

using support::run_program;
using support::scratch_directory;
using support::shape;
using support::signal;
using support::window_names;

// The steps of the checking program, in the order it runs them.
enum step : int {
    window = 1,
    reorder = 2,
    forward = 4,
    reorder_again = 8,
    inverse = 16,
    real_forward = 32,
    magnitude = 64,
    power = 128,
    log_power = 256,
};

// The steps that turn the bins into unsigned results.
constexpr int of_the_bins = magnitude | power | log_power;

struct library_case {
    int chip;  // 328 or 2560
    int bits;
    bool real;
    int window;  // 0 none, then Hanning, Hamming, Blackman
    int steps;
    signal kind;
    // The input is the host's forward transform of the signal, as the
    // inverse and the magnitudes take it.
    bool spectrum;
};

std::string case_name(const library_case& c) {
    const char* const kinds[] = {"tone", "two_tones_and_noise", "range_edges"};
    const char* const steps[] = {"window", "reorder",   "forward", "reorder",  "inverse",
                                 "real",   "magnitude", "power",   "log_power"};
    std::string name = "m" + std::to_string(c.chip) + "_N" + std::to_string(1 << c.bits) + (c.real ? "_real" : "");
    for (int bit = 0; bit < 9; ++bit) {
        if ((c.steps & (1 << bit)) != 0 && !(bit == 3 && (c.steps & reorder) != 0)) {
            name += std::string("_") + steps[bit];
        }
    }
    return name + (c.window > 0 ? std::string("_") + window_names[c.window] : "") + "_" +
           kinds[static_cast<int>(c.kind)];
}

void PrintTo(const library_case& c, std::ostream* out) { *out << case_name(c); }

// The buffer's words as the host model leaves them after the case's steps.
std::vector<std::int16_t> host_steps(const library_case& c, const support::generated_tables& files,
                                     std::vector<std::int16_t> words) {
    const q15::tables t = files.view();
    const std::size_t n = std::size_t{1} << c.bits;
    auto as_complex = [&](std::size_t count) {
        std::vector<q15::complex16> x(count);
        for (std::size_t i = 0; i < count; ++i) {
            x[i] = {words[2 * i], words[2 * i + 1]};
        }
        return x;
    };
    auto store = [&](const std::vector<q15::complex16>& x) {
        for (std::size_t i = 0; i < x.size(); ++i) {
            words[2 * i] = x[i].re;
            words[2 * i + 1] = x[i].im;
        }
    };
    if ((c.steps & window) != 0) {
        if (c.real) {
            q15::apply_window(words.data(), files.windows[c.window - 1].data(), n);
        } else {
            auto x = as_complex(n);
            q15::apply_window(x.data(), files.windows[c.window - 1].data(), n);
            store(x);
        }
    }
    for (const int s : {reorder, forward, reorder_again, inverse}) {
        if ((c.steps & s) != 0) {
            auto x = as_complex(n);
            s == forward   ? q15::forward(x.data(), n, t)
            : s == inverse ? q15::inverse(x.data(), n, t)
                           : q15::reorder(x.data(), n, t);
            store(x);
        }
    }
    if ((c.steps & real_forward) != 0) {
        std::vector<q15::complex16> bins(n / 2 + 1);
        q15::real_forward(words.data(), t, bins.data());
        store(bins);
    }
    const auto bins = as_complex(c.real ? n / 2 + 1 : n);
    if ((c.steps & magnitude) != 0) {
        std::vector<std::uint16_t> lengths(bins.size());
        q15::magnitude(bins.data(), bins.size(), lengths.data());
        for (std::size_t i = 0; i < lengths.size(); ++i) {
            words[i] = static_cast<std::int16_t>(lengths[i]);
        }
    }
    if ((c.steps & power) != 0) {
        std::vector<std::uint32_t> powers(bins.size());
        q15::power(bins.data(), bins.size(), powers.data());
        for (std::size_t i = 0; i < powers.size(); ++i) {
            words[2 * i] = static_cast<std::int16_t>(powers[i] & 0xffff);
            words[2 * i + 1] = static_cast<std::int16_t>(powers[i] >> 16);
        }
    }
    if ((c.steps & log_power) != 0) {
        std::vector<std::uint8_t> levels(bins.size() + 1);
        q15::log_power(bins.data(), bins.size(), levels.data());
        for (std::size_t i = 0; 2 * i < bins.size(); ++i) {
            // After an odd count of levels the next byte is still the bins'.
            const int high = 2 * i + 1 == bins.size() ? words[i] & 0xff00 : levels[2 * i + 1] << 8;
            words[i] = static_cast<std::int16_t>(levels[2 * i] | high);
        }
    }
    return words;
}

// Bins whose powers lie either side of each level's least power, from the
// highest level down: the nearest sums of two squares below it and at or
// above it.
std::vector<q15::complex16> level_edges() {
    std::vector<q15::complex16> edges;
    for (int level = 248; level >= 1; --level) {
        // The least power of the level 8 e + j: 2^(31 - e) m reaches T[j].
        const int shift = 31 - level / 8;
        const auto least = static_cast<std::uint32_t>(
            (std::uint64_t{q15::log_power_thresholds[level % 8]} + (std::uint64_t{1} << shift) - 1) >> shift);
        q15::complex16 below{0, 0};
        q15::complex16 above{-32768, -32768};
        std::uint64_t below_power = 0;
        std::uint64_t above_power = std::uint64_t{1} << 31;
        for (std::int64_t re = 0; re <= 32768 && re * re <= std::int64_t{least} * 2; ++re) {
            const std::int64_t rest = std::int64_t{least} - re * re;
            std::int64_t im = rest <= 0 ? 0 : static_cast<std::int64_t>(std::sqrt(static_cast<double>(rest)));
            while (im * im < rest) {
                ++im;
            }
            while (im > 0 && (im - 1) * (im - 1) >= rest) {
                --im;
            }
            if (im <= 32768) {
                const auto at_or_above = static_cast<std::uint64_t>(re * re + im * im);
                if (at_or_above < above_power) {
                    above_power = at_or_above;
                    above = {static_cast<std::int16_t>(-re), static_cast<std::int16_t>(-im)};
                }
            }
            if (im > 0 && im - 1 <= 32767) {
                const auto under = static_cast<std::uint64_t>(re * re + (im - 1) * (im - 1));
                if (under < least && under > below_power) {
                    below_power = under;
                    below = {static_cast<std::int16_t>(re), static_cast<std::int16_t>(im - 1)};
                }
            }
        }
        edges.push_back(above);
        edges.push_back(below);
    }
    return edges;
}

// Bins whose lengths are hard for an exact root: perfect squares and their
// neighbours, (a, 0), (a, a), (3k, -4k) and the range's ends, over every
// octave of the length.
std::vector<q15::complex16> root_edges() {
    std::vector<q15::complex16> edges;
    const auto bin = [](std::int64_t re, std::int64_t im) {
        return q15::complex16{static_cast<std::int16_t>(re), static_cast<std::int16_t>(im)};
    };
    for (std::int64_t a = 1; a <= 32767; a = a * 3 / 2 + 1) {
        for (const std::int64_t v : {a - 1, a, a + 1}) {
            if (v < 1 || v > 32767) {
                continue;
            }
            edges.push_back(bin(v, 0));
            edges.push_back(bin(-v, 1));  // v^2 + 1, just past a square
            edges.push_back(bin(v, v));
            if (5 * v <= 32767) {
                edges.push_back(bin(3 * v, -4 * v));  // a square: (5v)^2
                edges.push_back(bin(3 * v, 1 - 4 * v));
            }
        }
    }
    for (const auto& [re, im] : {std::pair{32767, 32767}, {-32768, -32768}, {-32768, 32767}, {32767, 0}, {0, -32768}}) {
        edges.push_back(bin(re, im));
    }
    return edges;
}

// The case's input: the buffer's words before the first step.
std::vector<std::int16_t> input_words(const library_case& c, const support::generated_tables& files) {
    const std::size_t n = std::size_t{1} << c.bits;
    // Full scale where the routine's range allows it, half scale for the
    // inverse's round trip.
    const double peak = c.real ? 32767 : (c.steps & inverse) != 0 || c.spectrum ? 16383 : 32764;
    std::vector<std::int16_t> words;
    for (const auto& v : shape(c.kind, n, peak, c.real)) {
        words.push_back(static_cast<std::int16_t>(v.real()));
        if (!c.real) {
            words.push_back(static_cast<std::int16_t>(v.imag()));
        }
    }
    if (c.real) {
        words.resize(n + 2);  // room for bin N/2
    }
    if (c.spectrum) {
        library_case transform = c;
        transform.steps = c.real ? real_forward : reorder | forward;
        words = host_steps(transform, files, words);
        if ((c.steps & of_the_bins) != 0) {
            // and the edges of the bins' range: the longest bins there are
            const std::int16_t edges[] = {32767, 32767, -32767, -32767, -32767, 32767,  0,      0, 1,
                                          0,     -1,    -1,     181,    181,    -32768, -32768, 3, -4};
            const std::size_t bin_words = c.real ? n + 2 : 2 * n;
            std::copy_n(std::begin(edges), std::min(std::size(edges), bin_words), words.begin());
            if ((c.steps & magnitude) != 0) {
                static const std::vector<q15::complex16> roots = root_edges();
                for (std::size_t i = 0; i < roots.size() && 2 * i + 1 < bin_words; ++i) {
                    words[2 * i] = roots[i].re;
                    words[2 * i + 1] = roots[i].im;
                }
            }
            if ((c.steps & log_power) != 0) {
                static const std::vector<q15::complex16> levels = level_edges();
                for (std::size_t i = 0; i < levels.size() && 2 * i + 1 < bin_words; ++i) {
                    words[2 * i] = levels[i].re;
                    words[2 * i + 1] = levels[i].im;
                }
            }
        }
    }
    return words;
}

class AvrLibrary : public testing::TestWithParam<library_case> {};

TEST_P(AvrLibrary, LeavesTheHostModelsWords) {
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_AVRA, "avra");
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_SIMAVR, "simavr");
    const library_case& c = GetParam();
    const std::int32_t n = std::int32_t{1} << c.bits;
    scratch_directory dir;
    const auto files = support::generate_tables(n, dir.path());
    ASSERT_EQ(files.n, n);
    const auto input = input_words(c, files);
    const auto expected = host_steps(c, files, input);
    const std::size_t bin_count = c.real ? n / 2 + 1 : n;
    const std::size_t sent = (c.steps & magnitude) != 0   ? bin_count
                             : (c.steps & power) != 0     ? 2 * bin_count
                             : (c.steps & log_power) != 0 ? (bin_count + 1) / 2
                                                          : expected.size();

    std::string listing;
    for (const std::int16_t word : input) {
        listing += "\t.dw\t" + std::to_string(static_cast<std::uint16_t>(word)) + "\n";
    }
    support::write_file(dir / "input.inc", listing);
    for (const char* source : {"board.inc", "fft.inc", "serial.inc"}) {
        std::filesystem::copy_file(std::filesystem::path(FFT_TABLES_AVR_FFT_DIRECTORY) / source, dir / source);
    }
    std::filesystem::copy_file(FFT_TABLES_AVR_CHECK_SOURCE, dir / "fft_check.asm");
    std::vector<std::string> arguments = {"-I", dir.path().string()};
    for (const std::string& define :
         {"FFT_MCU=" + std::to_string(c.chip), "FFT_N=" + std::to_string(n), "FFT_REAL=" + std::to_string(c.real),
          "FFT_WINDOW=" + std::to_string(c.window), "FFT_STEPS=" + std::to_string(c.steps),
          "FFT_SENT=" + std::to_string(sent), "FFT_UNSIGNED=" + std::to_string((c.steps & of_the_bins) != 0)}) {
        arguments.insert(arguments.end(), {"-D", define});
    }
    arguments.insert(arguments.end(), {"-e", (dir / "fft_check.eep.hex").string(), "-d",
                                       (dir / "fft_check.obj").string(), "-o", "fft_check.hex", "fft_check.asm"});
    ASSERT_TRUE(support::assembled_cleanly(run_program(FFT_TABLES_AVRA, arguments, dir.path())));

    const auto simulated =
        run_program(FFT_TABLES_SIMAVR,
                    {"-m", c.chip == 328 ? "atmega328p" : "atmega2560", "-f", "16000000", "fft_check.hex"}, dir.path());
    ASSERT_EQ(simulated.status, 0) << simulated.err;
    auto lines = support::serial_lines(simulated.err);
    ASSERT_EQ(lines.size(), sent + 1) << simulated.err;
    EXPECT_EQ(lines.back().rfind("cycles ", 0), 0u) << lines.back();
    for (std::size_t i = 0; i < sent; ++i) {
        const std::string word = (c.steps & of_the_bins) != 0 ? std::to_string(static_cast<std::uint16_t>(expected[i]))
                                                              : std::to_string(expected[i]);
        ASSERT_EQ(lines[i], word) << "word " << i;
    }
}

// Every routine alone and in the chains a program uses, at N = 4 to 1024
// (complex) and 4 to 2048 (real) where the chip's SRAM holds them; the
// windows take turns.
std::vector<library_case> library_cases() {
    std::vector<library_case> cases;
    for (const int chip : {328, 2560}) {
        for (const int bits : {2, 4, 6, 8, 10}) {
            if (chip == 328 && bits > 8) {
                continue;
            }
            const int w = 1 + (bits / 2) % 3;
            const int w2 = 1 + (bits / 2 + 1) % 3;
            const bool no = false;
            cases.push_back({chip, bits, no, w, window, signal::two_tones_and_noise, no});
            cases.push_back({chip, bits, no, 0, reorder, signal::tone, no});
            cases.push_back({chip, bits, no, 0, forward, signal::two_tones_and_noise, no});
            cases.push_back({chip, bits, no, w2, window | reorder | forward, signal::tone, no});
            cases.push_back({chip, bits, no, 0, reorder | forward, signal::range_edges, no});
            cases.push_back({chip, bits, no, 0, reorder_again | inverse, signal::two_tones_and_noise, true});
            cases.push_back({chip, bits, no, 0, reorder | forward | reorder_again | inverse, signal::tone, no});
            cases.push_back({chip, bits, no, 0, magnitude, signal::two_tones_and_noise, true});
            cases.push_back({chip, bits, no, 0, power, signal::range_edges, true});
            cases.push_back({chip, bits, no, 0, log_power, signal::two_tones_and_noise, true});
        }
        for (const int bits : {2, 4, 6, 8, 9, 10, 11}) {
            if ((chip == 328 && bits > 9) || (chip == 2560 && bits == 9)) {
                continue;
            }
            const int w = 1 + (bits / 2) % 3;
            const bool yes = true;
            cases.push_back({chip, bits, yes, w, window, signal::range_edges, false});
            cases.push_back({chip, bits, yes, 0, real_forward, signal::two_tones_and_noise, false});
            cases.push_back({chip, bits, yes, 1 + (w % 3), window | real_forward, signal::tone, false});
            cases.push_back({chip, bits, yes, 0, real_forward | magnitude, signal::range_edges, false});
            cases.push_back({chip, bits, yes, 0, magnitude, signal::tone, true});
            cases.push_back(
                {chip, bits, yes, w, window | real_forward | log_power, signal::two_tones_and_noise, false});
            cases.push_back({chip, bits, yes, 0, real_forward | power, signal::range_edges, false});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Routines, AvrLibrary, testing::ValuesIn(library_cases()),
                         [](const auto& info) { return case_name(info.param); });

// floor(sqrt(v)) for any 64-bit v.
std::uint64_t integer_root(std::uint64_t v) {
    auto r = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(v)));
    while (r * r > v) {
        --r;
    }
    while ((r + 1) * (r + 1) <= v) {
        ++r;
    }
    return r;
}

// The magnitudes' root table, as fft.inc holds it: pairs of R[t], D[t].
std::vector<std::uint32_t> root_table() {
    std::ifstream in(std::filesystem::path(FFT_TABLES_AVR_FFT_DIRECTORY) / "fft.inc");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::uint32_t> numbers;
    std::size_t at = text.find("root_table:");
    if (at == std::string::npos) {
        return numbers;
    }
    for (at = text.find('\n', at) + 1; text.compare(at, 16, "        .dw     ") == 0; at = text.find('\n', at) + 1) {
        std::istringstream row(text.substr(at + 16, text.find('\n', at) - at - 16));
        std::string item;
        while (std::getline(row, item, ',')) {
            numbers.push_back(static_cast<std::uint32_t>(std::stoul(item)));
        }
    }
    return numbers;
}

// The table is floor(sqrt(t 2^24)) and the step to t + 1, and the estimate
// the magnitudes take from it, q = (R[t] + (D[t] f >> 8)) >> k, leaves the
// root of every square below 2^30 at q or q + 1: checked for every k, t and
// f over the squares that normalise to them.
TEST(AvrLibraryMagnitude, RootTableAndItsEstimateHoldForEverySquare) {
    const std::vector<std::uint32_t> table = root_table();
    ASSERT_EQ(table.size(), 2u * 192u);
    for (std::uint64_t t = 64; t < 256; ++t) {
        const std::uint32_t r = table[2 * (t - 64)];
        const std::uint32_t d = table[2 * (t - 64) + 1];
        ASSERT_EQ(r, integer_root(t << 24)) << "t = " << t;
        ASSERT_EQ(d, integer_root((t + 1) << 24) - r) << "t = " << t;
        for (int k = 1; k <= 15; ++k) {
            const std::uint64_t scale = std::uint64_t{1} << (2 * k);
            const std::uint64_t limit =
                std::min<std::uint64_t>((std::uint64_t{1} << 30) - 1, ((std::uint64_t{1} << 30) - 1) / (scale / 4));
            for (std::uint64_t f = 0; f < 256; ++f) {
                const std::uint64_t low = (t << 24) | (f << 16);
                const std::uint64_t smallest = (low + scale - 1) / scale;
                const std::uint64_t largest = std::min(limit, (low + 0xffff) / scale);
                if (smallest > largest) {
                    continue;
                }
                const std::uint64_t q = (r + ((d * f) >> 8)) >> k;
                ASSERT_GE(integer_root(smallest), q) << "k = " << k << ", t = " << t << ", f = " << f;
                ASSERT_LE(integer_root(largest), q + 1) << "k = " << k << ", t = " << t << ", f = " << f;
            }
        }
    }
}

// The levels' thresholds are exact edges, which no sampled bin need reach:
// the library's must be the host model's, which its tests prove.
TEST(AvrLibraryLogPower, ThresholdsAreTheHostModels) {
    std::ifstream in(std::filesystem::path(FFT_TABLES_AVR_FFT_DIRECTORY) / "fft.inc");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (int j = 1; j < 8; ++j) {
        const std::string name = ".equ LOG_T" + std::to_string(j) + " = ";
        const std::size_t at = text.find(name);
        ASSERT_NE(at, std::string::npos) << name;
        EXPECT_EQ(std::stoull(text.substr(at + name.size())), q15::log_power_thresholds[j]) << name;
    }
}

}  // namespace
}  // namespace fft_tables
