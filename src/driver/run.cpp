#include "driver/run.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "driver/arguments.hpp"
#include "files/directory_session.hpp"
#include "tables/generators.hpp"

namespace fft_tables {

namespace {

// The run's files, one row each in the order they are written: the file,
// its generator, and the status and fixed messages of its failures.
struct table_step {
    const char* name;
    outcome (*generate)(std::int32_t n, int bits, const file_system_calls& calls);
    int status;
    const char* cannot_create;
    const char* cannot_write;
};

constexpr table_step steps[] = {
    {"bitrev.txt", generate_bit_reversal, 4, "Error - can't create \"bitrev.txt\" file!\n",
     "Error - can't write \"bitrev.txt\" file!\n"},
    {"sincos.txt", generate_sine_cosine, 5, "Error - can't create \"sincos.txt\" file!\n",
     "Error - can't write \"sincos.txt\" file!\n"},
    {"windows.txt", generate_windows, 6, "Error - can't create \"windows.txt\" file!\n",
     "Error - can't write \"windows.txt\" file!\n"},
};
constexpr std::size_t step_count = sizeof steps / sizeof steps[0];

// Each row's file is the one its generator writes.
constexpr bool rows_name_their_generators_files() {
    if (step_count != table_file_count) {
        return false;
    }
    for (std::size_t i = 0; i < step_count; ++i) {
        if (std::string_view(steps[i].name) != table_files[i]) {
            return false;
        }
    }
    return true;
}
static_assert(rows_name_their_generators_files(), "a row of steps names another file than its generator writes");

}  // namespace

report run(int argc, const char* const argv[], const file_system_calls& calls) {
    const validation checked = validate_arguments(argc, argv);
    if (!checked.size) {
        return checked.result;
    }
    // Runs in one directory take turns, so that whichever takes the lock last
    // leaves all three of its files: never a mixture of two sizes. A lock
    // held by another process for longer than a run waits ends the run as
    // its first file's failure, with nothing written. Each
    // generator opens its file only after the one before has been written
    // and put in place; the first failure ends the run with that row's
    // status, leaving earlier files complete and later ones untouched.
    const directory_session directory(calls.lock_wait_ms);
    if (directory.busy()) {
        return {steps[0].status, steps[0].cannot_create};
    }
    for (const table_step& s : steps) {
        switch (s.generate(checked.size->n, checked.size->bits, calls)) {
            case outcome::written:
                break;
            case outcome::cannot_create:
                return {s.status, s.cannot_create};
            case outcome::cannot_write:
                return {s.status, s.cannot_write};
        }
    }
    return all_done;
}

}  // namespace fft_tables
