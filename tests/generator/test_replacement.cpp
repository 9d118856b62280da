// The built program replaces each file whole or not at all: whatever stops a
// run, and whatever stands under a file's name, every name holds either its
// old complete file or the new complete one.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "driver/run.hpp"
#include "files/directory_lock.hpp"
#include "support/emulator.hpp"
#include "support/generated_tables.hpp"
#include "support/line_ends.hpp"
#include "support/process.hpp"
#include "support/scratch.hpp"
#ifndef _WIN32
#include "support/acl.hpp"
#include "support/unprivileged.hpp"
#endif

#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#else
#include <windows.h>
// After windows.h, which they need.
#include <aclapi.h>
#include <sddl.h>
#endif

namespace fft_tables {
namespace {

using support::file_names;
using support::read_file;
using support::run_program;
using support::scratch_directory;
using support::with_platform_line_ends;
using support::write_file;

namespace fs = std::filesystem;

const std::set<std::string> only_the_tables{file_names, file_names + 3};

// The three files of a complete run of size `n`, by name.
std::map<std::string, std::string> complete_files(const std::string& n) {
    scratch_directory dir;
    EXPECT_EQ(run_program({n}, dir.path()).status, 0);
    std::map<std::string, std::string> files;
    for (const char* name : file_names) {
        files[name] = read_file(dir / name);
    }
    return files;
}

// ---------------------------------------------------------------- what stands under a name

TEST(ProgramOddNames, HardLinkToTheOldFileKeepsTheOldContent) {
    scratch_directory dir;
    write_file(dir / "bitrev.txt", "older copy");
    fs::create_hard_link(dir / "bitrev.txt", dir / "kept.txt");
    ASSERT_EQ(run_program({"16"}, dir.path()).status, 0);
    EXPECT_EQ(read_file(dir / "kept.txt"), "older copy");
    EXPECT_EQ(read_file(dir / "bitrev.txt"), complete_files("16")["bitrev.txt"]);
}

#ifndef _WIN32
using support::become_unprivileged;
using support::find_nobody;
using support::program_for_nobody;
using support::unprivileged_extra_group;
using support::unprivileged_group;
using support::unprivileged_user;

// An advisory lock held by the test itself, as a live run would hold it.
class held_lock {
public:
    held_lock(const fs::path& path, int flags) : fd_(open(path.c_str(), flags | O_CLOEXEC, 0644)) {
        EXPECT_GE(fd_, 0) << path;
        EXPECT_EQ(flock(fd_, LOCK_EX), 0) << path;
    }
    ~held_lock() { release(); }
    held_lock(const held_lock&) = delete;
    held_lock& operator=(const held_lock&) = delete;
    void release() {
        if (fd_ >= 0) {
            close(fd_);
            fd_ = -1;
        }
    }

private:
    int fd_;
};
#endif

// Root may write any file, so where the test runs as root the program runs
// as the unprivileged user "nobody", for whom the read-only bit holds.
TEST(ProgramOddNames, ReadOnlyFileIsRefusedAndLeftAsItWas) {
    scratch_directory dir;
    const auto complete = complete_files("64");
    write_file(dir / "sincos.txt", "older copy");
    write_file(dir / "windows.txt", "older copy");
    fs::permissions(dir / "sincos.txt", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    support::program_run run{};
#ifdef _WIN32
    run = run_program({"64"}, dir.path());
#else
    if (geteuid() == 0) {
        if (!find_nobody()) {
            GTEST_SKIP() << "running as root, and there is no user nobody to run the program as";
        }
        // nobody must be able to write the directory.
        fs::permissions(dir.path(), fs::perms::all);
        const program_for_nobody program;
        unprivileged_extra_group = 0;
        run = run_program(program.path, {"64"}, dir.path(), become_unprivileged);
    } else {
        run = run_program({"64"}, dir.path());
    }
#endif
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(run.out, with_platform_line_ends("Error - can't create \"sincos.txt\" file!\n"));
    EXPECT_EQ(read_file(dir / "bitrev.txt"), complete.at("bitrev.txt"));
    EXPECT_EQ(read_file(dir / "sincos.txt"), "older copy");
    EXPECT_EQ(read_file(dir / "windows.txt"), "older copy");
    EXPECT_EQ(support::directory_entries(dir.path()), only_the_tables);
}

#ifdef _WIN32
TEST(ProgramOddNames, SkippedWindowsHasNoFifosLinksOrPermissionBits) {
    GTEST_SKIP() << "FIFOs, symbolic links and permission bits are POSIX's";
}
#else
TEST(ProgramOddNames, FifoIsRefusedWithoutBeingOpened) {
    scratch_directory dir;
    ASSERT_EQ(mkfifo((dir / "sincos.txt").c_str(), 0644), 0);
    write_file(dir / "windows.txt", "older copy");
    const auto run = run_program({"64"}, dir.path());
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(run.out, "Error - can't create \"sincos.txt\" file!\n");
    EXPECT_EQ(read_file(dir / "bitrev.txt"), complete_files("64")["bitrev.txt"]);
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir / "sincos.txt")));
    EXPECT_EQ(read_file(dir / "windows.txt"), "older copy");
}

TEST(ProgramOddNames, SymbolicLinkStaysAndItsTargetIsReplacedInItsOwnDirectory) {
    scratch_directory dir;
    fs::create_directory(dir / "elsewhere");
    write_file(dir / "elsewhere" / "table.txt", "older copy");
    fs::create_hard_link(dir / "elsewhere" / "table.txt", dir / "elsewhere" / "kept.txt");
    fs::create_symlink(fs::path("elsewhere") / "table.txt", dir / "sincos.txt");
    ASSERT_EQ(run_program({"64"}, dir.path()).status, 0);
    ASSERT_TRUE(fs::is_symlink(dir / "sincos.txt"));
    EXPECT_EQ(fs::read_symlink(dir / "sincos.txt"), fs::path("elsewhere") / "table.txt");
    EXPECT_EQ(read_file(dir / "elsewhere" / "table.txt"), complete_files("64")["sincos.txt"]);
    EXPECT_EQ(read_file(dir / "elsewhere" / "kept.txt"), "older copy");
    EXPECT_EQ(support::directory_entries(dir / "elsewhere"), (std::set<std::string>{"kept.txt", "table.txt"}));
}

