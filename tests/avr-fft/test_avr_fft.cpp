// The files in their real client: the AVR FFT library's demonstration
// includes them as they are, avra assembles it, simavr runs it on a
// simulated ATmega2560 or ATmega328P, and the bins it sends on its serial
// port must be exactly those the host example q15-fft computes from the
// same files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/avr_chips.hpp"
#include "support/avr_sources.hpp"
#include "support/avra.hpp"
#include "support/generated_tables.hpp"
#include "support/process.hpp"
#include "support/scratch.hpp"
#include "support/simavr.hpp"

namespace fft_tables {
namespace {

using support::built_program;
using support::program_run;
using support::run_program;
using support::scratch_directory;
using support::window_names;

// avra as the example says, with the EEPROM and object files it also writes
// kept in the directory. avra writes, and on an error removes, its outputs
// beside the source it assembles: the source is copied into the scratch
// directory first, so that nothing in the source tree is touched.
program_run assemble(const scratch_directory& dir, std::int32_t n, int window, std::int32_t k, int chip = 2560,
                     bool real = false, int small = 0) {
    for (const char* source : {"fft.asm", "board.inc", "fft.inc", "serial.inc"}) {
        std::filesystem::copy_file(support::avr_source(source), dir / source,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    return run_program(FFT_TABLES_AVRA, {"-I",     dir.path().string(),
                                         "-D",     "FFT_N=" + std::to_string(n),
                                         "-D",     "FFT_WINDOW=" + std::to_string(window),
                                         "-D",     "FFT_TONE=" + std::to_string(k),
                                         "-D",     "FFT_MCU=" + std::to_string(chip),
                                         "-D",     "FFT_REAL=" + std::to_string(real),
                                         "-D",     "FFT_SMALL=" + std::to_string(small),
                                         "-e",     (dir / "fft.eep.hex").string(),
                                         "-d",     (dir / "fft.obj").string(),
                                         "-o",     "fft.hex",
                                         "fft.asm"},
                       dir.path());
}

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        lines.push_back(line);
    }
    return lines;
}

// "cycles C", C a positive decimal number.
bool is_cycle_count(const std::string& line) {
    const std::string digits = line.substr(std::min(line.size(), std::string("cycles ").size()));
    return line.rfind("cycles ", 0) == 0 && !digits.empty() && digits[0] != '0' &&
           digits.find_first_not_of("0123456789") == std::string::npos;
}

struct avr_case {
    int bits;
    int window;  // 0 none, then Hanning, Hamming, Blackman
    std::int32_t k;
    int chip = 2560;  // an avr_chip's id
    bool real = false;
};

std::string case_name(const avr_case& c) {
    return (c.chip == 2560 ? std::string() : support::chip_facts(c.chip).tag + std::string("_")) +
           std::string(c.real ? "real_" : "") + "N" + std::to_string(1 << c.bits) + "_" + window_names[c.window] +
           "_K" + std::to_string(c.k);
}

void PrintTo(const avr_case& c, std::ostream* out) { *out << case_name(c); }

class AvrFft : public testing::TestWithParam<avr_case> {};

TEST_P(AvrFft, SendsTheHostExamplesBins) {
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_AVRA, "avra");
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_SIMAVR, "simavr");
    const auto [bits, window, k, chip, real] = GetParam();
    const std::int32_t n = std::int32_t{1} << bits;
    const std::int32_t bins = real ? n / 2 + 1 : n;
    scratch_directory dir;
    ASSERT_EQ(run_program({std::to_string(n)}, dir.path()).status, 0);
    std::vector<std::string> arguments = {window_names[window], std::to_string(k)};
    if (real) {
        arguments.insert(arguments.begin(), "real");
    }
    const auto host = run_program(built_program("q15-fft"), arguments, dir.path());
    ASSERT_EQ(host.status, 0) << host.err;

    ASSERT_TRUE(support::assembled_cleanly(assemble(dir, n, window, k, chip, real)));

    const auto simulated =
        run_program(FFT_TABLES_SIMAVR, {"-m", support::chip_facts(chip).mcu, "-f", "16000000", "fft.hex"}, dir.path());
    ASSERT_EQ(simulated.status, 0) << simulated.out << simulated.err;
    auto sent = support::serial_lines(simulated.err);
    ASSERT_EQ(sent.size(), static_cast<std::size_t>(bins) + 1) << simulated.err;
    EXPECT_TRUE(is_cycle_count(sent.back())) << sent.back();
    sent.pop_back();
    const auto expected = split_lines(host.out);
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(bins));
    for (std::int32_t bin = 0; bin < bins; ++bin) {
        ASSERT_EQ(sent[bin], expected[bin]) << "bin " << bin;
    }
}

