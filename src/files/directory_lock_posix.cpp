#include "files/directory_lock.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "files/output_file.hpp"
#include "files/signal_cleanup.hpp"

namespace fft_tables {

namespace {

enum class locking { locked, busy, impossible };

// Takes the lock, waiting until the deadline for another process to let it
// go: nobody can hold a run up for good.
locking lock_exclusively(int fd, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return locking::locked;
        }
        const int error = errno;
        if (error == EINTR) {
            continue;
        }
        if (error != EWOULDBLOCK) {
            return locking::impossible;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return locking::busy;
        }
        const timespec pause{0, 5'000'000L};  // 5 ms
        nanosleep(&pause, nullptr);
    }
}

bool same_file(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// The lock file of a directory that cannot be opened for reading, which needs
// only the right to write and search it. Its holder removes it before letting
// go, so a run that waited may hold a file no longer under the name: it then
// tries again with the file now there.
// Opened without waiting (a FIFO under the name would otherwise hold the run
// at the open), and used only if it is a regular file: anything else there
// is treated as a lock that cannot be had.
int lock_through_file(std::chrono::steady_clock::time_point deadline, bool& busy) {
    for (;;) {
        const int fd = open(lock_file_name, O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0444);
        if (fd < 0) {
            return -1;
        }
        struct stat held {};
        if (fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
            close(fd);
            return -1;
        }
        const locking locked = lock_exclusively(fd, deadline);
        if (locked != locking::locked) {
            busy = locked == locking::busy;
            close(fd);
            return -1;
        }
        struct stat named {};
        if (fstat(fd, &held) == 0 && lstat(lock_file_name, &named) == 0 && same_file(held, named)) {
            return fd;
        }
        close(fd);
    }
}

// Removes a hidden file of the listed directory unless a live run holds it,
// or it is another user's: the run that made it holds a lock on it until it
// ends, and only the user running made files of its own. Locked, the name
// must still lead to the file opened.
void remove_unless_held(int directory, const char* name) {
    const int fd = openat(directory, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    struct stat opened {};
    struct stat named {};
    if (fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == geteuid() &&
        flock(fd, LOCK_EX | LOCK_NB) == 0 && fstatat(directory, name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        same_file(opened, named)) {
        unlinkat(directory, name, 0);
    }
    close(fd);
}

}  // namespace

// flock on the directory itself: no lock file to leave behind, and the lock
// goes with the descriptor when the process ends.
directory_lock::directory_lock(int wait_ms) : handle_(open(".", O_RDONLY | O_CLOEXEC)) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    if (handle_ >= 0) {
        const locking locked = lock_exclusively(static_cast<int>(handle_), deadline);
        if (locked != locking::locked) {
            busy_ = locked == locking::busy;
            close(static_cast<int>(handle_));
            handle_ = -1;
        }
        return;
    }
    if (errno != EACCES) {
        return;
    }
    // Signals stay deliverable while the run waits; one that comes before the
    // lock file is noted leaves it to the next run, which takes it over.
    handle_ = lock_through_file(deadline, busy_);
    through_file_ = handle_ >= 0;
    note_lock_file_held(through_file_);
}

directory_lock::~directory_lock() {
    if (handle_ >= 0) {
        if (through_file_) {
            const signals_held_back held_back;
            unlink(lock_file_name);
            note_lock_file_held(false);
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

void remove_stale_staged_files(const directory_lock& lock) {
    if (!lock.held()) {
        return;
    }
    const int listed = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* const directory = listed >= 0 ? fdopendir(listed) : nullptr;
    if (directory == nullptr) {
        if (listed >= 0) {
            close(listed);
        }
        return;
    }
    std::vector<std::string> stale;
    while (const dirent* entry = readdir(directory)) {
        if (is_staged_name(entry->d_name)) {
            stale.emplace_back(entry->d_name);
        }
    }
    for (const std::string& name : stale) {
        remove_unless_held(listed, name.c_str());
    }
    closedir(directory);
}

}  // namespace fft_tables
