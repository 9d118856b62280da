// The built program, run as a user runs it, in a directory of its own.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "support/argument_cases.hpp"
#include "support/bit_by_bit.hpp"
#include "support/generated_tables.hpp"
#include "support/golden.hpp"
#include "support/line_ends.hpp"
#include "support/messages.hpp"
#include "support/process.hpp"
#include "support/scratch.hpp"
#include "tables/table_reader.hpp"

namespace fft_tables {
namespace {

using support::fnv1a;
using support::golden;
using support::golden_digests;
using support::read_file;
using support::run_program;
using support::scratch_directory;
using support::with_platform_line_ends;
using support::without_platform_line_ends;

namespace fs = std::filesystem;

using support::file_names;

// ---------------------------------------------------------------- arguments

class ProgramArguments : public testing::TestWithParam<support::argument_case> {};

// Each case gets an empty directory, so whether the three files exist afterwards depends on this
// run alone. They must exist exactly when the expected status is 0: a refused argument may not
// leave even one of them. The message is expected on standard output, and standard error stays
// empty in both outcomes.
TEST_P(ProgramArguments, OneMessageAndTheStatus) {
    const auto& c = GetParam();
    scratch_directory dir;
    const auto run = run_program(c.arguments, dir.path());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, with_platform_line_ends(c.message));
    EXPECT_EQ(run.err, "");
    const bool written = c.status == 0;
    for (const char* name : file_names) {
        EXPECT_EQ(fs::exists(dir / name), written) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramArguments, testing::ValuesIn(support::argument_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Written with plain line ends, so a comparison with captured output goes through
// with_platform_line_ends. The one below that does without it is not compiled on Windows.
constexpr const char* done = support::done_message;

// 4294967312 is 2^32 + 16, so equal files mean that only the low 32 bits of the number count. Both
// runs are on the same platform, so the files are compared as they are, without converting line
// ends.
TEST(ProgramArgumentsWrap, TwoToThe32Plus16WritesTheTablesFor16) {
    scratch_directory wrapped;
    scratch_directory plain;
    ASSERT_EQ(run_program({"4294967312"}, wrapped.path()).status, 0);
    ASSERT_EQ(run_program({"16"}, plain.path()).status, 0);
    for (const char* name : file_names) {
        EXPECT_EQ(read_file(wrapped / name), read_file(plain / name)) << name;
    }
}

// At most 32,767 characters past the white space are read; whatever follows
// is ignored. The 32,767 characters 0...0169 read as 169, and the 32,768
// characters 0...0169 as their first 32,767, 0...016: the tables for 16.
TEST(ProgramArgumentsLimit, TheCharactersPast32767AreIgnored) {
#ifdef _WIN32
    GTEST_SKIP() << "a Windows command line holds at most 32,767 characters in all";
#else
    // 169 serves because both readings can be told apart: whole, it is no power of two and gives
    // status 3, while without its last digit it is 16, which is accepted. Here 32,764 zeros and
    // three digits make exactly 32,767 characters, so the 9 still counts.
    scratch_directory dir;
    const auto read = run_program({std::string(32764, '0') + "169"}, dir.path());
    EXPECT_EQ(read.status, 3);
    EXPECT_EQ(read.out, support::power_message);
    scratch_directory cut;
    scratch_directory plain;
    // One zero more makes 32,768 characters and pushes the 9 past the limit. Status 0 alone would
    // not show which size was read, so the files are also compared with those of a plain 16.
    const auto past = run_program({std::string(32765, '0') + "169"}, cut.path());
    EXPECT_EQ(past.status, 0);
    EXPECT_EQ(past.out, done);
    ASSERT_EQ(run_program({"16"}, plain.path()).status, 0);
    for (const char* name : file_names) {
        EXPECT_EQ(read_file(cut / name), read_file(plain / name)) << name;
    }
#endif
}

// ---------------------------------------------------------------- exact files

struct exact_case {
    int n;
    // The three texts are whole files with plain line ends; the test converts them to the
    // platform's before it compares.
    std::string bitrev;
    std::string sincos;
    std::string windows;
};

// GoogleTest finds this by argument-dependent lookup and shows the size in its messages instead of
// the bytes of the struct.
void PrintTo(const exact_case& c, std::ostream* out) { *out << c.n; }

class ProgramExactFiles : public testing::TestWithParam<exact_case> {};

// The status is asserted first, so a failed run ends the test before any missing file is read and
// compared.
TEST_P(ProgramExactFiles, ByteForByte) {
    const auto& c = GetParam();
    scratch_directory dir;
    const auto run = run_program({std::to_string(c.n)}, dir.path());
    ASSERT_EQ(run.status, 0);
    EXPECT_EQ(run.out, with_platform_line_ends(done));
    EXPECT_EQ(read_file(dir / "bitrev.txt"), with_platform_line_ends(c.bitrev));
    EXPECT_EQ(read_file(dir / "sincos.txt"), with_platform_line_ends(c.sincos));
    EXPECT_EQ(read_file(dir / "windows.txt"), with_platform_line_ends(c.windows));
}

// Rows are given with their own ending: a line end, or a comma for a short row.
std::string data_rows(const std::string& directive, const std::vector<std::string>& rows) {
    // Nothing is added after a row. A short row such as "0,1," ends in its comma, and the text
    // that closes the table then follows on the same line; a full row brings its own line end, so
    // the closing tab gets a line to itself.
    std::string text;
    for (const auto& row : rows) {
        text += directive + row;
    }
    return text;
}

std::string four_bitrev_tables(int n, const std::vector<std::string>& rows,
                               const std::vector<std::string>& rows_times_four) {
    // The word and byte tables list the same numbers and differ only in directive and heading, so
    // two sets of rows serve all four. This holds for n up to 64 only: check_bitrev expects three
    // tables up to 256 and two above that.
    const std::string head = "\t;Bit reversion for N=" + std::to_string(n);
    return head + ", word constants\n" + data_rows("\t.dw\t", rows) + "\t\n\n" +                //
           head + ", word constants *4\n" + data_rows("\t.dw\t", rows_times_four) + "\t\n\n" +  //
           head + ", byte constants\n" + data_rows("\t.db\t", rows) + "\t\n\n" +                //
           head + ", byte constants *4\n" + data_rows("\t.db\t", rows_times_four) + "\t\n\n";
}

std::string windows_file(int n, const std::string& hanning, const std::string& hamming, const std::string& blackman) {
    // The windows come in a fixed order, and each closes with a tab, a line end and an empty line,
    // as the bit reversion tables do. The size appears only in the headings.
    const std::string size = std::to_string(n);
    return "\t;Hanning window for N=" + size + " [fx 1.15]\n" + hanning + "\t\n\n" +  //
           "\t;Hamming window for N=" + size + " [fx 1.15]\n" + hamming + "\t\n\n" +  //
           "\t;Blackman window for N=" + size + " [fx 1.15]\n" + blackman + "\t\n\n";
}

// It stops at "N=" so that each case adds its size and rows. Unlike the other two files, this one
// has no closing tab and empty line: for N = 2 it ends right after the last comma.
const std::string sincos_header = "\t;sin(w), cos(w) values for w=<0,pi) for N=";

// A row holds eight numbers, so 2 and 4 cover a row cut short, 8 exactly one full row and 16 a
// second one. The fixed-point numbers are padded to six characters, which leaves no space before
// -23169, while the bit reversion numbers are not padded. Values are truncated: for N = 8 the sine
// of pi/4 scales to 23169.8 and prints as 23169.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ProgramExactFiles,
    testing::Values(
        exact_case{2, four_bitrev_tables(2, {"0,1,"}, {"0*4,1*4,"}),
                   sincos_header + "2 [fx 1.15]\n\t.dw\t     0, 32767,",
                   windows_file(2, "\t.dw\t     0, 32767,", "\t.dw\t  2621, 32767,", "\t.dw\t     0, 32766,")},
        exact_case{4, four_bitrev_tables(4, {"0,2,1,3,"}, {"0*4,2*4,1*4,3*4,"}),
                   sincos_header + "4 [fx 1.15]\n\t.dw\t     0, 32767, 32767,     0,",
                   windows_file(4, "\t.dw\t     0, 16383, 32767, 16383,", "\t.dw\t  2621, 17694, 32767, 17694,",
                                "\t.dw\t     0, 11140, 32766, 11140,")},
        exact_case{8, four_bitrev_tables(8, {"0,4,2,6,1,5,3,7\n"}, {"0*4,4*4,2*4,6*4,1*4,5*4,3*4,7*4\n"}),
                   sincos_header + "8 [fx 1.15]\n\t.dw\t     0, 32767, 23169, 23169, 32767,     0, 23169,-23169\n",
                   windows_file(8, "\t.dw\t     0,  4798, 16383, 27968, 32767, 27968, 16383,  4798\n",
                                "\t.dw\t  2621,  7036, 17694, 28352, 32767, 28352, 17694,  7036\n",
                                "\t.dw\t     0,  2177, 11140, 25347, 32766, 25347, 11140,  2177\n")},
        exact_case{16,
                   four_bitrev_tables(16, {"0,8,4,12,2,10,6,14\n", "1,9,5,13,3,11,7,15\n"},
                                      {"0*4,8*4,4*4,12*4,2*4,10*4,6*4,14*4\n", "1*4,9*4,5*4,13*4,3*4,11*4,7*4,15*4\n"}),
                   sincos_header + "16 [fx 1.15]\n"
                                   "\t.dw\t     0, 32767, 12539, 30272, 23169, 23169, 30272, 12539\n"
                                   "\t.dw\t 32767,     0, 30272,-12539, 23169,-23169, 12539,-30272\n",
                   windows_file(16,
                                "\t.dw\t     0,  1247,  4798, 10113, 16383, 22653, 27968, 31519\n"
                                "\t.dw\t 32767, 31519, 27968, 22653, 16383, 10113,  4798,  1247\n",
                                "\t.dw\t  2621,  3768,  7036, 11926, 17694, 23462, 28352, 31619\n"
                                "\t.dw\t 32767, 31619, 28352, 23462, 17694, 11926,  7036,  3768\n",
                                "\t.dw\t     0,   479,  2177,  5638, 11140, 18178, 25347, 30752\n"
                                "\t.dw\t 32766, 30752, 25347, 18178, 11140,  5638,  2177,   479\n")}),
    [](const auto& info) { return "N" + std::to_string(info.param.n); });

// ---------------------------------------------------------------- every size

void check_bitrev(const std::string& text, std::int32_t n, int bits) {
    // The text must already have plain line ends. A failed ASSERT in these helpers returns from
    // the helper only, so the calling test still goes on to the other files and the digests.
    const auto listing = read_table_file(text, table_file_formats[0]);
    ASSERT_EQ(listing.error, "");
    ASSERT_EQ(listing.n, n);
    // The limits are those of a byte: up to N = 64 the largest item times four is 63*4 = 252, and
    // up to N = 256 the largest item itself is 255. The word tables are there for every size.
    const std::size_t expected_tables = n <= 64 ? 4 : n <= 256 ? 3 : 2;
    ASSERT_EQ(listing.tables.size(), expected_tables);
    const char* const headers[] = {", word constants", ", word constants *4", ", byte constants",
                                   ", byte constants *4"};
    for (std::size_t t = 0; t < expected_tables; ++t) {
        const auto& table = listing.tables[t];
        SCOPED_TRACE(t);
        EXPECT_EQ(table.header, "\t;Bit reversion for N=" + std::to_string(n) + headers[t]);
        // The order is words, words *4, bytes, bytes *4, so the first two tables use the word
        // directive and the odd indices are the ones times four.
        EXPECT_EQ(table.format->layout.directive, t < 2 ? "\t.dw\t" : "\t.db\t");
        EXPECT_EQ(table.format->times_four, t % 2 == 1);
        ASSERT_EQ(table.numbers.size(), static_cast<std::size_t>(n));
        for (std::int32_t i = 0; i < n; ++i) {
            // The expected number is the same in all the tables because the reader gives the
            // number before "*4" and reports the factor through times_four. For N = 8, item 1 is
            // 001 in binary and must read 100, which is 4. ASSERT stops at the first wrong item
            // instead of reporting up to a million.
            ASSERT_EQ(table.numbers[static_cast<std::size_t>(i)],
                      static_cast<std::int32_t>(support::reversed_bit_by_bit(static_cast<std::uint32_t>(i), bits)))
                << "item " << i;
        }
    }
}

void check_sincos(const std::string& text, std::int32_t n) {
    const auto listing = read_table_file(text, table_file_formats[1]);
    ASSERT_EQ(listing.error, "");
    ASSERT_EQ(listing.n, n);
    ASSERT_EQ(listing.tables.size(), 1u);
    const auto& table = listing.tables[0];
    EXPECT_EQ(table.header, "\t;sin(w), cos(w) values for w=<0,pi) for N=" + std::to_string(n) + " [fx 1.15]");
    const std::int32_t half = n / 2;
    ASSERT_EQ(table.numbers.size(), static_cast<std::size_t>(n));
    const auto& values = table.numbers;
    // Sine and cosine alternate, so the n numbers are n/2 pairs: for N = 8, item 3 is at indices 6
    // and 7, with 23169 and -23169.
    const auto sine = [&values](std::int32_t q) { return values[static_cast<std::size_t>(2 * q)]; };
    const auto cosine = [&values](std::int32_t q) { return values[static_cast<std::size_t>(2 * q + 1)]; };
    EXPECT_EQ(sine(0), 0);
    EXPECT_EQ(cosine(0), 32767);
    // The angles q and half - q add up to pi, so the sines are equal and the cosines opposite.
    // Truncation toward zero keeps this exact in print; rounding down would turn -23169.8 into
    // -23170. The loop starts at 1 because the partner of item 0 would be item half, one past the
    // end.
    for (std::int32_t q = 1; q < half; ++q) {
        ASSERT_EQ(sine(q), sine(half - q)) << q;
        ASSERT_EQ(cosine(q), -cosine(half - q)) << q;
    }
    // For N = 2, n / 4 is 0, which is the first item and not a quarter turn, so these checks would
    // fail there.
    if (n >= 4) {
        EXPECT_EQ(sine(n / 4), 32767);
        EXPECT_EQ(cosine(n / 4), 0);
        for (std::int32_t q = 0; q <= n / 4; ++q) {
            ASSERT_EQ(sine(q), cosine(n / 4 - q)) << q;
        }
        // The table stops short of pi, so the cosine never gets to -1. Even at N = 1048576 the
        // last one scales to about -32766.9999994, which truncates to -32766.
        EXPECT_GT(cosine(half - 1), -32767);
    }
}

void check_windows(const std::string& text, std::int32_t n) {
    const auto listing = read_table_file(text, table_file_formats[2]);
    ASSERT_EQ(listing.error, "");
    ASSERT_EQ(listing.n, n);
    ASSERT_EQ(listing.tables.size(), 3u);
    struct expectation {
        const char* name;
        std::int32_t first, quarter, centre, lowest, highest;
    };
    // The numbers are truncated products with 32767: Hamming starts at 0.08, or 2621.36, and
    // Blackman's quarter is 0.34, or 11140.78. Blackman's centre falls just short of 1 in the
    // model's order of operations, so both its centre and its upper bound are 32766.
    const expectation windows[] = {{"Hanning", 0, 16383, 32767, 0, 32767},
                                   {"Hamming", 2621, 17694, 32767, 2621, 32767},
                                   {"Blackman", 0, 11140, 32766, 0, 32766}};
    for (std::size_t t = 0; t < 3; ++t) {
        const auto& table = listing.tables[t];
        const auto& w = windows[t];
        SCOPED_TRACE(w.name);
        EXPECT_EQ(table.header, std::string("\t;") + w.name + " window for N=" + std::to_string(n) + " [fx 1.15]");
        ASSERT_EQ(table.numbers.size(), static_cast<std::size_t>(n));
        const auto& values = table.numbers;
        const auto at = [&values](std::int32_t q) { return values[static_cast<std::size_t>(q)]; };
        EXPECT_EQ(at(0), w.first);
        EXPECT_EQ(at(n / 2), w.centre);
        if (n >= 4) {
            EXPECT_EQ(at(n / 4), w.quarter);
        }
        // Each window is symmetric about its centre n / 2: for N = 8, items 1 and 7 of Hanning are
        // both 4798. Item 0 has no partner, since n - 0 is past the end, and was compared with its
        // exact value above.
        for (std::int32_t q = 1; q < n; ++q) {
            ASSERT_EQ(at(q), at(n - q)) << q;
            ASSERT_GE(at(q), w.lowest) << q;
            ASSERT_LE(at(q), w.highest) << q;
        }
    }
}

class ProgramEverySize : public testing::TestWithParam<int> {};

TEST_P(ProgramEverySize, LayoutValuesAndSymmetries) {
    const int bits = GetParam();
    const std::int32_t n = std::int32_t{1} << bits;
    scratch_directory dir;
    const auto run = run_program({std::to_string(n)}, dir.path());
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.out, with_platform_line_ends(done));
    EXPECT_EQ(run.err, "");
    // Line ends are made plain before parsing and hashing, so one set of digests serves every
    // platform.
    const std::string bitrev = without_platform_line_ends(read_file(dir / "bitrev.txt"));
    const std::string sincos = without_platform_line_ends(read_file(dir / "sincos.txt"));
    const std::string windows = without_platform_line_ends(read_file(dir / "windows.txt"));
    {
        // The trace lasts to the end of its block, so each failure names the file it belongs to.
        SCOPED_TRACE("bitrev.txt");
        check_bitrev(bitrev, n, bits);
    }
    {
        SCOPED_TRACE("sincos.txt");
        check_sincos(sincos, n);
    }
    {
        SCOPED_TRACE("windows.txt");
        check_windows(windows, n);
    }
    // The digests are listed from bits = 1 upward without gaps; the assertion below stops the test
    // if the entry belongs to another size.
    const golden_digests& expected = golden[bits - 1];
    ASSERT_EQ(expected.bits, bits);
    // The digests cover every byte, including spacing and values that the checks above only bound
    // or compare with each other. Those checks in turn tell which item is wrong, which a digest
    // cannot.
    EXPECT_EQ(fnv1a(bitrev), expected.bitrev) << "bitrev.txt";
    EXPECT_EQ(fnv1a(sincos), expected.sincos) << "sincos.txt";
    EXPECT_EQ(fnv1a(windows), expected.windows) << "windows.txt";
}

// The end of Range is excluded, so bits runs from 1 to 20 and N from 2 to 1048576.
INSTANTIATE_TEST_SUITE_P(Sizes, ProgramEverySize, testing::Range(1, 21),
                         [](const auto& info) { return "N" + std::to_string(1 << info.param); });

// The last item, 1048575, has all 20 bits set and so reverses to itself. The last row starts with
// item 1048568, whose three low bits are zero; reversed, they become the three high bits, which
// leaves 2^17 - 1 = 131071.
TEST(ProgramLargestSize, LastBitReversalItemIsItself) {
    scratch_directory dir;
    ASSERT_EQ(run_program({"1048576"}, dir.path()).status, 0);
    const std::string bitrev = without_platform_line_ends(read_file(dir / "bitrev.txt"));
    const std::string second_header = "\t;Bit reversion for N=1048576, word constants *4\n";
    const std::size_t second = bitrev.find(second_header);
    ASSERT_NE(second, std::string::npos);
    const std::string first_end = "\t.dw\t131071,655359,393215,917503,262143,786431,524287,1048575\n\t\n\n";
    // Without this, the unsigned subtraction below could wrap round and substr would throw.
    ASSERT_GE(second, first_end.size());
    EXPECT_EQ(bitrev.substr(second - first_end.size(), first_end.size()), first_end);
    const std::string second_end = "524287*4,1048575*4\n\t\n\n";
    // At this size the words *4 table is the last one, so its end is also the end of the file.
    EXPECT_EQ(bitrev.substr(bitrev.size() - second_end.size()), second_end);
}

// ---------------------------------------------------------------- failures

struct failure_case {
    const char* name;
    std::size_t failing;  // index into file_names
    // The status tells which file failed: 4 plus its index in file_names.
    int status;
    const char* create_message;
};

void PrintTo(const failure_case& c, std::ostream* out) { *out << c.name; }

const failure_case failure_cases[] = {
    {"bitrev", 0, 4, "Error - can't create \"bitrev.txt\" file!\n"},
    {"sincos", 1, 5, "Error - can't create \"sincos.txt\" file!\n"},
    {"windows", 2, 6, "Error - can't create \"windows.txt\" file!\n"},
};

class ProgramFailures : public testing::TestWithParam<failure_case> {
protected:
    // The three files of a successful run, to compare earlier files with.
    static std::vector<std::string> complete_files(const std::string& n) {
        scratch_directory dir;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and so compiles
        // only in functions returning void.
        EXPECT_EQ(run_program({n}, dir.path()).status, 0);
        std::vector<std::string> files;
        for (const char* name : file_names) {
            files.push_back(read_file(dir / name));
        }
        return files;
    }

