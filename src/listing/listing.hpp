// The listing writer: lays tables out as layout.hpp describes them. The
// writer knows nothing of what the items mean; generators supply the texts.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "files/output_file.hpp"
#include "listing/layout.hpp"
#include "listing/outcome.hpp"

namespace fft_tables {

// The room an item's formatter may use: its text, and any scratch bytes it
// stores past the end it returns.
inline constexpr std::size_t max_item_text = 64;

// An output file being written. Text collects in a bounded buffer and reaches
// the file in large writes. Once a write fails the listing stays failed, so
// a full disk can never end as a quietly truncated table.
struct listing_file {
    static constexpr std::size_t capacity = std::size_t{1} << 18;

    staged_file staged;
    std::unique_ptr<char[]> buffer;
    std::size_t used = 0;
    bool failed = false;

    listing_file() = default;
    listing_file(listing_file&& other) noexcept;
    listing_file& operator=(listing_file&&) = delete;
    listing_file(const listing_file&) = delete;
    listing_file& operator=(const listing_file&) = delete;
    // Discards a listing that was not closed by close_listing: only a path
    // that already failed leaves one open, and the file it would have
    // replaced stays as it was.
    ~listing_file();
};

// Starts writing the named file in text mode, so that every line end becomes
// the platform's own. The file appears under its name, replacing the old one,
// only when close_listing succeeds. Empty when the file cannot be created.
std::optional<listing_file> open_listing(const char* name, const file_system_calls& calls = platform_file_system);

// Hands the buffered text to the stream. False once any write has failed.
bool flush_listing(listing_file& file);

// Writes the header line, with N substituted for the one "%d" of the format.
bool write_header(listing_file& file, const char* format, int n);

// Writes the terminator.
bool write_terminator(listing_file& file);

// Writes what is still buffered, closes the file and puts it in place of the
// old one. False if any write of this listing, the close or the renaming
// failed; the old file is then left as it was.
bool close_listing(listing_file& file);

// The one way a generator makes its file: opens it under `name` through
// `calls`, lets `write(listing_file&)` write every table, and only if all of
// it was written closes it and puts it in place of the old file. Whatever
// fails first decides the outcome, and the old file stays as it was.
template <typename Write>
inline outcome write_listing(const char* name, const file_system_calls& calls, Write&& write) {
    std::optional<listing_file> file = open_listing(name, calls);
    if (!file) {
        return outcome::cannot_create;
    }
    if (!write(*file)) {
        return outcome::cannot_write;
    }
    return close_listing(*file) ? outcome::written : outcome::cannot_write;
}

namespace detail {

inline bool make_room(listing_file& file, std::size_t bytes) {
    if (listing_file::capacity - file.used >= bytes) {
        return !file.failed;
    }
    return flush_listing(file);
}

inline char* append(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

}  // namespace detail

// Writes a whole table: header, items 0 .. count-1, and the terminator if it
// has one. `item(out, index)` writes the text of item `index`, within
// max_item_text bytes, and returns its end. The directive opens each row of
// `width` items and a line end closes it, as layout.hpp says. The room in the
// buffer is checked once a row rather than once an item.
template <typename Item>
inline bool write_table(listing_file& file, const table_layout& layout, int n, std::size_t count, Item&& item) {
    if (!write_header(file, layout.header, n)) {
        return false;
    }
    // A short directive is copied as one fixed-size block, from a padded copy:
    // a copy of a length known only at run time would cost a call per row.
    char directive[16] = {};
    const bool short_directive = layout.directive.size() <= sizeof directive;
    if (short_directive) {
        std::memcpy(directive, layout.directive.data(), layout.directive.size());
    }
    const std::size_t row_room = layout.directive.size() + sizeof directive + layout.width * (max_item_text + 1);
    assert(row_room <= listing_file::capacity);
    for (std::size_t first = 0; first < count; first += layout.width) {
        if (!detail::make_room(file, row_room)) {
            return false;
        }
        const std::size_t items = count - first < layout.width ? count - first : layout.width;
        char* out = file.buffer.get() + file.used;
        if (short_directive) {
            std::memcpy(out, directive, sizeof directive);
            out += layout.directive.size();
        } else {
            out = detail::append(out, layout.directive);
        }
        for (std::size_t index = first; index < first + items; ++index) {
            [[maybe_unused]] const char* const start = out;
            out = item(out, index);
            assert(static_cast<std::size_t>(out - start) <= max_item_text);
            *out++ = ',';
        }
        if (items == layout.width) {
            out[-1] = '\n';
        }
        file.used = static_cast<std::size_t>(out - file.buffer.get());
    }
    return !layout.terminated || write_terminator(file);
}

}  // namespace fft_tables
