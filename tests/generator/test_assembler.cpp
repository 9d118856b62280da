// The files as their real client sees them: assembled by avra, an AVR
// assembler, into an Intel HEX image that must hold exactly the table values.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/avra.hpp"
#include "support/process.hpp"
#include "support/scratch.hpp"
#include "support/simavr.hpp"
#include "tables/bit_reverse.hpp"
#include "tables/model.hpp"

namespace fft_tables {
namespace {

using support::program_run;
using support::read_file;
using support::run_program;
using support::scratch_directory;

// The flash image the three files must assemble to, one table after another,
// from the table functions themselves: words little-endian, negative words in
// two's complement, "r*4" as four times r, byte rows as bytes.
[[maybe_unused]] std::vector<std::uint8_t> expected_image(std::int32_t n, int bits) {
    std::vector<std::uint8_t> image;
    const auto word = [&image](std::int32_t value) {
        const auto bits16 = static_cast<std::uint16_t>(value);
        image.push_back(static_cast<std::uint8_t>(bits16 & 0xFF));
        image.push_back(static_cast<std::uint8_t>(bits16 >> 8));
    };
    const auto reversed = [bits](std::int32_t i) {
        return static_cast<std::int32_t>(bit_reverse(static_cast<std::uint32_t>(i), bits));
    };
    for (int times : {1, 4}) {
        for (std::int32_t i = 0; i < n; ++i) {
            word(reversed(i) * times);
        }
    }
    for (const auto& [times, largest] : {std::pair{1, 256}, std::pair{4, 64}}) {
        for (std::int32_t i = 0; n <= largest && i < n; ++i) {
            image.push_back(static_cast<std::uint8_t>(reversed(i) * times));
        }
    }
    for (std::int32_t q = 0; q < n / 2; ++q) {
        const double w = model::angle(q, n, model::one_turn_in_pi);
        word(model::fx15(model::sine(w)));
        word(model::fx15(model::cosine(w)));
    }
    for (const auto* window : {&model::hanning, &model::hamming, &model::blackman}) {
        for (std::int32_t q = 0; q < n; ++q) {
            const auto c1 = model::cosine(model::angle(q, n, model::one_turn_in_pi));
            const auto c2 = model::cosine(model::angle(q, n, model::two_turns_in_pi));
            word(model::fx15(model::window_value(*window, c1, c2)));
        }
    }
    return image;
}

// Whether assembled bytes are exactly the model's image: no byte more, no
// byte less (a short row adds no zero), each the same.
[[maybe_unused]] testing::AssertionResult is_model_image(const std::vector<std::uint8_t>& image, std::int32_t n,
                                                         int bits) {
    const auto expected = expected_image(n, bits);
    if (image.size() != expected.size()) {
        return testing::AssertionFailure() << image.size() << " bytes, not " << expected.size();
    }
    for (std::size_t at = 0; at < image.size(); ++at) {
        if (image[at] != expected[at]) {
            return testing::AssertionFailure() << "byte " << at << " of " << image.size() << " is " << int{image[at]}
                                               << ", not " << int{expected[at]};
        }
    }
    return testing::AssertionSuccess();
}

int hex_value(const std::string& text, std::size_t at, std::size_t digits) {
    return std::stoi(text.substr(at, digits), nullptr, 16);
}

// The bytes an Intel HEX file places, from address 0; `error` says what was
// wrong with the file, if anything.
std::vector<std::uint8_t> read_intel_hex(const std::string& text, std::string& error) {
    std::vector<std::uint8_t> image;
    std::vector<bool> placed;
    std::uint32_t base = 0;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (line.empty()) {
            continue;
        }
        if (line[0] != ':' || line.size() < 11) {
            error = "not a record: " + line;
            return image;
        }
        const auto count = static_cast<std::size_t>(hex_value(line, 1, 2));
        const auto address = static_cast<std::uint32_t>(hex_value(line, 3, 4));
        const int type = hex_value(line, 7, 2);
        if (line.size() != 11 + 2 * count) {
            error = "record length: " + line;
            return image;
        }
        int sum = 0;
        for (std::size_t i = 1; i + 1 < line.size(); i += 2) {
            sum += hex_value(line, i, 2);
        }
        if ((sum & 0xFF) != 0) {
            error = "checksum: " + line;
            return image;
        }
        if (type == 1) {
            break;
        }
        if (type == 2 || type == 4) {
            base = static_cast<std::uint32_t>(hex_value(line, 9, 4)) << (type == 2 ? 4 : 16);
            continue;
        }
        if (type != 0) {
            continue;
        }
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = base + address + i;
            if (image.size() <= at) {
                image.resize(at + 1);
                placed.resize(at + 1);
            }
            if (placed[at]) {
                error = "byte placed twice at " + std::to_string(at);
            }
            image[at] = static_cast<std::uint8_t>(hex_value(line, 9 + 2 * i, 2));
            placed[at] = true;
        }
    }
    for (std::size_t at = 0; at < placed.size(); ++at) {
        if (!placed[at]) {
            error = "gap at " + std::to_string(at);
            break;
        }
    }
    return image;
}

