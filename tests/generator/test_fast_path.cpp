// The fast arithmetic must print exactly what the numeric model prints. q/N is
// exact, so the angles of every smaller N are among those of N = 1048576, and
// checking all twenty sizes is the whole proof. Under an emulator, where the
// wide type is slow, the comparison stops at a smaller N: there the files of
// every size are compared with the digests the native proof fixed.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "listing/listing.hpp"
#include "support/bit_by_bit.hpp"
#include "support/extended.hpp"
#include "support/reference_sweep.hpp"
#include "support/scratch.hpp"
#include "tables/bit_reverse.hpp"
#include "tables/generators.hpp"
#include "tables/sine_cosine_table.hpp"
#include "tables/window_tables.hpp"

#ifndef FFT_TABLES_FAST_PATH_LARGEST_N
#define FFT_TABLES_FAST_PATH_LARGEST_N 1048576
#endif

namespace fft_tables {
namespace {

using support::read_file;
using support::scratch_directory;

#if FFT_TABLES_HAS_EXTENDED
// A file as the program's generator writes it, in a directory of its own.
std::string generated(const char* name, outcome (*generate)(std::int32_t, int, const file_system_calls&),
                      std::int32_t n) {
    scratch_directory dir;
    EXPECT_EQ(support::in_directory(dir.path(), [&] { return generate(n, 0, platform_file_system); }),
              outcome::written);
    return read_file(dir / name);
}

// The same file written with the model's own values, one at a time.
template <typename Write>
std::string from_the_model(const char* name, Write&& write) {
    scratch_directory dir;
    EXPECT_EQ(support::in_directory(dir.path(), [&] { return write_listing(name, platform_file_system, write); }),
              outcome::written);
    return read_file(dir / name);
}

class FastPath : public testing::TestWithParam<int> {};

TEST_P(FastPath, SineCosineFileEqualsTheModel) {
    const std::int32_t n = std::int32_t{1} << GetParam();
    const std::string reference = from_the_model(
        "sincos.txt", [n](listing_file& file) { return write_sine_cosine<support::reference_sweep>(file, n); });
    ASSERT_FALSE(reference.empty());
    EXPECT_TRUE(reference == generated("sincos.txt", generate_sine_cosine, n));
}

TEST_P(FastPath, WindowFileEqualsTheModel) {
    const std::int32_t n = std::int32_t{1} << GetParam();
    const std::string reference = from_the_model(
        "windows.txt", [n](listing_file& file) { return write_windows<support::reference_sweep>(file, n); });
    ASSERT_FALSE(reference.empty());
    EXPECT_TRUE(reference == generated("windows.txt", generate_windows, n));
}

constexpr int largest_bits = [] {
    int bits = 1;
    while ((std::int32_t{1} << bits) < FFT_TABLES_FAST_PATH_LARGEST_N) {
        ++bits;
    }
    return bits;
}();

INSTANTIATE_TEST_SUITE_P(EveryN, FastPath, testing::Range(1, largest_bits + 1),
                         [](const auto& info) { return "N" + std::to_string(1 << info.param); });
#else
// Where long double is plain double there is no extended model to compare
// with: the digests of every size prove the files instead.
TEST(FastPath, SkippedLongDoubleIsDouble) { FFT_TABLES_SKIP_WITHOUT_EXTENDED(); }
#endif

// bit_reverse swaps bit groups; the definition tests one bit at a time.
TEST(BitReverse, EqualsTheBitByBitDefinitionForEveryIndexAndWidth) {
    for (int bits = 1; bits <= 20; ++bits) {
        for (std::uint32_t i = 0; i < (1u << bits); ++i) {
            ASSERT_EQ(bit_reverse(i, bits), support::reversed_bit_by_bit(i, bits)) << "i=" << i << " bits=" << bits;
        }
    }
}

}  // namespace
}  // namespace fft_tables
