// avra-to-gnu-as [--tables-per-n LARGEST] FFT_INC OUTPUT: writes the GNU as
// form of fft.inc, or says on which line and why it cannot, and writes
// nothing. With --tables-per-n, the tables come from tables/<N>/ beside the
// output, for the powers of two N up to LARGEST.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "avra_to_gnu_as.hpp"

int main(int argc, char** argv) {
    fft_tables::avr::translation_options options;
    int first = 1;
    if (argc > 2 && std::string(argv[1]) == "--tables-per-n") {
        options.tables_per_n = std::atoi(argv[2]);
        first = 3;
    }
    if (argc - first != 2 || (first == 3 && options.tables_per_n < 2)) {
        std::cerr << "usage: avra-to-gnu-as [--tables-per-n LARGEST] FFT_INC OUTPUT\n";
        return 2;
    }
    std::ifstream in(argv[first], std::ios::binary);
    std::ostringstream source;
    source << in.rdbuf();
    if (!in) {
        std::cerr << "avra-to-gnu-as: cannot read " << argv[first] << "\n";
        return 1;
    }
    std::string text;
    try {
        text = fft_tables::avr::to_gnu_as(source.str(), argv[first], options);
    } catch (const fft_tables::avr::translation_error& e) {
        std::cerr << "avra-to-gnu-as: " << e.what() << "\n";
        return 1;
    }
    const std::string output = argv[first + 1];
    const std::string partial = output + ".partial";
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out || std::rename(partial.c_str(), output.c_str()) != 0) {
        std::cerr << "avra-to-gnu-as: cannot write " << output << "\n";
        std::remove(partial.c_str());
        return 1;
    }
    return 0;
}