    // Earlier files complete, the failing one in the state the test made,
    // later ones left as an older run wrote them.
    static void check_files(const scratch_directory& dir, const failure_case& c,
                            const std::vector<std::string>& complete) {
        // The failing file is left out of both loops: its state differs from test to test, and the
        // test checks it itself.
        for (std::size_t i = 0; i < c.failing; ++i) {
            EXPECT_EQ(read_file(dir / file_names[i]), complete[i]) << file_names[i] << " is complete";
        }
        for (std::size_t i = c.failing + 1; i < 3; ++i) {
            EXPECT_EQ(read_file(dir / file_names[i]), "older copy") << file_names[i] << " is untouched";
        }
    }

    static void plant_older_copies(const scratch_directory& dir, const failure_case& c) {
        // Only the files after the failing one get an older copy. The run writes the earlier ones
        // itself before it stops, and the failing name is already taken by the test's obstacle.
        for (std::size_t i = c.failing + 1; i < 3; ++i) {
            support::write_file(dir / file_names[i], "older copy");
        }
    }
};

TEST_P(ProgramFailures, FileThatCannotBeCreated) {
    const auto& c = GetParam();
    // Made in a directory of its own with the same N as the failing run, so that the files written
    // before the failure can be compared byte for byte.
    const auto complete = complete_files("64");
    scratch_directory dir;
    // Root ignores read-only bits; a directory by the file's name stops it too.
    fs::create_directory(dir / file_names[c.failing]);
    plant_older_copies(dir, c);
    const auto run = run_program({"64"}, dir.path());
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, with_platform_line_ends(c.create_message));
    EXPECT_EQ(run.err, "");
    // The obstacle itself must survive: a failed replacement may not remove what stood under the
    // table's name.
    EXPECT_TRUE(fs::is_directory(dir / file_names[c.failing]));
    check_files(dir, c, complete);
}

INSTANTIATE_TEST_SUITE_P(EachFile, ProgramFailures, testing::ValuesIn(failure_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fft_tables
