// What the replacement of a file needs of the platform, one implementation
// for POSIX systems and one for Windows (copy_path and the stream calls, the
// same for both, are in output_file.cpp): the file layer's own, never called
// from outside it.
#pragma once

#include <cstddef>
#include <cstdio>

#include "listing/output_file.hpp"

namespace fft_tables::replacement {

// Whether `c` ends a directory in a path.
bool is_separator(char c);

// Copies a path that fits; false for one that does not.
bool copy_path(const char* path, char (&out)[path_room]);

// Writes through the stream; the count written.
std::size_t write_stream(const char* bytes, std::size_t size, std::FILE* stream);

// Flushes and closes the stream: 0, or EOF if anything of it failed.
int close_stream(std::FILE* stream);

// Writes into `target` the file a name stands for: itself, or the final
// target of a link. False if it cannot be written.
bool find_writable_target(const char* name, char (&target)[path_room]);

// Gives the new file at `temporary`, open as `stream`, what made the file at
// `target` usable, or for a new name what any new file gets. False if the
// permission bits cannot be set.
bool take_permissions(std::FILE* stream, const char* target, const char* temporary);

}  // namespace fft_tables::replacement
