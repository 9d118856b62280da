/*
 * Pins the numeric model to exact results, since truncation turns a value a hair under an integer
 * into the next number down. The checks build up in layers: the wide type's precision, fx15 on
 * chosen values, the angles with their sines and cosines at zero, a quarter and half a turn, and
 * then the cosine windows computed from them. The angle and window checks expect the same values
 * at every power of two they try, up to 1048576.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <cmath>
#include <cstdint>

#include "tables/model.hpp"

namespace fft_tables {
namespace {

using model::extended;

TEST(NumericModel, ExtendedIsTheX87Format) {
    // The cases below rely on these 64 bits: 1 - 2^-64 is distinct from 1 here, but would round to
    // 1 in a double.
    EXPECT_EQ(std::numeric_limits<extended>::digits, 64);
    EXPECT_EQ(std::numeric_limits<double>::digits, 53);
}

struct fx15_case {
    const char* name;
    extended x;
    std::int32_t expected;
};

void PrintTo(const fx15_case& c, std::ostream* out) { *out << c.name; }

class Fx15 : public ::testing::TestWithParam<fx15_case> {};

TEST_P(Fx15, ScalesBy32767AndTruncatesTowardZero) {
    EXPECT_EQ(model::fx15(GetParam().x), GetParam().expected);
}

// 0.5 scales to 16383.5 and loses its fraction; -0.5 gives -16383, where a floor would give
// -16384. 1 - 2^-56 scales to 32767 - 2^-41 and so truncates to 32766; rounded to a double first,
// it would be 1 and give 32767.
INSTANTIATE_TEST_SUITE_P(
    Cases, Fx15,
    ::testing::Values(fx15_case{"one", 1.0L, 32767}, fx15_case{"half", 0.5L, 16383},
                      fx15_case{"minus_one", -1.0L, -32767}, fx15_case{"minus_half_not_floored", -0.5L, -16383},
                      fx15_case{"zero", 0.0L, 0}, fx15_case{"tiny_negative", -0x1p-56L, 0},
                      fx15_case{"just_below_one", 1.0L - 0x1p-56L, 32766},
                      fx15_case{"one_ulp_below_one", 1.0L - 0x1p-64L, 32766},
                      fx15_case{"just_above_one", 1.0L + 0x1p-54L, 32767},
                      fx15_case{"point_08", static_cast<extended>(0.08), 2621}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Angle, IsZeroAtItemZero) {
    for (std::int32_t n = 2; n <= 1048576; n *= 2) {
        for (const int k : {model::one_turn, model::two_turns}) {
            const double w = model::angle(0, n, k);
            EXPECT_EQ(w, 0.0);
            EXPECT_EQ(model::fx15(model::sine(w)), 0);
            EXPECT_EQ(model::fx15(model::cosine(w)), 32767);
        }
    }
}

// The double nearest pi/2: the sine there must round to exactly 1.0, since one
// unit below it in the last place would print 32766.
TEST(Angle, QuarterTurnIsTheDoubleNearestHalfPi) {
    for (std::int32_t n = 4; n <= 1048576; n *= 2) {
        const double w = model::angle(n / 4, n, model::one_turn);
        EXPECT_EQ(w, 1.5707963267948966) << n;
        EXPECT_EQ(model::sine(w), 1.0L) << n;
        // The double falls about 6.12e-17 short of pi/2, and the cosine there equals that gap;
        // times 32767 it is still far below 1.
        const extended c = model::cosine(w);
        EXPECT_GT(c, 6.0e-17L) << n;
        EXPECT_LT(c, 6.2e-17L) << n;
        EXPECT_EQ(model::fx15(model::sine(w)), 32767) << n;
        EXPECT_EQ(model::fx15(c), 0) << n;
    }
}

TEST(Angle, HalfTurnIsTheDoubleNearestPi) {
    for (std::int32_t n = 2; n <= 1048576; n *= 2) {
        EXPECT_EQ(model::angle(n / 2, n, model::one_turn), model::pi) << n;
        // At N = 2 the integer division n / 4 is 0, so the angle is item zero's.
        EXPECT_EQ(model::angle(n / 4, n, model::two_turns), n >= 4 ? model::pi : 0.0) << n;
        EXPECT_EQ(model::cosine(model::pi), -1.0L);
    }
}

extended window_at(const model::cosine_window& window, std::int32_t q, std::int32_t n) {
    return model::window_value(window, model::cosine(model::angle(q, n, model::one_turn)),
                               model::cosine(model::angle(q, n, model::two_turns)));
}

// The entries whose value lies within a hair of an integer, where only the
// exact model prints the right number.
TEST(WindowModel, DecisivePointsForEveryN) {
    for (std::int32_t n = 2; n <= 1048576; n *= 2) {
        SCOPED_TRACE(n);
        EXPECT_EQ(window_at(model::hanning, 0, n), 0.0L);
        EXPECT_EQ(window_at(model::hanning, n / 2, n) * 32767, 32767.0L);
        EXPECT_EQ(model::fx15(window_at(model::hanning, n / 2, n)), 32767);

        EXPECT_GT(window_at(model::hamming, n / 2, n), 1.0L);
        EXPECT_EQ(model::fx15(window_at(model::hamming, n / 2, n)), 32767);
        EXPECT_EQ(model::fx15(window_at(model::hamming, 0, n)), 2621);

        // The rounded coefficients do not cancel exactly; truncation makes the remainder 0, where
        // a floor would give -1.
        EXPECT_EQ(window_at(model::blackman, 0, n), -0x1p-56L);
        EXPECT_EQ(model::fx15(window_at(model::blackman, 0, n)), 0);
        EXPECT_EQ(window_at(model::blackman, n / 2, n), 1.0L - 0x1p-56L);
        EXPECT_EQ(model::fx15(window_at(model::blackman, n / 2, n)), 32766);
        // At a quarter turn the first cosine is almost 0 and the second is -1, so Blackman gives
        // about 0.42 - 0.08 = 0.34, and 0.34 * 32767 = 11140.78 truncates to 11140. At N = 2, n /
        // 4 would be item 0 again.
        if (n >= 4) {
            EXPECT_EQ(model::fx15(window_at(model::hanning, n / 4, n)), 16383);
            EXPECT_EQ(model::fx15(window_at(model::hamming, n / 4, n)), 17694);
            EXPECT_EQ(model::fx15(window_at(model::blackman, n / 4, n)), 11140);
        }
    }
}

// Summing the two cosine terms of the Blackman window first, in double, gives
// 32767 at the centre: the grouping is part of the result.
TEST(WindowModel, BlackmanGroupingDecidesTheCentreValue) {
    const double c1 = -1.0;
    const double c2 = 1.0;
    const double regrouped = 0.42 + (c2 * 0.08 - c1 * 0.5);
    EXPECT_EQ(model::fx15(regrouped), 32767);
    EXPECT_EQ(model::fx15(model::window_value(model::blackman, c1, c2)), 32766);
}

}  // namespace
}  // namespace fft_tables
