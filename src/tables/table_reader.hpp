// Reads the three files of fft-tables back into numbers, by the same facts the
// program writes them by (table_formats.hpp): whatever the program could not
// have written is refused, with the reason and the line. Header-only, with no
// dependency beyond the standard library and the two headers it includes, so
// that a program of its own can take it with them.
//
//   std::string text = ...the whole of bitrev.txt...;
//   const fft_tables::table_file_reading bitrev =
//       fft_tables::read_table_file(text, fft_tables::table_file_formats[0]);
//   if (!bitrev.error.empty()) { ...refused... }
//   bitrev.tables[0].numbers  // the word table: rev(i) for i = 0 .. N-1
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tables/bit_reverse.hpp"
#include "tables/table_formats.hpp"

namespace fft_tables {

// One table as read.
struct read_table {
    const table_format* format = nullptr;
    std::string header;                 // its comment line, without the line end
    std::vector<std::int32_t> numbers;  // in order; a sine/cosine item gives two, a "%d*4" item the one before *4
};

// Every `step`-th number of a table from `first` on, as the 16-bit words
// they are: sincos.txt's sines (0, 2) and cosines (1, 2), or a window (0, 1).
inline std::vector<std::int16_t> words_of(const read_table& table, std::size_t first = 0, std::size_t step = 1) {
    std::vector<std::int16_t> words;
    for (std::size_t i = first; i < table.numbers.size(); i += step) {
        words.push_back(static_cast<std::int16_t>(table.numbers[i]));
    }
    return words;
}

// One file as read: every table its format holds for the file's N, in order.
struct table_file_reading {
    std::int32_t n = 0;
    std::vector<read_table> tables;
    std::string error;  // why the text is not such a file; empty when it is
};

namespace table_reader_detail {

class reader {
public:
    reader(std::string_view text, const table_file_format& file) : text_(text), file_(file) {}

    table_file_reading read() {
        table_file_reading result;
        for (std::size_t t = 0; t < file_.count && error_.empty(); ++t) {
            const table_format& format = file_.tables[t];
            if (t > 0 && n_ > format.largest_n) {
                continue;
            }
            read_table table;
            table.format = &format;
            read_header(format, table.header);
            if (error_.empty()) {
                read_rows(format, table.numbers);
            }
            if (error_.empty() && format.layout.terminated && !take(terminator)) {
                fail("the table's terminator (a line holding a TAB, then an empty line) is missing");
            }
            result.tables.push_back(std::move(table));
        }
        if (error_.empty() && at_ != text_.size()) {
            fail("text follows the last table");
        }
        result.n = n_;
        result.error = error_;
        if (!error_.empty()) {
            result.tables.clear();
        }
        return result;
    }

private:
    void fail(const std::string& why) {
        if (!error_.empty()) {
            return;
        }
        std::size_t line = 1;
        for (std::size_t i = 0; i < at_ && i < text_.size(); ++i) {
            line += text_[i] == '\n' ? 1 : 0;
        }
        error_ = std::string(file_.name) + ", line " + std::to_string(line) + ": " + why;
    }

    bool take(std::string_view expected) {
        if (text_.substr(at_, expected.size()) != expected) {
            return false;
        }
        at_ += expected.size();
        return true;
    }

