/*
 * Runs the program for one N, has its three files parsed, and copies the numbers into one
 * structure. Problems are recorded as non-fatal test failures, so control goes on after them and
 * errors have to be checked again before the tables are used.
 */
#include "support/generated_tables.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/process.hpp"
#include "support/scratch.hpp"
#include "tables/table_reader.hpp"

namespace fft_tables::support {

namespace {

table_file_reading read(const std::filesystem::path& directory, std::size_t file) {
    const table_file_format& format = table_file_formats[file];
    table_file_reading reading = read_table_file(read_file(directory / format.name), format);
    EXPECT_EQ(reading.error, "");
    return reading;
}

}  // namespace

generated_tables generate_tables(std::int32_t n, const std::filesystem::path& directory) {
    generated_tables tables;
    const auto run = run_program({std::to_string(n)}, directory);
    EXPECT_EQ(run.status, 0) << run.out;
    const table_file_reading bit_reversal = read(directory, 0);
    const table_file_reading sine_cosine = read(directory, 1);
    const table_file_reading windows = read(directory, 2);
    // Indexing the tables of a refused file could go out of bounds, so the caller gets an empty
    // structure with n = 0 instead.
    if (!bit_reversal.error.empty() || !sine_cosine.error.empty() || !windows.error.empty()) {
        return tables;
    }
    EXPECT_EQ(bit_reversal.n, n);
    tables.n = n;
    tables.bit_reversal = bit_reversal.tables[0].numbers;
    // Sine and cosine come from the same table, told apart by the second argument.
    tables.sine = words_of(sine_cosine.tables[0], 0, 2);
    tables.cosine = words_of(sine_cosine.tables[0], 1, 2);
    for (std::size_t w = 0; w < 3; ++w) {
        tables.windows[w] = words_of(windows.tables[w]);
    }
    return tables;
}

}  // namespace fft_tables::support
