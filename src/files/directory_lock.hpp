// Runs in one directory take turns: each holds the directory's lock while it
// writes, and the holder clears what killed runs left there.
#pragma once

#include <cstdint>

namespace fft_tables {

// Holds an advisory lock on the current directory for as long as it lives,
// so that runs in one directory take turns. The system releases it when the
// process ends, however it ends. A directory the run may write but not read
// is locked through a hidden lock file instead, removed again when the lock
// is let go; anything but a regular file under that name is never opened to
// wait on. Where neither can be locked the run goes on without it: each file
// is still replaced whole. A lock another process holds is waited on for at
// most `wait_ms`; after that the lock is busy, and the run gives up.
class directory_lock {
public:
    explicit directory_lock(int wait_ms);
    ~directory_lock();
    directory_lock(const directory_lock&) = delete;
    directory_lock& operator=(const directory_lock&) = delete;

    bool held() const;
    bool busy() const { return busy_; }

private:
    std::intptr_t handle_;
    bool through_file_ = false;
    bool busy_ = false;
};

// The name of the lock file: on POSIX systems for a directory that cannot be
// read, on Windows where the directory's mutex cannot be had.
inline constexpr char lock_file_name[] = ".fft-tables.lock";

#ifdef _WIN32
// The name of the directory's mutex on Windows, from its identity; false if
// that cannot be read.
bool directory_mutex_name(char (&name)[64]);
#endif

// Removes from the current directory the hidden files that earlier runs left
// behind (a run killed outright cannot remove its own), whichever file they
// were to replace: the names is_staged_name accepts, only regular files, and
// on POSIX systems only the user's own. Only a run holding the lock sweeps,
// and a hidden file still open in a live run (one writing through a link
// from another directory, say) is never removed. Nothing is done in a
// directory that cannot be listed.
void remove_stale_staged_files(const directory_lock& lock);

}  // namespace fft_tables
