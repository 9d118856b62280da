// The AVR library for avr-gcc and the Arduino IDE: the GNU as form that the
// build makes from fft.inc must assemble to avra's very bytes, or fail with
// avra's message; C programs and Arduino sketches that call it must leave
// the host model's words, and the registers the calling convention keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/avr_chips.hpp"
#include "support/avr_library_cases.hpp"
#include "support/avr_sources.hpp"
#include "support/avra.hpp"
#include "support/generated_tables.hpp"
#include "support/process.hpp"
#include "support/scratch.hpp"
#include "support/simavr.hpp"

namespace fft_tables {
namespace {

using support::avr_chip;
using support::chip_facts;
using support::library_case;
using support::run_program;
using support::scratch_directory;
using support::signal;
using namespace support::step_bits;

namespace fs = std::filesystem;

const char* mcu(int chip) { return chip_facts(chip).mcu; }

// avr-gcc's command line for a chip and the library's settings, to which
// the caller adds the rest.
std::vector<std::string> avr_gcc(int chip, int n, bool real, int window) {
    return {"-mmcu=" + std::string(mcu(chip)), "-DFFT_N=" + std::to_string(n), "-DFFT_REAL=" + std::to_string(real),
            "-DFFT_WINDOW=" + std::to_string(window)};
}

// The lines of a build's output that report an error, the linker's
// undefined references among them.
std::size_t error_lines(const std::string& output) {
    std::size_t count = 0;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        for (const char* mark : {"error", "Error:", "undefined reference"}) {
            if (line.find(mark) != std::string::npos) {
                ++count;
                break;
            }
        }
    }
    return count;
}

// avra's first error, "file(line) : Error   : <message>", as GNU as words
// the same error at the same line: "file:line: Error: <message>".
std::string first_error(const std::string& report) {
    const std::string mark = ": Error   : ";
    const std::size_t at = report.find(mark);
    const std::size_t line_start = report.rfind('\n', at) == std::string::npos ? 0 : report.rfind('\n', at) + 1;
    const std::size_t open = report.find('(', line_start);
    if (at == std::string::npos || open == std::string::npos || open > at) {
        return {};
    }
    const std::string where =
        report.substr(line_start, open - line_start) + ":" + report.substr(open + 1, report.find(')', open) - open - 1);
    const std::size_t start = at + mark.size();
    return where + ": Error: " + report.substr(start, report.find('\n', start) - start);
}

// ------------------------------------------------ the same bytes as avra's

struct flash_case {
    int chip;
    int n;
    bool real;
    int window;
    bool small = false;
};

std::string flash_name(const flash_case& c) {
    return chip_facts(c.chip).tag + std::string("_N") + std::to_string(c.n) + (c.real ? "_real" : "_complex") + "_" +
           support::window_names[c.window] + (c.small ? "_small" : "");
}

void PrintTo(const flash_case& c, std::ostream* out) { *out << flash_name(c); }

class AvrGnuAs : public testing::TestWithParam<flash_case> {};

// Both assemblers take the library alone, at the start of flash and of
// SRAM: the images must match byte for byte, the code's data addresses and
// the tables included; where avra refuses the settings, GNU as must refuse
// them with the same message. fft.S puts each routine and each table in a
// section of its own; linked here in the order of the source, as avra lays
// them out, every routine and table must be avra's bytes at avra's address.
std::string in_source_order(const avr_chip& chip) {
    std::ostringstream script;
    script << "SECTIONS\n{\n  .text 0 : { *(.text .text.* .progmem.gcc_fft.*) }\n  .bss 0x" << std::hex
           << 0x800000 + chip.sram_start << " : { *(.bss) }\n}\n";
    return script.str();
}

TEST_P(AvrGnuAs, AssemblesAvrasFlashOrRefusesWithItsMessage) {
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_AVRA, "avra");
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_AVR_GCC, "avr-gcc");
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_AVR_OBJCOPY, "avr-objcopy");
    const flash_case& c = GetParam();
    scratch_directory dir;
    // N = 1 has no tables; both must stop at N before they need any.
    ASSERT_EQ(support::generate_tables(std::max(c.n, 2), dir.path()).n, std::max(c.n, 2));
    fs::copy_file(support::avr_source("fft.inc"), dir / "fft.inc");
    support::write_file(dir / "library.asm",
                        std::string(".include \"") + chip_facts(c.chip).avra_device +
                            "\"\n.equ FFT_N = " + std::to_string(c.n) + "\n.equ FFT_REAL = " + std::to_string(c.real) +
                            "\n.equ FFT_WINDOW = " + std::to_string(c.window) +
                            "\n.equ FFT_SMALL = " + std::to_string(c.small) + "\n.include \"fft.inc\"\n");
    const auto avra = run_program(FFT_TABLES_AVRA,
                                  {"-I", dir.path().string(), "-e", (dir / "avra.eep.hex").string(), "-d",
                                   (dir / "avra.obj").string(), "-o", "avra.hex", "library.asm"},
                                  dir.path());
    std::vector<std::string> gcc = avr_gcc(c.chip, c.n, c.real, c.window);
    gcc.push_back("-DFFT_SMALL=" + std::to_string(c.small));
    support::write_file(dir / "in_source_order.ld", in_source_order(chip_facts(c.chip)));
    gcc.insert(gcc.end(), {"-I", dir.path().string(), "-nostartfiles", "-nostdlib", "-T", "in_source_order.ld",
                           FFT_TABLES_GNU_AS_LIBRARY, "-o", "gnu.elf"});
    const auto gnu = run_program(FFT_TABLES_AVR_GCC, gcc, dir.path());

    if (!support::assembled_cleanly(avra)) {
        const std::string message = first_error(avra.out + avra.err);
        ASSERT_FALSE(message.empty()) << avra.out << avra.err;
        EXPECT_NE(gnu.status, 0);
        // At the same line of fft.inc, which the translation's line
        // markers name.
        EXPECT_NE(gnu.err.find(message), std::string::npos) << "avra: " << message << "\n" << gnu.err;
        return;
    }
    ASSERT_EQ(gnu.status, 0) << gnu.err;
    EXPECT_EQ(gnu.err, "");
    ASSERT_EQ(
        run_program(FFT_TABLES_AVR_OBJCOPY, {"-I", "ihex", "-O", "binary", "avra.hex", "avra.bin"}, dir.path()).status,
        0);
    ASSERT_EQ(
        run_program(FFT_TABLES_AVR_OBJCOPY, {"-O", "binary", "-j", ".text", "gnu.elf", "gnu.bin"}, dir.path()).status,
        0);
    const std::string avra_flash = support::read_file(dir / "avra.bin");
    const std::string gnu_flash = support::read_file(dir / "gnu.bin");
    ASSERT_EQ(avra_flash.size(), gnu_flash.size());
    const auto differ = std::mismatch(avra_flash.begin(), avra_flash.end(), gnu_flash.begin());
    EXPECT_TRUE(differ.first == avra_flash.end()) << "first difference at byte " << (differ.first - avra_flash.begin());
}

// N from 1 to twice the largest the chip holds, complex and real, every
// window, on every chip Debian's avra has: the chips' SRAM holds some of
// them, and N = 1 and N = 2 real are no transforms.
std::vector<flash_case> flash_cases() {
    std::vector<flash_case> cases;
    for (const avr_chip& chip : support::avr_chips) {
        if (*chip.avra_device == '\0') {
            continue;
        }
        for (int n = 1; n <= 2 * chip.largest_real_n; n *= 2) {
            for (const bool real : {false, true}) {
                for (int window = 0; window <= 3; ++window) {
                    cases.push_back({chip.id, n, real, window});
                }
                // The compact transforms, the window taking turns.
                int bits = 0;
                while ((1 << bits) < n) {
                    ++bits;
                }
                cases.push_back({chip.id, n, real, bits % 4, true});
            }
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(EveryConfiguration, AvrGnuAs, testing::ValuesIn(flash_cases()),
                         [](const auto& info) { return flash_name(info.param); });

// Only the routines and the buffer are global, so the library's own labels
// cannot clash with a program's.
TEST(AvrGnuAsSymbols, OnlyTheRoutinesAndTheBufferAreGlobal) {
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_AVR_GCC, "avr-gcc");
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_AVR_NM, "avr-nm");
    struct row {
        bool real;
        std::set<std::string> names;
    };
    const row rows[] = {
        {false,
         {"fft_apply_window", "fft_buffer", "fft_buffer_for_FFT_N_64_FFT_REAL_0_FFT_WINDOW_2", "fft_forward",
          "fft_inverse", "fft_library_linked_twice_a_program_has_one_FFT_N",
          "fft_library_needs_an_fft_S_with_FFT_N_64_FFT_REAL_0_FFT_WINDOW_2", "fft_log_power", "fft_magnitude",
          "fft_power", "fft_reorder"}},
        {true,
         {"fft_apply_window", "fft_buffer", "fft_buffer_for_FFT_N_64_FFT_REAL_1_FFT_WINDOW_2",
          "fft_library_linked_twice_a_program_has_one_FFT_N",
          "fft_library_needs_an_fft_S_with_FFT_N_64_FFT_REAL_1_FFT_WINDOW_2", "fft_log_power", "fft_magnitude",
          "fft_octave_levels", "fft_peak", "fft_power", "fft_real_forward", "fft_real_inverse"}},
    };
    for (const row& r : rows) {
        scratch_directory dir;
        ASSERT_EQ(support::generate_tables(64, dir.path()).n, 64);
        std::vector<std::string> gcc = avr_gcc(328, 64, r.real, 2);
        gcc.insert(gcc.end(), {"-c", "-I", dir.path().string(), FFT_TABLES_GNU_AS_LIBRARY, "-o", "fft.o"});
        const auto built = run_program(FFT_TABLES_AVR_GCC, gcc, dir.path());
        ASSERT_EQ(built.status, 0) << built.err;
        const auto listed = run_program(FFT_TABLES_AVR_NM, {"-g", "--defined-only", "fft.o"}, dir.path());
        ASSERT_EQ(listed.status, 0) << listed.err;
        std::set<std::string> names;
        std::istringstream lines(listed.out);
        for (std::string address, kind, name; lines >> address >> kind >> name;) {
            names.insert(name);
        }
        EXPECT_EQ(names, r.names) << (r.real ? "real" : "complex");
    }
}

// A chip without a multiplier, or without call and jmp, stops the build
// at once, with one message that says why, rather than an error for every
// multiply or call; so does a setting that is not one.
TEST(AvrGnuAsChip, WithoutWhatTheLibraryNeedsStopsWithOneMessageNamingIt) {
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_AVR_GCC, "avr-gcc");
    struct refused {
        std::vector<std::string> flags;
        const char* message;
    };
    const refused cases[] = {
        {{"-mmcu=attiny85", "-DFFT_N=64", "-DFFT_REAL=1"}, "no hardware multiplier"},
        {{"-mmcu=atmega88", "-DFFT_N=64", "-DFFT_REAL=1"}, "no call and jmp (it has 8 KiB of flash or less)"},
        {{"-mmcu=atmega8", "-DFFT_N=64"}, "no call and jmp (it has 8 KiB of flash or less)"},
        {{"-mmcu=atmega328p", "-DFFT_N=64", "-DFFT_REAL=true"}, "FFT_REAL must be 0 (complex samples) or 1"},
        {{"-mmcu=atmega328p", "-DFFT_N=64", "-DFFT_WINDOW=hanning"}, "FFT_WINDOW must be 0 (none), 1 (Hanning)"},
        {{"-mmcu=atmega328p", "-DFFT_N=64", "-DFFT_SMALL=2"}, "FFT_SMALL must be 0 (the fastest transforms) or 1"},
        {{"-mmcu=atmega328p"}, "FFT_N is not defined"},
    };
    for (const refused& c : cases) {
        scratch_directory dir;
        ASSERT_EQ(support::generate_tables(64, dir.path()).n, 64);
        std::vector<std::string> gcc = c.flags;
        gcc.insert(gcc.end(), {"-c", "-I", dir.path().string(), FFT_TABLES_GNU_AS_LIBRARY, "-o", "fft.o"});
        const auto built = run_program(FFT_TABLES_AVR_GCC, gcc, dir.path());
        EXPECT_NE(built.status, 0) << c.message;
        EXPECT_NE(built.err.find(c.message), std::string::npos) << built.err;
        EXPECT_LE(error_lines(built.err), 2u) << built.err;
    }
}

