// What each platform's replacement_*.cpp gives the common half of the file
// layer, output_file.cpp: one implementation for POSIX systems and one for
// Windows, the file layer's own, never called from outside it.
#pragma once

#include "files/output_file.hpp"

namespace fft_tables::replacement {

// Whether `c` ends a directory in a path.
bool is_separator(char c);

// Writes into `target` the file a name stands for: itself, or the final
// target of a link. False if it cannot be written.
bool find_writable_target(const char* name, char (&target)[path_room]);

// Gives the new file at `temporary`, open as `stream`, what made the file at
// `target` usable, or for a new name what any new file gets. False if the
// permission bits cannot be set.
bool take_permissions(std::FILE* stream, const char* target, const char* temporary);

}  // namespace fft_tables::replacement
