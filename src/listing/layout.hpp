// The layout every table of every output file shares, as the listing writer
// lays it out and a reader of the files must find it: a header comment, data
// rows that each open with a directive and hold a fixed number of items, and
// an optional terminator.
//
// Every item is followed by a comma, but the last of a full row, where the
// line end stands instead: a short last row ends in a comma and no line end.
#pragma once

#include <cstddef>
#include <string_view>

namespace fft_tables {

// The row openings: 16-bit words and bytes.
inline constexpr std::string_view word_directive = "\t.dw\t";
inline constexpr std::string_view byte_directive = "\t.db\t";

// A line holding a single TAB, then an empty line.
inline constexpr std::string_view terminator = "\t\n\n";

// What a generator says of one of its tables; the writer lays it out.
struct table_layout {
    const char* header;  // a "\t;" comment line; takes N through its one "%d"
    std::string_view directive;
    std::size_t width;  // items per data row
    bool terminated;    // followed by the terminator
};

}  // namespace fft_tables
