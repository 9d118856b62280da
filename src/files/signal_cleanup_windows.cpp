// Windows has no signal that can be caught and then delivered again, so an
// interrupted run may leave its hidden file behind, which the next run
// sweeps; the tables stay whole.
#include "files/signal_cleanup.hpp"

namespace fft_tables {

void remove_staged_file_on_signals() {}

void note_pending_file(int, const char*) {}

void forget_pending_file() {}

void note_lock_file_held(bool) {}

signals_held_back::signals_held_back() = default;

signals_held_back::~signals_held_back() {}

}  // namespace fft_tables
