// Everything a run holds in the directory it writes to, from before its first
// file to after its last: the ending signals remove a hidden file being
// written, the directory is locked so that runs take turns, and the lock's
// holder clears the hidden files that killed runs left there.
#pragma once

#include "files/directory_lock.hpp"
#include "files/signal_cleanup.hpp"

namespace fft_tables {

class directory_session {
public:
    explicit directory_session(int lock_wait_ms) : lock_(lock_wait_ms) { remove_stale_staged_files(lock_); }

    // Whether another process held the directory's lock for longer than the
    // run may wait: the run then writes nothing.
    bool busy() const { return lock_.busy(); }

private:
    // Before the lock: a signal that comes while the run waits for it ends the
    // run at once, and one that comes once a lock file is held removes it.
    struct signal_cleanup {
        signal_cleanup() { remove_staged_file_on_signals(); }
    } cleanup_;
    directory_lock lock_;
};

}  // namespace fft_tables
