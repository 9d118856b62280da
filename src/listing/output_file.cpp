// The file layer on POSIX systems and on Windows: hidden files, the replacing
// rename, the signal handler and the directory lock.
#ifdef _WIN32
// rand_s, the C runtime's interface to the system's random numbers.
#define _CRT_RAND_S
#endif

#include "listing/output_file.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sys/xattr.h>
#endif
#endif

namespace fft_tables {

namespace {

// The hidden file being written, for the signal handler: a handler may only
// read a flag and a plain buffer, and call unlink.
char pending_path[path_room];
volatile std::sig_atomic_t pending = 0;
// Set while this run holds the lock file, which a handler removes too.
volatile std::sig_atomic_t holding_lock_file = 0;

int close_stream(std::FILE* stream) {
    // fflush and ferror catch what the stream itself still held back; a failed
    // close can mean the last data never reached the disk.
    const bool flushed = std::fflush(stream) == 0 && std::ferror(stream) == 0;
    // fclose runs first, so the stream is released even when the flush failed.
    return std::fclose(stream) == 0 && flushed ? 0 : EOF;
}

std::size_t write_stream(const char* bytes, std::size_t size, std::FILE* stream) {
    return std::fwrite(bytes, 1, size, stream);
}

bool is_separator(char c) {
#ifdef _WIN32
    return c == '\\' || c == '/' || c == ':';
#else
    return c == '/';
#endif
}

// Writes into `out` the hidden name beside `target`: its directory, a dot,
// its own name, and six characters for create to fill. False if too long.
bool hidden_name_beside(const char* target, char (&out)[path_room]) {
    int directory = 0;
    for (int i = 0; target[i] != '\0'; ++i) {
        if (is_separator(target[i])) {
            directory = i + 1;
        }
    }
    const int length = std::snprintf(out, sizeof out, "%.*s.%s.XXXXXX", directory, target, target + directory);
    return length > 0 && static_cast<std::size_t>(length) < sizeof out;
}

// Copies a path that fits; false for one that does not.
bool copy_path(const char* path, char (&out)[path_room]) {
    const std::size_t length = std::strlen(path);
    if (length >= sizeof out) {
        return false;
    }
    std::memcpy(out, path, length + 1);
    return true;
}

// The hidden name hidden_name_beside gives `name` once create has filled it
// in: ".", the name, "." and six letters or digits. Nothing else is a staged
// file of this program's.
bool is_staged_name_of(const char* entry, const char* name) {
    const std::size_t length = std::strlen(name);
    // The order matters: once strncmp has matched the whole name, the entry is long enough for
    // entry[length + 1] to be read.
    if (entry[0] != '.' || std::strncmp(entry + 1, name, length) != 0 || entry[length + 1] != '.') {
        return false;
    }
    const char* suffix = entry + length + 2;
    for (int i = 0; i < 6; ++i) {
        const char c = suffix[i];
        // A terminating zero fails this test too, so an entry with a short suffix is never read
        // past its end.
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
            return false;
        }
    }
    return suffix[6] == '\0';
}

bool is_staged_name(const char* entry, const char* const names[], std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        if (is_staged_name_of(entry, names[i])) {
            return true;
        }
    }
    return false;
}

#ifdef _WIN32

// Windows has no signal that can be caught and then delivered again, so an
// interrupted run may leave its hidden file behind; the tables stay whole.
class blocked_signals {
public:
    blocked_signals() = default;
    ~blocked_signals() {}  // a scope guard like the POSIX one, never "unused"
    blocked_signals(const blocked_signals&) = delete;
    blocked_signals& operator=(const blocked_signals&) = delete;
};

std::FILE* create_new(char* path) {
    char* const suffix = path + std::strlen(path) - 6;
    static const char letters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (int i = 0; i < 6; ++i) {
            unsigned int random = 0;
            if (rand_s(&random) != 0) {
                return nullptr;
            }
            suffix[i] = letters[random % (sizeof letters - 1)];
        }
        const int fd = _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_TEXT | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
        if (fd >= 0) {
            std::FILE* stream = _fdopen(fd, "wt");
            if (stream == nullptr) {
                _close(fd);
                std::remove(path);
            }
            return stream;
        }
        if (errno != EEXIST) {
            return nullptr;
        }
    }
    return nullptr;
}

