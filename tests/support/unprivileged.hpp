// Running the program as the unprivileged user "nobody" beside root, for the
// tests that root's rights would make meaningless. POSIX systems only.
#pragma once

#include <sys/types.h>

#include <filesystem>

#include "support/scratch.hpp"

namespace fft_tables::support {

// Filled in by find_nobody, before any fork: the child may only make system
// calls.
extern uid_t unprivileged_user;
extern gid_t unprivileged_group;
extern gid_t unprivileged_extra_group;  // a supplementary group, or 0 for none

// Becomes nobody, with the extra group if there is one: a child_setup.
bool become_unprivileged();

// Looks up the user "nobody"; false where there is none.
bool find_nobody();

// A copy of the program that nobody may run: the build directory may be one
// only root can enter.
struct program_for_nobody {
    program_for_nobody();
    scratch_directory bin;
    std::filesystem::path path;
};

}  // namespace fft_tables::support
