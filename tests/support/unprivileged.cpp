/*
 * Moves a process from root to nobody by way of shared globals: find_nobody fills in the ids and
 * become_unprivileged applies them.
 */
#include "support/unprivileged.hpp"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include "support/process.hpp"

namespace fft_tables::support {

uid_t unprivileged_user = 0;
gid_t unprivileged_group = 0;
gid_t unprivileged_extra_group = 0;

bool become_unprivileged() {
    const gid_t groups[] = {unprivileged_extra_group};
    // setuid comes last: after it the process lacks the rights setgroups and setgid need. A count
    // of 0 drops every supplementary group.
    return setgroups(unprivileged_extra_group != 0 ? 1 : 0, groups) == 0 && setgid(unprivileged_group) == 0 &&
           setuid(unprivileged_user) == 0;
}

bool find_nobody() {
    const passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) {
        return false;
    }
    unprivileged_user = nobody->pw_uid;
    unprivileged_group = nobody->pw_gid;
    return true;
}

program_for_nobody::program_for_nobody() : path(bin / "fft-tables") {
    std::filesystem::copy_file(program_path(), path);
}

}  // namespace fft_tables::support