// Every length the preprocessor reads as a number is that number: (64) and
// 0x40 build, from C and in fft.S alike, as 64 does.
TEST(AvrGnuAsSettings, LengthsInParenthesesOrInHexadecimalAreTheirNumber) {
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_AVR_GCC, "avr-gcc");
    scratch_directory dir;
    ASSERT_EQ(support::generate_tables(64, dir.path()).n, 64);
    support::write_file(dir / "main.c", "#include \"fft.h\"\nint main(void) { return fft_buffer.bin[0].re; }\n");
    for (const char* n : {"-DFFT_N=(64)", "-DFFT_N=0x40"}) {
        const auto built = run_program(
            FFT_TABLES_AVR_GCC,
            {"-mmcu=atmega328p", "-Os", n, "-DFFT_REAL=(1)", "-DFFT_WINDOW=1", "-I", FFT_TABLES_AVR_LIBRARY_DIRECTORY,
             "-I", dir.path().string(), "main.c", FFT_TABLES_GNU_AS_LIBRARY, "-o", "main.elf"},
            dir.path());
        EXPECT_EQ(built.status, 0) << n << "\n" << built.err;
    }
}

// ------------------------------------------------ the buffer at start-up

// fft_buffer is a global, which C promises to be zero when main() starts,
// and a program that zero-pads its samples relies on it: so it is, though
// SRAM held a pattern (as after a warm reset or a bootloader) and no C
// file of the program has a global that would have the start-up clear
// .bss.
TEST(AvrGnuAsStartUp, TheBufferIsZeroThoughSramHeldAPattern) {
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_AVR_GCC, "avr-gcc");
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_AVR_OBJCOPY, "avr-objcopy");
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_SIMAVR, "simavr");
    struct layout {
        int chip;
        int n;
        bool real;
    };
    for (const layout& l : {layout{328, 256, true}, layout{2560, 64, false}}) {
        scratch_directory dir;
        ASSERT_EQ(support::generate_tables(l.n, dir.path()).n, l.n);
        support::write_file(
            dir / "main.c",
            "#include <avr/interrupt.h>\n#include <avr/io.h>\n#include <avr/sleep.h>\n#include <stdint.h>\n"
            "#include <stdlib.h>\n#include \"fft.h\"\n"
            "/* SRAM holds a pattern before the start-up clears .bss, in .init4. */\n"
            "__attribute__((naked, used, section(\".init3\"))) static void fill(void) {\n"
            "    for (uint8_t* p = (uint8_t*)RAMSTART; p < (uint8_t*)(RAMEND - 64); ++p) {\n"
            "        *p = 0xA5;\n    }\n}\n"
            "int main(void) {\n    uint16_t nonzero = 0;\n"
            "    const uint8_t* bytes = (const uint8_t*)&fft_buffer;\n"
            "    for (uint16_t i = 0; i < sizeof fft_buffer; ++i) {\n        nonzero += bytes[i] != 0;\n    }\n"
            "    char text[8];\n    utoa(nonzero, text, 10);\n    UCSR0B = _BV(TXEN0);\n"
            "    for (const char* c = text; *c != 0; ++c) {\n        loop_until_bit_is_set(UCSR0A, UDRE0);\n"
            "        UDR0 = *c;\n    }\n    loop_until_bit_is_set(UCSR0A, UDRE0);\n    UDR0 = '\\n';\n"
            "    loop_until_bit_is_set(UCSR0A, TXC0);\n    cli();\n    sleep_enable();\n    sleep_cpu();\n"
            "    return 0;\n}\n");
        std::vector<std::string> gcc = avr_gcc(l.chip, l.n, l.real, 1);
        gcc.insert(gcc.end(), {"-Os", "-Wl,--gc-sections", "-I", FFT_TABLES_AVR_LIBRARY_DIRECTORY, "-I",
                               dir.path().string(), "main.c", FFT_TABLES_GNU_AS_LIBRARY, "-o", "zero.elf"});
        const auto built = run_program(FFT_TABLES_AVR_GCC, gcc, dir.path());
        ASSERT_EQ(built.status, 0) << built.err;
        const auto simulated =
            run_program(FFT_TABLES_SIMAVR, {"-m", mcu(l.chip), "-f", "16000000", "zero.elf"}, dir.path());
        const auto lines = support::serial_lines(simulated.err);
        ASSERT_EQ(lines.size(), 1u) << simulated.err;
        EXPECT_EQ(lines[0], "0") << "bytes of fft_buffer not zero at start-up, " << chip_facts(l.chip).tag;
    }
}

// ------------------------------------------------ the build's macros

// The names a text uses, as the C preprocessor sees them: outside comments
// (`comment` to the line's end, and /* */), strings and the preprocessor's
// own lines.
std::set<std::string> names_in(const std::string& text, char comment) {
    std::set<std::string> names;
    std::istringstream lines(text);
    bool in_block = false;
    for (std::string line; std::getline(lines, line);) {
        if (!in_block && !line.empty() && line[0] == '#') {
            continue;
        }
        for (std::size_t i = 0; i < line.size();) {
            if (in_block) {
                const std::size_t end = line.find("*/", i);
                in_block = end == std::string::npos;
                i = in_block ? line.size() : end + 2;
            } else if (line.compare(i, 2, "/*") == 0) {
                in_block = true;
                i += 2;
            } else if (line[i] == comment) {
                break;
            } else if (line[i] == '"') {
                const std::size_t end = line.find('"', i + 1);
                i = end == std::string::npos ? line.size() : end + 1;
            } else if (std::isalnum(static_cast<unsigned char>(line[i])) != 0 || line[i] == '_') {
                std::size_t end = i;
                while (end < line.size() &&
                       (std::isalnum(static_cast<unsigned char>(line[end])) != 0 || line[end] == '_')) {
                    ++end;
                }
                if (std::isdigit(static_cast<unsigned char>(line[i])) == 0) {
                    names.insert(line.substr(i, end - i));
                }
                i = end;
            } else {
                ++i;
            }
        }
    }
    return names;
}

// A program's own -D flags reach fft.S too, as the Arduino IDE and most
// makefiles pass them to every file. A -D of any name the library uses,
// but for its settings and the device's own names, changes no byte of it:
// as avra's build has none, the GNU as form is not steered by them.
TEST(AvrGnuAsNames, NoMacroOfTheProgramsChangesALibraryByte) {
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_AVR_GCC, "avr-gcc");
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_AVR_OBJCOPY, "avr-objcopy");
    scratch_directory dir;
    ASSERT_EQ(support::generate_tables(256, dir.path()).n, 256);
    support::write_file(dir / "device.S", "#include <avr/io.h>\n");
    const auto device =
        run_program(FFT_TABLES_AVR_GCC, {"-mmcu=atmega328p", "-E", "-dM", "device.S", "-o", "device.txt"}, dir.path());
    ASSERT_EQ(device.status, 0) << device.err;
    std::set<std::string> kept = {"FFT_N", "FFT_REAL", "FFT_WINDOW", "FFT_SMALL", "defined"};
    std::istringstream macros(support::read_file(dir / "device.txt"));
    for (std::string define, name, rest; macros >> define >> name && std::getline(macros, rest);) {
        kept.insert(name.substr(0, name.find('(')));
    }
    const std::string arduino_library = std::string(FFT_TABLES_ARDUINO_LIBRARY_DIRECTORY) + "/src";
    std::set<std::string> names = names_in(support::read_file(support::avr_source("fft.inc")), ';');
    for (const std::string& translation :
         {std::string(FFT_TABLES_GNU_AS_LIBRARY), arduino_library + "/FftTables.inc"}) {
        const std::set<std::string> translated = names_in(support::read_file(translation), ';');
        names.insert(translated.begin(), translated.end());
    }
    // The words of the Arduino library's paths to its tables.
    names.insert({"tables", "bitrev", "sincos", "windows", "txt"});
    std::vector<std::string> flags;
    for (const std::string& name : names) {
        // Names with two underscores, or one and a capital, are the
        // compiler's and the C library's to define, never a program's.
        const bool reserved = name.rfind("__", 0) == 0 || (name.size() > 1 && name[0] == '_' &&
                                                           std::isupper(static_cast<unsigned char>(name[1])) != 0);
        if (kept.count(name) == 0 && !reserved) {
            flags.push_back("-D" + name);
        }
    }
    ASSERT_GT(flags.size(), 300u);  // the library's constants, labels and macros, and GNU as's words
    for (const char* expected : {"-DFORWARD", "-DSIGNED", "-DHALVES", "-Dp0", "-DX", "-Dwindows", "-Dword"}) {
        EXPECT_NE(std::find(flags.begin(), flags.end(), expected), flags.end()) << expected;
    }
    support::write_file(dir / "in_source_order.ld", in_source_order(chip_facts(328)));
    // The Arduino library's form, with the tables of every N, as a sketch's
    // fft.S includes it.
    support::write_file(dir / "sketch_fft.S", "#include <FftTables.inc>\n");
    auto flash = [&](const std::vector<std::string>& extra, const std::string& name, bool arduino = false) {
        std::vector<std::string> gcc = avr_gcc(328, 256, true, 1);
        gcc.insert(gcc.end(), extra.begin(), extra.end());
        gcc.insert(gcc.end(),
                   {"-I", arduino ? arduino_library : dir.path().string(), "-nostartfiles", "-nostdlib", "-T",
                    "in_source_order.ld", arduino ? "sketch_fft.S" : FFT_TABLES_GNU_AS_LIBRARY, "-o", name + ".elf"});
        const auto built = run_program(FFT_TABLES_AVR_GCC, gcc, dir.path());
        EXPECT_EQ(built.status, 0) << built.err.substr(0, 2000);
        run_program(FFT_TABLES_AVR_OBJCOPY, {"-O", "binary", "-j", ".text", name + ".elf", name + ".bin"}, dir.path());
        return support::read_file(dir / (name + ".bin"));
    };
    const std::string plain = flash({}, "plain");
    ASSERT_FALSE(plain.empty());
    EXPECT_TRUE(flash(flags, "defined") == plain) << "a -D of the program's changed the library's flash";
    EXPECT_TRUE(flash(flags, "arduino", true) == plain) << "a -D of the sketch's changed the Arduino library's flash";
}

