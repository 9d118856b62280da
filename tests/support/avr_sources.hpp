// Where the AVR sources the tool tests assemble live.
#pragma once

#include <filesystem>
#include <string_view>

namespace fft_tables::support {

// The AVR sources the tests assemble: the library's own files from its
// folder, the demonstrations' and their board and serial helpers from the
// examples. Only the test programs given both folders use it.
inline std::filesystem::path avr_source(std::string_view name) {
    const bool library = name == "fft.inc" || name == "fft.h";
    return std::filesystem::path(library ? FFT_TABLES_AVR_LIBRARY_DIRECTORY : FFT_TABLES_AVR_EXAMPLE_DIRECTORY) / name;
}

}  // namespace fft_tables::support
