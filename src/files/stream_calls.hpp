// What both platforms' file layers share: copying a path, and writing and
// closing a stream with every error seen (stream_calls.cpp).
#pragma once

#include <cstddef>
#include <cstdio>

#include "files/output_file.hpp"

namespace fft_tables::replacement {

// Copies a path that fits; false for one that does not.
bool copy_path(const char* path, char (&out)[path_room]);

// Writes through the stream; the count written.
std::size_t write_stream(const char* bytes, std::size_t size, std::FILE* stream);

// Flushes and closes the stream: 0, or EOF if anything of it failed.
int close_stream(std::FILE* stream);

}  // namespace fft_tables::replacement