// ------------------------------------------------ settings that disagree

// A C file compiled with other settings than fft.S was assembled with does
// not link, and the linker's message names the setting and the C file's
// value.
struct disagreement_case {
    const char* name;
    std::vector<std::string> c_flags;
    std::vector<std::string> library_flags;
    const char* named;  // in the linker's message
};

void PrintTo(const disagreement_case& c, std::ostream* out) { *out << c.name; }

class AvrGnuAsSettings : public testing::TestWithParam<disagreement_case> {};

TEST_P(AvrGnuAsSettings, ThatDisagreeDoNotLinkAndTheLinkerNamesThem) {
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_AVR_GCC, "avr-gcc");
    const disagreement_case& c = GetParam();
    scratch_directory dir;
    ASSERT_EQ(support::generate_tables(256, dir.path()).n, 256);
    support::write_file(dir / "main.c", "#include \"fft.h\"\nint main(void) { return fft_buffer.bin[0].re; }\n");
    auto compile = [&](const std::vector<std::string>& flags, const std::string& source, const std::string& object) {
        std::vector<std::string> gcc = {
            "-mmcu=atmega328p",  "-Os",  "-c", "-I",  FFT_TABLES_AVR_LIBRARY_DIRECTORY, "-I",
            dir.path().string(), source, "-o", object};
        gcc.insert(gcc.end(), flags.begin(), flags.end());
        const auto built = run_program(FFT_TABLES_AVR_GCC, gcc, dir.path());
        EXPECT_EQ(built.status, 0) << built.err;
    };
    compile(c.c_flags, "main.c", "main.o");
    compile(c.library_flags, FFT_TABLES_GNU_AS_LIBRARY, "fft.o");
    const auto linked =
        run_program(FFT_TABLES_AVR_GCC, {"-mmcu=atmega328p", "main.o", "fft.o", "-o", "main.elf"}, dir.path());
    EXPECT_NE(linked.status, 0);
    EXPECT_NE(linked.err.find(std::string("undefined reference to `") + c.named), std::string::npos) << linked.err;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, AvrGnuAsSettings,
    testing::Values(disagreement_case{"N",
                                      {"-DFFT_N=128", "-DFFT_REAL=1"},
                                      {"-DFFT_N=256", "-DFFT_REAL=1"},
                                      "fft_library_needs_an_fft_S_with_FFT_N_128_FFT_REAL_1_FFT_WINDOW_0'"},
                    disagreement_case{"Real",
                                      {"-DFFT_N=256"},
                                      {"-DFFT_N=256", "-DFFT_REAL=1"},
                                      "fft_library_needs_an_fft_S_with_FFT_N_256_FFT_REAL_0_FFT_WINDOW_0'"},
                    disagreement_case{"Window",
                                      {"-DFFT_N=256", "-DFFT_WINDOW=3"},
                                      {"-DFFT_N=256", "-DFFT_WINDOW=1"},
                                      "fft_library_needs_an_fft_S_with_FFT_N_256_FFT_REAL_0_FFT_WINDOW_3'"}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------ what a program carries

// A number as the AVR guide writes it, with thousands separated by commas.
long readme_number(const std::string& text) {
    std::string digits;
    for (const char ch : text) {
        if (ch != ',') {
            digits += ch;
        }
    }
    return std::stol(digits);
}

// A routine's flash in the AVR guide's table of flash: "| `name` | N bytes |".
long readme_flash(const std::string& readme, const std::string& name) {
    const std::string row = "\n| " + name + " | ";
    const std::size_t at = readme.find(row, readme.find("| Routine | Flash |"));
    if (at == std::string::npos) {
        ADD_FAILURE() << "the AVR guide's table of flash has no row " << name;
        return -1;
    }
    const std::size_t start = at + row.size();
    return readme_number(readme.substr(start, readme.find(' ', start) - start));
}

// The cells of a row of a Markdown table, trimmed.
std::vector<std::string> table_cells(const std::string& row) {
    std::vector<std::string> cells;
    std::istringstream parts(row);
    std::string cell;
    std::getline(parts, cell, '|');  // before the first bar
    while (std::getline(parts, cell, '|')) {
        const std::size_t first = cell.find_first_not_of(' ');
        cells.push_back(first == std::string::npos ? "" : cell.substr(first, cell.find_last_not_of(' ') - first + 1));
    }
    if (!cells.empty() && cells.back().empty()) {
        cells.pop_back();  // after the last bar
    }
    return cells;
}

// A cell of the AVR guide's table of the real transform's cycles, for a chip,
// N and column, as the AVR guide writes it.
std::string readme_real_cell(const std::string& readme, const std::string& chip, int n, const std::string& column) {
    const std::size_t table = readme.find("Real transform (`FFT_REAL = 1`)");
    const std::size_t header = readme.find("\n| Chip |", table);
    const std::size_t row = readme.find("\n| " + chip + " | " + std::to_string(n) + " | ", header);
    if (table == std::string::npos || header == std::string::npos || row == std::string::npos) {
        ADD_FAILURE() << "the AVR guide's table of the real transform has no row for " << chip << ", N = " << n;
        return "0";
    }
    const auto names = table_cells(readme.substr(header + 1, readme.find('\n', header + 1) - header - 1));
    const auto cells = table_cells(readme.substr(row + 1, readme.find('\n', row + 1) - row - 1));
    const auto at = std::find(names.begin(), names.end(), column);
    if (at == names.end() || static_cast<std::size_t>(at - names.begin()) >= cells.size()) {
        ADD_FAILURE() << "the AVR guide's table of the real transform has no column " << column;
        return "0";
    }
    return cells[at - names.begin()];
}

// The size of a program's code and constants in flash, from avr-size.
long flash_bytes(const fs::path& elf) {
    const auto sized = run_program(FFT_TABLES_AVR_SIZE, {"-A", elf.string()}, elf.parent_path());
    EXPECT_EQ(sized.status, 0) << sized.err;
    std::istringstream lines(sized.out);
    long bytes = 0;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string section;
        long size = 0;
        if (fields >> section >> size && (section == ".text" || section == ".data")) {
            bytes += size;
        }
    }
    return bytes;
}

// A program that calls the window, the real transform and the magnitudes
// (or the octave levels) carries what the AVR guide gives for them, the code
// they share and the tables of its N, and nothing of the other routines:
// against the same program linked with routines that only return, it is
// that much larger. One that calls none carries nothing of the library,
// although fft.S is linked into it.
TEST(AvrGnuAsFlash, AProgramCarriesWhatTheReadmeGivesForTheRoutinesItCalls) {
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_AVR_GCC, "avr-gcc");
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_AVR_SIZE, "avr-size");
    struct program {
        const char* last;               // the routine after the transform
        std::vector<std::string> rows;  // of the AVR guide's table of flash
        int small = 0;
    };
    const program programs[] = {
        {"fft_magnitude",
         {"`fft_apply_window`, real", "`fft_real_forward`", "`fft_magnitude`", "`fft_magnitude`'s roots",
          "entry and exit, shared", "the bit reversal's part of the tables", "the twiddles' part of the tables",
          "the window's part of the tables"}},
        {"fft_octave_levels",
         {"`fft_apply_window`, real", "`fft_real_forward`", "`fft_octave_levels`", "entry and exit, shared",
          "the bit reversal's part of the tables", "the twiddles' part of the tables",
          "the window's part of the tables"}},
        {"fft_magnitude",
         {"`fft_apply_window`, real", "`fft_real_forward`, FFT_SMALL = 1", "`fft_magnitude`", "`fft_magnitude`'s roots",
          "entry and exit, shared", "the bit reversal's part of the tables", "the twiddles' part of the tables",
          "the window's part of the tables"},
         1},
    };
    const std::string readme = support::read_file(FFT_TABLES_AVR_GUIDE);
    for (const program& p : programs) {
        scratch_directory dir;
        ASSERT_EQ(support::generate_tables(256, dir.path()).n, 256);
        const std::string last = p.last;
        support::write_file(dir / "spectrum.c",
                            "#include \"fft.h\"\nint main(void) {\n    fft_buffer.sample[1] = 1;\n#ifdef CALLS\n"
                            "    fft_apply_window();\n    fft_real_forward();\n    " +
                                last + "();\n#endif\n    return fft_buffer.magnitude[1];\n}\n");
        // The buffer, cleared at the start as the library's; the routines
        // as one return.
        support::write_file(dir / "returns.S",
                            "        .global __do_clear_bss\n"
                            "        .global fft_library_needs_an_fft_S_with_FFT_N_256_FFT_REAL_1_FFT_WINDOW_1\n"
                            "        .set fft_library_needs_an_fft_S_with_FFT_N_256_FFT_REAL_1_FFT_WINDOW_1, 0\n"
                            "        .section .bss\n        .global fft_buffer_for_FFT_N_256_FFT_REAL_1_FFT_WINDOW_1\n"
                            "fft_buffer_for_FFT_N_256_FFT_REAL_1_FFT_WINDOW_1:\n        .skip 518\n"
                            "        .text\n        .global fft_apply_window, fft_real_forward, " +
                                last + "\nfft_apply_window:\nfft_real_forward:\n" + last + ":\n        ret\n");
        auto build = [&](const char* library, const std::string& elf, bool calls) {
            std::vector<std::string> gcc = avr_gcc(328, 256, true, 1);
            gcc.push_back("-DFFT_SMALL=" + std::to_string(p.small));
            gcc.insert(gcc.end(),
                       {"-Os", "-ffunction-sections", "-Wl,--gc-sections", "-I", FFT_TABLES_AVR_LIBRARY_DIRECTORY, "-I",
                        dir.path().string(), "-o", elf, "spectrum.c", library});
            if (calls) {
                gcc.push_back("-DCALLS");
            }
            const auto built = run_program(FFT_TABLES_AVR_GCC, gcc, dir.path());
            EXPECT_EQ(built.status, 0) << built.err;
            return flash_bytes(dir / elf);
        };
        EXPECT_EQ(build(FFT_TABLES_GNU_AS_LIBRARY, "none.elf", false), build("returns.S", "alone.elf", false))
            << "a program that calls nothing carries part of the library";

        long carried = 0;
        for (const std::string& row : p.rows) {
            carried += readme_flash(readme, row);
        }
        EXPECT_EQ(build(FFT_TABLES_GNU_AS_LIBRARY, "calling.elf", true) - build("returns.S", "returning.elf", true),
                  carried - 2)  // less the one return
            << last;
    }
}

