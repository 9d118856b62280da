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

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fft_tables {

namespace {

// The hidden file being written, for the signal handler: a handler may only
// read a flag and a plain buffer, and call unlink.
char pending_path[path_room];
volatile std::sig_atomic_t pending = 0;

int close_stream(std::FILE* stream) {
    // fflush and ferror catch what the stream itself still held back; a failed
    // close can mean the last data never reached the disk.
    const bool flushed = std::fflush(stream) == 0 && std::ferror(stream) == 0;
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

// Windows files have no permission bits to carry over.
bool take_permissions(std::FILE*, const char*) { return true; }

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

// The permission bits of the file replaced, or for a new name those fopen
// would give: 0666 less the umask.
bool take_permissions(std::FILE* stream, const char* target) {
    mode_t mode = 0;
    struct stat status {};
    if (stat(target, &status) == 0) {
        mode = status.st_mode & 0777;
    } else {
#ifdef __EMSCRIPTEN__
        // WebAssembly's runtime reports a umask of 0777 that it never applies
        // to a file it creates: taken at its word, every new file would have
        // no permission at all. 022 is the umask nearly every system starts
        // with.
        const mode_t mask = 022;
#else
        const mode_t mask = umask(0);
        umask(mask);
#endif
        mode = 0666 & ~mask;
    }
    return fchmod(fileno(stream), mode) == 0;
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
    if (!take_permissions(file->stream, file->target)) {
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

// flock on the directory itself: no lock file to leave behind, and the lock
// goes with the descriptor when the process ends.
directory_lock::directory_lock() : handle_(open(".", O_RDONLY | O_CLOEXEC)) {
    if (handle_ >= 0) {
        while (flock(static_cast<int>(handle_), LOCK_EX) != 0 && errno == EINTR) {
        }
    }
}

directory_lock::~directory_lock() {
    if (handle_ >= 0) {
        close(static_cast<int>(handle_));
    }
}

#endif

}  // namespace fft_tables
