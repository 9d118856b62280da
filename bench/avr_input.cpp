// Writes the AVR benchmark's second input, the tests' two tones between bins
// with noise at full scale, as the .dw lines of input.inc:
//
//   fft-tables-avr-input N REAL
//
// REAL is 1 for N real samples (and the two words of bin N/2 after them),
// 0 for N complex ones.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/signals.hpp"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: fft-tables-avr-input N REAL\n", stderr);
        return 2;
    }
    const std::size_t n = std::strtoul(argv[1], nullptr, 10);
    const bool real = std::string(argv[2]) == "1";
    const auto samples =
        fft_tables::support::shape(fft_tables::support::signal::two_tones_and_noise, n, real ? 32767 : 32764, real);
    std::string listing;
    auto word = [&](double v) { listing += "\t.dw\t" + std::to_string(static_cast<int>(v) & 0xffff) + "\n"; };
    for (const auto& v : samples) {
        word(v.real());
        if (!real) {
            word(v.imag());
        }
    }
    if (real) {
        word(0);
        word(0);
    }
    return std::fputs(listing.c_str(), stdout) >= 0 && std::fflush(stdout) == 0 ? 0 : 1;
}
