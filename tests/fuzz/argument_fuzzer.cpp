// libFuzzer target: the argument reader and validation against the reference
// reading, on arbitrary NUL-free byte strings, as argv can hold them.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/arguments.hpp"
#include "support/argument_reference.hpp"

namespace {

// Reports both readings on stderr and aborts, which libFuzzer takes as a crash, so it saves the
// input.
[[noreturn]] void mismatch(const std::string& argument, const char* what, const std::string& got,
                           const std::string& expected) {
    std::fprintf(stderr, "argument of %zu bytes: %s is \"%s\", the reference says \"%s\"\n", argument.size(), what,
                 got.c_str(), expected.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string argument(reinterpret_cast<const char*>(data), size);
    // argv strings end at their first NUL, so validate_arguments would see a shorter text than the
    // reference, which gets the whole string.
    if (argument.find('\0') != std::string::npos) {
        return 0;
    }
    const char* argv[] = {"fft-tables", argument.c_str(), nullptr};
    const fft_tables::validation v = fft_tables::validate_arguments(2, argv);
    const fft_tables::support::reference_outcome expected = fft_tables::support::reference_validation(argument);
    // A size present means acceptance and counts as status 0; v.result is consulted only without
    // one.
    const int status = v.size ? 0 : v.result.status;
    if (status != expected.status) {
        mismatch(argument, "the status", std::to_string(status), std::to_string(expected.status));
    }
    // Messages are compared only for refusals, once the statuses agree.
    if (status != 0 && expected.message != v.result.message) {
        mismatch(argument, "the message", v.result.message, expected.message);
    }
    // Both fields must match the reference: for expected.bits = 4, bits must be 4 and n must be 1
    // << 4 = 16.
    if (status == 0 && (v.size->bits != expected.bits || v.size->n != (std::int32_t{1} << expected.bits))) {
        mismatch(argument, "log2(N)", std::to_string(v.size->bits), std::to_string(expected.bits));
    }
    return 0;
}
