// Built without packed digits, as on a big-endian machine: the general
// formatting path must write exactly the files the packed one writes. Every
// build runs this, so both paths are proved wherever one of them is used.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "listing/decimal.hpp"
#include "support/golden.hpp"
#include "support/line_ends.hpp"
#include "support/scratch.hpp"
#include "tables/generators.hpp"

static_assert(FFT_TABLES_PACKED_DIGITS == 0, "this test is built for the general formatting path");

namespace fft_tables {
namespace {

using support::fnv1a;
using support::golden;
using support::read_file;
using support::scratch_directory;
using support::without_platform_line_ends;

class GeneralFormatting : public testing::TestWithParam<int> {};

TEST_P(GeneralFormatting, FilesHaveTheDigestsOfEveryPlatform) {
    const int bits = GetParam();
    const std::int32_t n = std::int32_t{1} << bits;
    scratch_directory dir;
    const auto results = support::in_directory(dir.path(), [&] {
        return std::array<outcome, 3>{generate_bit_reversal(n, bits), generate_sine_cosine(n, bits),
                                      generate_windows(n, bits)};
    });
    for (const outcome result : results) {
        ASSERT_EQ(result, outcome::written);
    }
    const auto& expected = golden[bits - 1];
    ASSERT_EQ(expected.bits, bits);
    EXPECT_EQ(fnv1a(without_platform_line_ends(read_file(dir / "bitrev.txt"))), expected.bitrev) << "bitrev.txt";
    EXPECT_EQ(fnv1a(without_platform_line_ends(read_file(dir / "sincos.txt"))), expected.sincos) << "sincos.txt";
    EXPECT_EQ(fnv1a(without_platform_line_ends(read_file(dir / "windows.txt"))), expected.windows) << "windows.txt";
}

INSTANTIATE_TEST_SUITE_P(EveryN, GeneralFormatting, testing::Range(1, 21),
                         [](const auto& info) { return "N" + std::to_string(1 << info.param); });

}  // namespace
}  // namespace fft_tables
