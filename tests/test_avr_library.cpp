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
#include "support/avr_library_cases.hpp"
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

using support::host_steps;
using support::input_words;
using support::library_case;
using support::of_the_bins;
using namespace support::step_bits;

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
    const std::size_t sent = support::sent_words(c, expected.size());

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
        ASSERT_EQ(lines[i], support::sent_text(c, expected[i])) << "word " << i;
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
            cases.push_back({chip, bits, yes, 0, real_inverse, signal::two_tones_and_noise, true});
            cases.push_back({chip, bits, yes, w, window | real_forward | real_inverse, signal::tone, false});
        }
        // The transforms at the edges of their ranges: every sample at the
        // largest length, negated, alternating and as a square wave.
        const int largest = chip == 328 ? 8 : 10;
        for (const signal edge : {signal::all_positive, signal::all_negative, signal::alternating, signal::square}) {
            for (const int bits : {2, 6, largest}) {
                cases.push_back({chip, bits, false, 0, reorder | forward, edge, false});
                cases.push_back({chip, bits + 1, true, 0, real_forward, edge, false});
            }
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

// The forward stages take the twiddles at 45 and 135 degrees with one
// product of each part, their cosine's: sound only where the sine is the
// cosine in size, which every table the library takes must show.
TEST(AvrLibraryTwiddles, SineAndCosineAreOneSizeAtAnEighthAndThreeEighths) {
    for (std::int32_t n = 8; n <= 2048; n *= 2) {
        scratch_directory dir;
        const auto files = support::generate_tables(n, dir.path());
        const auto eighth = static_cast<std::size_t>(n / 8);
        EXPECT_EQ(files.sine[eighth], files.cosine[eighth]) << "N = " << n;
        EXPECT_EQ(files.sine[3 * eighth], -files.cosine[3 * eighth]) << "N = " << n;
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
