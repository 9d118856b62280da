// Running the built program as a user would, in a directory of the test's.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fft_tables::support {

struct program_run {
    int status;
    std::string out;  // standard output, bytes as written
    std::string err;  // standard error
};

// The fft-tables executable built beside the running test program.
std::filesystem::path program_path();

// Another program built there, by its name without a suffix.
std::filesystem::path built_program(const std::string& name);

// Runs `program` with exactly these arguments (no shell in between) in the
// working directory `directory`.
program_run run_program(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                        const std::filesystem::path& directory);

inline program_run run_program(const std::vector<std::string>& arguments, const std::filesystem::path& directory) {
    return run_program(program_path(), arguments, directory);
}

// The same, with standard input read from the file `input`.
program_run run_program_with_input(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                                   const std::filesystem::path& directory, const std::filesystem::path& input);

// A started program: a process id, or a process handle on Windows.
using process_id = std::intptr_t;

// Starts the fft-tables executable in `directory`, its output discarded, and
// returns without waiting.
process_id start_program(const std::vector<std::string>& arguments, const std::filesystem::path& directory);

// Waits for a started program: its exit status, or 128 plus the signal that
// ended it.
int wait_for_program(process_id process);

// Whether a started program has ended, without waiting for it: it is still
// to be waited for.
bool program_has_ended(process_id process);

#ifndef _WIN32
// What the child does just before it becomes the program: a file-size
// limit, a signal disposition, another user. It runs after the fork, so it
// must only make system calls; it returns false to give up the run (exit
// status 127).
using child_setup = bool (*)();

// Runs `program` as run_program does, after `setup`.
program_run run_program(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                        const std::filesystem::path& directory, child_setup setup);

inline program_run run_program(const std::vector<std::string>& arguments, const std::filesystem::path& directory,
                               child_setup setup) {
    return run_program(program_path(), arguments, directory, setup);
}

// Starts the program as start_program does, after `setup`.
process_id start_program(const std::vector<std::string>& arguments, const std::filesystem::path& directory,
                         child_setup setup);

// Starts `program` so, which may be a copy of the program.
process_id start_program(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                         const std::filesystem::path& directory, child_setup setup);
#endif

}  // namespace fft_tables::support
