// The window tables against the figures DSP engineers know, from F. J. Harris,
// "On the use of windows for harmonic analysis with the discrete Fourier
// transform", Proc. IEEE 66(1), 1978: the highest sidelobe and the first null
// of each window's spectrum, computed in double from windows.txt itself.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "support/generated_tables.hpp"
#include "support/reference_fft.hpp"
#include "support/scratch.hpp"

namespace fft_tables {
namespace {

using support::generate_tables;
using support::scratch_directory;

struct published_window {
    const char* name;
    double highest_sidelobe_db;
    double first_null_bins;
};

// Measured from the tables of N = 256, 1024 and 4096: -31.47, -42.66 to
// -42.68 and -58.10 dB, the nulls at 2.00, 2.00 and 3.00 bins.
const published_window published[] = {
    {"hanning", -31.5, 2},
    {"hamming", -42.7, 2},
    {"blackman", -58.1, 3},
};

// Zero-padding to this many times N samples the spectrum every 1/32 bin: a
// sidelobe's top then lies within 0.01 dB of a sample.
constexpr std::int32_t padding = 32;

struct window_spectrum {
    double first_null_bins = 0;
    double highest_sidelobe_db = 0;
};

// The spectrum of the window in dB below its peak at 0 Hz, over the half band:
// the first null is the first minimum, the highest sidelobe the largest value
// beyond it.
window_spectrum measure(const std::vector<std::int16_t>& window) {
    const auto n = static_cast<std::int32_t>(window.size());
    std::vector<std::complex<double>> padded(static_cast<std::size_t>(n * padding));
    for (std::int32_t i = 0; i < n; ++i) {
        padded[i] = static_cast<double>(window[i]);
    }
    const auto spectrum = support::reference_dft(padded);
    const double peak = std::abs(spectrum[0]);
    std::size_t i = 1;
    while (i + 1 < spectrum.size() / 2 && std::abs(spectrum[i + 1]) < std::abs(spectrum[i])) {
        ++i;
    }
    window_spectrum result;
    result.first_null_bins = static_cast<double>(i) / padding;
    double highest = 0;
    for (; i < spectrum.size() / 2; ++i) {
        highest = std::max(highest, std::abs(spectrum[i]));
    }
    result.highest_sidelobe_db = 20 * std::log10(highest / peak);
    return result;
}

class WindowSpectrum : public testing::TestWithParam<int> {};

TEST_P(WindowSpectrum, SidelobesAndNullsAreThePublishedOnes) {
    const std::int32_t n = std::int32_t{1} << GetParam();
    scratch_directory dir;
    const auto tables = generate_tables(n, dir.path());
    ASSERT_EQ(tables.n, n);
    for (int w = 0; w < 3; ++w) {
        SCOPED_TRACE(published[w].name);
        const window_spectrum measured = measure(tables.windows[w]);
        EXPECT_NEAR(measured.highest_sidelobe_db, published[w].highest_sidelobe_db, 0.3);
        EXPECT_NEAR(measured.first_null_bins, published[w].first_null_bins, 1.0 / padding);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, WindowSpectrum, testing::Values(8, 10, 12),
                         [](const auto& info) { return "N" + std::to_string(1 << info.param); });

}  // namespace
}  // namespace fft_tables
