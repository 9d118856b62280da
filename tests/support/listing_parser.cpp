/*
 * Parses a listing strictly, table by table: a header line, rows of one directive, then an
 * optional terminator. One offset moves through the text, and the first departure from the layout
 * ends the parse with the reason and that offset. A row is either complete, with a line end, or
 * left open after a comma, which is allowed only as the last row of its table.
 */
#include "support/listing_parser.hpp"

#include <string_view>

namespace fft_tables::support {

namespace {

bool starts_with(std::string_view text, std::size_t at, std::string_view prefix) {
    return text.compare(at, prefix.size(), prefix) == 0;
}

}  // namespace

parsed_listing parse_listing(const std::string& text, std::size_t width) {
    parsed_listing result;
    const std::string_view all(text);
    std::size_t at = 0;
    // Captures by reference, so the message gives the offset at the time of failure. The result
    // keeps the tables finished before it, not the one being read.
    const auto fail = [&result, &at](const std::string& why) {
        result.error = why + " at byte " + std::to_string(at);
        return result;
    };
    while (at < all.size()) {
        if (!starts_with(all, at, "\t;")) {
            return fail("expected a header");
        }
        const std::size_t header_end = all.find('\n', at);
        if (header_end == std::string_view::npos) {
            return fail("header without a line end");
        }
        parsed_table table;
        table.header = std::string(all.substr(at, header_end - at));
        at = header_end + 1;
        bool row_left_open = false;
        while (starts_with(all, at, "\t.dw\t") || starts_with(all, at, "\t.db\t")) {
            if (row_left_open) {
                return fail("a short row before the last");
            }
            const std::string directive(all.substr(at, 5));
            if (table.directive.empty()) {
                table.directive = directive;
            } else if (table.directive != directive) {
                return fail("directive changes within a table");
            }
            at += 5;
            // A tab also ends a row, because an open row has no line end and runs straight into
            // the terminator or the next header.
            const std::size_t row_end = std::min(all.find_first_of("\t\n", at), all.size());
            const std::string_view row = all.substr(at, row_end - at);
            const bool complete = row_end < all.size() && all[row_end] == '\n';
            std::size_t count = 0;
            std::size_t item_start = 0;
            for (std::size_t i = 0; i <= row.size(); ++i) {
                if (i == row.size() || row[i] == ',') {
                    // In an open row the piece after the last comma must be empty and is not an
                    // item: "1,2," holds two items. In a complete row the last piece is an item,
                    // so "1,2" holds two as well.
                    if (i == row.size() && !complete) {
                        if (item_start != i) {
                            return fail("a short row that does not end in a comma");
                        }
                        break;
                    }
                    table.items.emplace_back(row.substr(item_start, i - item_start));
                    ++count;
                    item_start = i + 1;
                }
            }
            // A complete row needs exactly width items and an open one fewer. At width 8, eight
            // items ending in a comma are refused.
            if (complete ? count != width : count >= width) {
                return fail("a row of " + std::to_string(count) + " items");
            }
            ++table.rows;
            table.widest_row = std::max(table.widest_row, count);
            row_left_open = !complete;
            at = complete ? row_end + 1 : row_end;
        }
        // Without a terminator the table is still kept, with terminated left as it was, and the
        // outer loop then requires a header or the end of the text.
        if (starts_with(all, at, "\t\n\n")) {
            table.terminated = true;
            at += 3;
        }
        result.tables.push_back(std::move(table));
    }
    return result;
}

std::vector<std::int32_t> integers(const std::vector<std::string>& items) {
    std::vector<std::int32_t> values;
    values.reserve(items.size());
    for (const auto& item : items) {
        // std::stol reads decimal and throws if an item does not start with a number, so a
        // malformed item is not silently turned into zero.
        values.push_back(static_cast<std::int32_t>(std::stol(item)));
    }
    return values;
}

}  // namespace fft_tables::support
