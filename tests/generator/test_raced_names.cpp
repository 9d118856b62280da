// Another user against a run of root's: whatever that user renames, swaps or
// links, on the way to a table or under its name, the run writes its three
// files and nothing else, and gives away nothing of a file it may not show.
// A new table gets what any new file gets in its directory.
//
// The kernel's protected_symlinks and protected_hardlinks settings are the
// whole machine's: the tests read them, never write them, and name them
// where a case depends on them.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <filesystem>
#include <fstream>
#include <ostream>
#include <set>
#include <string>

#include "support/emulator.hpp"
#include "support/generated_tables.hpp"
#include "support/process.hpp"
#include "support/scratch.hpp"
#ifndef _WIN32
#include "support/acl.hpp"
#include "support/unprivileged.hpp"
#endif

namespace fft_tables {
namespace {

#ifdef _WIN32
TEST(ProgramRacedNames, SkippedWindowsHasNoOtherUsersLinks) {
    GTEST_SKIP() << "the links and the users raced here are POSIX's";
}
#else

using support::become_unprivileged;
using support::directory_entries;
using support::find_nobody;
using support::read_file;
using support::run_program;
using support::scratch_directory;
using support::unprivileged_group;
using support::unprivileged_user;
using support::write_file;

namespace fs = std::filesystem;

std::string kernel_setting(const char* name) {
    std::ifstream in(std::string("/proc/sys/fs/") + name);
    std::string value;
    return in >> value ? std::string(name) + " = " + value : std::string(name) + " unknown";
}

// Root's runs, nobody's links: the cases need both users.
bool root_beside_nobody() { return geteuid() == 0 && find_nobody(); }

struct status {
    uid_t owner;
    gid_t group;
    mode_t mode;
};

status status_of(const fs::path& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? status{st.st_uid, st.st_gid, st.st_mode & 07777} : status{0, 0, 0};
}

bool operator==(const status& a, const status& b) {
    return a.owner == b.owner && a.group == b.group && a.mode == b.mode;
}

// A file only root may read, in a directory only root may enter: what no
// run may touch, whatever nobody points at it.
struct secret_file {
    fs::path directory;
    fs::path path;
    secret_file(const fs::path& in, const char* name) : directory(in / "secret"), path(directory / name) {
        fs::create_directory(directory);
        write_file(path, "root's own");
        EXPECT_EQ(chmod(path.c_str(), 0600), 0);
        EXPECT_EQ(chmod(directory.c_str(), 0700), 0);
    }
    bool untouched() const {
        return read_file(path) == "root's own" && status_of(path) == status{0, 0, 0600} &&
               directory_entries(directory) == std::set<std::string>{path.filename().string()};
    }
    // As it was, so that each run that touches it counts.
    void restore() const {
        for (const std::string& name : directory_entries(directory)) {
            fs::remove(directory / name);
        }
        write_file(path, "root's own");
        EXPECT_EQ(chmod(path.c_str(), 0600), 0);
    }
};

// A child of nobody's that swaps two names in one step, over and over, until
// it is stopped, as an attacker racing the run would.
class swapper {
public:
    swapper(const fs::path& a, const fs::path& b) {
        const std::string first = a.string();
        const std::string second = b.string();
        child_ = fork();
        if (child_ == 0) {
            if (!become_unprivileged()) {
                _exit(2);
            }
            for (;;) {
                renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(), RENAME_EXCHANGE);
            }
        }
        EXPECT_GT(child_, 0);
    }
    ~swapper() { stop(); }
    swapper(const swapper&) = delete;
    swapper& operator=(const swapper&) = delete;