class AvraRoundTrip : public testing::TestWithParam<int> {};

TEST_P(AvraRoundTrip, AssemblesToTheTableValues) {
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_AVRA, "avra");
    const int bits = GetParam();
    const std::int32_t n = std::int32_t{1} << bits;
    scratch_directory dir;
    ASSERT_EQ(run_program({std::to_string(n)}, dir.path()).status, 0);
    support::write_file(dir / "tables.asm",
                        ".device ATmega2560\n.cseg\n.org 0\n"
                        ".include \"bitrev.txt\"\n.include \"sincos.txt\"\n.include \"windows.txt\"\n");
    ASSERT_TRUE(support::assembled_cleanly(run_program(FFT_TABLES_AVRA, {"tables.asm"}, dir.path())));
    std::string error;
    const auto image = read_intel_hex(read_file(dir / "tables.hex"), error);
    ASSERT_EQ(error, "");
    EXPECT_TRUE(is_model_image(image, n, bits));
}

// N = 16384 is the largest size whose every table fits 16-bit words, and
// its three files fill 192 KiB of the ATmega2560's flash.
INSTANTIATE_TEST_SUITE_P(Sizes, AvraRoundTrip, testing::Values(2, 3, 6, 8, 10, 14),
                         [](const auto& info) { return "N" + std::to_string(1 << info.param); });

// Above N = 16384 the items of the words *4 table pass 65535, and avra masks
// each to 16 bits with a warning: exactly the items from 16384*4 up, and no
// other. The plain word table serves up to N = 65536.
TEST(AvraLimits, WordsTimesFourPassSixteenBitsAboveN16384) {
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_AVRA, "avra");
    scratch_directory dir;
    ASSERT_EQ(run_program({"32768"}, dir.path()).status, 0);
    support::write_file(dir / "tables.asm", ".device ATmega2560\n.cseg\n.org 0\n.include \"bitrev.txt\"\n");
    const auto run = run_program(FFT_TABLES_AVRA, {"tables.asm"}, dir.path());
    ASSERT_EQ(run.status, 0);
    std::istringstream lines(run.out + run.err);
    std::string line;
    std::vector<std::int64_t> masked;
    const std::string before = "Warning : Value ";
    while (std::getline(lines, line)) {
        const std::size_t at = line.find(before);
        if (at != std::string::npos) {
            masked.push_back(std::stoll(line.substr(at + before.size())));
        }
    }
    ASSERT_EQ(masked.size(), 16384u);
    for (const std::int64_t value : masked) {
        ASSERT_TRUE(value >= 65536 && value % 4 == 0 && value <= 32767 * 4) << value;
    }
}

// ---------------------------------------------------------------- avr-gcc

// fft_tables.S compiled as its comment says, for the tables of N in `dir`.
program_run compile_wrapper(const scratch_directory& dir, std::int32_t n, const std::vector<std::string>& sources,
                            const std::string& output, bool link) {
    std::vector<std::string> arguments{"-mmcu=atmega328p", "-Os", "-DFFT_N=" + std::to_string(n),
                                       "-Wa,-I," + dir.path().string()};
    if (!link) {
        arguments.push_back("-c");
    }
    arguments.insert(arguments.end(), sources.begin(), sources.end());
    arguments.insert(arguments.end(), {"-o", output});
    return run_program(FFT_TABLES_AVR_GCC, arguments, dir.path());
}

const std::string wrapper = FFT_TABLES_AVR_GCC_EXAMPLE "/fft_tables.S";

class AvrGccWrapper : public testing::TestWithParam<int> {};