TEST(ProgramOddNames, DanglingLinkIsRefusedAndNothingIsCreatedThroughIt) {
    scratch_directory dir;
    fs::create_directory(dir / "elsewhere");
    fs::create_symlink(fs::path("elsewhere") / "missing.txt", dir / "windows.txt");
    const auto run = run_program({"64"}, dir.path());
    EXPECT_EQ(run.status, 6);
    EXPECT_EQ(run.out, "Error - can't create \"windows.txt\" file!\n");
    EXPECT_TRUE(fs::is_symlink(dir / "windows.txt"));
    EXPECT_TRUE(fs::is_empty(dir / "elsewhere"));
}

// In a sticky directory that others may write to, such as the system's
// temporary directory, another user's link is never followed, whatever the
// kernel's protected_symlinks says: its owner could point it at any file the
// run may write. The run refuses that name, and the link and its target stay
// as they were; links of the user's own, or of the directory's owner, are
// followed.
struct shared_link_case {
    const char* name;
    unsigned directory_mode;
    bool directory_of_nobody;
    bool link_of_nobody;
    bool followed;
};

const shared_link_case shared_link_cases[] = {
    {"AnotherUsersLinkInAWorldWritableStickyDirectoryIsRefused", 01777, false, true, false},
    {"AnotherUsersLinkInAGroupWritableStickyDirectoryIsRefused", 01770, false, true, false},
    {"TheUsersOwnLinkThereIsFollowed", 01777, false, false, true},
    {"TheDirectoryOwnersLinkThereIsFollowed", 01777, true, true, true},
    {"AnotherUsersLinkInADirectoryThatIsNotStickyIsFollowed", 0777, false, true, true},
};

void PrintTo(const shared_link_case& c, std::ostream* out) { *out << c.name; }

class ProgramSharedDirectory : public testing::TestWithParam<shared_link_case> {};

TEST_P(ProgramSharedDirectory, FollowsOnlyTrustedLinks) {
    const shared_link_case& c = GetParam();
    if (geteuid() != 0 || !find_nobody()) {
        GTEST_SKIP() << "needs root, to make a link of another user's";
    }
    scratch_directory dir;
    const fs::path shared = dir / "shared";
    fs::create_directory(shared);
    fs::create_directory(dir / "private");
    const fs::path secret = dir / "private" / "secret.txt";
    write_file(secret, "root's own");
    ASSERT_EQ(chmod(secret.c_str(), 0640), 0);
    const fs::path link = shared / "sincos.txt";
    fs::create_symlink(secret, link);
    if (c.link_of_nobody) {
        ASSERT_EQ(lchown(link.c_str(), unprivileged_user, unprivileged_group), 0);
    }
    if (c.directory_of_nobody) {
        ASSERT_EQ(chown(shared.c_str(), unprivileged_user, unprivileged_group), 0);
    }
    ASSERT_EQ(chmod(shared.c_str(), c.directory_mode), 0);
    const auto run = run_program({"4"}, shared);
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link), secret);
    if (c.followed) {
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_EQ(read_file(secret), complete_files("4")["sincos.txt"]);
    } else {
        EXPECT_EQ(run.status, 5);
        EXPECT_EQ(run.out, "Error - can't create \"sincos.txt\" file!\n");
        EXPECT_EQ(read_file(secret), "root's own");
        EXPECT_EQ(read_file(shared / "bitrev.txt"), complete_files("4")["bitrev.txt"]);
        EXPECT_FALSE(fs::exists(shared / "windows.txt"));
    }
    EXPECT_EQ(support::directory_entries(dir / "private"), std::set<std::string>{"secret.txt"});
}

