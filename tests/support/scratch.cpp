/*
 * Gives each test a directory of its own under the system's temporary directory, and reads, writes
 * and lists files byte for byte and name for name.
 */
#include "support/scratch.hpp"

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace fft_tables::support {

scratch_directory::scratch_directory() {
    // The counter separates directories made within one process; the clock value helps to separate
    // processes running side by side.
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::ostringstream name;
        name << "fft-tables-test-" << stamp << '-' << counter++;
        const auto candidate = std::filesystem::temp_directory_path() / name.str();
        std::error_code error;
        // create_directory returns false for a name already taken, as well as on an error, so a
        // directory is never shared; either way the next number is tried.
        if (std::filesystem::create_directory(candidate, error)) {
            path_ = candidate;
            return;
        }
    }
    throw std::runtime_error("cannot create a scratch directory");
}

scratch_directory::~scratch_directory() {
    std::error_code error;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, error);
}

std::set<std::string> directory_entries(const std::filesystem::path& directory) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

}  // namespace fft_tables::support