// ------------------------------------------------ C and Arduino programs

// The buffer's first words, for C: fft_input in program memory, and the
// checking program's settings.
std::string check_input(const library_case& c, const std::vector<std::int16_t>& input, std::size_t sent) {
    std::string text = "#include <avr/pgmspace.h>\n#include <stdint.h>\n#define FFT_CHECK_STEPS" +
                       support::step_calls(c.steps) + "\n#define FFT_CHECK_USART " +
                       std::to_string(chip_facts(c.chip).usart) + "\n#define FFT_SENT " + std::to_string(sent) +
                       "\n#define FFT_UNSIGNED " + std::to_string((c.steps & support::of_the_bins) != 0) +
                       "\n#define FFT_CHECK_PEAK " + std::to_string((c.steps & support::step_bits::peak) != 0) +
                       "\nstatic const int16_t fft_input[] PROGMEM = {\n";
    for (const std::int16_t word : input) {
        text += std::to_string(word) + ",\n";
    }
    return text + "};\n";
}

struct program_case {
    library_case c;
    std::vector<std::int16_t> input;
    std::vector<std::int16_t> expected;
    std::size_t sent;
};

program_case prepared(const library_case& c, const fs::path& tables) {
    const auto files = support::generate_tables(std::int32_t{1} << c.bits, tables);
    program_case p{c, support::input_words(c, files), {}, 0};
    p.expected = support::host_steps(c, files, p.input);
    p.sent = support::sent_words(c, p.expected.size());
    return p;
}

// The lines a checking program sent; the last one, its verdict, is returned.
std::string sent_verdict(const program_case& p, const support::program_run& simulated) {
    EXPECT_EQ(simulated.status, 0) << simulated.err;
    const auto lines = support::serial_lines(simulated.err);
    EXPECT_EQ(lines.size(), p.sent + 1) << simulated.err;
    for (std::size_t i = 0; i < p.sent && i < lines.size(); ++i) {
        if (lines[i] != support::sent_text(p.c, p.expected[i])) {
            ADD_FAILURE() << "word " << i << ": " << lines[i] << ", not " << support::sent_text(p.c, p.expected[i]);
            break;
        }
    }
    return lines.empty() ? "" : lines.back();
}

class AvrC : public testing::TestWithParam<library_case> {};

TEST_P(AvrC, LeavesTheHostModelsWordsAndKeepsTheRegisters) {
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_AVR_GCC, "avr-gcc");
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_SIMAVR, "simavr");
    const library_case& c = GetParam();
    scratch_directory dir;
    const program_case p = prepared(c, dir.path());
    support::write_file(dir / "check_input.h", check_input(c, p.input, p.sent));
    std::vector<std::string> gcc = avr_gcc(c.chip, 1 << c.bits, c.real, c.window);
    gcc.push_back("-DFFT_SMALL=" + std::to_string(c.small));
    // Linked as the Arduino IDE links, dropping every section nothing calls.
    gcc.insert(gcc.end(), {"-Os", "-Wall", "-Wextra", "-Werror", "-ffunction-sections", "-Wl,--gc-sections",
                           "-DFFT_SENT=" + std::to_string(p.sent), "-I", FFT_TABLES_AVR_LIBRARY_DIRECTORY, "-I",
                           dir.path().string(), std::string(FFT_TABLES_AVR_TEST_DIRECTORY) + "/fft_c_check.c",
                           std::string(FFT_TABLES_AVR_TEST_DIRECTORY) + "/fft_keeps.S", FFT_TABLES_GNU_AS_LIBRARY, "-o",
                           "check.elf"});
    const auto built = run_program(FFT_TABLES_AVR_GCC, gcc, dir.path());
    ASSERT_EQ(built.status, 0) << built.err;
    const std::string verdict =
        sent_verdict(p, run_program(FFT_TABLES_SIMAVR, {"-m", mcu(c.chip), "-f", "16000000", "check.elf"}, dir.path()));
    // The contract: at most 24 bytes of stack, the call included.
    const std::string kept = "kept, stack ";
    ASSERT_EQ(verdict.rfind(kept, 0), 0u) << verdict;
    const int depth = std::stoi(verdict.substr(kept.size()));
    EXPECT_GT(depth, 2);
    EXPECT_LE(depth, 24);
    RecordProperty("stack_bytes", depth);
}

// The case table's C rows: every routine, alone and chained, from C on
// every chip, and the largest N each holds.
std::vector<library_case> c_cases() { return support::table_cases(support::toolchain::c); }

INSTANTIATE_TEST_SUITE_P(Routines, AvrC, testing::ValuesIn(c_cases()),
                         [](const auto& info) { return "C_" + support::case_name(info.param); });

// ------------------------------------------------ fft.h's helpers

// fft_hertz16 and its limit, fft_level_dbfs10 and fft_remove_mean, run on
// the chip from fft.h, against the host model: the rates around the limit
// and the positions at the ends of the range, every level, and samples
// whose mean rounds each way and whose differences clamp.
struct helper_case {
    int chip;
    int bits;
    bool real;
    int window;
};

std::string helper_case_name(const helper_case& c) {
    return "m" + std::to_string(c.chip) + "_N" + std::to_string(1 << c.bits) + (c.real ? "_real" : "_complex") + "_" +
           support::window_names[c.window];
}

void PrintTo(const helper_case& c, std::ostream* out) { *out << helper_case_name(c); }

class AvrHelpers : public testing::TestWithParam<helper_case> {};

TEST_P(AvrHelpers, GiveTheHostModelsNumbers) {
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_AVR_GCC, "avr-gcc");
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_SIMAVR, "simavr");
    const helper_case& c = GetParam();
    const std::size_t n = std::size_t{1} << c.bits;
    scratch_directory dir;
    ASSERT_EQ(support::generate_tables(static_cast<std::int32_t>(n), dir.path()).n, static_cast<std::int32_t>(n));
    const std::uint32_t limit = q15::hertz16_rate_limit(n);
    const std::uint32_t rates[] = {1, 16 * 8000, 16 * 44100 + 7, limit - 1, limit, limit + 1};
    const std::uint32_t positions[] = {0,
                                       1,
                                       127,
                                       128,
                                       255,
                                       256 * 2 - 128,
                                       256 * 37 + 77,
                                       static_cast<std::uint32_t>(256 * (n / 2 - 1) + 128) | q15::peak_in_dc_lobe};
    // Samples: a ramp with an offset whose mean is x.5, then the range's
    // ends, which clamp once the mean is taken off.
    std::vector<std::int16_t> samples(c.real ? n : 2 * n);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<std::int16_t>(i < 4 ? (i % 2 == 0 ? 32767 : -32767) : 3 * static_cast<int>(i) - 900);
    }
    std::string program =
        "#include <stdint.h>\n#include <stdlib.h>\n#include <avr/interrupt.h>\n#include <avr/io.h>\n"
        "#include <avr/sleep.h>\n"
        "#include <avr/pgmspace.h>\n#include \"fft.h\"\n"
        "static const int16_t input[] PROGMEM = {";
    for (const std::int16_t v : samples) {
        program += std::to_string(v) + ",";
    }
    program += "};\nstatic const uint32_t rates[] PROGMEM = {";
    for (const std::uint32_t r : rates) {
        program += std::to_string(r) + "UL,";
    }
    program += "};\nstatic const uint32_t positions[] PROGMEM = {";
    for (const std::uint32_t p : positions) {
        program += std::to_string(p) + "UL,";
    }
    program +=
        "};\n"
        "static void put(const char* t) { for (; *t; ++t) { loop_until_bit_is_set(UCSR0A, UDRE0); UDR0 = *t; } }\n"
        "static void put_number(long v) { char t[16]; ltoa(v, t, 10); put(t); put(\"\\n\"); }\n"
        "static void put_unsigned(unsigned long v) { char t[16]; ultoa(v, t, 10); put(t); put(\"\\n\"); }\n"
        "int main(void) {\n"
        "    UCSR0B = _BV(TXEN0);\n"
        "    put_unsigned(FFT_HERTZ16_RATE_MAX);\n"
        "    for (uint8_t r = 0; r < sizeof rates / 4; ++r)\n"
        "        for (uint8_t p = 0; p < sizeof positions / 4; ++p)\n"
        "            put_unsigned(fft_hertz16(pgm_read_dword(&positions[p]), pgm_read_dword(&rates[r])));\n"
        "    for (int level = 0; level < 256; level += 17) put_number(fft_level_dbfs10((uint8_t)level));\n"
        "    put_number(fft_level_dbfs10(255));\n"
        "    memcpy_P(&fft_buffer, input, sizeof input);\n"
        "    fft_remove_mean();\n"
        "    const int16_t* words = (const int16_t*)&fft_buffer;\n"
        "    for (uint16_t i = 0; i < sizeof input / 2; ++i) put_number(words[i]);\n"
        "    put(\"done\\n\");\n"
        "    loop_until_bit_is_set(UCSR0A, TXC0);\n"
        "    cli(); sleep_enable(); sleep_cpu();\n"
        "}\n";
    support::write_file(dir / "helpers.c", program);
    std::vector<std::string> gcc = avr_gcc(c.chip, static_cast<int>(n), c.real, c.window);
    gcc.insert(gcc.end(), {"-Os", "-Wall", "-Wextra", "-Werror", "-ffunction-sections", "-Wl,--gc-sections", "-I",
                           FFT_TABLES_AVR_LIBRARY_DIRECTORY, "-I", dir.path().string(), "helpers.c",
                           FFT_TABLES_GNU_AS_LIBRARY, "-o", "helpers.elf"});
    const auto built = run_program(FFT_TABLES_AVR_GCC, gcc, dir.path());
    ASSERT_EQ(built.status, 0) << built.err;
    const auto simulated =
        run_program(FFT_TABLES_SIMAVR, {"-m", mcu(c.chip), "-f", "16000000", "helpers.elf"}, dir.path());
    const auto lines = support::serial_lines(simulated.err);

    std::vector<std::string> expected = {std::to_string(limit)};
    for (const std::uint32_t r : rates) {
        for (const std::uint32_t p : positions) {
            expected.push_back(std::to_string(q15::hertz16(p, r, n)));
        }
    }
    const auto window = static_cast<q15::window_type>(c.window);
    for (int level = 0; level < 256; level += 17) {
        expected.push_back(std::to_string(q15::dbfs10(static_cast<std::uint8_t>(level), window)));
    }
    expected.push_back(std::to_string(q15::dbfs10(255, window)));
    if (c.real) {
        q15::remove_mean(samples.data(), n);
    } else {
        std::vector<q15::complex16> z(n);
        for (std::size_t i = 0; i < n; ++i) {
            z[i] = {samples[2 * i], samples[2 * i + 1]};
        }
        q15::remove_mean(z.data(), n);
        for (std::size_t i = 0; i < n; ++i) {
            samples[2 * i] = z[i].re;
            samples[2 * i + 1] = z[i].im;
        }
    }
    for (const std::int16_t v : samples) {
        expected.push_back(std::to_string(v));
    }
    expected.push_back("done");
    EXPECT_EQ(lines, expected);
}

