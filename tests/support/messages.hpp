// The program's messages as the tests expect them, written out here rather
// than taken from the program, so that a changed text fails a test.
#pragma once

namespace fft_tables::support {

inline constexpr const char* done_message = "All done ...\n";
inline constexpr const char* count_message = "Error - bad parameter count!\n";
inline constexpr const char* invalid_message = "Error - invalid parameter value!\n";
inline constexpr const char* range_message = "Error - parameter value out of range (2 to 1048576)!\n";
// Spelt as the program has always spelt it.
inline constexpr const char* power_message = "Error - ivalid parameter value! Only powers of 2.\n";

}  // namespace fft_tables::support
