#include "support/generated_tables.hpp"
#include "support/line_ends.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/golden.hpp"
#include "support/listing_parser.hpp"
#include "support/process.hpp"
#include "support/scratch.hpp"

namespace fft_tables::support {

namespace {

std::vector<parsed_table> tables_in(const std::filesystem::path& file, std::size_t count) {
    const parsed_listing listing = parse_listing(without_platform_line_ends(read_file(file)), 8);
    EXPECT_EQ(listing.error, "") << file;
    EXPECT_GE(listing.tables.size(), count) << file;
    return listing.tables;
}

}  // namespace

generated_tables generate_tables(std::int32_t n, const std::filesystem::path& directory) {
    generated_tables tables;
    const auto run = run_program({std::to_string(n)}, directory);
    EXPECT_EQ(run.status, 0) << run.out;
    const auto bit_reversal = tables_in(directory / "bitrev.txt", 1);
    const auto sine_cosine = tables_in(directory / "sincos.txt", 1);
    const auto windows = tables_in(directory / "windows.txt", 3);
    if (bit_reversal.empty() || sine_cosine.empty() || windows.size() < 3) {
        return tables;
    }
    tables.n = n;
    tables.bit_reversal = integers(bit_reversal[0].items);
    const auto pairs = integers(sine_cosine[0].items);
    for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
        tables.sine.push_back(pairs[i]);
        tables.cosine.push_back(pairs[i + 1]);
    }
    for (int w = 0; w < 3; ++w) {
        tables.windows[w] = integers(windows[static_cast<std::size_t>(w)].items);
    }
    return tables;
}

}  // namespace fft_tables::support
