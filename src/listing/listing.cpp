#include "listing/listing.hpp"

#include <cstdio>
#include <utility>

namespace fft_tables {

Listing::Listing(Listing&& other) noexcept
    : file(std::exchange(other.file, nullptr)),
      buffer(std::move(other.buffer)),
      used(std::exchange(other.used, 0)),
      failed(other.failed) {}

Listing::~Listing() {
    if (file != nullptr) {
        std::fclose(file);
    }
}

std::optional<Listing> open_listing(const char* name) {
    Listing listing;
    listing.buffer = std::make_unique<char[]>(Listing::capacity);
    listing.file = std::fopen(name, "wt");
    if (listing.file == nullptr) {
        return std::nullopt;
    }
    return listing;
}

bool flush_listing(Listing& file) {
    if (file.failed) {
        return false;
    }
    if (file.used != 0 && std::fwrite(file.buffer.get(), 1, file.used, file.file) != file.used) {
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
    flush_listing(file);
    // fflush and ferror catch what the stream itself still held back; a failed
    // close can mean the last data never reached the disk.
    if (std::fflush(file.file) != 0 || std::ferror(file.file) != 0) {
        file.failed = true;
    }
    if (std::fclose(std::exchange(file.file, nullptr)) != 0) {
        file.failed = true;
    }
    return !file.failed;
}

}  // namespace fft_tables