INSTANTIATE_TEST_SUITE_P(Links, ProgramSharedDirectory, testing::ValuesIn(shared_link_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// In an append-only directory (chattr +a) no file could be renamed over a
// table, nor a hidden file removed again: the run makes nothing there.
class append_only {
public:
    explicit append_only(const fs::path& directory) : fd_(open(directory.c_str(), O_RDONLY | O_DIRECTORY)) {
        int flags = 0;
        set_ = fd_ >= 0 && ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0 &&
               ioctl(fd_, FS_IOC_SETFLAGS, &(flags |= FS_APPEND_FL)) == 0;
    }
    ~append_only() {
        int flags = 0;
        if (set_ && ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
            flags &= ~FS_APPEND_FL;
            ioctl(fd_, FS_IOC_SETFLAGS, &flags);
        }
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    append_only(const append_only&) = delete;
    append_only& operator=(const append_only&) = delete;
    bool set() const { return set_; }

private:
    int fd_;
    bool set_ = false;
};

TEST(ProgramOddNames, AnAppendOnlyDirectoryIsRefusedAndLeftAsItWas) {
    scratch_directory dir;
    write_file(dir / "bitrev.txt", "older copy");
    const append_only flag(dir.path());
    if (!flag.set()) {
        GTEST_SKIP() << "chattr +a was refused here (it needs CAP_LINUX_IMMUTABLE and a file system that has it)";
    }
    const auto run = run_program({"16"}, dir.path());
    EXPECT_EQ(run.status, 4);
    EXPECT_EQ(run.out, "Error - can't create \"bitrev.txt\" file!\n");
    EXPECT_EQ(support::directory_entries(dir.path()), std::set<std::string>{"bitrev.txt"});
    EXPECT_EQ(read_file(dir / "bitrev.txt"), "older copy");
}

// A replaced file keeps its permission bits; a new one gets what any new file
// of the process gets, 0666 less the umask.
mode_t child_umask = 022;

bool set_umask() {
    umask(child_umask);
    return true;
}

TEST(ProgramOddNames, ReplacedFileKeepsItsPermissionBitsNewFileFollowsTheUmask) {
    scratch_directory dir;
    write_file(dir / "sincos.txt", "older copy");
    ASSERT_EQ(chmod((dir / "sincos.txt").c_str(), 0604), 0);
    child_umask = 027;
    ASSERT_EQ(run_program({"64"}, dir.path(), set_umask).status, 0);
    struct stat status {};
    ASSERT_EQ(stat((dir / "sincos.txt").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0604u);
    ASSERT_EQ(stat((dir / "bitrev.txt").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

#endif

// ---------------------------------------------------------------- what a replaced file keeps

#ifndef _WIN32

const char acl_attribute[] = "system.posix_acl_access";

// The access ACL "user::r--, user:<user>:rw-, group::r--, mask::rw-,
// other::r--".
std::string acl_letting_write(uid_t user) {
    using namespace support;
    return acl_bytes({{acl_user_obj, 4}, {acl_user, 6, user}, {acl_group_obj, 4}, {acl_mask, 6}, {acl_other, 4}});
}

std::string acl_of(const fs::path& path) { return support::attribute_of(path, acl_attribute); }

struct kept_state {
    uid_t owner;
    gid_t group;
    mode_t mode;
    std::string acl;
};

kept_state state_of(const fs::path& path) {
    struct stat status {};
    EXPECT_EQ(stat(path.c_str(), &status), 0) << path;
    return {status.st_uid, status.st_gid, status.st_mode & 07777, acl_of(path)};
}

// A root-owned sincos.txt that only its ACL lets `user` write, in group
// `group`; false where the file system keeps no ACL.
bool plant_file_with_acl(const fs::path& path, uid_t user, gid_t group) {
    write_file(path, "older copy");
    EXPECT_EQ(chown(path.c_str(), 0, group), 0);
    EXPECT_EQ(chmod(path.c_str(), 0444), 0);
    const std::string acl = acl_letting_write(user);
    return setxattr(path.c_str(), acl_attribute, acl.data(), acl.size(), 0) == 0;
}

// Root can give the new file the old one's owner and group, as well as its
// permission bits and its ACL.
TEST(ProgramReplacedFileKeeps, OwnerGroupBitsAndAclAsRoot) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root may give a file to another owner";
    }
    scratch_directory dir;
    ASSERT_EQ(run_program({"16"}, dir.path()).status, 0);  // sincos.txt exists, made by root
    if (!plant_file_with_acl(dir / "sincos.txt", 4321, 4322)) {
        GTEST_SKIP() << "this file system keeps no ACL";
    }
    ASSERT_EQ(chown((dir / "sincos.txt").c_str(), 4323, 4322), 0);
    const kept_state before = state_of(dir / "sincos.txt");
    ASSERT_EQ(run_program({"64"}, dir.path()).status, 0);
    const kept_state after = state_of(dir / "sincos.txt");
    EXPECT_EQ(after.owner, 4323u);
    EXPECT_EQ(after.group, 4322u);
    EXPECT_EQ(after.mode, before.mode);
    EXPECT_EQ(after.acl, before.acl);
    EXPECT_EQ(read_file(dir / "sincos.txt"), complete_files("64").at("sincos.txt"));
}

// The mode does not stop root's writes, whatever program writes: a run as
// root replaces a read-only table, as the guide says, and keeps its mode.
TEST(ProgramReplacedFileKeeps, ReadOnlyModeOfAFileRootReplaces) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "only root's writes pass a read-only mode";
    }
    scratch_directory dir;
    write_file(dir / "bitrev.txt", "older copy");
    ASSERT_EQ(chmod((dir / "bitrev.txt").c_str(), 0444), 0);
    const auto run = run_program({"16"}, dir.path());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("All done", 0), 0u) << run.out;
    EXPECT_EQ(state_of(dir / "bitrev.txt").mode, 0444u);
    EXPECT_EQ(read_file(dir / "bitrev.txt"), complete_files("16").at("bitrev.txt"));
}

// A directory's default ACL, which a new file in it takes, never reaches a
// replaced file that had no ACL: user 4321 could not write the old
// bitrev.txt and cannot write the new one.
TEST(ProgramReplacedFileKeeps, NoAclWhereTheOldFileHadNone) {
    scratch_directory dir;
    write_file(dir / "bitrev.txt", "older copy");
    ASSERT_EQ(chmod((dir / "bitrev.txt").c_str(), 0664), 0);
    const std::string default_acl = acl_letting_write(4321);
    if (setxattr(dir.path().c_str(), "system.posix_acl_default", default_acl.data(), default_acl.size(), 0) != 0) {
        GTEST_SKIP() << "this file system keeps no ACL";
    }
    ASSERT_EQ(run_program({"16"}, dir.path()).status, 0);
    const kept_state after = state_of(dir / "bitrev.txt");
    EXPECT_EQ(after.acl, "") << "the directory's default ACL reached the replaced file";
    EXPECT_EQ(after.mode, 0664u);
    EXPECT_EQ(read_file(dir / "bitrev.txt"), complete_files("16").at("bitrev.txt"));
    EXPECT_NE(acl_of(dir / "sincos.txt"), "") << "a new file takes the default ACL, as any new file does";
}

// The case of a file shared through its ACL: nobody may write root's file,
// and the new file, now nobody's, keeps the ACL, the bits and the group,
// which nobody belongs to.
TEST(ProgramReplacedFileKeeps, GroupBitsAndAclAsAnotherUser) {
    if (geteuid() != 0 || !find_nobody()) {
        GTEST_SKIP() << "needs root, to run the program as nobody";
    }
    scratch_directory dir;
    fs::permissions(dir.path(), fs::perms::all);
    const gid_t shared_group = 4242;
    if (!plant_file_with_acl(dir / "sincos.txt", unprivileged_user, shared_group)) {
        GTEST_SKIP() << "this file system keeps no ACL";
    }
    const kept_state before = state_of(dir / "sincos.txt");
    const program_for_nobody program;
    unprivileged_extra_group = shared_group;
    const support::program_run run = run_program(program.path, {"64"}, dir.path(), become_unprivileged);
    unprivileged_extra_group = 0;
    ASSERT_EQ(run.status, 0) << run.out;
    const kept_state after = state_of(dir / "sincos.txt");
    EXPECT_EQ(after.owner, unprivileged_user);
    EXPECT_EQ(after.group, shared_group);
    EXPECT_EQ(after.mode, before.mode);
    EXPECT_EQ(after.acl, before.acl);
    EXPECT_EQ(read_file(dir / "sincos.txt"), complete_files("64").at("sincos.txt"));
}
#else
std::string access_list_of(const fs::path& path) {
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list, nullptr,
                              &descriptor) != ERROR_SUCCESS) {
        return "(none)";
    }
    char* text = nullptr;
    ConvertSecurityDescriptorToStringSecurityDescriptorA(descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &text,
                                                         nullptr);
    std::string result = text != nullptr ? text : "(none)";
    LocalFree(text);
    LocalFree(descriptor);
    return result;
}

