// Throw-away directories and whole-file reads for tests.
#pragma once

#include <filesystem>
#include <set>
#include <string>

namespace fft_tables::support {

// A fresh empty directory, removed with everything in it at the end of scope.
class scratch_directory {
public:
    scratch_directory();
    ~scratch_directory();
    scratch_directory(const scratch_directory&) = delete;
    scratch_directory& operator=(const scratch_directory&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Runs `work` in `directory`, as the current directory, and returns what it
// returns: the generators write their files where they are run.
template <typename Work>
auto in_directory(const std::filesystem::path& directory, Work&& work) {
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(directory);
    auto result = work();
    std::filesystem::current_path(previous);
    return result;
}

// The names in a directory, hidden ones included.
std::set<std::string> directory_entries(const std::filesystem::path& directory);

// The bytes of a file, exactly as stored; empty if it cannot be read.
std::string read_file(const std::filesystem::path& path);

void write_file(const std::filesystem::path& path, const std::string& bytes);

}  // namespace fft_tables::support
