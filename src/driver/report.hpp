// The outcome of a run: the exit status and the one message for standard output.
#pragma once

namespace fft_tables {

struct report {
    int status;
    const char* message;
};

inline constexpr report all_done{0, "All done ...\n"};
inline constexpr report bad_parameter_count{1, "Error - bad parameter count!\n"};
inline constexpr report invalid_parameter{2, "Error - invalid parameter value!\n"};
inline constexpr report out_of_range{3, "Error - parameter value out of range (2 to 1048576)!\n"};
inline constexpr report not_a_power_of_two{3, "Error - ivalid parameter value! Only powers of 2.\n"};

}  // namespace fft_tables