    // Stops it between two swaps: the names then stand as one of the two
    // ways round.
    void stop() {
        if (child_ > 0) {
            kill(child_, SIGKILL);
            waitpid(child_, nullptr, 0);
            child_ = -1;
        }
    }

private:
    pid_t child_ = -1;
};

// Runs of N = 2 in `directory`, checking after each that the secret file is
// as it was (and putting it back where it is not); the number of runs that
// succeeded, and of those that touched it.
template <typename Check>
std::pair<int, int> raced_runs(int count, const fs::path& directory, const secret_file& secret, Check&& more) {
    int succeeded = 0;
    int harmed = 0;
    for (int i = 0; i < count; ++i) {
        succeeded += support::wait_for_program(support::start_program({"2"}, directory)) == 0 ? 1 : 0;
        more();
        if (!secret.untouched()) {
            ++harmed;
            secret.restore();
        }
    }
    return {succeeded, harmed};
}

bool skipped_under_an_emulator() { return support::emulator_words[0] != nullptr; }

constexpr int raced_run_count = 2000;

// In a world-writable sticky directory, root's own link `bitrev.txt -> y`
// leads to nobody's file y, which nobody keeps swapping with its link y2 to
// root's secret file. The run follows root's link and replaces y, or
// refuses where the name is nobody's link at that moment; it never writes
// the secret file, never leaves anything in its directory, and never gives
// nobody's file the secret file's owner or mode.
TEST(ProgramRacedNames, ARaceOnALinksTargetNeverReachesAnotherFile) {
    if (skipped_under_an_emulator() || !root_beside_nobody()) {
        GTEST_SKIP() << "a race of root's runs against nobody, natively";
    }
    scratch_directory dir;
    const secret_file secret(dir.path(), "victim");
    const fs::path pub = dir / "pub";
    fs::create_directory(pub);
    ASSERT_EQ(chmod(pub.c_str(), 01777), 0);
    write_file(pub / "y", "nobody's own");
    ASSERT_EQ(chown((pub / "y").c_str(), unprivileged_user, unprivileged_group), 0);
    fs::create_symlink(secret.path, pub / "y2");
    ASSERT_EQ(lchown((pub / "y2").c_str(), unprivileged_user, unprivileged_group), 0);
    fs::create_symlink("y", pub / "bitrev.txt");
    // Given back to nobody where it was not, so that each run that took it
    // counts.
    const auto nobodys_file_keeps_its_own = [&] {
        bool kept = true;
        for (const char* name : {"y", "y2"}) {
            const fs::path file = pub / name;
            if (fs::is_regular_file(fs::symlink_status(file)) && status_of(file).owner != unprivileged_user) {
                kept = false;
                EXPECT_EQ(lchown(file.c_str(), unprivileged_user, unprivileged_group), 0);
            }
        }
        return kept;
    };
    int metadata_taken = 0;
    swapper swaps(pub / "y", pub / "y2");
    const auto [succeeded, harmed] =
        raced_runs(raced_run_count, pub, secret, [&] { metadata_taken += nobodys_file_keeps_its_own() ? 0 : 1; });
    swaps.stop();
    SCOPED_TRACE(kernel_setting("protected_symlinks"));
    EXPECT_EQ(harmed, 0) << "runs that wrote the secret file or left something beside it";
    EXPECT_EQ(metadata_taken, 0) << "runs that gave nobody's file another owner";
    EXPECT_GT(succeeded, 0) << "no run got through: the race tested nothing";
    EXPECT_EQ(directory_entries(pub), (std::set<std::string>{"bitrev.txt", "sincos.txt", "windows.txt", "y", "y2"}));
}

// The run's directory `pub/work` is root's, in nobody's `pub`, and nobody
// keeps swapping it with its link `pub/alt` to the secret directory. A run
// started in it stays in it: its relative link `bitrev.txt -> bitrev.real`
// is followed from the directory the run holds, never from a name of it.
TEST(ProgramRacedNames, ARaceOnADirectoryOnTheWayNeverReachesAnotherDirectory) {
    if (skipped_under_an_emulator() || !root_beside_nobody()) {
        GTEST_SKIP() << "a race of root's runs against nobody, natively";
    }
    scratch_directory dir;
    const secret_file secret(dir.path(), "bitrev.real");
    const fs::path pub = dir / "pub";
    fs::create_directory(pub);
    ASSERT_EQ(chown(pub.c_str(), unprivileged_user, unprivileged_group), 0);
    const fs::path work = pub / "work";
    fs::create_directory(work);
    write_file(work / "bitrev.real", "older copy");
    fs::create_symlink("bitrev.real", work / "bitrev.txt");
    fs::create_symlink(secret.directory, pub / "alt");
    ASSERT_EQ(lchown((pub / "alt").c_str(), unprivileged_user, unprivileged_group), 0);
    // The runs start in the directory itself, whatever its name is then, as
    // a shell that entered it before the race would.
    const int held = open(work.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    const fs::path started_in = fs::path("/proc") / std::to_string(getpid()) / "fd" / std::to_string(held);
    swapper swaps(work, pub / "alt");
    const auto [succeeded, harmed] = raced_runs(raced_run_count, started_in, secret, [] {});
    swaps.stop();
    EXPECT_EQ(harmed, 0) << "runs that wrote the secret file or left something beside it";
    EXPECT_EQ(succeeded, raced_run_count);
    EXPECT_EQ(directory_entries(started_in),
              (std::set<std::string>{"bitrev.real", "bitrev.txt", "sincos.txt", "windows.txt"}));
    scratch_directory fresh;
    ASSERT_EQ(run_program({"2"}, fresh.path()).status, 0);
    EXPECT_EQ(read_file(started_in / "bitrev.real"), read_file(fresh / "bitrev.txt"));
    close(held);
}

// Links part-way along the way to a table, each judged as the last one is:
// in a sticky directory others may write to, a link is followed only where
// the user running or the directory's owner made it, and only if it has no
// second name.
struct link_on_the_way_case {
    const char* name;
    // What is planted in the scratch directory `top`, with the secret
    // directory `top/secret` holding bitrev.txt; where the run starts.
    fs::path (*plant)(const fs::path& top);
    bool followed;
};

fs::path sticky_directory(const fs::path& top) {
    const fs::path shared = top / "S";
    fs::create_directory(shared);
    EXPECT_EQ(chmod(shared.c_str(), 01777), 0);
    return shared;
}

void nobodys_link(const fs::path& target, const fs::path& link) {
    fs::create_symlink(target, link);
    EXPECT_EQ(lchown(link.c_str(), unprivileged_user, unprivileged_group), 0);
}

const link_on_the_way_case links_on_the_way[] = {
    {"AnothersLinkPartWayThroughAnAbsoluteLinkIsRefused",
     [](const fs::path& top) {
         nobodys_link(top / "secret", sticky_directory(top) / "x");
         fs::create_directory(top / "rootdir");
         fs::create_symlink(top / "S" / "x" / "bitrev.txt", top / "rootdir" / "bitrev.txt");
         return top / "rootdir";
     },
     false},
    {"AnothersLinkPartWayThroughARelativeLinkIsRefused",
     [](const fs::path& top) {
         const fs::path shared = sticky_directory(top);
         nobodys_link(top / "secret", shared / "x");
         fs::create_symlink(fs::path("x") / "bitrev.txt", shared / "bitrev.txt");
         return shared;
     },
     false},
    {"AHardLinkOfTheUsersOwnLinkInAStickyDirectoryIsRefused",
     [](const fs::path& top) {
         const fs::path shared = sticky_directory(top);
         fs::create_directory(top / "links");
         fs::create_symlink(top / "secret" / "bitrev.txt", top / "links" / "alternative");
         // linkat without AT_SYMLINK_FOLLOW names the link itself again.
         EXPECT_EQ(
             linkat(AT_FDCWD, (top / "links" / "alternative").c_str(), AT_FDCWD, (shared / "bitrev.txt").c_str(), 0),
             0);
         return shared;
     },
     false},
    {"TheUsersOwnLinksAllTheWayAreFollowed",
     [](const fs::path& top) {
         fs::create_symlink(top / "secret", sticky_directory(top) / "x");
         fs::create_directory(top / "rootdir");
         fs::create_symlink(top / "S" / "x" / "bitrev.txt", top / "rootdir" / "bitrev.txt");
         return top / "rootdir";
     },
     true},
    {"AHardLinkOfALinkOutsideASharedDirectoryIsFollowed",
     [](const fs::path& top) {
         fs::create_directory(top / "links");
         fs::create_directory(top / "plain");
         fs::create_symlink(top / "secret" / "bitrev.txt", top / "links" / "alternative");
         EXPECT_EQ(linkat(AT_FDCWD, (top / "links" / "alternative").c_str(), AT_FDCWD,
                          (top / "plain" / "bitrev.txt").c_str(), 0),
                   0);
         return top / "plain";
     },
     true},
};

void PrintTo(const link_on_the_way_case& c, std::ostream* out) { *out << c.name; }

class ProgramLinksOnTheWay : public testing::TestWithParam<link_on_the_way_case> {};

TEST_P(ProgramLinksOnTheWay, AreJudgedLikeTheLastOne) {
    const link_on_the_way_case& c = GetParam();
    if (!root_beside_nobody()) {
        GTEST_SKIP() << "needs root, to make links of another user's";
    }
    scratch_directory dir;
    const secret_file secret(dir.path(), "bitrev.txt");
    const fs::path run_in = c.plant(dir.path());
    const auto run = run_program({"2"}, run_in);
    SCOPED_TRACE(kernel_setting("protected_symlinks") + ", " + kernel_setting("protected_hardlinks"));
    ASSERT_TRUE(fs::is_symlink(run_in / "bitrev.txt"));
    if (c.followed) {
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(read_file(secret.path), read_file(run_in / "bitrev.txt"));
        EXPECT_NE(read_file(secret.path), "root's own");
    } else {
        EXPECT_EQ(run.status, 4);
        EXPECT_EQ(run.out, "Error - can't create \"bitrev.txt\" file!\n");
        EXPECT_TRUE(secret.untouched());
        EXPECT_FALSE(fs::exists(run_in / "sincos.txt"));
    }
}

INSTANTIATE_TEST_SUITE_P(Links, ProgramLinksOnTheWay, testing::ValuesIn(links_on_the_way),
                         [](const auto& info) { return std::string(info.param.name); });

// A table that did not exist gets what open(2) with mode 0666 gives any new
// file in its directory: the umask where the directory has no default ACL,
// that ACL where it has one.
struct new_file_case {
    const char* name;
    mode_t umask;
    bool default_acl;
};

const new_file_case new_file_cases[] = {
    {"UmaskWithoutADefaultAcl", 027, false},
    {"DefaultAclOverTheUmask", 022, true},
};

void PrintTo(const new_file_case& c, std::ostream* out) { *out << c.name; }

mode_t child_umask = 022;

bool set_child_umask() {
    umask(child_umask);
    return true;
}

class ProgramNewTable : public testing::TestWithParam<new_file_case> {};

TEST_P(ProgramNewTable, GetsWhatANewFileGetsInItsDirectory) {
    const new_file_case& c = GetParam();
    scratch_directory dir;
    if (c.default_acl) {
        using namespace support;
        // user::rw-, user:4321:rw-, group::r--, mask::rw-, other::---
        const std::string acl =
            acl_bytes({{acl_user_obj, 6}, {acl_user, 6, 4321}, {acl_group_obj, 4}, {acl_mask, 6}, {acl_other, 0}});
        if (setxattr(dir.path().c_str(), "system.posix_acl_default", acl.data(), acl.size(), 0) != 0) {
            GTEST_SKIP() << "this file system keeps no ACL";
        }
    }
    const mode_t previous = umask(c.umask);
    const int reference = open((dir / "reference").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    umask(previous);
    ASSERT_GE(reference, 0);
    close(reference);
    child_umask = c.umask;
    ASSERT_EQ(run_program({"2"}, dir.path(), set_child_umask).status, 0);
    const status expected = status_of(dir / "reference");
    const std::string expected_acl = support::attribute_of(dir / "reference", "system.posix_acl_access");
    EXPECT_EQ(expected_acl.empty(), !c.default_acl);
    for (const char* name : support::file_names) {
        EXPECT_EQ(status_of(dir / name).mode, expected.mode) << name;
        EXPECT_EQ(support::attribute_of(dir / name, "system.posix_acl_access"), expected_acl) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramNewTable, testing::ValuesIn(new_file_cases),
                         [](const auto& info) { return std::string(info.param.name); });

#endif

}  // namespace
}  // namespace fft_tables
