/*
 * Writes assembler listings to scratch directories, closes them, reads the files back and compares
 * their exact text. Expected text is spelled with plain newlines and converted to the platform's
 * line ends before the comparison. One group fixes the row layout, and another holds the
 * row-at-a-time writer to an item-at-a-time one, comparing their files directly. The rest cover
 * several tables in one file, replacement of an old file, text beyond the buffer, and failures to
 * open or write.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "listing/listing.hpp"
#include "support/failing_file_system.hpp"
#include "support/item_writer.hpp"
#include "support/line_ends.hpp"
#include "support/scratch.hpp"

namespace fft_tables {
namespace {

using support::read_file;
using support::scratch_directory;
using support::with_platform_line_ends;
using support::write_item;

// Writes one table of the given items and returns the file's contents.
std::string listing_of(const table_layout& layout, int n, const std::vector<std::string>& items) {
    scratch_directory dir;
    const std::string name = (dir / "table.txt").string();
    auto file = open_listing(name.c_str());
    EXPECT_TRUE(file.has_value());
    EXPECT_TRUE(write_table(*file, layout, n, items.size(),
                            [&items](char* out, std::size_t i) { return detail::append(out, items[i]); }));
    // Closing comes before reading because text may still be in the listing's buffer until then.
    EXPECT_TRUE(close_listing(*file));
    return read_file(dir / "table.txt");
}

std::vector<std::string> numbers(std::initializer_list<int> values) {
    std::vector<std::string> items;
    for (int v : values) {
        items.push_back(std::to_string(v));
    }
    return items;
}

struct layout_case {
    const char* name;
    table_layout layout;
    std::vector<std::string> items;
    std::string expected;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name; without
// it a failure would show the struct as raw bytes.
void PrintTo(const layout_case& c, std::ostream* out) { *out << c.name; }

class ListingLayout : public testing::TestWithParam<layout_case> {};

TEST_P(ListingLayout, WritesExactText) {
    const auto& c = GetParam();
    // N is 8 in each case, whatever the number of items: it shows up in the header, while the
    // items alone decide the rows.
    EXPECT_EQ(listing_of(c.layout, 8, c.items), with_platform_line_ends(c.expected));
}

// The number is the items per row, and the flag says whether the table ends with the terminator, a
// tab and two line ends.
const table_layout words8{"\t;Table for N=%d\n", word_directive, 8, true};
const table_layout bytes8{"\t;Table for N=%d\n", byte_directive, 8, true};
const table_layout pairs4{"\t;Pairs for N=%d\n", word_directive, 4, false};

// A full row ends its line without a comma; a short one keeps its trailing comma and leaves the
// line open. Nine items at eight a row therefore give one complete line, then "9," with the
// terminator's tab on the same line. Without a terminator a short row ends the file right after
// its comma, and a table of no items is just header and terminator.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListingLayout,
    testing::Values(layout_case{"full_row", words8, numbers({0, 4, 2, 6, 1, 5, 3, 7}),
                                "\t;Table for N=8\n\t.dw\t0,4,2,6,1,5,3,7\n\t\n\n"},
                    layout_case{"short_row_ends_in_comma", words8, numbers({0, 2, 1, 3}),
                                "\t;Table for N=8\n\t.dw\t0,2,1,3,\t\n\n"},
                    layout_case{"two_rows", bytes8, numbers({0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15}),
                                "\t;Table for N=8\n\t.db\t0,8,4,12,2,10,6,14\n\t.db\t1,9,5,13,3,11,7,15\n\t\n\n"},
                    layout_case{"full_row_then_short_row", words8, numbers({1, 2, 3, 4, 5, 6, 7, 8, 9}),
                                "\t;Table for N=8\n\t.dw\t1,2,3,4,5,6,7,8\n\t.dw\t9,\t\n\n"},
                    layout_case{"single_item", words8, numbers({0}), "\t;Table for N=8\n\t.dw\t0,\t\n\n"},
                    layout_case{"no_items", words8, {}, "\t;Table for N=8\n\t\n\n"},
                    layout_case{
                        "unterminated_full_row", pairs4, {"a", "b", "c", "d"}, "\t;Pairs for N=8\n\t.dw\ta,b,c,d\n"},
                    layout_case{"unterminated_short_row", pairs4, {"  a", "  b"}, "\t;Pairs for N=8\n\t.dw\t  a,  b,"}),
    [](const auto& info) { return std::string(info.param.name); });

// write_table lays out a row at a time, write_item an item at a time; the two
// must never differ, for any count and any row width.
TEST(ListingLayoutRule, TableAndItemByItemWritingAgree) {
    // Counts from 0 to 20 cover the empty table, exact multiples of the width and short last rows.
    // Even counts are terminated and odd ones are not, so width 3 gives full last rows of both
    // kinds: 3 items without a terminator, 6 with one.
    for (const std::size_t width : {std::size_t{3}, std::size_t{4}, std::size_t{8}}) {
        for (std::size_t count = 0; count <= 20; ++count) {
            scratch_directory dir;
            const std::string by_table = (dir / "table.txt").string();
            const std::string by_item = (dir / "items.txt").string();
            const table_layout layout{"\t;N=%d\n", byte_directive, width, count % 2 == 0};
            // Yields 0, 7, 14 and so on up to 98, then 5 for i = 15, so one-digit and two-digit
            // items mix and a row's length cannot be taken from its item count.
            const auto text = [](std::size_t i) { return std::to_string(i * 7 % 100); };
            auto table = open_listing(by_table.c_str());
            ASSERT_TRUE(table);
            ASSERT_TRUE(write_table(*table, layout, 16, count,
                                    [&text](char* out, std::size_t i) { return detail::append(out, text(i)); }));
            ASSERT_TRUE(close_listing(*table));
            auto items = open_listing(by_item.c_str());
            ASSERT_TRUE(items);
            // By hand the order is header, items by rising index from 0, then the terminator if
            // the layout asks for it; write_item gets the index and the width to place the row
            // breaks.
            ASSERT_TRUE(write_header(*items, layout.header, 16));
            for (std::size_t i = 0; i < count; ++i) {
                ASSERT_TRUE(write_item(*items, i, width, layout.directive, text(i)));
            }
            if (layout.terminated) {
                ASSERT_TRUE(write_terminator(*items));
            }
            ASSERT_TRUE(close_listing(*items));
            EXPECT_EQ(read_file(by_table), read_file(by_item)) << count << " items, " << width << " a row";
        }
    }
}

TEST(ListingFile, SeveralTablesFollowEachOther) {
    scratch_directory dir;
    const std::string name = (dir / "t.txt").string();
    auto file = open_listing(name.c_str());
    ASSERT_TRUE(file);
    const auto item = [](char* out, std::size_t i) { return detail::append(out, i == 0 ? "0" : "1"); };
    ASSERT_TRUE(write_table(*file, {"\t;A N=%d\n", word_directive, 8, true}, 2, 2, item));
    ASSERT_TRUE(write_table(*file, {"\t;B N=%d\n", byte_directive, 8, true}, 2, 2, item));
    ASSERT_TRUE(close_listing(*file));
    EXPECT_EQ(read_file(dir / "t.txt"),
              with_platform_line_ends("\t;A N=2\n\t.dw\t0,1,\t\n\n\t;B N=2\n\t.db\t0,1,\t\n\n"));
}

TEST(ListingFile, ReplacesAnExistingFile) {
    scratch_directory dir;
    // The old file is far longer than the new text, so any of it left behind would show after the
    // terminator.
    support::write_file(dir / "t.txt", std::string(100000, 'x'));
    const std::string name = (dir / "t.txt").string();
    auto file = open_listing(name.c_str());
    ASSERT_TRUE(file);
    ASSERT_TRUE(write_terminator(*file));
    ASSERT_TRUE(close_listing(*file));
    EXPECT_EQ(read_file(dir / "t.txt"), with_platform_line_ends("\t\n\n"));
}

TEST(ListingFile, TextLongerThanTheBufferArrivesWhole) {
    std::vector<std::string> items;
    std::string expected = "\t;Table for N=8\n";
    // With its separator an item takes two to four characters, and each row adds five for its
    // directive, so the text grows with the buffer's capacity if that is changed.
    for (std::size_t i = 0; i < 3 * listing_file::capacity / 8; ++i) {
        items.push_back(std::to_string(i % 1000));
        // Items 0, 8, 16 open a row and items 7, 15, 23 end one. A short last row keeps its comma,
        // so the expected text holds even when the count is no multiple of eight.
        expected += (i % 8 == 0 ? "\t.dw\t" : "") + items.back() + (i % 8 == 7 ? "\n" : ",");
    }
    expected += "\t\n\n";
    EXPECT_EQ(listing_of(words8, 8, items), with_platform_line_ends(expected));
}

TEST(ListingFailure, NameTakenByADirectoryCannotBeOpened) {
    scratch_directory dir;
    std::filesystem::create_directory(dir / "t.txt");
    const std::string name = (dir / "t.txt").string();
    EXPECT_FALSE(open_listing(name.c_str()).has_value());
    EXPECT_TRUE(std::filesystem::is_directory(dir / "t.txt"));
}

// A failed write is seen when it happens, not only at the close, and a
// failed listing stays failed; the file it would have replaced is untouched.
TEST(ListingFailure, FailedWriteIsReportedByWritesOrClose) {
    // One item may stay in the buffer, so its failure need not show before the close. As many
    // items as the buffer has characters, at six characters each with the separator, overflow it
    // and force a write inside the loop.
    for (const std::size_t count : {std::size_t{1}, listing_file::capacity}) {
        scratch_directory dir;
        support::write_file(dir / "t.txt", "old");
        const support::failing_file_system fault("t.txt", support::failing_call::write, 1);
        const std::string name = (dir / "t.txt").string();
        auto file = open_listing(name.c_str(), fault.calls());
        ASSERT_TRUE(file);
        bool written = write_header(*file, "\t;N=%d\n", 8);
        for (std::size_t i = 0; written && i < count; ++i) {
            written = write_item(*file, i, 8, word_directive, "12345");
        }
        if (count > 1) {
            EXPECT_FALSE(written) << "a full buffer is written, and the failure seen, before the close";
        }
        // The close must report failure even when an earlier write already did, and the same
        // object must go on refusing writes after it.
        EXPECT_FALSE(close_listing(*file)) << count << " items";
        EXPECT_FALSE(write_terminator(*file)) << "a failed listing stays failed";
        EXPECT_EQ(read_file(dir / "t.txt"), "old");
    }
}

}  // namespace
}  // namespace fft_tables
