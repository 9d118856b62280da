// The replacement on POSIX systems: mkstemp beside the old file, and a rename
// (on Linux an exchange) over it.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/xattr.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/output_file.hpp"
#include "files/replacement.hpp"
#include "files/stream_calls.hpp"

namespace fft_tables {

namespace {

// The directory part of `path` ("." for a plain name) into `out`.
bool directory_of(const char* path, char (&out)[path_room]) {
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        return replacement::copy_path(".", out);
    }
    const std::size_t length = slash == path ? 1 : static_cast<std::size_t>(slash - path);
    if (length >= sizeof out) {
        return false;
    }
    std::memcpy(out, path, length);
    out[length] = '\0';
    return true;
}

#if defined(__linux__) && defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
// On Linux the file is made without a name, locked, and only then linked
// under its hidden name, so that no sweep ever finds it unlocked. -1 where
// the file system or /proc cannot (the caller then uses mkstemp).
int create_locked(char* path) {
    char directory[path_room];
    const int fd = directory_of(path, directory) ? open(directory, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600) : -1;
    if (fd < 0) {
        return -1;
    }
    flock(fd, LOCK_EX | LOCK_NB);
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    char* const suffix = path + std::strlen(path) - 6;
    static const char letters[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6];
        if (getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
            break;
        }
        for (int i = 0; i < 6; ++i) {
            suffix[i] = letters[random[i] % (sizeof letters - 1)];
        }
        if (linkat(AT_FDCWD, self, AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0) {
            return fd;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    for (int i = 0; i < 6; ++i) {
        suffix[i] = 'X';  // for mkstemp, which fills them in again
    }
    close(fd);
    return -1;
}
#else
int create_locked(char*) { return -1; }
#endif

std::FILE* create_new(char* path) {
    int fd = create_locked(path);
    if (fd < 0) {
        fd = mkstemp(path);
        if (fd < 0) {
            return nullptr;
        }
        // Held until the process ends, so that a later run's sweep can tell
        // this file from one whose run is gone. A file system without locks
        // leaves it unheld; the sweep then only ever runs where the directory
        // is locked.
        flock(fd, LOCK_EX | LOCK_NB);
    }
    std::FILE* stream = fdopen(fd, "w");
    if (stream == nullptr) {
        close(fd);
        unlink(path);
    }
    return stream;
}

// Where Linux can swap two names in one step, the new file and the old one
// trade places and the old one is then removed: ext4 starts writing out a
// file renamed over another at the rename itself, which would cost a quarter
// of a run at N = 1048576, and the files are rebuilt at will rather than
// synced. Anything but a regular file that took the name meanwhile is swapped
// back and left alone, as rename would leave it.
int replace(const char* from, const char* to) {
#if defined(__linux__) && defined(RENAME_EXCHANGE)
    if (renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE) == 0) {
        struct stat old {};
        if (lstat(from, &old) != 0) {
            // The old file, unlocked under the hidden name, was swept away
            // meanwhile: the new one is in place all the same.
            return errno == ENOENT ? 0 : -1;
        }
        if (S_ISREG(old.st_mode)) {
            unlink(from);
            return 0;
        }
        renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_EXCHANGE);
        return -1;
    }
    // No such name yet, or no such call: a plain rename.
#endif
    return std::rename(from, to);
}

// The owner and group of the file replaced, as far as this process may give
// them: root may give both, another user only a group of its own. False if
// neither could be given: the new file then has the process's own, as any
// new file has.
bool take_owner(int fd, const struct stat& old) {
    if (old.st_uid == geteuid() && old.st_gid == getegid()) {
        return true;
    }
    return fchown(fd, old.st_uid, old.st_gid) == 0 || fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
}

// The replaced file's access ACL, the one extended attribute worth keeping: it
// can be what lets its users write it at all. Where it cannot be read or set
// (a file system without ACLs) the new file has the old permission bits only.
// Where the old file had none, neither has the new one, whatever the
// directory's default ACL gave it: a replacement never lets anyone write a
// table they could not write before. The mode is set again once such an ACL
// is gone, as its mask stood for the group's bits.
void take_access_acl(int fd, const char* target, mode_t mode) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    static const char attribute[] = "system.posix_acl_access";
    const ssize_t size = getxattr(target, attribute, nullptr, 0);
    if (size < 0 && errno == ENODATA) {
        if (fremovexattr(fd, attribute) == 0) {
            fchmod(fd, mode);
        }
        return;
    }
    if (size <= 0) {
        return;
    }
    std::vector<char> acl(static_cast<std::size_t>(size));
    const ssize_t read = getxattr(target, attribute, acl.data(), acl.size());
    if (read > 0) {
        fsetxattr(fd, attribute, acl.data(), static_cast<std::size_t>(read), 0);
    }
#else
    (void)fd;
    (void)target;
    (void)mode;
#endif
}

