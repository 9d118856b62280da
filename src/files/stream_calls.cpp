#include "files/stream_calls.hpp"

#include <cstdio>
#include <cstring>

namespace fft_tables {

namespace replacement {

bool copy_path(const char* path, char (&out)[path_room]) {
    const std::size_t length = std::strlen(path);
    if (length >= sizeof out) {
        return false;
    }
    std::memcpy(out, path, length + 1);
    return true;
}

int close_stream(std::FILE* stream) {
    // fflush and ferror catch what the stream itself still held back; a failed
    // close can mean the last data never reached the disk.
    const bool flushed = std::fflush(stream) == 0 && std::ferror(stream) == 0;
    return std::fclose(stream) == 0 && flushed ? 0 : EOF;
}

std::size_t write_stream(const char* bytes, std::size_t size, std::FILE* stream) {
    return std::fwrite(bytes, 1, size, stream);
}

}  // namespace replacement

}  // namespace fft_tables
