// Bins at the edges of the power levels of log_power's scale, for the
// tests of the levels on the host and on the AVR.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "q15_fft.hpp"

namespace fft_tables::support {

// Bins whose powers lie either side of each level's least power, from the
// highest level down: the nearest sums of two squares below it and at or
// above it.
inline std::vector<q15::complex16> level_edges() {
    std::vector<q15::complex16> edges;
    for (int level = 248; level >= 1; --level) {
        // The least power of the level 8 e + j: 2^(31 - e) m reaches T[j].
        const int shift = 31 - level / 8;
        const auto least = static_cast<std::uint32_t>(
            (std::uint64_t{q15::log_power_thresholds[level % 8]} + (std::uint64_t{1} << shift) - 1) >> shift);
        q15::complex16 below{0, 0};
        q15::complex16 above{-32768, -32768};
        std::uint64_t below_power = 0;
        std::uint64_t above_power = std::uint64_t{1} << 31;
        for (std::int64_t re = 0; re <= 32768 && re * re <= std::int64_t{least} * 2; ++re) {
            const std::int64_t rest = std::int64_t{least} - re * re;
            std::int64_t im = rest <= 0 ? 0 : static_cast<std::int64_t>(std::sqrt(static_cast<double>(rest)));
            while (im * im < rest) {
                ++im;
            }
            while (im > 0 && (im - 1) * (im - 1) >= rest) {
                --im;
            }
            if (im <= 32768) {
                const auto at_or_above = static_cast<std::uint64_t>(re * re + im * im);
                if (at_or_above < above_power) {
                    above_power = at_or_above;
                    above = {static_cast<std::int16_t>(-re), static_cast<std::int16_t>(-im)};
                }
            }
            if (im > 0 && im - 1 <= 32767) {
                const auto under = static_cast<std::uint64_t>(re * re + (im - 1) * (im - 1));
                if (under < least && under > below_power) {
                    below_power = under;
                    below = {static_cast<std::int16_t>(re), static_cast<std::int16_t>(im - 1)};
                }
            }
        }
        edges.push_back(above);
        edges.push_back(below);
    }
    return edges;
}

}  // namespace fft_tables::support