// A file given an access list of its own keeps it: the renamed file would
// otherwise bring only what the folder gives a new file. (Wine derives every
// access list from the Unix permission bits, so there this mostly shows that
// the copy does no harm.)
TEST(ProgramReplacedFileKeeps, AccessList) {
    scratch_directory dir;
    write_file(dir / "sincos.txt", "older copy");
    PSECURITY_DESCRIPTOR wanted = nullptr;
    ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA("D:P(A;;FA;;;WD)(A;;FR;;;BU)", SDDL_REVISION_1,
                                                                     &wanted, nullptr));
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL list = nullptr;
    GetSecurityDescriptorDacl(wanted, &present, &list, &defaulted);
    const std::wstring name = (dir / "sincos.txt").wstring();
    ASSERT_EQ(SetNamedSecurityInfoW(const_cast<wchar_t*>(name.c_str()), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    list, nullptr),
              static_cast<DWORD>(ERROR_SUCCESS));
    LocalFree(wanted);
    const std::string before = access_list_of(dir / "sincos.txt");
    ASSERT_EQ(run_program({"64"}, dir.path()).status, 0);
    EXPECT_EQ(access_list_of(dir / "sincos.txt"), before);
    EXPECT_EQ(read_file(dir / "sincos.txt"), complete_files("64").at("sincos.txt"));
}
#endif

// ---------------------------------------------------------------- a full disk

#ifdef _WIN32
TEST(ProgramFileSizeLimit, SkippedWindowsHasNoFileSizeLimit) {
    GTEST_SKIP() << "no file-size limit to stand in for a full disk on Windows";
}
#else
rlim_t file_size_limit = 0;

bool limit_file_size(int disposition_of_sigxfsz) {
    const rlimit limit{file_size_limit, file_size_limit};
    return signal(SIGXFSZ, disposition_of_sigxfsz == 0 ? SIG_IGN : SIG_DFL) != SIG_ERR &&
           setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

bool limit_with_sigxfsz_ignored() { return limit_file_size(0); }
bool limit_with_sigxfsz_default() { return limit_file_size(1); }

struct limit_case {
    const char* name;
    const char* n;
    rlim_t limit;
    std::size_t failing;  // index into file_names
};

void PrintTo(const limit_case& c, std::ostream* out) { *out << c.name; }

// sincos.txt is the smallest file at every size, so no limit stops it alone;
// the tests of the file layer fail it at every step.
const limit_case limit_cases[] = {
    {"BitrevAtTheClose", "8", 100, 0},
    {"BitrevWhileWritten", "1048576", rlim_t{1} << 20, 0},
    {"WindowsWhileWritten", "1048576", rlim_t{20} << 20, 2},
};

class ProgramFileSizeLimit : public testing::TestWithParam<limit_case> {
protected:
    // Runs the case over old copies of every file, under its limit.
    static support::program_run run_limited(const fs::path& directory, const limit_case& c,
                                            support::child_setup setup) {
        for (const char* name : file_names) {
            write_file(directory / name, "older copy");
        }
        file_size_limit = c.limit;
        return run_program({c.n}, directory, setup);
    }

    static void check_files(const fs::path& directory, const limit_case& c) {
        const auto complete = complete_files(c.n);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_TRUE(read_file(directory / file_names[i]) ==
                        (i < c.failing ? complete.at(file_names[i]) : "older copy"))
                << file_names[i] << (i < c.failing ? " is complete" : " is the old file");
        }
        EXPECT_EQ(support::directory_entries(directory), only_the_tables) << "no hidden file is left behind";
    }
};

// With SIGXFSZ ignored, as coreutils leaves it, the limit is a failed write.
TEST_P(ProgramFileSizeLimit, WithSigxfszIgnoredIsAFailedWrite) {
    const auto& c = GetParam();
    scratch_directory dir;
    const auto run = run_limited(dir.path(), c, limit_with_sigxfsz_ignored);
    EXPECT_EQ(run.status, static_cast<int>(4 + c.failing));
    EXPECT_EQ(run.out, std::string("Error - can't write \"") + file_names[c.failing] + "\" file!\n");
    check_files(dir.path(), c);
}

// At its default SIGXFSZ ends the run, and the shell must see it did.
TEST_P(ProgramFileSizeLimit, WithSigxfszAtItsDefaultEndsTheRunBySignal) {
    const auto& c = GetParam();
    scratch_directory dir;
    const auto run = run_limited(dir.path(), c, limit_with_sigxfsz_default);
    EXPECT_EQ(run.status, 128 + SIGXFSZ);
    EXPECT_EQ(run.out, "");
    check_files(dir.path(), c);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramFileSizeLimit, testing::ValuesIn(limit_cases),
                         [](const auto& info) { return std::string(info.param.name); });
