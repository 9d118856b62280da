// The AVR FFT library's routines, one by one and chained, assembled with
// avra for every chip it has a device file for and simulated there: every word they leave in the buffer must be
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
#include "support/avr_sources.hpp"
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
        std::filesystem::copy_file(support::avr_source(source), dir / source);
    }
    std::filesystem::copy_file(FFT_TABLES_AVR_CHECK_SOURCE, dir / "fft_check.asm");
    std::vector<std::string> arguments = {"-I", dir.path().string()};
    for (const std::string& define :
         {"FFT_MCU=" + std::to_string(c.chip), "FFT_N=" + std::to_string(n), "FFT_REAL=" + std::to_string(c.real),
          "FFT_WINDOW=" + std::to_string(c.window), "FFT_STEPS=" + std::to_string(c.steps),
          "FFT_SENT=" + std::to_string(sent), "FFT_UNSIGNED=" + std::to_string((c.steps & of_the_bins) != 0),
          "FFT_SMALL=" + std::to_string(c.small)}) {
        arguments.insert(arguments.end(), {"-D", define});
    }
    arguments.insert(arguments.end(), {"-e", (dir / "fft_check.eep.hex").string(), "-d",
                                       (dir / "fft_check.obj").string(), "-o", "fft_check.hex", "fft_check.asm"});
    ASSERT_TRUE(support::assembled_cleanly(run_program(FFT_TABLES_AVRA, arguments, dir.path())));

    const auto simulated = run_program(
        FFT_TABLES_SIMAVR, {"-m", support::chip_facts(c.chip).mcu, "-f", "16000000", "fft_check.hex"}, dir.path());
    ASSERT_EQ(simulated.status, 0) << simulated.err;
    auto lines = support::serial_lines(simulated.err);
    ASSERT_EQ(lines.size(), sent + 1) << simulated.err;
    EXPECT_EQ(lines.back().rfind("cycles ", 0), 0u) << lines.back();
    for (std::size_t i = 0; i < sent; ++i) {
        ASSERT_EQ(lines[i], support::sent_text(c, expected[i])) << "word " << i;
    }
}

// The case table's avra rows: every routine alone and in the chains a
// program uses on the ATmega328P and the ATmega2560, whose cycles the
// benchmark counts, each routine at the largest N on the other chips avra
// has, and the transforms at every N on all of them.
std::vector<library_case> library_cases() { return support::table_cases(support::toolchain::avra); }

INSTANTIATE_TEST_SUITE_P(Routines, AvrLibrary, testing::ValuesIn(library_cases()),
                         [](const auto& info) { return case_name(info.param); });

// avra cannot tell whether a chip multiplies, but every AVR without a
// multiplier that avra knows, and the ATmega8 and ATmega88, which multiply,
// have 8 KiB of flash or less and no call: the assembly stops at the one
// message that says so, whatever N, before any other.
TEST(AvraChip, WithoutCallAndJmpStopsAtTheMessageThatSaysSo) {
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_AVRA, "avra");
    for (const char* device : {"tn85def.inc", "m88def.inc", "m8def.inc"}) {
        for (const std::int32_t n : {4, 64, 256}) {
            scratch_directory dir;
            ASSERT_EQ(support::generate_tables(n, dir.path()).n, n);
            std::filesystem::copy_file(support::avr_source("fft.inc"), dir / "fft.inc");
            support::write_file(dir / "program.asm", std::string(".include \"") + device +
                                                         "\"\n.equ FFT_N = " + std::to_string(n) +
                                                         "\n.equ FFT_REAL = 1\n.cseg\n.org 0\n        rjmp    main\n"
                                                         "main:\n.include \"fft.inc\"\n");
            const auto run = run_program(FFT_TABLES_AVRA,
                                         {"-I", dir.path().string(), "-e", (dir / "p.eep.hex").string(), "-d",
                                          (dir / "p.obj").string(), "-o", "p.hex", "program.asm"},
                                         dir.path());
            const std::string said = run.out + run.err;
            EXPECT_FALSE(support::assembled_cleanly(run)) << device << " N = " << n;
            const std::size_t first = said.find("Error");
            ASSERT_NE(first, std::string::npos) << said;
            const std::string line = said.substr(first, said.find('\n', first) - first);
            EXPECT_NE(line.find("this chip has no call and jmp (it has 8 KiB of flash or less)"), std::string::npos)
                << device << " N = " << n << ": the first error is another\n"
                << said;
            EXPECT_EQ(said.find("Error", first + 1), std::string::npos) << device << " N = " << n << "\n" << said;
        }
    }
}

