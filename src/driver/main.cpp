#include <cstdio>

#include "driver/run.hpp"

int main(int argc, char* argv[]) {
    const fft_tables::report outcome = fft_tables::run(argc, argv);
    std::fputs(outcome.message, stdout);
    return outcome.status;
}