const helper_case helper_cases[] = {
    {328, 4, true, 1},
    {328, 8, true, 0},
    {328, 4, false, 3},
    {1284, 12, true, 2},
};

INSTANTIATE_TEST_SUITE_P(Settings, AvrHelpers, testing::ValuesIn(helper_cases), [](const auto& info) {
    const helper_case& c = info.param;
    return "m" + std::to_string(c.chip) + "_N" + std::to_string(1 << c.bits) + (c.real ? "_real" : "_complex") + "_" +
           support::window_names[c.window];
});

// fft_peak where there is none, a complex transform or N below 16, stops
// the build at the call with one message that says why.
TEST(AvrPeakSettings, WithoutARealTransformOf16OrMoreACallStopsWithOneMessage) {
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_AVR_GCC, "avr-gcc");
    for (const auto& [n, real] : {std::pair{256, false}, {8, true}}) {
        scratch_directory dir;
        support::write_file(dir / "peak.c",
                            "#include \"fft.h\"\nuint32_t found(void) { uint8_t level; return fft_peak(&level); }\n");
        std::vector<std::string> gcc = avr_gcc(328, n, real, 1);
        gcc.insert(gcc.end(), {"-Os", "-c", "-I", FFT_TABLES_AVR_LIBRARY_DIRECTORY, "peak.c", "-o", "peak.o"});
        const auto built = run_program(FFT_TABLES_AVR_GCC, gcc, dir.path());
        EXPECT_NE(built.status, 0) << n;
        EXPECT_NE(built.err.find("fft_peak needs a real transform (FFT_REAL 1) of FFT_N 16 or more"), std::string::npos)
            << built.err;
        EXPECT_EQ(error_lines(built.err), 1u) << built.err;
    }
}

// ------------------------------------------------ wherever the tables land

// The address of a symbol in a linked program, from avr-nm; -1 where absent.
long symbol_address(const fs::path& elf, const std::string& name) {
    const auto listed = run_program(FFT_TABLES_AVR_NM, {elf.string()}, elf.parent_path());
    std::istringstream lines(listed.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string address, kind, symbol;
        if (fields >> address >> kind >> symbol && symbol == name) {
            return std::stol(address, nullptr, 16);
        }
    }
    return -1;
}

// A program's own data in the sections avr-gcc puts first in flash, ahead
// of the library's tables: `bytes` of it, in arrays of at most 32,767 bytes,
// each read once so that --gc-sections keeps it.
std::string data_ahead(long bytes) {
    std::string text = "#include <avr/pgmspace.h>\n#include <stdint.h>\n";
    std::string reads;
    for (int i = 0; bytes > 0; ++i) {
        const long size = std::min(bytes, 30000L);
        bytes -= size;
        const std::string name = "data_ahead_" + std::to_string(i);
        text += "__attribute__((section(\".progmem.gcc_data_ahead." + std::to_string(i) + "\"))) const uint8_t " +
                name + "[" + std::to_string(size) + "] = {" + std::to_string(i + 1) + "};\n";
        reads += " + pgm_read_byte_far(pgm_get_far_address(" + name + "))";
    }
    return text +
           "volatile uint8_t data_ahead_sum;\n__attribute__((constructor)) static void read_once(void) {\n"
           "    data_ahead_sum = 0" +
           reads + ";\n}\n";
}

// Where a program's flash lies: the start of .text, and the bytes of its
// own data ahead of the tables.
struct layout_case {
    const char* name;
    library_case c;
    long text_start;  // 0: the linker's own
    long data_ahead;
    // A table that straddles 64 KiB: the label and the byte past it that
    // falls on 0x10000 (data_ahead is then adjusted to put it there).
    const char* straddling = nullptr;
    long at = 0;
};

void PrintTo(const layout_case& c, std::ostream* out) { *out << c.name; }

class AvrLayouts : public testing::TestWithParam<layout_case> {};

// The check program in a layout; its ELF's path.
fs::path link_in_layout(const layout_case& l, const program_case& p, const fs::path& dir, long ahead) {
    support::write_file(dir / "check_input.h", check_input(l.c, p.input, p.sent));
    std::vector<std::string> gcc = avr_gcc(l.c.chip, 1 << l.c.bits, l.c.real, l.c.window);
    gcc.insert(gcc.end(), {"-Os", "-ffunction-sections", "-Wl,--gc-sections", "-DFFT_SENT=" + std::to_string(p.sent),
                           "-I", FFT_TABLES_AVR_LIBRARY_DIRECTORY, "-I", dir.string()});
    if (l.text_start != 0) {
        std::ostringstream start;
        start << "-Wl,--section-start=.text=0x" << std::hex << l.text_start;
        gcc.push_back(start.str());
    }
    if (ahead > 0) {
        support::write_file(dir / "data_ahead.c", data_ahead(ahead));
        gcc.push_back("data_ahead.c");
    }
    gcc.insert(gcc.end(), {std::string(FFT_TABLES_AVR_TEST_DIRECTORY) + "/fft_c_check.c",
                           std::string(FFT_TABLES_AVR_TEST_DIRECTORY) + "/fft_keeps.S", FFT_TABLES_GNU_AS_LIBRARY, "-o",
                           "check.elf"});
    const auto built = run_program(FFT_TABLES_AVR_GCC, gcc, dir);
    EXPECT_EQ(built.status, 0) << built.err;
    return dir / "check.elf";
}

TEST_P(AvrLayouts, TablesAnywhereInFlashGiveTheHostModelsWords) {
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_AVR_GCC, "avr-gcc");
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_AVR_NM, "avr-nm");
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_SIMAVR, "simavr");
    const layout_case& l = GetParam();
    scratch_directory dir;
    const program_case p = prepared(l.c, dir.path());
    long ahead = l.data_ahead;
    if (l.straddling != nullptr) {
        // Shifting the data ahead shifts the tables by as much.
        const long first = symbol_address(link_in_layout(l, p, dir.path(), ahead), l.straddling);
        ASSERT_GT(first, 0) << l.straddling;
        ahead += 0x10000 - (first + l.at);
        ASSERT_EQ(ahead % 2, 0);
    }
    const fs::path elf = link_in_layout(l, p, dir.path(), ahead);
    ASSERT_FALSE(testing::Test::HasFailure());
    if (l.straddling != nullptr) {
        ASSERT_EQ(symbol_address(elf, l.straddling) + l.at, 0x10000) << l.straddling;
    } else {
        for (const char* table : {"reversal_part", "sine_cosine"}) {
            EXPECT_GT(symbol_address(elf, table), 0xffff) << table << " is not past 64 KiB";
        }
    }
    const std::string verdict = sent_verdict(
        p, run_program(FFT_TABLES_SIMAVR, {"-m", mcu(l.c.chip), "-f", "16000000", "check.elf"}, dir.path()));
    EXPECT_EQ(verdict.rfind("kept, stack ", 0), 0u) << verdict;
}

// The chains that read every table: the window, the bit reversal, the
// twiddles through every kind of stage, the roots; and the levels' steps.
constexpr int through_the_roots = window | real_forward | magnitude;
constexpr int through_the_levels = window | real_forward | log_power;

