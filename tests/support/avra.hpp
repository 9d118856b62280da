// What a clean run of the AVR assembler avra says.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "support/process.hpp"

namespace fft_tables::support {

// avra exits 0 even for some failures (a missing source file), so its
// report must say it assembled without an error and give no warning.
inline testing::AssertionResult assembled_cleanly(const program_run& run) {
    const std::string report = run.out + run.err;
    if (run.status == 0 && report.find("Assembly complete with no errors.") != std::string::npos &&
        report.find("Warning") == std::string::npos) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "avra exited with " << run.status << ":\n" << report;
}

}  // namespace fft_tables::support

// Skips the test where the build found no such tool (its path is empty),
// with the tool's name.
#define FFT_TABLES_SKIP_WITHOUT(path, tool)                                     \
    if (std::string_view(path).empty()) {                                       \
        GTEST_SKIP() << tool << " was not found when the build was configured"; \
    }
