#include "files/directory_lock.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "files/output_file.hpp"
#include "files/signal_cleanup.hpp"

namespace fft_tables {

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
    // lock file is noted leaves it to the next run, which takes it over.
    handle_ = lock_through_file();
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

}  // namespace fft_tables