INSTANTIATE_TEST_SUITE_P(
    Flash, AvrLayouts,
    testing::Values(
        // A program that starts at 64 KiB.
        layout_case{
            "TextAt64KiB", {2560, 10, true, 1, through_the_roots, signal::two_tones_and_noise, false}, 0x10000, 0},
        // A bootloader in the ATmega2560's 8 KiB boot section.
        layout_case{
            "BootSection", {2560, 4, true, 1, through_the_roots, signal::two_tones_and_noise, false}, 0x3e000, 0},
        // 72 KB of the program's own data ahead of the tables.
        layout_case{"DataAhead", {2560, 10, true, 1, through_the_roots, signal::two_tones_and_noise, false}, 0, 72000},
        layout_case{
            "DataAheadOn1284P", {1284, 9, true, 3, through_the_levels, signal::two_tones_and_noise, false}, 0, 72000},
        // Each table across 64 KiB, and one just past it.
        layout_case{"SineCosineAcross",
                    {2560, 9, true, 1, through_the_roots, signal::two_tones_and_noise, false},
                    0,
                    40000,
                    "sine_cosine",
                    128},
        layout_case{"SineCosineFrom64KiB",
                    {2560, 9, true, 1, through_the_roots, signal::two_tones_and_noise, false},
                    0,
                    40000,
                    "sine_cosine",
                    0},
        layout_case{"WindowAcross",
                    {2560, 9, true, 2, through_the_roots, signal::two_tones_and_noise, false},
                    0,
                    40000,
                    "window_part",
                    300},
        layout_case{"BitReversalAcross",
                    {2560, 9, true, 1, through_the_roots, signal::two_tones_and_noise, false},
                    0,
                    40000,
                    "reversal_part",
                    128},
        layout_case{"RootsAcross",
                    {2560, 9, true, 1, through_the_roots, signal::two_tones_and_noise, false},
                    0,
                    40000,
                    "root_low",
                    100},
        layout_case{"RootsApartAt64KiB",
                    {2560, 9, true, 1, through_the_roots, signal::two_tones_and_noise, false},
                    0,
                    40000,
                    "root_low",
                    256},
        layout_case{"LevelStepsAcross",
                    {2560, 9, true, 1, through_the_levels, signal::two_tones_and_noise, false},
                    0,
                    40000,
                    "level_steps",
                    32}),
    [](const auto& info) { return std::string(info.param.name); });

// The library as a user installs it: the zip the build made, unpacked into
// a libraries folder.
fs::path installed_library(const fs::path& dir) {
    const fs::path libraries = dir / "libraries";
    fs::create_directory(libraries);
    const auto unpacked = run_program(FFT_TABLES_CMAKE, {"-E", "tar", "xf", FFT_TABLES_ARDUINO_ZIP}, libraries);
    EXPECT_EQ(unpacked.status, 0) << unpacked.err;
    return libraries;
}

// arduino-builder for a board, with the library installed from the zip.
support::program_run arduino_build(const fs::path& sketch, int chip, const fs::path& build,
                                   const std::string& flags = "", const char* board = nullptr) {
    fs::create_directories(build);
    const fs::path libraries = installed_library(build.parent_path());
    return run_program(
        FFT_TABLES_ARDUINO_BUILDER,
        {"-compile", "-hardware", FFT_TABLES_ARDUINO_HARDWARE, "-hardware", FFT_TABLES_ARDUINO_BUILDER_PLATFORM,
         "-tools", FFT_TABLES_ARDUINO_BUILDER_PLATFORM, "-libraries", libraries.string(), "-fqbn",
         board != nullptr ? board : chip_facts(chip).board, "-build-path", build.string(),
         // Debian's core uses DECIMAL_DIG, which gcc-avr 5's
         // float.h leaves undefined for C++.
         "-prefs=compiler.cpp.extra_flags=-DDECIMAL_DIG=__DECIMAL_DIG__" + flags, sketch.string()},
        sketch.parent_path());
}

#define FFT_TABLES_SKIP_WITHOUT_ARDUINO()                                         \
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_ARDUINO_BUILDER, "arduino-builder");       \
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_ARDUINO_HARDWARE, "the Arduino AVR core"); \
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_ARDUINO_BUILDER_PLATFORM, "arduino-builder's platform.txt")

class Arduino : public testing::TestWithParam<library_case> {};

// The checking sketch for a case, with `more` (name, text) files beside it,
// built and run; its words are checked against the host model's.
void check_sketch(const library_case& c, const fs::path& dir,
                  const std::vector<std::pair<std::string, std::string>>& more = {}) {
    const program_case p = prepared(c, dir);
    const fs::path sketch = dir / "FftCheck";
    fs::create_directory(sketch);
    for (const char* file : {"FftCheck.ino", "fft.S"}) {
        fs::copy_file(fs::path(FFT_TABLES_ARDUINO_TEST_DIRECTORY) / "FftCheck" / file, sketch / file);
    }
    support::write_file(sketch / "fft_settings.h", "#define FFT_N " + std::to_string(1 << c.bits) +
                                                       "\n#define FFT_REAL " + std::to_string(c.real) +
                                                       "\n#define FFT_WINDOW " + std::to_string(c.window) + "\n");
    support::write_file(sketch / "check_input.h", check_input(c, p.input, p.sent));
    for (const auto& [name, text] : more) {
        support::write_file(sketch / name, text);
    }
    const auto built = arduino_build(sketch / "FftCheck.ino", c.chip, dir / "build");
    ASSERT_EQ(built.status, 0) << built.out << built.err;
    const auto simulated = run_program(
        FFT_TABLES_SIMAVR, {"-m", mcu(c.chip), "-f", "16000000", (dir / "build" / "FftCheck.ino.hex").string()}, dir);
    EXPECT_EQ(sent_verdict(p, simulated), "done");
}

TEST_P(Arduino, SketchLeavesTheHostModelsWords) {
    FFT_TABLES_SKIP_WITHOUT_ARDUINO();
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_SIMAVR, "simavr");
    scratch_directory dir;
    check_sketch(GetParam(), dir.path());
}

