// Running the built program as a user would, in a directory of the test's.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace fft_tables::testing {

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

}  // namespace fft_tables::testing