int replace(const char* from, const char* to) { return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) ? 0 : -1; }

// Writes into `target` the file a name stands for: itself, or the final
// target of a link. False if it cannot be written.
bool find_writable_target(const char* name, char (&target)[path_room]) {
    DWORD attributes = GetFileAttributesA(name);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        const HANDLE file = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            return false;
        }
        const DWORD length = GetFinalPathNameByHandleA(file, target, path_room, FILE_NAME_NORMALIZED);
        CloseHandle(file);
        if (length == 0 || length >= path_room) {
            return false;
        }
        attributes = GetFileAttributesA(target);
    } else if (!copy_path(name, target)) {
        return false;
    }
    constexpr DWORD not_a_writable_file = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_READONLY;
    return attributes == INVALID_FILE_ATTRIBUTES || (attributes & not_a_writable_file) == 0;
}

// Windows files have no permission bits to carry over, but may have an access
// list of their own, which a renamed file would not bring: the new file gets
// the old one's, its inherited entries taken afresh from the directory as
// they would be for the old file. A file system without access lists keeps
// nothing and the run goes on.
bool take_permissions(std::FILE*, const char* target, const char* temporary) {
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoA(target, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list, nullptr,
                              &descriptor) != ERROR_SUCCESS) {
        return true;
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (GetSecurityDescriptorControl(descriptor, &control, &revision)) {
        const SECURITY_INFORMATION which =
            DACL_SECURITY_INFORMATION | ((control & SE_DACL_PROTECTED) != 0 ? PROTECTED_DACL_SECURITY_INFORMATION
                                                                            : UNPROTECTED_DACL_SECURITY_INFORMATION);
        SetNamedSecurityInfoA(const_cast<char*>(temporary), SE_FILE_OBJECT, which, nullptr, nullptr, list, nullptr);
    }
    LocalFree(descriptor);
    return true;
}

#else

// The signals that would end a run, blocked while a hidden file is created or
// renamed, so that the handler never sees a file that exists under a name it
// does not know, nor removes one that is already the target.
const int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};

sigset_t ending_signal_set() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : ending_signals) {
        sigaddset(&set, signal);
    }
    return set;
}

class blocked_signals {
public:
    blocked_signals() {
        const sigset_t set = ending_signal_set();
        sigprocmask(SIG_BLOCK, &set, &previous_);
    }
    ~blocked_signals() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }
    blocked_signals(const blocked_signals&) = delete;
    blocked_signals& operator=(const blocked_signals&) = delete;

private:
    sigset_t previous_;
};