// Real and complex, two windows: N = 64 and 256 on the Uno, 1024 on the
// Mega; on every other board, the largest real N it holds.
std::vector<library_case> arduino_cases() {
    const bool no = false;
    const bool yes = true;
    std::vector<library_case> cases = {
        {328, 6, yes, 1, window | real_forward | magnitude, signal::two_tones_and_noise, no},
        {328, 6, no, 3, window | reorder | forward, signal::tone, no},
        {328, 8, yes, 3, window | real_forward | log_power, signal::tone, no},
        {328, 8, yes, 1, window | real_forward | octave_levels, signal::tone, no},
        {328, 8, no, 0, reorder | forward | reorder_again | inverse, signal::two_tones_and_noise, no},
        {2560, 10, no, 1, window | reorder | forward, signal::two_tones_and_noise, no},
        {2560, 10, yes, 3, window | real_forward | power, signal::range_edges, no},
        {328, 6, yes, 0, real_forward | real_inverse | power, signal::tone, no},
        {328, 8, yes, 1, window | real_forward | peak, signal::two_tones_and_noise, no},
    };
    for (const avr_chip& chip : support::avr_chips) {
        if (*chip.board != '\0' && chip.id != 328 && chip.id != 2560) {
            cases.push_back({chip.id, support::largest_bits(chip, true), yes, 1, window | real_forward | magnitude,
                             signal::two_tones_and_noise, no});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Routines, Arduino, testing::ValuesIn(arduino_cases()),
                         [](const auto& info) { return support::case_name(info.param); });

// A Mega sketch's own program-memory data (fonts, samples, pictures) comes
// ahead of the library's code in flash, past the 64 KiB that lpm reads; the
// tables stay below it, in the sections avr-gcc keeps there, and the words
// stay the host model's. One object holds at most 32,767 bytes, so the data
// is several arrays, each read once so that the linker keeps it.
std::string program_memory_data(int arrays, int bytes) {
    std::string text = "#include <avr/pgmspace.h>\n#include <stdint.h>\n";
    std::string reads;
    for (int i = 0; i < arrays; ++i) {
        const std::string name = "sketch_data_" + std::to_string(i);
        text +=
            "const uint8_t " + name + "[" + std::to_string(bytes) + "] PROGMEM = {" + std::to_string(i + 1) + "};\n";
        reads += " + pgm_read_byte_far(pgm_get_far_address(" + name + "))";
    }
    return text + "volatile uint8_t sketch_data_sum;\nstatic struct reader {\n    reader() { sketch_data_sum = 0" +
           reads + "; }\n} read_once;\n";
}

// What an Arduino user who gets the settings wrong is told: each build
// stops with a message that says what to change.
struct sketch_mistake {
    const char* name;
    int chip;
    std::vector<std::pair<std::string, std::string>> files;  // into the Spectrum example
    const char* message;
    const char* board = nullptr;  // where not the chip's own
};

void PrintTo(const sketch_mistake& c, std::ostream* out) { *out << c.name; }

class ArduinoMessages : public testing::TestWithParam<sketch_mistake> {};

TEST_P(ArduinoMessages, SayWhatToChange) {
    FFT_TABLES_SKIP_WITHOUT_ARDUINO();
    const sketch_mistake& c = GetParam();
    scratch_directory dir;
    const fs::path sketch = dir / "Spectrum";
    fs::copy(installed_library(dir.path()) / "FftTables" / "examples" / "Spectrum", sketch);
    for (const auto& [name, text] : c.files) {
        if (text.empty()) {
            fs::remove(sketch / name);
        } else {
            support::write_file(sketch / name, text);
        }
    }
    const auto built = arduino_build(sketch / "Spectrum.ino", c.chip, dir / "build", "", c.board);
    EXPECT_NE(built.status, 0);
    EXPECT_NE((built.out + built.err).find(c.message), std::string::npos) << built.out << built.err;
    // The message, and not a screen of others after it.
    EXPECT_LE(error_lines(built.out + built.err), 3u) << built.out << built.err;
}

INSTANTIATE_TEST_SUITE_P(
    Mistakes, ArduinoMessages,
    testing::Values(
        // Sketch > Include Library writes the include alone.
        sketch_mistake{"HeaderWithoutSettings",
                       328,
                       {{"Spectrum.ino", "#include <FftTables.h>\nvoid setup() {}\nvoid loop() {}\n"},
                        {"fft_settings.h", ""},
                        {"fft.S", ""}},
                       "add fft_settings.h (#define FFT_N 256, and FFT_REAL and FFT_WINDOW) and the two-line fft.S"},
        sketch_mistake{"NWithoutTables",
                       2560,
                       {{"fft_settings.h", "#define FFT_N 8192\n#define FFT_REAL 1\n#define FFT_WINDOW 1\n"}},
                       "this library holds tables for FFT_N = 2, 4, 8 ... 4096"},
        sketch_mistake{"BufferBeyondTheSram",
                       328,
                       {{"fft_settings.h", "#define FFT_N 1024\n#define FFT_REAL 1\n#define FFT_WINDOW 1\n"}},
                       "does not fit this device's SRAM: real FFT_N = 512 at most"},
        // fft_settings.h says one N while the sketch's fft.S assembles the
        // library for another.
        sketch_mistake{
            "SettingsThatDisagreeWithTheSketchsFftS",
            328,
            {{"fft_settings.h", "#define FFT_N 128\n#define FFT_REAL 1\n#define FFT_WINDOW 1\n"},
             {"fft.S", "#define FFT_N 256\n#define FFT_REAL 1\n#define FFT_WINDOW 1\n#include <FftTables.inc>\n"}},
            "undefined reference to `fft_library_needs_an_fft_S_with_FFT_N_128_FFT_REAL_1_FFT_WINDOW_1'"},
        sketch_mistake{"TwoLengths",
                       2560,
                       {{"second.S", "#define FFT_N 64\n#define FFT_REAL 1\n#include <FftTables.inc>\n"}},
                       "fft_library_linked_twice_a_program_has_one_FFT_N"},
        // The settings, but no fft.S beside them.
        sketch_mistake{"SettingsWithoutFftS",
                       328,
                       {{"fft.S", ""}},
                       "undefined reference to `fft_library_needs_an_fft_S_with_FFT_N_128_FFT_REAL_1_FFT_WINDOW_1'"},
        // fft.S without its first line.
        sketch_mistake{"FftSWithoutTheSettings",
                       328,
                       {{"fft.S", "#include <FftTables.inc>\n"}},
                       "FFT_N is not defined: set it to the transform's length"},
        sketch_mistake{"RealThatIsNotANumber",
                       328,
                       {{"fft_settings.h", "#define FFT_N 128\n#define FFT_REAL true\n#define FFT_WINDOW 1\n"}},
                       "FFT_REAL must be 0 (complex samples) or 1 (real ones)"},
        sketch_mistake{
            "SmallOutOfRange",
            328,
            {{"fft_settings.h", "#define FFT_N 128\n#define FFT_REAL 1\n#define FFT_WINDOW 1\n#define FFT_SMALL 2\n"}},
            "FFT_SMALL must be 0 (the fastest transforms) or 1 (the smallest ones)"},
        sketch_mistake{"WindowOutOfRange",
                       328,
                       {{"fft_settings.h", "#define FFT_N 128\n#define FFT_REAL 1\n#define FFT_WINDOW 4\n"}},
                       "FFT_WINDOW must be 0 (none), 1 (Hanning), 2 (Hamming) or 3 (Blackman)"},
        // The Arduino NG's ATmega8 multiplies, but has no call or jmp.
        sketch_mistake{"ChipWithoutCallAndJmp",
                       168,
                       {{"fft_settings.h", "#define FFT_N 64\n#define FFT_REAL 1\n#define FFT_WINDOW 1\n"}},
                       "this chip has no call and jmp (it has 8 KiB of flash or less), which the FFT library needs",
                       "arduino:avr:atmegang:cpu=atmega8"}),
    [](const auto& info) { return std::string(info.param.name); });

// An ATmega168 (a Diecimila) holds a sketch that prints over Serial and
// calls every real routine at N = 256, with either setting, as the table
// parts keep out what no routine reads.
TEST(ArduinoSettings, TheAtmega168HoldsEveryRealRoutineAt256) {
    FFT_TABLES_SKIP_WITHOUT_ARDUINO();
    for (const int small : {0, 1}) {
        scratch_directory dir;
        const fs::path sketch = dir / "Spectrum";
        fs::copy(installed_library(dir.path()) / "FftTables" / "examples" / "Spectrum", sketch);
        support::write_file(sketch / "fft_settings.h",
                            "#define FFT_N 256\n#define FFT_REAL 1\n#define FFT_WINDOW 1\n"
                            "#define FFT_SMALL " +
                                std::to_string(small) + "\n");
        support::write_file(sketch / "Spectrum.ino",
                            "#include \"fft_settings.h\"\n#include <FftTables.h>\n"
                            "void setup() { Serial.begin(115200); }\n"
                            "void loop() {\n"
                            "    for (int i = 0; i < FFT_N; ++i) fft_buffer.sample[i] = analogRead(A0) - 512;\n"
                            "    fft_apply_window(); fft_real_forward(); fft_magnitude();\n"
                            "    Serial.println(fft_buffer.magnitude[3]);\n"
                            "    fft_real_forward(); fft_power(); Serial.println(fft_buffer.power[3]);\n"
                            "    fft_real_forward(); fft_log_power(); Serial.println(fft_buffer.level[3]);\n"
                            "    fft_real_forward(); fft_octave_levels(); Serial.println(fft_buffer.band_level[3]);\n"
                            "    fft_real_forward(); fft_real_inverse(); Serial.println(fft_buffer.sample[3]);\n"
                            "}\n");
        const auto built = arduino_build(sketch / "Spectrum.ino", 168, dir / "build");
        EXPECT_EQ(built.status, 0) << "FFT_SMALL " << small << "\n" << built.out << built.err;
    }
}

// A length may be written in any form the preprocessor reads as its
// number: (128) and 0x80 are 128, in the sketch and in fft.S alike.
TEST(ArduinoSettings, LengthsInParenthesesOrInHexadecimalAreTheirNumber) {
    FFT_TABLES_SKIP_WITHOUT_ARDUINO();
    for (const char* n : {"(128)", "0x80"}) {
        scratch_directory dir;
        const fs::path sketch = dir / "Spectrum";
        fs::copy(installed_library(dir.path()) / "FftTables" / "examples" / "Spectrum", sketch);
        support::write_file(sketch / "fft_settings.h",
                            std::string("#define FFT_N ") + n + "\n#define FFT_REAL 1\n#define FFT_WINDOW 1\n");
        const auto built = arduino_build(sketch / "Spectrum.ino", 328, dir / "build");
        EXPECT_EQ(built.status, 0) << n << "\n" << built.out << built.err;
    }
}

class ArduinoProgramMemory : public testing::TestWithParam<int> {};

TEST_P(ArduinoProgramMemory, MegaSketchWithItsOwnDataAheadGetsTheHostModelsWords) {
    FFT_TABLES_SKIP_WITHOUT_ARDUINO();
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_SIMAVR, "simavr");
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_AVR_NM, "avr-nm");
    const int total = GetParam();
    const int arrays = (total + 29999) / 30000;
    scratch_directory dir;
    const library_case c{2560, 10, true, 1, window | real_forward | magnitude, signal::two_tones_and_noise, false};
    check_sketch(c, dir.path(), {{"sketch_data.cpp", program_memory_data(arrays, total / arrays)}});
    const fs::path elf = dir / "build" / "FftCheck.ino.elf";
    const long routine = symbol_address(elf, "fft_real_forward");
    EXPECT_GT(routine, 0xffff) << "the library's code did not come after the sketch's data";
    for (const char* table : {"root_low", "reversal_part", "sine_cosine", "window_part"}) {
        const long at = symbol_address(elf, table);
        EXPECT_GE(at, 0) << table;
        EXPECT_LT(at, 0x10000 - 2 * 1024 * 3) << table;
    }
}

INSTANTIATE_TEST_SUITE_P(Bytes, ArduinoProgramMemory, testing::Values(64000, 130000),
                         [](const auto& info) { return std::to_string(info.param); });