// Whether files can be removed and renamed in the directory: in an
// append-only one (chattr +a) a hidden file, once made, could never be
// renamed over its target nor removed again, so nothing is made there.
bool allows_renames(const char* directory) {
#if defined(__linux__) && defined(FS_IOC_GETFLAGS) && !defined(__EMSCRIPTEN__)
    const int fd = open(directory, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return true;  // a directory that cannot be read: let the rename speak
    }
    int flags = 0;
    const bool known = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    close(fd);
    return !known || (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) == 0;
#else
    (void)directory;
    return true;
#endif
}

// A link that another user made in a sticky directory others may write to
// (world- or group-writable, as the kernel's protected_symlinks rule has it)
// is never followed, whatever that setting says: its owner could point it at
// any file this run may write. A link of the user's own, or of the
// directory's owner, is followed. Every link of a chain is asked.
bool follows_only_trusted_links(const char* name) {
    char path[path_room];
    if (!replacement::copy_path(name, path)) {
        return false;
    }
    for (int hops = 0; hops < 40; ++hops) {
        struct stat link {};
        if (lstat(path, &link) != 0 || !S_ISLNK(link.st_mode)) {
            return true;
        }
        char directory[path_room];
        struct stat holder {};
        if (!directory_of(path, directory) || stat(directory, &holder) != 0) {
            return false;
        }
        const bool shared = (holder.st_mode & S_ISVTX) != 0 && (holder.st_mode & (S_IWOTH | S_IWGRP)) != 0;
        if (shared && link.st_uid != geteuid() && link.st_uid != holder.st_uid) {
            return false;
        }
        char next[path_room];
        const ssize_t length = readlink(path, next, sizeof next - 1);
        if (length <= 0) {
            return false;
        }
        next[length] = '\0';
        if (next[0] == '/' || std::strcmp(directory, ".") == 0) {
            std::memcpy(path, next, static_cast<std::size_t>(length) + 1);
        } else {
            const int written = std::snprintf(path, sizeof path, "%s/%s", directory, next);
            if (written <= 0 || static_cast<std::size_t>(written) >= sizeof path) {
                return false;
            }
        }
    }
    return false;
}

}  // namespace

const file_system_calls platform_file_system = {create_new, replacement::write_stream, replacement::close_stream,
                                                replace};

namespace replacement {

bool is_separator(char c) { return c == '/'; }

// A second descriptor of the open file holds its lock after the stream is
// closed.
std::intptr_t keep_alive(std::FILE* stream) { return fcntl(fileno(stream), F_DUPFD_CLOEXEC, 0); }

void let_go(std::intptr_t kept) {
    if (kept >= 0) {
        close(static_cast<int>(kept));
    }
}

// Only a regular file counts: a FIFO would block the run, and a directory or
// device cannot be replaced by a table.
bool find_writable_target(const char* name, char (&target)[path_room]) {
    struct stat status {};
    if (lstat(name, &status) != 0) {
        char directory[path_room];
        return errno == ENOENT && copy_path(name, target) && directory_of(target, directory) &&
               allows_renames(directory);
    }
    if (S_ISLNK(status.st_mode)) {
        if (!follows_only_trusted_links(name)) {
            return false;
        }
        // A dangling link fails here, so nothing is ever created through it.
        char* resolved = realpath(name, nullptr);
        const bool copied = resolved != nullptr && copy_path(resolved, target);
        std::free(resolved);
        if (!copied || stat(target, &status) != 0) {
            return false;
        }
    } else if (!copy_path(name, target)) {
        return false;
    }
    // Renaming needs no right to the old file itself, so the right to write it
    // is asked for explicitly: a read-only table stays refused.
    char directory[path_room];
    return S_ISREG(status.st_mode) && access(target, W_OK) == 0 && directory_of(target, directory) &&
           allows_renames(directory);
}

// What made the replaced file usable: its owner and group where the process
// may set them, its permission bits and its ACL. A new name gets the bits
// fopen would give: 0666 less the umask.
bool take_permissions(std::FILE* stream, const char* target, const char*) {
    const int fd = fileno(stream);
    struct stat status {};
    if (stat(target, &status) == 0) {
        // The owner first: a change of owner may clear permission bits.
        take_owner(fd, status);
        if (fchmod(fd, status.st_mode & 0777) != 0) {
            return false;
        }
        take_access_acl(fd, target, status.st_mode & 0777);
        return true;
    }
#ifdef __EMSCRIPTEN__
    // WebAssembly's runtime reports a umask of 0777 that it never applies to
    // a file it creates: taken at its word, every new file would have no
    // permission at all. 022 is the umask nearly every system starts with.
    const mode_t mask = 022;
#else
    const mode_t mask = umask(0);
    umask(mask);
#endif
    return fchmod(fd, 0666 & ~mask) == 0;
}

}  // namespace replacement

}  // namespace fft_tables