extern "C" void remove_pending_and_end(int signal) {
    if (pending != 0) {
        unlink(pending_path);
    }
    if (holding_lock_file != 0) {
        unlink(lock_file_name);
    }
    // Delivered again as soon as the handler returns, now to end the process,
    // so that whoever started it sees which signal it was.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

std::FILE* create_new(char* path) {
    const int fd = mkstemp(path);
    if (fd < 0) {
        return nullptr;
    }
    // Held until the process ends, so that a later run's sweep can tell this
    // file from one whose run is gone. A file system without locks leaves it
    // unheld; the sweep then only ever runs where the directory is locked.
    flock(fd, LOCK_EX | LOCK_NB);
    std::FILE* stream = fdopen(fd, "w");
    if (stream == nullptr) {
        close(fd);
        unlink(path);
    }
    return stream;
}

// Writes into `target` the file a name stands for: itself, or the final
// target of a link. False if it cannot be written. Only a regular file
// counts: a FIFO would block the run, and a directory or device cannot be
// replaced by a table.
bool find_writable_target(const char* name, char (&target)[path_room]) {
    struct stat status {};
    if (lstat(name, &status) != 0) {
        return errno == ENOENT && copy_path(name, target);
    }
    if (S_ISLNK(status.st_mode)) {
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
    return S_ISREG(status.st_mode) && access(target, W_OK) == 0;
}

// The owner and group of the file replaced, as far as this process may give
// them: root may give both, another user only a group of its own.
void take_owner(int fd, const struct stat& old) {
    if ((old.st_uid != geteuid() || old.st_gid != getegid()) && fchown(fd, old.st_uid, old.st_gid) != 0) {
        if (fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
            return;  // the process's own group, as for any new file
        }
    }
}

// The replaced file's access ACL, the one extended attribute worth keeping: it
// can be what lets its users write it at all. Where it cannot be read or set
// (a file system without ACLs) the new file has the old permission bits only.
void take_access_acl(int fd, const char* target) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    static const char attribute[] = "system.posix_acl_access";
    const ssize_t size = getxattr(target, attribute, nullptr, 0);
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
#endif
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
        take_access_acl(fd, target);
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
        if (lstat(from, &old) == 0 && S_ISREG(old.st_mode)) {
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

#endif

}  // namespace

const file_system_calls platform_file_system = {create_new, write_stream, close_stream, replace};

file_system_calls file_system = platform_file_system;

std::optional<staged_file> stage_file(const char* name) {
    std::optional<staged_file> file(std::in_place);
    if (!find_writable_target(name, file->target) || !hidden_name_beside(file->target, file->temporary)) {
        return std::nullopt;
    }
    {
        const blocked_signals blocked;
        file->stream = file_system.create(file->temporary);
        if (file->stream == nullptr) {
            return std::nullopt;
        }
        std::memcpy(pending_path, file->temporary, sizeof pending_path);
        pending = 1;
    }
    if (!take_permissions(file->stream, file->target, file->temporary)) {
        discard_staged(*file);
        return std::nullopt;
    }
    return file;
}

bool write_staged(staged_file& file, const char* bytes, std::size_t size) {
    return file_system.write(bytes, size, file.stream) == size;
}

bool commit_staged(staged_file& file) {
    const bool closed = file_system.close(file.stream) == 0;
    file.stream = nullptr;
    if (closed) {
        const blocked_signals blocked;
        if (file_system.rename(file.temporary, file.target) == 0) {
            pending = 0;
            file.temporary[0] = '\0';
            return true;
        }
    }
    discard_staged(file);
    return false;
}

void discard_staged(staged_file& file) {
    if (file.stream != nullptr) {
        std::fclose(file.stream);
        file.stream = nullptr;
    }
    if (file.temporary[0] != '\0') {
        const blocked_signals blocked;
        std::remove(file.temporary);
        pending = 0;
        file.temporary[0] = '\0';
    }
}

#ifdef _WIN32

void remove_staged_file_on_signals() {}

// A named mutex, which the system releases when its owner ends. Its name is
// the directory's identity (volume and file index), so that every spelling
// of a path to it finds the same lock.
directory_lock::directory_lock() : handle_(0) {
    const HANDLE directory =
        CreateFileA(".", FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (directory == INVALID_HANDLE_VALUE) {
        return;
    }
    BY_HANDLE_FILE_INFORMATION identity{};
    const BOOL known = GetFileInformationByHandle(directory, &identity);
    CloseHandle(directory);
    if (!known) {
        return;
    }
    char name[64];
    std::snprintf(name, sizeof name, "Local\\fft-tables-%08lx-%08lx%08lx",
                  static_cast<unsigned long>(identity.dwVolumeSerialNumber),
                  static_cast<unsigned long>(identity.nFileIndexHigh),
                  static_cast<unsigned long>(identity.nFileIndexLow));
    const HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
    if (mutex == nullptr) {
        return;
    }
    // An abandoned mutex, whose owner died, is owned all the same.
    const DWORD waited = WaitForSingleObject(mutex, INFINITE);
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        CloseHandle(mutex);
        return;
    }
    handle_ = reinterpret_cast<std::intptr_t>(mutex);
}

directory_lock::~directory_lock() {
    if (handle_ != 0) {
        const auto mutex = reinterpret_cast<HANDLE>(handle_);
        ReleaseMutex(mutex);
        CloseHandle(mutex);
    }
}

bool directory_lock::held() const { return handle_ != 0; }

// A live run's hidden file is open without sharing deletion, so DeleteFile
// fails on it and only the files of runs that are gone are removed.
void remove_stale_staged_files(const directory_lock& lock, const char* const names[], std::size_t count) {
    if (!lock.held()) {
        return;
    }
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA(".*", &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    std::vector<std::string> stale;
    do {
        constexpr DWORD not_a_plain_file =
            FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT;
        if ((found.dwFileAttributes & not_a_plain_file) == 0 && is_staged_name(found.cFileName, names, count)) {
            stale.emplace_back(found.cFileName);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    for (const std::string& name : stale) {
        DeleteFileA(name.c_str());
    }
}

#else

void remove_staged_file_on_signals() {
    struct sigaction handler {};
    handler.sa_handler = remove_pending_and_end;
    handler.sa_mask = ending_signal_set();
    for (const int signal : ending_signals) {
        struct sigaction previous {};
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
            sigaction(signal, &handler, nullptr);
        }
    }
}

namespace {

bool lock_exclusively(int fd) {
    int result = 0;
    while ((result = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    return result == 0;
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The lock file of a directory that cannot be opened for reading, which needs
// only the right to write and search it. Its holder removes it before letting
// go, so a run that waited may hold a file no longer under the name: it then
// tries again with the file now there.
int lock_through_file() {
    for (;;) {
        const int fd = open(lock_file_name, O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0444);
        if (fd < 0) {
            return -1;
        }
        if (!lock_exclusively(fd)) {
            close(fd);
            return -1;
        }
        struct stat held {};
        struct stat named {};
        if (fstat(fd, &held) == 0 && lstat(lock_file_name, &named) == 0 && same_file(held, named)) {
            return fd;
        }
        close(fd);
    }
}

}  // namespace

// flock on the directory itself: no lock file to leave behind, and the lock
// goes with the descriptor when the process ends.
directory_lock::directory_lock() : handle_(open(".", O_RDONLY | O_CLOEXEC)) {
    if (handle_ >= 0) {
        if (!lock_exclusively(static_cast<int>(handle_))) {
            close(static_cast<int>(handle_));
            handle_ = -1;
        }
        return;
    }
    if (errno != EACCES) {
        return;
    }
    // Signals stay deliverable while the run waits; one that comes before the
    // flag is set leaves the lock file to the next run, which takes it over.
    handle_ = lock_through_file();
    through_file_ = handle_ >= 0;
    holding_lock_file = through_file_ ? 1 : 0;
}

directory_lock::~directory_lock() {
    if (handle_ >= 0) {
        if (through_file_) {
            const blocked_signals blocked;
            unlink(lock_file_name);
            holding_lock_file = 0;
        }
        close(static_cast<int>(handle_));
    }
}

bool directory_lock::held() const {
#ifdef __EMSCRIPTEN__
    // WebAssembly's runtime grants every flock without locking anything.
    return false;
#else
    return handle_ >= 0;
#endif
}

namespace {

// Removes a hidden file unless a live run holds it: the run that made it holds
// a lock on it until it ends.
void remove_unless_held(const char* name) {
    const int fd = open(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat opened {};
    struct stat named {};
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        lstat(name, &named) == 0 && same_file(opened, named)) {
        unlink(name);
    }
    close(fd);
}

}  // namespace

void remove_stale_staged_files(const directory_lock& lock, const char* const names[], std::size_t count) {
    if (!lock.held()) {
        return;
    }
    DIR* const directory = opendir(".");
    if (directory == nullptr) {
        return;
    }
    std::vector<std::string> stale;
    while (const dirent* entry = readdir(directory)) {
        if (is_staged_name(entry->d_name, names, count)) {
            stale.emplace_back(entry->d_name);
        }
    }
    closedir(directory);
    for (const std::string& name : stale) {
        remove_unless_held(name.c_str());
    }
}

#endif

}  // namespace fft_tables
