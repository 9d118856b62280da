// The replacement on POSIX systems: a hidden file beside the old one, and a
// rename (on Linux an exchange) over it.
//
// A name is resolved once, a component at a time, from the directory the run
// was started in, and every later call is made on the descriptors that walk
// ends with: no path is ever built or walked again. A name resolved twice
// (realpath, then open) can lead somewhere else the second time, wherever
// another user may rename a link or a directory on the way.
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
#include <cstring>
#include <vector>

#include "files/output_file.hpp"
#include "files/replacement.hpp"
#include "files/stream_calls.hpp"

namespace fft_tables {

namespace {

// An entry opened itself, for its status and as a directory to walk on,
// never for its contents. Where there is no such flag (WebAssembly's
// runtime), directories are opened to read, and a link is known by its
// open failing, its status and its text then asked of its directory.
#ifdef O_PATH
constexpr int entry_only = O_PATH;
#else
constexpr int entry_only = 0;
#endif

// The most links a name may lead through, as the kernel has it.
constexpr int most_links = 40;

class descriptor {
public:
    explicit descriptor(int fd = -1) : fd_(fd) {}
    ~descriptor() { reset(); }
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
    int get() const { return fd_; }
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1) {
        if (fd_ >= 0) {
            close(fd_);
        }
        fd_ = fd;
    }

private:
    int fd_;
};

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

int open_directory(int directory, const char* name) {
    return openat(directory, name, entry_only | O_DIRECTORY | O_CLOEXEC);
}

// The root directory, reached by ".." from `directory`: "/" itself is a name
// that an emulator's library prefix (qemu's -L) takes for its own.
int open_root(int directory) {
    descriptor current(open_directory(directory, "."));
    for (int depth = 0; current.get() >= 0 && depth < static_cast<int>(path_room); ++depth) {
        descriptor parent(open_directory(current.get(), ".."));
        struct stat here {};
        struct stat above {};
        if (parent.get() < 0 || fstat(current.get(), &here) != 0 || fstat(parent.get(), &above) != 0) {
            return -1;
        }
        if (same_file(here, above)) {
            return current.release();
        }
        current.reset(parent.release());
    }
    return -1;
}

// A link that another user made in a sticky directory others may write to
// (world- or group-writable, as the kernel's protected_symlinks rule has it)
// is never followed, whatever that setting says: its owner could point it at
// any file this run may write. A link of the user's own, or of the
// directory's owner, is followed, unless it has a second name: a hard link
// of someone's link can be put in such a directory by anybody, and its
// owner then says nothing of who put it there.
bool trusted_link(int directory, const struct stat& link) {
    struct stat holder {};
    if (fstat(directory, &holder) != 0) {
        return false;
    }
    const bool shared = (holder.st_mode & S_ISVTX) != 0 && (holder.st_mode & (S_IWOTH | S_IWGRP)) != 0;
    return !shared || (link.st_nlink == 1 && (link.st_uid == geteuid() || link.st_uid == holder.st_uid));
}

// The entry `name` of `directory` itself, never what it leads to, with its
// status; where the system cannot open a link itself, -1 with ELOOP for a
// link, its status then asked of the directory.
int open_entry(int directory, const char* name, struct stat& status) {
    const int fd = openat(directory, name, entry_only | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        if (fstat(fd, &status) != 0) {
            close(fd);
            return -1;
        }
        return fd;
    }
    const int error = errno;
    if (error == ELOOP && fstatat(directory, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode)) {
        errno = ELOOP;
        return -1;
    }
    errno = error;
    return -1;
}

// A link's text, read from the very link judged where it is open (-1 where
// the system could not open it, and only there by its name again).
bool read_link(int link, int directory, const char* name, char (&text)[path_room]) {
    const ssize_t length =
        link >= 0 ? readlinkat(link, "", text, sizeof text - 1) : readlinkat(directory, name, text, sizeof text - 1);
    if (length <= 0) {
        return false;
    }
    text[length] = '\0';
    return true;
}

// What the walk of a name ends with: the directory that holds its final
// component, that component, and the file there (-1 for a name that does
// not exist yet, with `status` zero).
struct resolved {
    descriptor directory;
    descriptor file;
    char name[path_room] = {};
    struct stat status {};
};

// Walks `name` one component at a time from the run's directory: each
// directory is opened from the one before it without following a link, and
// each link is read from the link itself, judged by the rule above and its
// text walked on from the directory that holds it. A dangling link fails, so
// nothing is ever created through one.
bool resolve(const char* name, resolved& out) {
    char pending[path_room];
    if (!replacement::copy_path(name, pending)) {
        return false;
    }
    out.directory.reset(open_directory(AT_FDCWD, "."));
    if (out.directory.get() < 0) {
        return false;
    }
    int links = 0;
    bool last_from_a_link = false;
    const char* at = pending;
    for (;;) {
        if (*at == '/') {
            out.directory.reset(open_root(out.directory.get()));
            if (out.directory.get() < 0) {
                return false;
            }
            while (*at == '/') {
                ++at;
            }
        }
        const char* end = std::strchr(at, '/');
        const std::size_t length = end == nullptr ? std::strlen(at) : static_cast<std::size_t>(end - at);
        const char* rest = end == nullptr ? at + length : end;
        while (*rest == '/') {
            ++rest;
        }
        const bool last = *rest == '\0';
        // A name that ends in a slash, ".", ".." or nothing names a directory.
        if (length == 0 || (last && end != nullptr)) {
            return false;
        }
        char component[path_room];
        std::memcpy(component, at, length);
        component[length] = '\0';
        if (std::strcmp(component, ".") == 0 || std::strcmp(component, "..") == 0) {
            if (last) {
                return false;
            }
            if (component[1] == '.') {
                out.directory.reset(open_directory(out.directory.get(), ".."));
                if (out.directory.get() < 0) {
                    return false;
                }
            }
            at = rest;
            continue;
        }
        struct stat status {};
        descriptor entry(open_entry(out.directory.get(), component, status));
        if (entry.get() < 0 && errno != ELOOP) {
            if (errno != ENOENT || !last || last_from_a_link) {
                return false;
            }
            std::memcpy(out.name, component, length + 1);
            return true;
        }
        if (S_ISLNK(status.st_mode)) {
            char text[path_room];
            if (++links > most_links || !trusted_link(out.directory.get(), status) ||
                !read_link(entry.get(), out.directory.get(), component, text)) {
                return false;
            }
            last_from_a_link = last_from_a_link || last;
            char next[path_room];
            const int written = last ? std::snprintf(next, sizeof next, "%s", text)
                                     : std::snprintf(next, sizeof next, "%s/%s", text, rest);
            if (written <= 0 || static_cast<std::size_t>(written) >= sizeof next) {
                return false;
            }
            std::memcpy(pending, next, static_cast<std::size_t>(written) + 1);
            at = pending;
            continue;
        }
        if (last) {
            if (entry.get() < 0) {
                return false;
            }
            std::memcpy(out.name, component, length + 1);
            out.file.reset(entry.release());
            out.status = status;
            return true;
        }
        if (!S_ISDIR(status.st_mode)) {
            return false;
        }
        // Opened without following, the entry is that directory itself.
        out.directory.reset(entry.release());
        at = rest;
    }
}

// Whether files can be removed and renamed in the directory: in an
// append-only one (chattr +a) a hidden file, once made, could never be
// renamed over its target nor removed again, so nothing is made there.
bool allows_renames(int directory) {
#if defined(__linux__) && defined(FS_IOC_GETFLAGS) && !defined(__EMSCRIPTEN__)
    const descriptor readable(openat(directory, ".", O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC));
    if (readable.get() < 0) {
        return true;  // a directory that cannot be read: let the rename speak
    }
    int flags = 0;
    const bool known = ioctl(readable.get(), FS_IOC_GETFLAGS, &flags) == 0;
    return !known || (flags & (FS_APPEND_FL | FS_IMMUTABLE_FL)) == 0;
#else
    (void)directory;
    return true;
#endif
}

// A new name gets what open(2) gives any new file in its directory, the
// umask or the directory's default ACL; a file that replaces another is
// made private, and given the old one's bits and ACL before anything is
// written to it.
int creation_mode(const staged_file& file) { return file.old_file >= 0 ? 0600 : 0666; }

bool random_letters(char* out, int count) {
    static const char letters[] = "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    unsigned char random[16];
    if (count > static_cast<int>(sizeof random) || getentropy(random, static_cast<std::size_t>(count)) != 0) {
        return false;
    }
    for (int i = 0; i < count; ++i) {
        out[i] = letters[random[i] % (sizeof letters - 1)];
    }
    return true;
}

#if defined(__linux__) && defined(O_TMPFILE) && !defined(__EMSCRIPTEN__)
// Links an open file without a name under `name` in `directory`.
bool link_unnamed(int fd, int directory, const char* name) {
    if (linkat(fd, "", directory, name, AT_EMPTY_PATH) == 0) {
        return true;
    }
    if (errno == EEXIST) {
        return false;
    }
    // AT_EMPTY_PATH needs a capability before Linux 6.10; the process's own
    // descriptor under /proc leads to the same file.
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    return linkat(AT_FDCWD, self, directory, name, AT_SYMLINK_FOLLOW) == 0;
}

// On Linux the file is made without a name, locked, and only then linked
// under its hidden name, so that no sweep ever finds it unlocked. -1 where
// the file system or /proc cannot (the caller then makes it by name).
int create_locked(staged_file& file) {
    const int fd = openat(file.directory, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, creation_mode(file));
    if (fd < 0) {
        return -1;
    }
    flock(fd, LOCK_EX | LOCK_NB);
    char* const suffix = file.temporary + std::strlen(file.temporary) - 6;
    for (int attempt = 0; attempt < 100 && random_letters(suffix, 6); ++attempt) {
        if (link_unnamed(fd, file.directory, file.temporary)) {
            return fd;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    close(fd);
    return -1;
}
#else
int create_locked(staged_file&) { return -1; }
#endif

int create_named(staged_file& file) {
    char* const suffix = file.temporary + std::strlen(file.temporary) - 6;
    for (int attempt = 0; attempt < 100 && random_letters(suffix, 6); ++attempt) {
        const int fd = openat(file.directory, file.temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                              creation_mode(file));
        if (fd >= 0) {
            // Held until the process ends, so that a later run's sweep can
            // tell this file from one whose run is gone. A file system
            // without locks leaves it unheld; the sweep then only ever runs
            // where the directory is locked.
            flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return -1;
}

std::FILE* create_new(staged_file& file) {
    int fd = create_locked(file);
    if (fd < 0) {
        fd = create_named(file);
        if (fd < 0) {
            return nullptr;
        }
    }
    std::FILE* stream = fdopen(fd, "w");
    if (stream == nullptr) {
        close(fd);
        unlinkat(file.directory, file.temporary, 0);
    }
    return stream;
}

// Whether the name the old file stood under still holds it, or a file that
// an overlapping run put in its place, which has the owner, group and mode
// the new file was given from it: anything else that took the name meanwhile
// is left alone. For a name that was new, only a regular file that took it
// since is replaced, as a rename would.
bool holds_the_old_file(const staged_file& file, const struct stat& now) {
    struct stat old {};
    if (file.old_file < 0) {
        return S_ISREG(now.st_mode);
    }
    return fstat(file.old_file, &old) == 0 &&
           (same_file(old, now) || (S_ISREG(now.st_mode) && now.st_uid == old.st_uid && now.st_gid == old.st_gid &&
                                    (now.st_mode & 07777) == (old.st_mode & 07777)));
}

// Where Linux can swap two names in one step, the new file and the old one
// trade places and the old one is then removed: ext4 starts writing out a
// file renamed over another at the rename itself, which would cost a quarter
// of a run at N = 1048576, and the files are rebuilt at will rather than
// synced. What the swap brought out is checked to be the file the name was
// resolved to (or an overlapping run's in its place); anything else is
// swapped back and left alone.
int replace(staged_file& file) {
#if defined(__linux__) && defined(RENAME_EXCHANGE)
    if (renameat2(file.directory, file.temporary, file.directory, file.target, RENAME_EXCHANGE) == 0) {
        struct stat swapped {};
        if (fstatat(file.directory, file.temporary, &swapped, AT_SYMLINK_NOFOLLOW) != 0) {
            // The old file, unlocked under the hidden name, was swept away
            // meanwhile: the new one is in place all the same.
            return errno == ENOENT ? 0 : -1;
        }
        if (holds_the_old_file(file, swapped)) {
            unlinkat(file.directory, file.temporary, 0);
            return 0;
        }
        renameat2(file.directory, file.temporary, file.directory, file.target, RENAME_EXCHANGE);
        return -1;
    }
    // No such name yet, or no such call: a plain rename.
#endif
    struct stat named {};
    if (fstatat(file.directory, file.target, &named, AT_SYMLINK_NOFOLLOW) == 0 && !holds_the_old_file(file, named)) {
        return -1;
    }
    return renameat(file.directory, file.temporary, file.directory, file.target);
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

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
// An extended attribute of the file replaced, read from the file itself:
// fgetxattr takes no descriptor opened with O_PATH, but the process's own
// descriptor under /proc leads to that very file. Where there is no /proc,
// the name is opened to read and taken only if it still holds the file.
ssize_t old_attribute(const staged_file& file, const char* attribute, void* value, std::size_t size) {
    char self[64];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", file.old_file);
    const ssize_t read = getxattr(self, attribute, value, size);
    if (read >= 0 || errno != ENOENT) {
        return read;
    }
    const descriptor opened(
        openat(file.directory, file.target, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat old {};
    struct stat now {};
    if (opened.get() < 0 || fstat(file.old_file, &old) != 0 || fstat(opened.get(), &now) != 0 || !same_file(old, now)) {
        errno = EACCES;
        return -1;
    }
    return fgetxattr(opened.get(), attribute, value, size);
}
#endif

// The replaced file's access ACL, the one extended attribute worth keeping: it
// can be what lets its users write it at all. Where it cannot be read or set
// (a file system without ACLs) the new file has the old permission bits only.
// Where the old file had none, neither has the new one, whatever the
// directory's default ACL gave it: a replacement never lets anyone write a
// table they could not write before. The mode is set again once such an ACL
// is gone, as its mask stood for the group's bits.
void take_access_acl(int fd, const staged_file& file, mode_t mode) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    static const char attribute[] = "system.posix_acl_access";
    const ssize_t size = old_attribute(file, attribute, nullptr, 0);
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
    const ssize_t read = old_attribute(file, attribute, acl.data(), acl.size());
    if (read > 0) {
        fsetxattr(fd, attribute, acl.data(), static_cast<std::size_t>(read), 0);
    }
#else
    (void)fd;
    (void)file;
    (void)mode;
#endif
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
bool find_writable_target(const char* name, staged_file& file) {
    resolved found;
    if (!resolve(name, found) || !copy_path(found.name, file.target) || !allows_renames(found.directory.get())) {
        return false;
    }
    // Renaming needs no right to the old file itself, so the right to write it
    // is asked for explicitly: a read-only table stays refused.
    if (found.file.get() >= 0 &&
        (!S_ISREG(found.status.st_mode) || faccessat(found.directory.get(), found.name, W_OK, 0) != 0)) {
        return false;
    }
    file.directory = found.directory.release();
    file.old_file = found.file.release();
    return true;
}

// What made the replaced file usable: its owner and group where the process
// may set them, its permission bits and its ACL, all read from the old file
// itself. A new name was made with what open(2) gives a new file there.
bool take_permissions(staged_file& file) {
    const int fd = fileno(file.stream);
    struct stat status {};
    if (file.old_file >= 0) {
        if (fstat(file.old_file, &status) != 0) {
            return false;
        }
        // The owner first: a change of owner may clear permission bits.
        take_owner(fd, status);
        if (fchmod(fd, status.st_mode & 0777) != 0) {
            return false;
        }
        take_access_acl(fd, file, status.st_mode & 0777);
        return true;
    }
#ifdef __EMSCRIPTEN__
    // WebAssembly's runtime reports a umask of 0777 that it never applies to
    // a file it creates: taken at its word, every new file would have no
    // permission at all. 022 is the umask nearly every system starts with.
    return fchmod(fd, 0644) == 0;
#else
    return true;
#endif
}

void remove_temporary(const staged_file& file) { unlinkat(file.directory, file.temporary, 0); }

void release(staged_file& file) {
    for (int* fd : {&file.directory, &file.old_file}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
}

}  // namespace replacement

}  // namespace fft_tables