// The library's metadata by the rules of the Arduino library format (1.5),
// as the Library Manager and arduino-lint apply them; the paragraph's
// figure is the AVR guide's, which the benchmark prints.
TEST(ArduinoLibrary, MetadataMeetsTheLibraryFormatsRules) {
    scratch_directory dir;
    const fs::path library = installed_library(dir.path()) / "FftTables";
    std::map<std::string, std::string> fields;
    std::istringstream properties(support::read_file(library / "library.properties"));
    for (std::string line; std::getline(properties, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::size_t equals = line.find('=');
        ASSERT_NE(equals, std::string::npos) << line;
        EXPECT_TRUE(fields.emplace(line.substr(0, equals), line.substr(equals + 1)).second) << "twice: " << line;
    }
    for (const char* key :
         {"name", "version", "author", "maintainer", "sentence", "paragraph", "category", "url", "architectures"}) {
        EXPECT_FALSE(fields[key].empty()) << key << " is required";
    }
    const std::string name = fields["name"];
    EXPECT_TRUE(!name.empty() && name.size() <= 63 && std::isalnum(static_cast<unsigned char>(name[0])) &&
                name.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 _.-") ==
                    std::string::npos)
        << name;
    EXPECT_EQ(name, library.filename().string()) << "the folder is named after the library";
    const std::string version = fields["version"];
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
    EXPECT_EQ(version.find_first_not_of("0123456789."), std::string::npos) << version;
    const std::string maintainer = fields["maintainer"];
    EXPECT_TRUE(maintainer.find(" <") != std::string::npos && maintainer.find('@') != std::string::npos &&
                maintainer.back() == '>')
        << "a name and a contact address: " << maintainer;
    EXPECT_TRUE(fields["url"].rfind("https://", 0) == 0 || fields["url"].rfind("http://", 0) == 0) << fields["url"];
    const std::set<std::string> categories = {"Display",      "Communication",   "Signal Input/Output",
                                              "Sensors",      "Device Control",  "Timing",
                                              "Data Storage", "Data Processing", "Other"};
    EXPECT_EQ(categories.count(fields["category"]), 1u) << fields["category"];
    EXPECT_NE(fields["paragraph"].rfind(fields["sentence"], 0), 0u) << "the paragraph repeats the sentence";
    std::istringstream includes(fields["includes"]);
    for (std::string header; std::getline(includes, header, ',');) {
        EXPECT_TRUE(fs::is_regular_file(library / "src" / header)) << header;
    }
    const std::string job = readme_real_cell(support::read_file(FFT_TABLES_AVR_GUIDE), "ATmega328P", 256, "Whole job");
    EXPECT_NE(fields["paragraph"].find(job + " cycles ("), std::string::npos)
        << "the AVR guide's whole job, " << job << " cycles, is not the paragraph's: " << fields["paragraph"];

    // keywords.txt: a comment, or a name, a tab and a kind of keyword.
    const std::set<std::string> kinds = {"KEYWORD1", "KEYWORD2", "KEYWORD3", "LITERAL1", "LITERAL2"};
    std::istringstream keywords(support::read_file(library / "keywords.txt"));
    int named = 0;
    for (std::string line; std::getline(keywords, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        const std::size_t tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        const std::string keyword = line.substr(0, tab);
        EXPECT_TRUE(!keyword.empty() && !std::isdigit(static_cast<unsigned char>(keyword[0])) &&
                    keyword.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") ==
                        std::string::npos)
            << line;
        EXPECT_EQ(kinds.count(line.substr(tab + 1, line.find('\t', tab + 1) - tab - 1)), 1u) << line;
        ++named;
    }
    EXPECT_GT(named, 0);
}

// The zip holds one folder, FftTables, with what the Arduino IDE looks for
// and the tables of every N.
TEST(ArduinoLibrary, ZipHoldsTheLibraryInOneFolder) {
    scratch_directory dir;
    const fs::path library = installed_library(dir.path()) / "FftTables";
    std::set<std::string> top;
    for (const auto& entry : fs::directory_iterator(dir / "libraries")) {
        top.insert(entry.path().filename().string());
    }
    EXPECT_EQ(top, std::set<std::string>{"FftTables"});
    const std::string properties = support::read_file(library / "library.properties");
    for (const char* line : {"name=FftTables\n", "architectures=avr\n", "includes=FftTables.h\n"}) {
        EXPECT_NE(properties.find(line), std::string::npos) << line;
    }
    for (const char* file : {"src/FftTables.h", "src/FftTables.inc", "keywords.txt", "examples/Spectrum/Spectrum.ino",
                             "examples/Spectrum/fft_settings.h", "examples/Spectrum/fft.S", "examples/Bands/Bands.ino",
                             "examples/Bands/fft_settings.h", "examples/Bands/fft.S", "src/FftCapture.h",
                             "examples/Peak/Peak.ino", "examples/Peak/fft_settings.h", "examples/Peak/fft.S"}) {
        EXPECT_TRUE(fs::is_regular_file(library / file)) << file;
    }
    EXPECT_EQ(support::read_file(library / "examples/Spectrum/fft.S"),
              "#include \"fft_settings.h\"\n#include <FftTables.inc>\n");
    int largest = 0;
    for (const avr_chip& chip : support::avr_chips) {
        largest = std::max(largest, chip.largest_real_n);
    }
    for (int n = 2; n <= largest; n *= 2) {
        const fs::path tables = library / "src/tables" / std::to_string(n);
        EXPECT_NE(support::read_file(tables / "sincos.txt").find("for N=" + std::to_string(n) + " "), std::string::npos)
            << n;
        EXPECT_TRUE(fs::is_regular_file(tables / "bitrev.txt") && fs::is_regular_file(tables / "windows.txt")) << n;
    }
}

// The library's examples build for every board as a user opens them from
// the library's examples (simavr cannot feed the ADC, so they read no A0 in
// a test).
TEST(ArduinoExample, EachBuildsForEveryBoard) {
    FFT_TABLES_SKIP_WITHOUT_ARDUINO();
    for (const avr_chip& facts : support::avr_chips) {
        if (*facts.board == '\0') {
            continue;
        }
        const int chip = facts.id;
        for (const std::string example : {"Spectrum", "Bands", "Peak"}) {
            scratch_directory dir;
            const fs::path unpacked = dir / "example";
            fs::create_directory(unpacked);
            fs::copy(installed_library(unpacked) / "FftTables" / "examples" / example, dir / example);
            const auto built = arduino_build(dir / example / (example + ".ino"), chip, dir / "build");
            EXPECT_EQ(built.status, 0) << example << " for " << chip << ":\n" << built.out << built.err;
            EXPECT_TRUE(fs::exists(dir / "build" / (example + ".ino.hex"))) << example << " for " << chip;
        }
    }
}

// Bands, as the AVR guide shows it: with its test tone in place of A0 on the
// Uno, the rate, the bands' labels, and for each of the four triangle waves
// the bars of the host model's octave levels, a '#' for each 16 levels above
// 64, 9 at most.
TEST(ArduinoExample, BandsDrawsTheHostModelsLevelsOfItsTestTone) {
    FFT_TABLES_SKIP_WITHOUT_ARDUINO();
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_SIMAVR, "simavr");
    scratch_directory dir;
    const support::generated_tables tables = support::generate_tables(256, dir.path());
    const fs::path unpacked = dir / "example";
    fs::create_directory(unpacked);
    fs::copy(installed_library(unpacked) / "FftTables" / "examples" / "Bands", dir / "Bands");
    const auto built = arduino_build(dir / "Bands" / "Bands.ino", 328, dir / "build", " -DBANDS_TEST_TONE=1");
    ASSERT_EQ(built.status, 0) << built.out << built.err;
    const auto simulated = run_program(
        FFT_TABLES_SIMAVR, {"-m", mcu(328), "-f", "16000000", (dir / "build" / "Bands.ino.hex").string()}, dir.path());
    std::vector<std::string> lines = support::serial_lines(simulated.err);
    for (std::string& line : lines) {
        if (!line.empty() && line.back() == '.') {
            line.pop_back();  // println's "\r\n": its second character
        }
    }

    const float rate = 8000;
    const auto hertz = [&](unsigned k) { return std::to_string(static_cast<unsigned long>(k * rate / 256 + 0.5f)); };
    const auto padded = [](std::string text) {
        return text + std::string(10 - std::min<std::size_t>(10, text.size()), ' ');
    };
    std::vector<std::string> expected = {
        "A0 at 8000 samples a second (Timer1 starting each conversion), 256 at a time; octave bands in Hz:"};
    std::string labels = padded("DC") + padded(hertz(1));
    for (unsigned first = 2; first < 128; first *= 2) {
        const std::string label = hertz(first) + "-" + hertz(2 * first - 1);
        labels += first == 64 ? label : padded(label);
    }
    expected.push_back(labels);
    for (const int period : {40, 20, 10, 6}) {
        std::vector<std::int16_t> x(256);
        const int step = 60000 / period;
        for (int n = 0; n < 256; ++n) {
            const int t = n % period;
            const int half = period / 2;
            x[n] = static_cast<std::int16_t>(t < half ? -15000 + step * t : 15000 - step * (t - half));
        }
        q15::apply_window(x.data(), tables.windows[0].data(), 256);
        std::vector<q15::complex16> bins(129);
        q15::real_forward(x.data(), tables.view(), bins.data());
        std::uint8_t levels[8] = {};
        q15::octave_levels(bins.data(), 256, levels);
        std::string frame;
        for (int band = 0; band < 8; ++band) {
            const std::string bar(std::clamp((levels[band] - 64) / 16, 0, 9), '#');
            frame += band == 7 ? bar : padded(bar);
        }
        expected.push_back(frame);
    }
    EXPECT_EQ(lines, expected) << simulated.err;
}

// Peak in the simulator, its ADC fed a tone evaluated at each conversion's
// instant (adc-feed): every frame's line gives the tone's frequency within
// 0.02 bin and its level within a decibel (1.5 V peak on 2.5 V is
// -4.4 dBFS), every conversion's result is read once, and a tone low enough
// that the ADC's offset would swamp it is found as well, the mean removed.
struct fed_tone_case {
    const char* name;
    int chip;
    int n;
    double hertz;
};

const fed_tone_case fed_tones[] = {
    {"ToneBetweenBinsOnTheUno", 328, 256, 1171.3},
    {"LowToneOnTheSameOffset", 328, 256, 101.7},
    {"ToneOnTheAtmega168AtN128", 168, 128, 2222.2},
};

void PrintTo(const fed_tone_case& c, std::ostream* out) { *out << c.name; }

class ArduinoPeak : public testing::TestWithParam<fed_tone_case> {};

TEST_P(ArduinoPeak, PrintsTheFedTonesFrequencyAndLevelEveryFrame) {
    FFT_TABLES_SKIP_WITHOUT_ARDUINO();
    FFT_TABLES_SKIP_WITHOUT(FFT_TABLES_ADC_FEED, "libsimavr (libsimavr-dev)");
    const fed_tone_case& c = GetParam();
    scratch_directory dir;
    const fs::path unpacked = dir / "example";
    fs::create_directory(unpacked);
    fs::copy(installed_library(unpacked) / "FftTables" / "examples" / "Peak", dir / "Peak");
    const auto built = arduino_build(dir / "Peak" / "Peak.ino", c.chip, dir / "build");
    ASSERT_EQ(built.status, 0) << built.out << built.err;
    const int frames = 4;
    const auto fed = run_program(FFT_TABLES_ADC_FEED,
                                 {mcu(c.chip), (dir / "build" / "Peak.ino.elf").string(), "0", std::to_string(c.hertz),
                                  "2500", "1500", std::to_string(frames)},
                                 dir.path());
    ASSERT_EQ(fed.status, 0) << fed.out << fed.err;
    std::istringstream lines(fed.out);
    const double bin = 8000.0 / c.n;
    for (int frame = 0; frame < frames; ++frame) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line)) << fed.out;
        double hertz = 0;
        double dbfs = 0;
        char unit[4] = {};
        char level_unit[5] = {};
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf %3s %lf %4s", &hertz, unit, &dbfs, level_unit), 4) << line;
        EXPECT_EQ(std::string(unit), "Hz") << line;
        EXPECT_EQ(std::string(level_unit), "dBFS") << line;
        EXPECT_LE(std::abs(hertz - c.hertz), 0.02 * bin) << line;
        EXPECT_NEAR(dbfs, 20 * std::log10(1500.0 / 2500.0), 1.0) << line;
        EXPECT_EQ(line.find("(DC)"), std::string::npos) << line;
    }
    std::string rest;
    unsigned long conversions = 0;
    unsigned long reads = 0;
    ASSERT_TRUE(std::getline(lines, rest)) << fed.out;
    ASSERT_EQ(std::sscanf(rest.c_str(), "conversions %lu reads %lu", &conversions, &reads), 2) << rest;
    EXPECT_GE(conversions, static_cast<unsigned long>(frames * c.n));
    // The last conversion may still be running when the last line ends.
    EXPECT_TRUE(reads == conversions || reads + 1 == conversions) << rest;
}

INSTANTIATE_TEST_SUITE_P(Tones, ArduinoPeak, testing::ValuesIn(fed_tones),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fft_tables