#endif

// ---------------------------------------------------------------- interrupted and overlapping runs

// How long a run of `n` takes here, from start to exit.
double run_seconds(const std::string& n, const fs::path& directory) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(support::wait_for_program(support::start_program({n}, directory)), 0);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void sleep_for(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// Starts a run of 1048576 and, while it still runs, one of `n`, both through
// `start(arguments)`, and waits for both: false if the first had already
// ended once the second was under way, so that they did not overlap.
// `moment` draws the delay between the two starts.
template <typename Start, typename Moment>
bool overlapping_pair(const std::string& n, Start&& start, Moment&& moment) {
    const support::process_id first = start(std::vector<std::string>{"1048576"});
    sleep_for(moment());
    const support::process_id second = start(std::vector<std::string>{n});
    // Time for the second to reach the lock, well within the first's run.
    sleep_for(0.002);
    const bool overlapped = !support::program_has_ended(first);
    EXPECT_EQ(support::wait_for_program(first), 0);
    EXPECT_EQ(support::wait_for_program(second), 0);
    return overlapped;
}

// Runs pairs until one overlaps; fails if none of a few does.
template <typename Start, typename Moment>
void overlapping_pair_retried(const std::string& n, Start&& start, Moment&& moment) {
    constexpr int attempts = 8;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (overlapping_pair(n, start, moment)) {
            return;
        }
    }
    ADD_FAILURE() << "the second run never started before the first had ended, in " << attempts << " attempts";
}

// The three files in `directory` are those of N = 1048576 or all those of the
// other size.
void expect_one_size(const fs::path& directory, const std::map<std::string, std::string>& largest,
                     const std::map<std::string, std::string>& other) {
    int of_largest = 0;
    int of_other = 0;
    for (const char* name : file_names) {
        const std::string bytes = read_file(directory / name);
        of_largest += bytes == largest.at(name) ? 1 : 0;
        of_other += bytes == other.at(name) ? 1 : 0;
    }
    EXPECT_TRUE(of_largest == 3 || of_other == 3)
        << of_largest << " files of N = 1048576 and " << of_other << " of the other size";
}

// Two runs of different sizes in one directory, the second started while
// the first writes: both succeed, and the three files are all of one size.
TEST(ProgramOverlapping, RunsTakeTurnsAndLeaveOneConsistentSet) {
    const char* const other_sizes[] = {"2", "16", "64", "256", "1024", "4096", "16384", "65536", "131072", "262144"};
    const auto largest = complete_files("1048576");
    scratch_directory dir;
    const double duration = run_seconds("1048576", dir.path());
    std::mt19937 random(1048576u);
    std::uniform_real_distribution<double> moment(0.0, duration / 2);
    for (const char* n : other_sizes) {
        SCOPED_TRACE(std::string("N = 1048576 and ") + n);
        const auto other = complete_files(n);
        overlapping_pair_retried(
            n, [&](const std::vector<std::string>& arguments) { return support::start_program(arguments, dir.path()); },
            [&] { return moment(random); });
        expect_one_size(dir.path(), largest, other);
        EXPECT_EQ(support::directory_entries(dir.path()), only_the_tables);
    }
}

#ifndef _WIN32
// A directory the user may write and search but not read cannot be opened to
// be locked: the runs lock a file in it instead, and leave no file behind.
TEST(ProgramOverlapping, InADirectoryThatCannotBeReadRunsStillTakeTurns) {
    const char* const other_sizes[] = {"16", "256", "4096", "65536"};
    const bool as_root = geteuid() == 0;
    if (as_root && !find_nobody()) {
        GTEST_SKIP() << "running as root, for whom every directory can be read, and there is no user nobody";
    }
    unprivileged_extra_group = 0;
    const support::child_setup setup = as_root ? become_unprivileged : nullptr;
    const program_for_nobody program;
    const auto largest = complete_files("1048576");
    scratch_directory dir;
    const double duration = run_seconds("1048576", dir.path());
    for (const char* name : file_names) {
        fs::remove(dir / name);  // root's, where nobody runs the pairs
    }
    std::mt19937 random(333u);
    std::uniform_real_distribution<double> moment(0.0, duration / 2);
    const auto unreadable = fs::perms::owner_write | fs::perms::owner_exec | fs::perms::group_write |
                            fs::perms::group_exec | fs::perms::others_write | fs::perms::others_exec;
    std::map<std::string, std::map<std::string, std::string>> others;
    for (const char* n : other_sizes) {
        others[n] = complete_files(n);
    }
    for (int pair = 0; pair < 20; ++pair) {
        const char* const n = other_sizes[pair % 4];
        SCOPED_TRACE("pair " + std::to_string(pair) + ", N = 1048576 and " + n);
        const auto& other = others.at(n);
        fs::permissions(dir.path(), unreadable);
        overlapping_pair_retried(
            n,
            [&](const std::vector<std::string>& arguments) {
                return support::start_program(program.path, arguments, dir.path(), setup);
            },
            [&] { return moment(random); });
        fs::permissions(dir.path(), fs::perms::all);
        expect_one_size(dir.path(), largest, other);
        EXPECT_EQ(support::directory_entries(dir.path()), only_the_tables);
    }
}
#endif

// ---------------------------------------------------------------- locks others hold

#ifndef _WIN32
// The platform's calls, with a wait for a held lock short enough for a test.
file_system_calls with_short_lock_wait() {
    file_system_calls calls = platform_file_system;
    calls.lock_wait_ms = 200;
    return calls;
}
#endif

