// The listing writer an item at a time: the independent layout that the
// tests hold write_table's row-at-a-time writing to.
#pragma once

#include <cstddef>
#include <string_view>
#include <type_traits>

#include "listing/listing.hpp"

namespace fft_tables::support {

// Writes item number `index` of a table whose rows hold `width` items: the
// directive opens a row before every width-th item, and a line end closes the
// row after its last item; all other items are followed by a comma. A short
// last row therefore ends in a comma and no line end. `format` writes the item
// text at the pointer it is given, within max_item_text bytes, and returns the
// end of the text.
template <typename Format, typename = std::enable_if_t<std::is_invocable_r_v<char*, Format, char*>>>
inline bool write_item(listing_file& file, std::size_t index, std::size_t width, std::string_view directive,
                       Format&& format) {
    if (!detail::make_room(file, directive.size() + max_item_text + 1)) {
        return false;
    }
    char* out = file.buffer.get() + file.used;
    const std::size_t column = index % width;
    if (column == 0) {
        out = detail::append(out, directive);
    }
    out = format(out);
    *out++ = column == width - 1 ? '\n' : ',';
    file.used = static_cast<std::size_t>(out - file.buffer.get());
    return true;
}

// The same for an item whose text is already made. A text longer than
// max_item_text is refused; no table has one.
inline bool write_item(listing_file& file, std::size_t index, std::size_t width, std::string_view directive,
                       std::string_view text) {
    if (text.size() > max_item_text) {
        return false;
    }
    return write_item(file, index, width, directive, [text](char* out) { return detail::append(out, text); });
}

}  // namespace fft_tables::support
