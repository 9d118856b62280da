// The run sequence: validate the argument, run the generators in their order,
// and decide the one report of the run.
#pragma once

#include "driver/report.hpp"
#include "tables/generators.hpp"

namespace fft_tables {

// Writes the files into the current directory, through `calls`, and returns
// what to report. Prints nothing: the caller writes the message once and
// exits.
report run(int argc, const char* const argv[], const file_system_calls& calls = platform_file_system);

}  // namespace fft_tables