// What the case table promises, whatever rows it gains: on every chip, the
// transforms at every length, where fft.inc's stage code branches, and
// every routine at least once.
TEST(AvrCaseTable, RunsTheTransformsAtEveryLengthAndEveryRoutineOnEveryChip) {
    const auto avra = support::table_cases(support::toolchain::avra);
    const auto c = support::table_cases(support::toolchain::c);
    auto runs = [](const std::vector<library_case>& cases, int chip, int bits, bool real, int steps) {
        return std::any_of(cases.begin(), cases.end(), [&](const library_case& k) {
            return k.chip == chip && (bits == 0 || k.bits == bits) && k.real == real && (k.steps & steps) == steps;
        });
    };
    for (const support::avr_chip& chip : support::avr_chips) {
        const auto& cases = *chip.avra_device != '\0' ? avra : c;
        if (*chip.avra_device != '\0') {
            for (int bits = 1; bits <= support::largest_bits(chip, false); ++bits) {
                EXPECT_TRUE(runs(cases, chip.id, bits, false, forward | inverse)) << chip.tag << " N " << (1 << bits);
            }
            for (int bits = 2; bits <= support::largest_bits(chip, true); ++bits) {
                EXPECT_TRUE(runs(cases, chip.id, bits, true, real_forward | real_inverse))
                    << chip.tag << " real N " << (1 << bits);
            }
        }
        for (const support::library_step& step : support::library_steps()) {
            const bool real_only =
                step.bit == real_forward || step.bit == real_inverse || step.bit == octave_levels || step.bit == peak;
            const bool complex_only =
                step.bit == reorder || step.bit == forward || step.bit == reorder_again || step.bit == inverse;
            for (const bool real : {false, true}) {
                if ((real && complex_only) || (!real && real_only)) {
                    continue;
                }
                EXPECT_TRUE(runs(avra, chip.id, 0, real, step.bit) || runs(c, chip.id, 0, real, step.bit))
                    << chip.tag << (real ? " real " : " complex ") << step.routine;
            }
        }
    }
}

using support::integer_root;

// One of the byte tables of fft.inc, as it holds it after `label`.
std::vector<std::uint32_t> root_bytes(const std::string& label) {
    std::ifstream in(support::avr_source("fft.inc"));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::uint32_t> numbers;
    std::size_t at = text.find("\n" + label + ":\n");
    if (at == std::string::npos) {
        return numbers;
    }
    for (at = text.find('\n', at + 1) + 1; text.compare(at, 16, "        .db     ") == 0;
         at = text.find('\n', at) + 1) {
        std::istringstream row(text.substr(at + 16, text.find('\n', at) - at - 16));
        std::string item;
        while (std::getline(row, item, ',')) {
            numbers.push_back(static_cast<std::uint32_t>(std::stoul(item)));
        }
    }
    return numbers;
}

// The tables are R[t] = floor(sqrt(t 2^24)) in two bytes and the step to
// t + 1, and the roots the magnitudes take from them hold for every square.
// Below 2^8 the root is R[S] >> 12. Above, the leading non-zero byte of S
// and the two below it (only two where it is S's second byte) make a
// 24-bit V, shifted up by k pairs of bits; the top two bytes of that, t and
// f, give g = R[t] + (D[t] f >> 8) and q = g >> K, with K = k and 4 for
// each byte below V's top one. The root must be q where the code takes it
// without a check (g mod 2^K <= 2^K - 3, tested as the code tests it: g's
// low byte alone where K >= 8, and never where K < 4, the leading byte
// being the top one), q or q + 1 elsewhere, and g, g + 1 or g + 2 from 2^30
// on (K = 0): checked for every byte, k, t and f at the least and the
// greatest square that comes to them.
TEST(AvrLibraryMagnitude, RootTablesAndTheirEstimateHoldForEverySquare) {
    const std::vector<std::uint32_t> low = root_bytes("root_low");
    const std::vector<std::uint32_t> high = root_bytes("root_high");
    const std::vector<std::uint32_t> step = root_bytes("root_step");
    ASSERT_EQ(low.size(), 256u);
    ASSERT_EQ(high.size(), 256u);
    ASSERT_EQ(step.size(), 256u);
    for (std::uint64_t s = 0; s < 256; ++s) {
        ASSERT_EQ(high[s] >> 4, integer_root(s)) << "S = " << s;
    }
    for (std::uint64_t t = 0; t < 64; ++t) {
        EXPECT_EQ(step[t], 0u) << "t = " << t;
    }
    for (std::uint64_t t = 0; t < 256; ++t) {
        ASSERT_EQ(low[t] | high[t] << 8, integer_root(t << 24)) << "t = " << t;
    }
    // V from S, by the byte that leads S: 1 (S < 2^16), 2 or 3 (S < 2^30).
    struct lead {
        int byte;
        std::uint64_t least_v, greatest_v;  // V's range on that byte
        int k_below;                        // pairs at least, as 2^30 ends it
    };
    for (const lead l : {lead{1, 1 << 16, 0xffff00, 0}, lead{2, 1 << 16, 0xffffff, 0}, lead{3, 1 << 16, 0x800000, 0}}) {
        for (int k = l.k_below; k <= 3; ++k) {
            // The leading byte of V, k pairs below the top pair of a byte.
            const std::uint64_t from = std::max(l.least_v, std::uint64_t{1} << (22 - 2 * k));
            const std::uint64_t to = std::min(l.greatest_v, (std::uint64_t{1} << (24 - 2 * k)) - 1);
            const int shift = k + 4 * (3 - l.byte);
            for (std::uint64_t w = 64 << 8; w < 1 << 16; ++w) {
                const std::uint64_t least = std::max(from, ((w << 8) + (1u << 2 * k) - 1) >> 2 * k);
                const std::uint64_t greatest = std::min(to, ((w << 8) + 255) >> 2 * k);
                // S from V: its low byte left out, V itself, or S 256.
                const std::uint64_t smallest = l.byte == 3 ? least << 8 : l.byte == 2 ? least : (least + 255) >> 8;
                const std::uint64_t largest = l.byte == 3   ? (greatest << 8) | 255
                                              : l.byte == 2 ? greatest
                                                            : greatest >> 8;
                if (least > greatest || smallest > largest) {
                    continue;
                }
                const std::uint64_t t = w >> 8;
                const std::uint64_t g = (low[t] | high[t] << 8) + ((step[t] * (w & 255)) >> 8);
                const std::uint64_t q = g >> shift;
                // The roots of 2^30 and more, V of 2^22 and more, K = 0.
                const bool top = l.byte == 3 && k == 0;
                const std::uint64_t mask = (std::uint64_t{1} << shift) - 1;
                const bool unchecked = shift >= 8 ? (g & 255) <= 253 : shift >= 4 && (g & mask) <= mask - 2;
                ASSERT_GE(integer_root(smallest), q) << "byte " << l.byte << ", k = " << k << ", t:f = " << w;
                ASSERT_LE(integer_root(largest), q + (top         ? 2
                                                      : unchecked ? 0
                                                                  : 1))
                    << "byte " << l.byte << ", k = " << k << ", t:f = " << w;
            }
        }
    }
}