// A directory's lock that another process holds for longer than a run waits
// ends the run with the first file's status, and nothing is written.
TEST(ProgramLockedOut, ALockHeldForLongerThanTheWaitEndsTheRunAndChangesNothing) {
#ifdef _WIN32
    GTEST_SKIP() << "the Windows lock is a mutex of the directory's identity, held by a live run only";
#else
    scratch_directory dir;
    write_file(dir / "bitrev.txt", "older copy");
    const file_system_calls calls = with_short_lock_wait();
    held_lock lock(dir.path(), O_RDONLY);
    const char* const argv[] = {"fft-tables", "16", nullptr};
    const report result = support::in_directory(dir.path(), [&] { return run(2, argv, calls); });
    EXPECT_EQ(result.status, 4);
    EXPECT_STREQ(result.message, "Error - can't create \"bitrev.txt\" file!\n");
    EXPECT_EQ(read_file(dir / "bitrev.txt"), "older copy");
    EXPECT_EQ(support::directory_entries(dir.path()), std::set<std::string>{"bitrev.txt"});
    lock.release();
    EXPECT_EQ(support::in_directory(dir.path(), [&] { return run(2, argv, calls); }).status, 0);
#endif
}

#ifdef _WIN32
// Any program of the session may make an object under the name of a
// directory's mutex before a run does: runs there then take turns through a
// lock file, and never go on unlocked.
TEST(ProgramLockedOut, AnObjectSquattingOnTheMutexsNameLeavesRunsTakingTurns) {
    scratch_directory dir;
    char name[64];
    ASSERT_TRUE(support::in_directory(dir.path(), [&] { return directory_mutex_name(name); }));
    const HANDLE squatter = CreateEventA(nullptr, TRUE, FALSE, name);
    ASSERT_NE(squatter, nullptr);
    support::in_directory(dir.path(), [] {
        const directory_lock first(200);
        EXPECT_TRUE(first.held());
        const directory_lock second(200);
        EXPECT_TRUE(second.busy());
        EXPECT_FALSE(second.held());
        return 0;
    });
    const auto run = run_program({"16"}, dir.path());
    CloseHandle(squatter);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(support::directory_entries(dir.path()), only_the_tables);
}
#endif

#ifndef _WIN32
// In a directory the run may not read, another user's FIFO under the lock
// file's name is never opened to wait on: the run goes on without the lock,
// as where none can be had.
TEST(ProgramLockedOut, AFifoUnderTheLockFilesNameIsNeverWaitedOn) {
    if (geteuid() != 0 || !find_nobody()) {
        GTEST_SKIP() << "needs root, to run the program as nobody in a directory it cannot read";
    }
    scratch_directory dir;
    ASSERT_EQ(mkfifo((dir / ".fft-tables.lock").c_str(), 0666), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0733), 0);
    const program_for_nobody program;
    unprivileged_extra_group = 0;
    const auto run = run_program(program.path, {"16"}, dir.path(), become_unprivileged);
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(fs::is_fifo(fs::symlink_status(dir / ".fft-tables.lock")));
    EXPECT_EQ(read_file(dir / "bitrev.txt"), complete_files("16")["bitrev.txt"]);
}

// Another user's lock on the lock file is waited on for a bounded time only:
// the lock is then busy. (The program waits a minute; the lock here, made in
// a child that runs as nobody, is given a fifth of a second.)
TEST(ProgramLockedOut, AHeldLockFileIsWaitedOnForABoundedTime) {
    if (geteuid() != 0 || !find_nobody()) {
        GTEST_SKIP() << "needs root, to lock as nobody in a directory nobody cannot read";
    }
    scratch_directory dir;
    write_file(dir / ".fft-tables.lock", "");
    ASSERT_EQ(chmod((dir / ".fft-tables.lock").c_str(), 0444), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0733), 0);
    held_lock lock(dir / ".fft-tables.lock", O_RDONLY);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        unprivileged_extra_group = 0;
        if (chdir(dir.path().c_str()) != 0 || !become_unprivileged()) {
            _exit(2);
        }
        const directory_lock waited(200);
        _exit(waited.busy() && !waited.held() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the lock was not busy: " << status;
}
#endif

// ---------------------------------------------------------------- runs that race

#ifndef _WIN32
// Runs `count` runs of N = 2 in `directory` through `start`, and the number
// of them that failed.
template <typename Start>
int failed_runs(int count, const fs::path& directory, Start&& start) {
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        failed += support::wait_for_program(start(directory)) == 0 ? 0 : 1;
    }
    return failed;
}

// Runs that write through a link into another directory take no turns with
// the runs there, whose sweeps must never take a live run's hidden file:
// it is locked from before it has a name until after its rename.
TEST(ProgramRaces, RunsThroughALinkAndRunsInItsTargetDirectoryNeverFail) {
    if (support::emulator_words[0] != nullptr) {
        GTEST_SKIP() << "the races run natively: under an emulator the same file layer is covered by the fault tests";
    }
    scratch_directory dir;
    fs::create_directory(dir / "x");
    fs::create_directory(dir / "y");
    fs::create_symlink(fs::path("..") / "x" / "sincos.txt", dir / "y" / "sincos.txt");
    ASSERT_EQ(run_program({"2"}, dir / "x").status, 0);
    auto start = [](const fs::path& directory) { return support::start_program({"2"}, directory); };
    std::atomic<bool> done{false};
    std::atomic<int> failed_in_x{0};
    std::vector<std::thread> loops;
    for (int loop = 0; loop < 2; ++loop) {
        loops.emplace_back([&] {
            while (!done) {
                failed_in_x += failed_runs(1, dir / "x", start);
            }
        });
    }
    const int failed_in_y = failed_runs(4000, dir / "y", start);
    done = true;
    for (std::thread& loop : loops) {
        loop.join();
    }
    EXPECT_EQ(failed_in_y, 0) << "of 4,000 runs through the link";
    EXPECT_EQ(failed_in_x, 0) << "runs in the link's target directory";
    EXPECT_EQ(support::directory_entries(dir / "x"), only_the_tables);
}

