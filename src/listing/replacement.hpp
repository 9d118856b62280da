// What the replacement of a file needs of the platform, one implementation
// for POSIX systems and one for Windows: the file layer's own, never called
// from outside it.
#pragma once

#include <cstdio>

#include "listing/output_file.hpp"

namespace fft_tables::replacement {

// Whether `c` ends a directory in a path.
bool is_separator(char c);

// Copies a path that fits; false for one that does not.
bool copy_path(const char* path, char (&out)[path_room]);

// Writes into `target` the file a name stands for: itself, or the final
// target of a link. False if it cannot be written.
bool find_writable_target(const char* name, char (&target)[path_room]);

// Gives the new file at `temporary`, open as `stream`, what made the file at
// `target` usable, or for a new name what any new file gets. False if the
// permission bits cannot be set.
bool take_permissions(std::FILE* stream, const char* target, const char* temporary);

}  // namespace fft_tables::replacement
