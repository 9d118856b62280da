#include "files/signal_cleanup.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <cstring>

#include "files/directory_lock.hpp"
#include "files/output_file.hpp"

namespace fft_tables {

namespace {

char pending_name[path_room];
volatile std::sig_atomic_t pending_directory = AT_FDCWD;
volatile std::sig_atomic_t pending = 0;
volatile std::sig_atomic_t holding_lock_file = 0;

const int ending_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};

sigset_t ending_signal_set() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : ending_signals) {
        sigaddset(&set, signal);
    }
    return set;
}

extern "C" void remove_pending_and_end(int signal) {
    if (pending != 0) {
        unlinkat(pending_directory, pending_name, 0);
    }
    if (holding_lock_file != 0) {
        unlink(lock_file_name);
    }
    // Delivered again as soon as the handler returns, now to end the process,
    // so that whoever started it sees which signal it was.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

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

void note_pending_file(int directory, const char* name) {
    std::memcpy(pending_name, name, sizeof pending_name);
    pending_directory = directory;
    pending = 1;
}

void forget_pending_file() { pending = 0; }

void note_lock_file_held(bool held) { holding_lock_file = held ? 1 : 0; }

signals_held_back::signals_held_back() : previous_() {
    const sigset_t set = ending_signal_set();
    sigprocmask(SIG_BLOCK, &set, &previous_);
}

signals_held_back::~signals_held_back() { sigprocmask(SIG_SETMASK, &previous_, nullptr); }

}  // namespace fft_tables