// Root and another user in a directory the other may write but not read
// take different locks, so their runs overlap; root's sweep never takes the
// other's files, and neither run fails.
TEST(ProgramRaces, RootAndAnotherUserInOneDirectoryNeverFail) {
    if (support::emulator_words[0] != nullptr) {
        GTEST_SKIP() << "the races run natively: under an emulator the same file layer is covered by the fault tests";
    }
    if (geteuid() != 0 || !find_nobody()) {
        GTEST_SKIP() << "needs root, to run the program as nobody beside root";
    }
    scratch_directory dir;
    const program_for_nobody program;
    unprivileged_extra_group = 0;
    ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
    ASSERT_EQ(run_program(program.path, {"2"}, dir.path(), become_unprivileged).status, 0);
    for (const char* name : file_names) {
        ASSERT_EQ(chmod((dir / name).c_str(), 0666), 0);
    }
    ASSERT_EQ(chmod(dir.path().c_str(), 0733), 0);
    std::atomic<int> failed_as_nobody{0};
    std::thread nobody([&] {
        failed_as_nobody = failed_runs(1500, dir.path(), [&](const fs::path& directory) {
            return support::start_program(program.path, {"2"}, directory, become_unprivileged);
        });
    });
    const int failed_as_root = failed_runs(
        1500, dir.path(), [](const fs::path& directory) { return support::start_program({"2"}, directory); });
    nobody.join();
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    EXPECT_EQ(failed_as_root, 0) << "of 1,500 runs as root";
    EXPECT_EQ(failed_as_nobody, 0) << "of 1,500 runs as nobody";
    EXPECT_EQ(support::directory_entries(dir.path()), only_the_tables);
}
#endif

// ---------------------------------------------------------------- hidden files left behind

// Names beside the tables, and whether they are the hidden files of a run of
// this program that a later run sweeps away.
struct hidden_name_case {
    const char* name;
    bool swept;
};

const hidden_name_case hidden_name_cases[] = {
    {".bitrev.txt.fft-tables-Ab3dE9", true},
    {".sincos.txt.fft-tables-000000", true},
    {".windows.txt.fft-tables-zzZZ99", true},
    // A run that wrote through a link names its hidden file after the
    // link's target, whatever that is called.
    {".s.txt.fft-tables-Ab3dE9", true},
    {".bitrev.txt.fft-tables-Ab3dE", false},
    {".bitrev.txt.fft-tables-Ab3dE9~", false},
    {".bitrev.txt.fft-tables-Ab-dE9", false},
    {"bitrev.txt.fft-tables-Ab3dE9", false},
    {"..fft-tables-Ab3dE9", false},
    {".sincos.txt.fft-tables-Ab3 E9", false},
    {".windows.txt.fft-tables-Ab3dE9.txt", false},
    // A user's own names, which no marker shows to be this program's.
    {".bitrev.txt.backup", false},
    {".sincos.txt.old123", false},
    {".bitrev.txt.Ab3dE9", false},
    {".bitrev.txt.bak", false},
    {".fft-tables.lock", false},
};

TEST(ProgramHiddenFiles, ARunSweepsOnlyThisProgramsOwnNames) {
    scratch_directory dir;
    std::set<std::string> kept{file_names, file_names + 3};
    for (const hidden_name_case& c : hidden_name_cases) {
        write_file(dir / c.name, "someone's file");
        if (!c.swept) {
            kept.insert(c.name);
        }
    }
    // Of the program's own pattern, but no regular file.
    fs::create_directory(dir / ".sincos.txt.fft-tables-dir123");
    kept.insert(".sincos.txt.fft-tables-dir123");
#ifndef _WIN32
    write_file(dir / "bitrev.txt.Ab3dE9", "someone's file");
    kept.insert("bitrev.txt.Ab3dE9");
    fs::create_symlink("bitrev.txt.Ab3dE9", dir / ".windows.txt.fft-tables-link12");
    kept.insert(".windows.txt.fft-tables-link12");
#endif
    ASSERT_EQ(run_program({"16"}, dir.path()).status, 0);
    EXPECT_EQ(support::directory_entries(dir.path()), kept);
#ifndef _WIN32
    EXPECT_EQ(read_file(dir / "bitrev.txt.Ab3dE9"), "someone's file");
#endif
}

#ifndef _WIN32
// Root's run sweeps no other user's file, even one of the program's own
// pattern, and a user's own of another mode is its own all the same.
TEST(ProgramHiddenFiles, ARunSweepsOnlyTheUsersOwnFiles) {
    if (geteuid() != 0 || !find_nobody()) {
        GTEST_SKIP() << "needs root, to make another user's file";
    }
    scratch_directory dir;
    const fs::path others = dir / ".sincos.txt.fft-tables-Nobody";
    write_file(others, "nobody's file");
    ASSERT_EQ(chown(others.c_str(), unprivileged_user, unprivileged_group), 0);
    ASSERT_EQ(chmod(others.c_str(), 0), 0);
    write_file(dir / ".bitrev.txt.fft-tables-Roots1", "root's leftover");
    ASSERT_EQ(chmod((dir / ".bitrev.txt.fft-tables-Roots1").c_str(), 0), 0);
    ASSERT_EQ(run_program({"16"}, dir.path()).status, 0);
    std::set<std::string> kept = only_the_tables;
    kept.insert(".sincos.txt.fft-tables-Nobody");
    EXPECT_EQ(support::directory_entries(dir.path()), kept);
}
#endif

#ifndef _WIN32
// A run that holds the lock and a hidden file, as a live run does: a second
// run waits, and removes the hidden file neither while it waits nor once it
// has the lock, since the file's own lock shows its run is alive. Once that
// is gone too, the next run sweeps it.
TEST(ProgramHiddenFiles, ALiveRunsHiddenFileIsNeverRemoved) {
    scratch_directory dir;
    const fs::path live = dir / ".bitrev.txt.fft-tables-Live01";
    held_lock directory_lock(dir.path(), O_RDONLY);
    held_lock file_lock(live, O_WRONLY | O_CREAT);
    const support::process_id waiting = support::start_program({"16"}, dir.path());
    sleep_for(0.3);
    EXPECT_FALSE(support::program_has_ended(waiting)) << "the run did not wait for the lock";
    EXPECT_TRUE(fs::exists(live));
    directory_lock.release();
    EXPECT_EQ(support::wait_for_program(waiting), 0);
    EXPECT_TRUE(fs::exists(live));
    file_lock.release();
    ASSERT_EQ(run_program({"16"}, dir.path()).status, 0);
    EXPECT_EQ(support::directory_entries(dir.path()), only_the_tables);
}

