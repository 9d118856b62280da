#include "listing/listing.hpp"

#include <cstdio>
#include <utility>

namespace fft_tables {

Listing::Listing(Listing&& other) noexcept
    : file(std::exchange(other.file, {})),
      buffer(std::move(other.buffer)),
      used(std::exchange(other.used, 0)),
      failed(other.failed) {}

Listing::~Listing() { discard_staged(file); }

std::optional<Listing> open_listing(const char* name) {
    std::optional<staged_file> staged = stage_file(name);
    if (!staged) {
        return std::nullopt;
    }
    Listing listing;
    listing.file = *staged;
    listing.buffer = std::make_unique<char[]>(Listing::capacity);
    return listing;
}

bool flush_listing(Listing& file) {
    if (file.failed) {
        return false;
    }
    if (file.used != 0 && !write_staged(file.file, file.buffer.get(), file.used)) {
        file.failed = true;
    }
    file.used = 0;
    return !file.failed;
}

bool write_header(Listing& file, const char* format, int n) {
    char line[256];
    const int length = std::snprintf(line, sizeof line, format, n);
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

bool write_terminator(Listing& file) {
    constexpr std::string_view terminator = "\t\n\n";
    if (!detail::make_room(file, terminator.size())) {
        return false;
    }
    detail::append(file.buffer.get() + file.used, terminator);
    file.used += terminator.size();
    return true;
}

bool close_listing(Listing& file) {
    if (!flush_listing(file) || !commit_staged(file.file)) {
        file.failed = true;
        discard_staged(file.file);
    }
    return !file.failed;
}

}  // namespace fft_tables