// Every window at sizes whose rows end in a comma (4, 8), with two twiddles
// or more per stage (64), and up to the largest the SRAM holds (1024); tones
// at 1, past the quarter and at N - 1, the mirror image of 1 (for N = 4, K
// = 0: the constant). The real transform, and both on the ATmega328P, up to
// the largest each holds, one tone a window.
std::vector<avr_case> avr_cases() {
    std::vector<avr_case> cases;
    for (const int bits : {2, 3, 6, 8, 10}) {
        const std::int32_t n = std::int32_t{1} << bits;
        for (int window = 0; window < 4; ++window) {
            for (const std::int32_t k : {std::int32_t{1}, (n / 4 + 3) % n, n - 1}) {
                cases.push_back({bits, window, k});
            }
        }
    }
    struct chip_mode {
        int chip;
        bool real;
        std::initializer_list<int> sizes;
    };
    for (const auto& [chip, real, sizes] : {chip_mode{2560, true, {2, 3, 6, 8, 11}},
                                            chip_mode{328, false, {2, 3, 6, 8}}, chip_mode{328, true, {2, 3, 6, 9}}}) {
        for (const int bits : sizes) {
            const std::int32_t n = std::int32_t{1} << bits;
            for (int window = 0; window < 4; ++window) {
                const std::int32_t tones[] = {1, (n / 4 + 3) % n, n - 1, n / 2};
                cases.push_back({bits, window, tones[window], chip, real});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(SizesWindowsAndTones, AvrFft, testing::ValuesIn(avr_cases()),
                         [](const auto& info) { return case_name(info.param); });

// The library finds its tables by the labels before the three files; files
// of another N would be read in the wrong places, so it refuses them. It
// refuses a buffer the chip's SRAM cannot hold as well.
struct refusal_case {
    const char* name;
    std::int32_t tables_n;  // the N the tables are written for
    std::int32_t n;         // the FFT_N assembled
    int chip;
    bool real;
    const char* message;
    int small = 0;
};

void PrintTo(const refusal_case& c, std::ostream* out) { *out << c.name; }

const refusal_case refusal_cases[] = {
    {"tables_for_another_n", 64, 128, 2560, false, "were not written for this FFT_N"},
    {"complex_512_on_the_atmega328p", 512, 512, 328, false,
     "does not fit this device's SRAM: complex FFT_N = 256 at most"},
    {"real_1024_on_the_atmega328p", 1024, 1024, 328, true, "does not fit this device's SRAM: real FFT_N = 512 at most"},
    {"complex_2048_on_the_atmega2560", 2048, 2048, 2560, false,
     "does not fit this device's SRAM: complex FFT_N = 1024 at most"},
    {"real_512_on_the_atmega168", 512, 512, 168, true, "does not fit this device's SRAM: real FFT_N = 256 at most"},
    {"small_out_of_range", 64, 64, 328, true, "FFT_SMALL must be 0 (the fastest transforms) or 1 (the smallest ones)",
     2},
};

class AvrFftAssembly : public testing::TestWithParam<refusal_case> {};

TEST_P(AvrFftAssembly, Refuses) {
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_AVRA, "avra");
    const auto& c = GetParam();
    scratch_directory dir;
    ASSERT_EQ(run_program({std::to_string(c.tables_n)}, dir.path()).status, 0);
    const auto assembled = assemble(dir, c.n, 0, 1, c.chip, c.real, c.small);
    const std::string report = assembled.out + assembled.err;
    EXPECT_NE(report.find(c.message), std::string::npos) << report;
    EXPECT_EQ(report.find("Assembly complete with no errors."), std::string::npos) << report;
}

INSTANTIATE_TEST_SUITE_P(Cases, AvrFftAssembly, testing::ValuesIn(refusal_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The AVR guide's firmware program, as it stands: 256 ADC samples through the
// window, the real transform and the magnitudes on an ATmega328P.
TEST(AvrFftAdcExample, AssemblesCleanly) {
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_AVRA, "avra");
    scratch_directory dir;
    ASSERT_EQ(run_program({"256"}, dir.path()).status, 0);
    for (const char* source : {"adc_spectrum.asm", "fft.inc"}) {
        std::filesystem::copy_file(support::avr_source(source), dir / source);
    }
    EXPECT_TRUE(support::assembled_cleanly(
        run_program(FFT_TABLES_AVRA,
                    {"-I", dir.path().string(), "-e", (dir / "adc.eep.hex").string(), "-d", (dir / "adc.obj").string(),
                     "-o", "adc_spectrum.hex", "adc_spectrum.asm"},
                    dir.path())));
}

}  // namespace
}  // namespace fft_tables