// Every word and byte of the object's program memory is the model's.
TEST_P(AvrGccWrapper, AssemblesToTheTableValues) {
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_AVR_GCC, "avr-gcc");
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_AVR_OBJCOPY, "avr-objcopy");
    const int bits = GetParam();
    const std::int32_t n = std::int32_t{1} << bits;
    scratch_directory dir;
    ASSERT_EQ(run_program({std::to_string(n)}, dir.path()).status, 0);
    const auto compiled = compile_wrapper(dir, n, {wrapper}, "tables.o", false);
    ASSERT_EQ(compiled.status, 0) << compiled.err;
    // sincos.txt ends without a line end for N <= 4, which GNU as notes; it
    // must say nothing else.
    std::string report = compiled.out + compiled.err;
    const std::string note = "Warning: end of file not at end of a line; newline inserted";
    if (n <= 4) {
        for (std::size_t at = report.find(note); at != std::string::npos; at = report.find(note)) {
            report.erase(at, note.size());
        }
    }
    EXPECT_EQ(report.find("Warning"), std::string::npos) << compiled.err;
    const auto copied = run_program(FFT_TABLES_AVR_OBJCOPY,
                                    {"-O", "binary", "-j", ".progmem.data", "tables.o", "tables.bin"}, dir.path());
    ASSERT_EQ(copied.status, 0) << copied.err;
    const std::string bytes = read_file(dir / "tables.bin");
    EXPECT_TRUE(is_model_image({bytes.begin(), bytes.end()}, n, bits));
}

INSTANTIATE_TEST_SUITE_P(Sizes, AvrGccWrapper, testing::Values(2, 3, 8, 10),
                         [](const auto& info) { return "N" + std::to_string(1 << info.param); });

TEST(AvrGccWrapperAssembly, RefusesTablesWrittenForAnotherN) {
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_AVR_GCC, "avr-gcc");
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_AVR_OBJCOPY, "avr-objcopy");
    scratch_directory dir;
    ASSERT_EQ(run_program({"16"}, dir.path()).status, 0);
    const auto compiled = compile_wrapper(dir, 32, {wrapper}, "tables.o", false);
    EXPECT_NE(compiled.status, 0);
    EXPECT_NE(compiled.err.find("bitrev.txt was written for another N than FFT_N"), std::string::npos) << compiled.err;
}

// The bytes bitrev.txt takes: two word tables, and for small N one or two
// byte tables.
std::size_t bit_reversal_bytes(std::int32_t n) {
    const auto size = static_cast<std::size_t>(n);
    return 4 * size + (n <= 256 ? size : 0) + (n <= 64 ? size : 0);
}

// The C example reads every table with pgm_read_word on a simulated
// ATmega328P and sends exactly the model's values.
TEST(AvrGccProgram, ReadsTheTablesFromProgramMemory) {
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_AVR_GCC, "avr-gcc");
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_AVR_OBJCOPY, "avr-objcopy");
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_SIMAVR, "simavr");
    for (const int bits : {3, 6}) {
        const std::int32_t n = std::int32_t{1} << bits;
        SCOPED_TRACE(n);
        scratch_directory dir;
        ASSERT_EQ(run_program({std::to_string(n)}, dir.path()).status, 0);
        const auto built =
            compile_wrapper(dir, n, {FFT_TABLES_AVR_GCC_EXAMPLE "/print_tables.c", wrapper}, "print.elf", true);
        ASSERT_EQ(built.status, 0) << built.err;
        const auto simulated =
            run_program(FFT_TABLES_SIMAVR, {"-m", "atmega328p", "-f", "16000000", "print.elf"}, dir.path());
        ASSERT_EQ(simulated.status, 0) << simulated.err;
        const auto sent = support::serial_lines(simulated.err);
        const auto image = expected_image(n, bits);
        const auto word = [&image](std::size_t at) {
            return static_cast<std::int16_t>(image[at] | image[at + 1] << 8);
        };
        std::vector<std::string> expected;
        for (std::size_t i = 0; i < static_cast<std::size_t>(n); ++i) {
            expected.push_back(std::to_string(word(2 * i)));
        }
        const std::size_t sine_cosine = bit_reversal_bytes(n);
        for (std::size_t at = sine_cosine; at < image.size(); at += 2) {
            expected.push_back(std::to_string(word(at)));
        }
        EXPECT_EQ(sent, expected);
    }
}

}  // namespace
}  // namespace fft_tables