// Runs killed outright leave their hidden files, up to the size of a whole
// table; the next run clears them all.
TEST(ProgramHiddenFiles, WhatKilledRunsLeftTheNextRunRemoves) {
    const auto sixteen = complete_files("16");
    scratch_directory dir;
    double latest = run_seconds("1048576", dir.path());
    std::mt19937 random(9u);
    // Each run sweeps what the one before left, so only the last kill's
    // files count: one that came after its run had ended, or before the run
    // made a file, leaves none. A run that ended draws the next moments
    // sooner, as a loaded machine's first run can be slow.
    auto kill_a_run = [&] {
        const double moment = std::uniform_real_distribution<double>(latest / 10, latest)(random);
        const int process = support::start_program({"1048576"}, dir.path());
        sleep_for(moment);
        kill(process, SIGKILL);
        if (support::wait_for_program(process) == 0) {
            latest = moment;
        }
        return support::directory_entries(dir.path()).size() - only_the_tables.size();
    };
    std::size_t left = 0;
    for (int kill_count = 0; kill_count < 40 && left < 3; ++kill_count) {
        left = kill_a_run();
    }
    for (int kill_count = 0; kill_count < 40 && left == 0; ++kill_count) {
        left = kill_a_run();
    }
    ASSERT_GE(left, 1u) << "no killed run left a hidden file to sweep";
    ASSERT_EQ(run_program({"16"}, dir.path()).status, 0);
    EXPECT_EQ(support::directory_entries(dir.path()), only_the_tables);
    for (const char* name : file_names) {
        EXPECT_EQ(read_file(dir / name), sixteen.at(name)) << name;
    }
}
#endif

#ifdef _WIN32
TEST(ProgramInterrupted, SkippedWindowsHasNoPosixSignals) {
    GTEST_SKIP() << "signals and process control are tested on POSIX systems";
}
#else
constexpr int interruptions = 20;

void plant(const fs::path& directory, const std::map<std::string, std::string>& files) {
    for (const auto& [name, bytes] : files) {
        write_file(directory / name, bytes);
    }
}

// Each name holds its old complete file or its new complete one.
void expect_old_or_new(const fs::path& directory, const std::map<std::string, std::string>& old_files,
                       const std::map<std::string, std::string>& new_files) {
    for (const char* name : file_names) {
        const std::string bytes = read_file(directory / name);
        EXPECT_TRUE(bytes == old_files.at(name) || bytes == new_files.at(name))
            << name << " is neither the old nor the new file: " << bytes.size() << " bytes";
    }
}

class ProgramInterrupted : public testing::TestWithParam<int> {};

// The run is stopped at random moments while it writes the largest files
// over complete smaller ones.
TEST_P(ProgramInterrupted, EveryNameHoldsAWholeFile) {
    const int signal = GetParam();
    const auto old_files = complete_files("65536");
    const auto new_files = complete_files("1048576");
    scratch_directory dir;
    const double duration = run_seconds("1048576", dir.path());
    std::mt19937 random(20261222u + static_cast<unsigned>(signal));
    std::uniform_real_distribution<double> moment(0.0, duration);
    for (int i = 0; i < interruptions; ++i) {
        plant(dir.path(), old_files);
        const double delay = moment(random);
        SCOPED_TRACE("signal " + std::to_string(signal) + " after " + std::to_string(delay) + " s");
        const int process = support::start_program({"1048576"}, dir.path());
        sleep_for(delay);
        kill(process, signal);
        const int status = support::wait_for_program(process);
        EXPECT_TRUE(status == 0 || status == 128 + signal) << "status " << status;
        expect_old_or_new(dir.path(), old_files, new_files);
        std::set<std::string> left = support::directory_entries(dir.path());
        for (const char* name : file_names) {
            left.erase(name);
        }
        if (signal == SIGKILL) {
            // Nothing can clean up after SIGKILL: one hidden file may be left.
            ASSERT_LE(left.size(), 1u);
            for (const auto& name : left) {
                EXPECT_EQ(name[0], '.') << name;
                fs::remove(dir / name);
            }
        } else {
            EXPECT_TRUE(left.empty()) << *left.begin() << " is left behind";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramInterrupted, testing::Values(SIGKILL, SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) {
                             return std::string(info.param == SIGKILL   ? "SIGKILL"
                                                : info.param == SIGINT  ? "SIGINT"
                                                : info.param == SIGTERM ? "SIGTERM"
                                                                        : "SIGHUP");
                         });

// A signal that was ignored when the program started stays ignored. The run
// is held at the directory's lock, so that it is surely still running when
// the signal comes.
TEST(ProgramInterruptedIgnored, SigintIgnoredAtTheStartLetsTheRunFinish) {
    scratch_directory dir;
    const double duration = run_seconds("1048576", dir.path());
    held_lock lock(dir.path(), O_RDONLY);
    const int process =
        support::start_program({"1048576"}, dir.path(), [] { return signal(SIGINT, SIG_IGN) != SIG_ERR; });
    sleep_for(std::max(0.2, duration));
    ASSERT_FALSE(support::program_has_ended(process)) << "the run did not wait for the lock";
    kill(process, SIGINT);
    sleep_for(0.1);
    EXPECT_FALSE(support::program_has_ended(process)) << "SIGINT ended the run";
    lock.release();
    EXPECT_EQ(support::wait_for_program(process), 0);
    EXPECT_EQ(read_file(dir / "bitrev.txt"), complete_files("1048576").at("bitrev.txt"));
}

#endif

}  // namespace
}  // namespace fft_tables
