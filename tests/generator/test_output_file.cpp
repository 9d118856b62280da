// Every file is replaced whole or not at all: a failure at any call of the
// file system layer leaves the old file as it was and no hidden file behind,
// and the run ends with that file's status.
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#ifdef _WIN32
#include <windows.h>
#endif

#include "driver/run.hpp"
#include "files/output_file.hpp"
#include "support/failing_file_system.hpp"
#include "support/generated_tables.hpp"
#include "support/scratch.hpp"

namespace fft_tables {
namespace {

using support::failing_call;
using support::failing_file_system;
using support::file_names;
using support::in_directory;
using support::read_file;
using support::scratch_directory;

namespace fs = std::filesystem;

// Large enough that every file takes several writes.
const char* const size = "262144";

report run_in(const fs::path& directory, const failing_file_system& fault) {
    const char* const argv[] = {"fft-tables", size, nullptr};
    return in_directory(directory, [&] { return run(2, argv, fault.calls()); });
}

report run_in(const fs::path& directory) {
    const char* const argv[] = {"fft-tables", size, nullptr};
    return in_directory(directory, [&] { return run(2, argv); });
}

// Which of a file's writes fails, where a write does.
enum class which_write { none, first, middle, last };

// Where in the life of one file the failure comes.
struct moment_case {
    const char* name;
    failing_call call;
    which_write write;
};

const moment_case moments[] = {
    {"Create", failing_call::create, which_write::none},       {"FirstWrite", failing_call::write, which_write::first},
    {"MiddleWrite", failing_call::write, which_write::middle}, {"LastWrite", failing_call::write, which_write::last},
    {"Close", failing_call::close, which_write::none},         {"Rename", failing_call::rename, which_write::none},
};

void PrintTo(const moment_case& c, std::ostream* out) { *out << c.name; }

class FileReplacementFailure : public testing::TestWithParam<std::tuple<std::size_t, moment_case>> {
protected:
    static void SetUpTestSuite() {
        scratch_directory dir;
        ASSERT_EQ(run_in(dir.path()).status, 0);
        for (std::size_t i = 0; i < 3; ++i) {
            complete_[i] = read_file(dir / file_names[i]);
            const failing_file_system counting(file_names[i], failing_call::none);
            ASSERT_EQ(run_in(dir.path(), counting).status, 0);
            writes_[i] = counting.writes();
        }
    }

    static std::string complete_[3];
    static int writes_[3];
};

std::string FileReplacementFailure::complete_[3];
int FileReplacementFailure::writes_[3];

TEST_P(FileReplacementFailure, LeavesTheOldFileAndNothingElse) {
    const std::size_t failing = std::get<0>(GetParam());
    const moment_case& at = std::get<1>(GetParam());
    const char* const name = file_names[failing];
    const int writes = writes_[failing];
    ASSERT_GE(writes, 3) << name << " takes too few writes for a middle one";

    scratch_directory dir;
    for (const char* file : file_names) {
        support::write_file(dir / file, std::string("older ") + file);
    }
    const int write_number = at.write == which_write::first    ? 1
                             : at.write == which_write::middle ? (writes + 1) / 2
                             : at.write == which_write::last   ? writes
                                                               : 0;
    report outcome{};
    {
        const failing_file_system fault(name, at.call, write_number);
        outcome = run_in(dir.path(), fault);
    }

    const std::string what = at.call == failing_call::create ? "create" : "write";
    EXPECT_EQ(outcome.status, static_cast<int>(4 + failing));
    EXPECT_EQ(std::string(outcome.message), "Error - can't " + what + " \"" + name + "\" file!\n");
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string expected = i < failing ? complete_[i] : std::string("older ") + file_names[i];
        EXPECT_TRUE(read_file(dir / file_names[i]) == expected)
            << file_names[i] << (i < failing ? " is complete" : " is the old file");
    }
    EXPECT_EQ(support::directory_entries(dir.path()), (std::set<std::string>{file_names, file_names + 3}))
        << "no hidden file is left behind";
}

INSTANTIATE_TEST_SUITE_P(EachFileAndMoment, FileReplacementFailure,
                         testing::Combine(testing::Range(std::size_t{0}, std::size_t{3}), testing::ValuesIn(moments)),
                         [](const auto& info) {
                             const std::string file = file_names[std::get<0>(info.param)];
                             return file.substr(0, file.find('.')) + std::get<1>(info.param).name;
                         });

// A new file is one its owner can read and change, whatever the platform's
// runtime says the umask is: WebAssembly's reports 0777.
TEST(NewFiles, AreReadableAndWritableByTheirOwner) {
    scratch_directory dir;
    const char* const argv[] = {"fft-tables", "8", nullptr};
    ASSERT_EQ(in_directory(dir.path(), [&] { return run(2, argv); }).status, 0);
    for (const char* name : file_names) {
        const fs::perms bits = fs::status(dir / name).permissions();
        EXPECT_NE(bits & fs::perms::owner_read, fs::perms::none) << name;
        EXPECT_NE(bits & fs::perms::owner_write, fs::perms::none) << name;
    }
}

#ifdef _WIN32
// A hidden file is hidden on Windows too, so that one a stopped run leaves
// does not show in Explorer, and the table that takes its name is not.
// (Wine shows every name that begins with a dot as hidden by itself, so
// there only the second half tells.)
TEST(HiddenFiles, AreHiddenAndTheTablesAreNot) {
    scratch_directory dir;
    // The hidden file's attributes while it is written, and the table's.
    const auto attributes = in_directory(dir.path(), [] {
        std::optional<staged_file> staged = stage_file("bitrev.txt");
        if (!staged) {
            return std::pair<DWORD, DWORD>{INVALID_FILE_ATTRIBUTES, INVALID_FILE_ATTRIBUTES};
        }
        const DWORD hidden = GetFileAttributesA(staged->temporary);
        const bool done = write_staged(*staged, "x", 1) && commit_staged(*staged);
        return std::pair<DWORD, DWORD>{hidden, done ? GetFileAttributesA("bitrev.txt") : INVALID_FILE_ATTRIBUTES};
    });
    ASSERT_NE(attributes.first, INVALID_FILE_ATTRIBUTES);
    ASSERT_NE(attributes.second, INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(attributes.first & FILE_ATTRIBUTE_HIDDEN, 0u);
    EXPECT_EQ(attributes.second & FILE_ATTRIBUTE_HIDDEN, 0u);
}
#endif

}  // namespace
}  // namespace fft_tables
