// Reads a listing file back into its tables, checking the layout on the way:
// a header comment, rows that open with a directive and hold `width` items,
// a short last row that ends in a comma, and the terminator.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace fft_tables::support {

struct parsed_table {
    std::string header;     // without its line end
    std::string directive;  // "\t.dw\t" or "\t.db\t"
    std::vector<std::string> items;
    std::size_t rows = 0;
    std::size_t widest_row = 0;
    bool terminated = false;
};

struct parsed_listing {
    std::vector<parsed_table> tables;
    std::string error;  // empty when the layout held throughout
};

// `text` uses "\n" line ends; `width` is the row width of every table.
parsed_listing parse_listing(const std::string& text, std::size_t width);

std::vector<std::int32_t> integers(const std::vector<std::string>& items);

}  // namespace fft_tables::support