// One entry of the table serves four twiddles of a stage, as the angles
// pi - a and pi/2 - a have the same sine and the negated cosine, and the
// sine and cosine swapped; and at 45 and 135 degrees, where the sine is the
// cosine in size, the forward stages take the cosine alone. Sound only if
// every table the library takes has these symmetries exactly.
TEST(AvrLibraryTwiddles, EveryTableIsSymmetricAboutAQuarterAndAnEighthTurn) {
    for (std::int32_t n = 4; n <= 2048; n *= 2) {
        scratch_directory dir;
        const auto files = support::generate_tables(n, dir.path());
        const auto half = static_cast<std::size_t>(n / 2);
        for (std::size_t i = 1; i < half; ++i) {
            EXPECT_EQ(files.sine[half - i], files.sine[i]) << "N = " << n << ", i = " << i;
            EXPECT_EQ(files.cosine[half - i], -files.cosine[i]) << "N = " << n << ", i = " << i;
        }
        for (std::size_t i = 0; i <= half / 2; ++i) {
            EXPECT_EQ(files.sine[half / 2 - i], files.cosine[i]) << "N = " << n << ", i = " << i;
        }
    }
}

// The levels' thresholds are exact edges, which no sampled bin need reach:
// the library's must be the host model's, which its tests prove.
TEST(AvrLibraryLogPower, ThresholdsAreTheHostModels) {
    std::ifstream in(support::avr_source("fft.inc"));
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (int j = 1; j < 8; ++j) {
        const std::string name = ".equ LOG_T" + std::to_string(j) + " = ";
        const std::size_t at = text.find(name);
        ASSERT_NE(at, std::string::npos) << name;
        EXPECT_EQ(std::stoull(text.substr(at + name.size())), q15::log_power_thresholds[j]) << name;
    }
}

// fft_log_power's steps: for each top byte x of a normalised power, the
// number of thresholds at or below x 2^24, bit 7 set where one lies inside
// x's 2^24 and the bits below must decide.
TEST(AvrLibraryLogPower, StepsCountTheThresholdsBelowEachTopByte) {
    const std::vector<std::uint32_t> steps = root_bytes("level_steps");
    ASSERT_EQ(steps.size(), 128u);
    for (std::uint64_t x = 128; x < 256; ++x) {
        std::uint32_t below = 0;
        bool inside = false;
        for (int j = 1; j < 8; ++j) {
            below += q15::log_power_thresholds[j] <= x << 24 ? 1 : 0;
            inside = inside || (q15::log_power_thresholds[j] > x << 24 && q15::log_power_thresholds[j] < (x + 1) << 24);
        }
        EXPECT_EQ(steps[x - 128], below | (inside ? 128u : 0u)) << "x = " << x;
    }
}

}  // namespace
}  // namespace fft_tables
