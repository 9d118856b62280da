// The reader of the table files takes what the program writes and refuses,
// with a reason and a line, anything it could not have written.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "tables/table_reader.hpp"

namespace fft_tables {
namespace {

// The program's files for N = 4, as the exact-file tests pin them down.
const std::string bitrev4 =
    "\t;Bit reversion for N=4, word constants\n\t.dw\t0,2,1,3,\t\n\n"
    "\t;Bit reversion for N=4, word constants *4\n\t.dw\t0*4,2*4,1*4,3*4,\t\n\n"
    "\t;Bit reversion for N=4, byte constants\n\t.db\t0,2,1,3,\t\n\n"
    "\t;Bit reversion for N=4, byte constants *4\n\t.db\t0*4,2*4,1*4,3*4,\t\n\n";
// Two sine and cosine pairs, for w = 0 and pi/2. Four numbers do not fill a row, so the text ends
// in a comma with no line end, and each number is padded to six characters.
const std::string sincos4 =
    "\t;sin(w), cos(w) values for w=<0,pi) for N=4 [fx 1.15]\n\t.dw\t     0, 32767, 32767,     0,";
// The pairs for w = 0, pi/4, pi/2 and 3pi/4 fill a row of eight, which ends in a line end and no
// comma. The last cosine is negative and still six characters wide.
const std::string sincos8 =
    "\t;sin(w), cos(w) values for w=<0,pi) for N=8 [fx 1.15]\n"
    "\t.dw\t     0, 32767, 23169, 23169, 32767,     0, 23169,-23169\n";

// Changes only the first occurrence, so a pattern that recurs in the text damages the earliest
// table that holds it.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // Calling replace at npos would throw, and the case table below is built before main, where
    // nothing could catch it.
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The same text as Windows writes it.
std::string with_crlf(const std::string& text) {
    // The input must hold bare line feeds: an existing "\r\n" would come out as "\r\r\n".
    std::string out;
    for (const char c : text) {
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    }
    return out;
}

TEST(TableReader, TakesTheProgramsFilesWithEitherLineEnd) {
    for (const std::string& text : {bitrev4, with_crlf(bitrev4)}) {
        const table_file_reading file = read_table_file(text, table_file_formats[0]);
        ASSERT_EQ(file.error, "");
        EXPECT_EQ(file.n, 4);
        // Stops the test here if tables are missing, since the next lines index the second one.
        ASSERT_EQ(file.tables.size(), 4u);
        EXPECT_EQ(file.tables[1].header, "\t;Bit reversion for N=4, word constants *4");
        // The numbers are the factors as written before "*4", not the products: 2*4 is read as 2.
        EXPECT_EQ(file.tables[1].numbers, (std::vector<std::int32_t>{0, 2, 1, 3}));
    }
    const table_file_reading pairs = read_table_file(sincos8, table_file_formats[1]);
    ASSERT_EQ(pairs.error, "");
    EXPECT_EQ(pairs.tables[0].numbers, (std::vector<std::int32_t>{0, 32767, 23169, 23169, 32767, 0, 23169, -23169}));
}

struct refusal_case {
    const char* name;
    std::size_t file;  // in table_file_formats
    // A good file with one thing changed, so that a single rule is broken.
    std::string text;
    const char* reason;  // the start of the error
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of its
// raw bytes.
void PrintTo(const refusal_case& c, std::ostream* out) { *out << c.name; }

const refusal_case refusal_cases[] = {
    {"Empty", 1, "", "sincos.txt, line 1: expected the header"},
    {"SizeNotAPowerOfTwo", 1, replaced(sincos4, "N=4", "N=12"), "sincos.txt, line 1: N=12 is not a power of two"},
    {"SizeOfOne", 1, replaced(sincos4, "N=4", "N=1"), "sincos.txt, line 1: N=1 is not a power of two"},
    {"SizeAboveTheRange", 1, replaced(sincos4, "N=4", "N=2097152"), "sincos.txt, line 1: N=2097152 is not"},
    {"SizeWithALeadingZero", 1, replaced(sincos4, "N=4", "N=04"), "sincos.txt, line 1: expected the header"},
    {"SecondTableOfAnotherSize", 0, replaced(bitrev4, "N=4, byte constants\n", "N=8, byte constants\n"),
     "bitrev.txt, line 7: a table of N=8 in a file of N=4"},
    {"ByteTableMissing", 0, bitrev4.substr(0, bitrev4.find("\t;Bit reversion for N=4, byte constants *4")),
     "bitrev.txt, line 10: expected the header \"\\t;Bit reversion for N=%d, byte constants *4\""},
    {"TerminatorMissing", 0, replaced(bitrev4, "3,\t\n\n\t;", "3,\t;"), "bitrev.txt, line 2: the table's terminator"},
    {"TextAfterTheLastTable", 1, sincos4 + "\n", "sincos.txt, line 2: text follows the last table"},
    {"ShortRowWithoutItsComma", 1, sincos4.substr(0, sincos4.size() - 1), "sincos.txt, line 2: expected a comma"},
    {"FullRowWithACommaAtTheEnd", 1, replaced(sincos8, "-23169\n", "-23169,\n"),
     "sincos.txt, line 2: a full row does not end there"},
    {"FieldTooNarrow", 1, replaced(sincos4, "     0, 32767", "    0, 32767"), "sincos.txt, line 2: item 0 is not"},
    {"FieldTooWide", 1, replaced(sincos4, "     0, 32767", "      0, 32767"), "sincos.txt, line 2: item 0 is not"},
    {"MinusZero", 1, replaced(sincos4, "     0, 32767", "    -0, 32767"), "sincos.txt, line 2: item 0 is not"},
    {"BeyondTheRange", 1, replaced(sincos4, " 32767, 32767", " 32768, 32767"), "sincos.txt, line 2: item 0 is not"},
    {"TimesFourMissing", 0, replaced(bitrev4, "0*4,2*4", "0*4,2"), "bitrev.txt, line 5: item 1 is not"},
    {"NotTheBitReversal", 0, replaced(bitrev4, "0,2,1,3", "0,1,2,3"), "bitrev.txt, line 2: item 1 is not the bit"},
    {"ByteDirectiveForWords", 0, replaced(bitrev4, "\t.dw\t0,2", "\t.db\t0,2"),
     "bitrev.txt, line 2: expected a row opening with \"\\t.dw\\t\""},
    {"MixedLineEnds", 1, replaced(sincos8, "]\n", "]\r\n"), "sincos.txt: line ends are neither"},
    {"LoneCarriageReturn", 1, replaced(sincos4, "]\n", "]\r"), "sincos.txt: line ends are neither"},
};

class TableReaderRefuses : public testing::TestWithParam<refusal_case> {};

TEST_P(TableReaderRefuses, WithTheReasonAndTheLine) {
    const refusal_case& c = GetParam();
    const table_file_reading file = read_table_file(c.text, table_file_formats[c.file]);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test
    // and a reason may stop before the message's end.
    EXPECT_EQ(file.error.rfind(c.reason, 0), 0u) << file.error;
    // A refusal hands over nothing, even where earlier tables were good, as the first three are in
    // ByteTableMissing.
    EXPECT_TRUE(file.tables.empty());
}

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, TableReaderRefuses, testing::ValuesIn(refusal_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fft_tables
