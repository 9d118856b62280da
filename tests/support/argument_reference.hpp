// An independent reading of the argument rules, slow and plain: the number is
// kept as a string of decimal digits and all arithmetic is done on such
// strings, so no machine integer can wrap where the program's reader must.
#pragma once

#include <string>

namespace fft_tables::support {

struct reference_outcome {
    int status;           // 0 when the argument names a valid N
    std::string message;  // the message of a failure
    int bits;             // log2(N) when valid
};

reference_outcome reference_validation(const std::string& argument);

}  // namespace fft_tables::support
