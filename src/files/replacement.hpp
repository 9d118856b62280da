// What each platform's replacement_*.cpp gives the common half of the file
// layer, output_file.cpp: one implementation for POSIX systems and one for
// Windows, the file layer's own, never called from outside it.
#pragma once

#include <cstdint>
#include <cstdio>

#include "files/output_file.hpp"

namespace fft_tables::replacement {

// Whether `c` ends a directory in a path.
bool is_separator(char c);

// Finds the file a name stands for, itself or the final target of a link,
// and fills in `file`'s target (and on POSIX systems its descriptors). False,
// with nothing held, if it cannot be written.
bool find_writable_target(const char* name, staged_file& file);

// Keeps what shows a live run's hidden file to be alive (on POSIX systems
// its lock) beyond the stream's close, until let_go: the file is closed
// before it is renamed, and a sweep must not take it in between. A handle,
// or -1 where there is nothing to keep.
std::intptr_t keep_alive(std::FILE* stream);
void let_go(std::intptr_t kept);

// Gives the new file what made the file it replaces usable, or for a new
// name what any new file gets. False if the permission bits cannot be set.
bool take_permissions(staged_file& file);

// Removes the hidden file, and lets go of what the file holds.
void remove_temporary(const staged_file& file);
void release(staged_file& file);

}  // namespace fft_tables::replacement
