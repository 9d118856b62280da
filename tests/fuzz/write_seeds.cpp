// Writes the edge-case arguments into a directory, one file each: the seed
// corpus of the argument fuzzer.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/argument_seeds.hpp"

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fputs("usage: write-argument-seeds DIRECTORY\n", stderr);
        return 2;
    }
    const std::filesystem::path directory = argv[1];
    std::filesystem::create_directories(directory);
    int index = 0;
    for (const std::string& seed : fft_tables::support::argument_seeds()) {
        std::ofstream out(directory / ("seed-" + std::to_string(index++)), std::ios::binary);
        out << seed;
        if (!out) {
            std::fprintf(stderr, "write-argument-seeds: cannot write into %s\n", argv[1]);
            return 1;
        }
    }
    return 0;
}
