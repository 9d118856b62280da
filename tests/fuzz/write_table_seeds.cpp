// Writes the seed corpus of the table-file fuzzer into a directory: the
// program's own three files for small N, joined by NUL bytes as the fuzzer
// cuts them.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "driver/run.hpp"

namespace fs = std::filesystem;

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fputs("usage: write-table-seeds DIRECTORY\n", stderr);
        return 2;
    }
    const fs::path directory = fs::absolute(argv[1]);
    const fs::path work = directory / "work";
    fs::create_directories(work);
    const fs::path previous = fs::current_path();
    for (const char* n : {"2", "4", "8", "16", "64"}) {
        fs::current_path(work);
        const char* const arguments[] = {"fft-tables", n, nullptr};
        const auto report = fft_tables::run(2, arguments);
        std::string seed;
        for (const char* name : {"bitrev.txt", "sincos.txt", "windows.txt"}) {
            std::ifstream in(name, std::ios::binary);
            std::ostringstream bytes;
            bytes << in.rdbuf();
            seed += (seed.empty() ? "" : std::string(1, '\0')) + bytes.str();
        }
        fs::current_path(previous);
        std::ofstream out(directory / ("tables-" + std::string(n)), std::ios::binary);
        out << seed;
        if (report.status != 0 || !out) {
            std::fprintf(stderr, "write-table-seeds: no seed for N=%s\n", n);
            return 1;
        }
    }
    fs::remove_all(work);
    return 0;
}