    bool digit_here() const { return at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9'; }

    // Digits as "%d" prints them: no leading zero, at most seven of them (no
    // number of a table has more). Empty on anything else.
    bool take_digits(std::int32_t& value) {
        const std::size_t start = at_;
        value = 0;
        while (digit_here() && at_ - start < 8) {
            value = value * 10 + (text_[at_] - '0');
            ++at_;
        }
        const std::size_t count = at_ - start;
        return count >= 1 && count <= 7 && (count == 1 || text_[start] != '0');
    }

    // The header with N in place of its "%d": the first table sets N, which
    // must be a power of two from 2 to 1048576, and every other repeats it.
    void read_header(const table_format& format, std::string& header) {
        const std::string_view pattern(format.layout.header);
        const std::size_t hole = pattern.find("%d");
        const std::size_t start = at_;
        std::int32_t n = 0;
        if (!take(pattern.substr(0, hole)) || !take_digits(n) || !take(pattern.substr(hole + 2))) {
            at_ = start;
            fail("expected the header \"" + printable(pattern.substr(0, pattern.size() - 1)) + "\"");
            return;
        }
        header = std::string(text_.substr(start, at_ - start - 1));
        if (n_ == 0) {
            if (n < smallest_table_n || n > largest_table_n || (n & (n - 1)) != 0) {
                at_ = start;
                fail("N=" + std::to_string(n) + " is not a power of two from 2 to 1048576");
                return;
            }
            n_ = n;
            while ((std::int32_t{1} << bits_) < n) {
                ++bits_;
            }
        } else if (n != n_) {
            at_ = start;
            fail("a table of N=" + std::to_string(n) + " in a file of N=" + std::to_string(n_));
        }
    }

    // A number as the format prints it: "%d" or "%6d", then "*4" where the
    // format has it, within the format's range.
    bool read_number(const table_format& format, std::int32_t& value) {
        std::size_t spaces = 0;
        while (at_ < text_.size() && text_[at_] == ' ') {
            ++spaces;
            ++at_;
        }
        const std::size_t start = at_;
        const bool negative = take("-");
        std::int32_t magnitude = 0;
        if (!take_digits(magnitude) || (negative && magnitude == 0)) {
            return false;
        }
        const auto length = static_cast<std::size_t>(format.field_width);
        const std::size_t printed = at_ - start;
        if (spaces != (printed < length ? length - printed : 0)) {
            return false;
        }
        value = negative ? -magnitude : magnitude;
        if (format.times_four && !take("*4")) {
            return false;
        }
        return value >= format.lowest && value <= format.highest;
    }

    void read_rows(const table_format& format, std::vector<std::int32_t>& numbers) {
        const std::size_t items = format.items(n_);
        const std::size_t width = format.layout.width;
        for (std::size_t first = 0; first < items; first += width) {
            if (!take(format.layout.directive)) {
                fail("expected a row opening with \"" + printable(format.layout.directive) + "\"");
                return;
            }
            const std::size_t in_row = items - first < width ? items - first : width;
            for (std::size_t i = first; i < first + in_row; ++i) {
                for (int k = 0; k < format.numbers; ++k) {
                    std::int32_t value = 0;
                    if (!read_number(format, value)) {
                        fail("item " + std::to_string(i) + " is not a number as the table prints it");
                        return;
                    }
                    if (format.bit_reversed &&
                        value != static_cast<std::int32_t>(bit_reverse(static_cast<std::uint32_t>(i), bits_))) {
                        fail("item " + std::to_string(i) + " is not the bit reversal of " + std::to_string(i));
                        return;
                    }
                    numbers.push_back(value);
                    const bool row_ends = in_row == width && i + 1 == first + in_row && k + 1 == format.numbers;
                    if (!take(row_ends ? "\n" : ",")) {
                        fail(row_ends ? "a full row does not end there"
                                      : "expected a comma after item " + std::to_string(i));
                        return;
                    }
                }
            }
        }
    }

    static std::string printable(std::string_view text) {
        std::string out;
        for (const char c : text) {
            out += c == '\t' ? std::string("\\t") : std::string(1, c);
        }
        return out;
    }

    std::string_view text_;
    const table_file_format& file_;
    std::size_t at_ = 0;
    std::int32_t n_ = 0;
    int bits_ = 0;
    std::string error_;
};

// The text with "\n" line ends: a file written on Windows has "\r\n"
// throughout, which reads the same. Empty, with `error` set, for a mixture or
// a lone "\r".
inline std::string with_plain_line_ends(std::string_view text, const char* name, std::string& error) {
    std::size_t returns = 0;
    std::size_t pairs = 0;
    std::size_t feeds = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        returns += text[i] == '\r' ? 1 : 0;
        feeds += text[i] == '\n' ? 1 : 0;
        pairs += text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n' ? 1 : 0;
    }
    if (returns == 0) {
        return std::string(text);
    }
    if (returns != pairs || pairs != feeds) {
        error = std::string(name) + ": line ends are neither all LF nor all CR LF";
        return {};
    }
    std::string plain;
    plain.reserve(text.size() - pairs);
    for (const char c : text) {
        if (c != '\r') {
            plain += c;
        }
    }
    return plain;
}

}  // namespace table_reader_detail

// Reads the whole text of one of the three files (`file` one of
// table_file_formats), with "\n" or "\r\n" line ends throughout.
inline table_file_reading read_table_file(std::string_view text, const table_file_format& file) {
    std::string error;
    const std::string plain = table_reader_detail::with_plain_line_ends(text, file.name, error);
    if (!error.empty()) {
        table_file_reading refused;
        refused.error = error;
        return refused;
    }
    return table_reader_detail::reader(plain, file).read();
}

}  // namespace fft_tables
