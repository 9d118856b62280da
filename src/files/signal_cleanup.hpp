// What the ending signals leave: the hidden file being written, and the lock
// file of a directory that cannot be read, are removed before the process
// ends by the signal it was sent. A handler may only read a flag and a plain
// buffer and call unlink, so what it removes is kept here in that form.
#pragma once

#ifndef _WIN32
#include <signal.h>
#endif

namespace fft_tables {

// From now on SIGINT, SIGTERM, SIGHUP and SIGXFSZ remove the hidden file
// being written, if there is one, and the lock file this run holds, and then
// end the process with the same signal. A signal ignored when the program
// started stays ignored. Nothing is done where the platform has no such
// signals.
void remove_staged_file_on_signals();

// The hidden file a handler is to remove, or none: its name in the directory
// of descriptor `directory` (on Windows, where nothing is removed, -1).
void note_pending_file(int directory, const char* name);
void forget_pending_file();

// Whether this run holds the lock file, which a handler is to remove too.
void note_lock_file_held(bool held);

// The ending signals held back for the life of the object, so that a handler
// never sees a file that exists under a name it does not know, nor removes
// one that is already the target.
class signals_held_back {
public:
    signals_held_back();
    ~signals_held_back();
    signals_held_back(const signals_held_back&) = delete;
    signals_held_back& operator=(const signals_held_back&) = delete;

#ifndef _WIN32
private:
    sigset_t previous_;
#endif
};

}  // namespace fft_tables
