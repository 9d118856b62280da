#include "listing/listing.hpp"

#include <cstdio>
#include <utility>

namespace fft_tables {

// The source keeps an empty staged_file, so its destructor neither closes the stream nor removes
// the file this object now owns.
listing_file::listing_file(listing_file&& other) noexcept
    : staged(std::exchange(other.staged, {})),
      buffer(std::move(other.buffer)),
      used(std::exchange(other.used, 0)),
      failed(other.failed) {}

listing_file::~listing_file() { discard_staged(staged); }

std::optional<listing_file> open_listing(const char* name, const file_system_calls& calls) {
    std::optional<staged_file> staged_name = stage_file(name, calls);
    if (!staged_name) {
        return std::nullopt;
    }
    listing_file listing;
    listing.staged = *staged_name;
    // Not zeroed: the text overwrites it, and zeroing would touch every page
    // of it, a third of a small run's page faults.
    listing.buffer = std::unique_ptr<char[]>(new char[listing_file::capacity]);
    return listing;
}

bool flush_listing(listing_file& file) {
    if (file.failed) {
        return false;
    }
    if (file.used != 0 && !write_staged(file.staged, file.buffer.get(), file.used)) {
        file.failed = true;
    }
    file.used = 0;
    return !file.failed;
}

bool write_header(listing_file& file, const char* format, int n) {
    char line[256];
    const int length = std::snprintf(line, sizeof line, format, n);
    // snprintf returns the length the whole text needs, so 255 characters fit beside the zero and
    // 256 fail the listing.
    if (length < 0 || static_cast<std::size_t>(length) >= sizeof line) {
        file.failed = true;
        return false;
    }
    if (!detail::make_room(file, static_cast<std::size_t>(length))) {
        return false;
    }
    detail::append(file.buffer.get() + file.used, {line, static_cast<std::size_t>(length)});
    file.used += static_cast<std::size_t>(length);
    return true;
}

bool write_terminator(listing_file& file) {
    if (!detail::make_room(file, terminator.size())) {
        return false;
    }
    detail::append(file.buffer.get() + file.used, terminator);
    file.used += terminator.size();
    return true;
}

bool close_listing(listing_file& file) {
    if (!flush_listing(file) || !commit_staged(file.staged)) {
        file.failed = true;
        // Needed when the flush failed and no commit ran; a failed commit has already discarded
        // the file, and this then does nothing.
        discard_staged(file.staged);
    }
    return !file.failed;
}

}  // namespace fft_tables
