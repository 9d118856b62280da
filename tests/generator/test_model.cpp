#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

#include "support/extended.hpp"
#include "tables/model.hpp"

namespace fft_tables {
namespace {

using model::extended;

#if FFT_TABLES_HAS_EXTENDED
// Each operation rounds once to a 64-bit significand, ties to even, whatever
// long double is. The cases lie on and beside 64-bit midpoints, some closer to
// them than the wide types can tell: 1 + 2^-64 + 2^-120 is 1 + 2^-64 in
// binary128, a tie that a second rounding would take down to 1, and it is no
// pair of doubles either (its low part would need 57 bits), so double-double
// arithmetic loses the 2^-120 too. Only the exact error, carried beside the
// rounded result, tells the side of the tie.
struct rounding_case {
    const char* name;
    extended a;
    extended b;
    extended result;
};

constexpr extended ulp = 0x1p-63L;  // of numbers in [1, 2)

TEST(NumericModel, SumsRoundOnceToA64BitSignificand) {
    const rounding_case cases[] = {
        {"tie_to_even_down", 1.0L, 0x1p-64L, 1.0L},
        {"tie_to_even_up", 1.0L + ulp, 0x1p-64L, 1.0L + 2 * ulp},
        {"above_the_tie", 1.0L, 0x1p-64L + 0x1p-100L, 1.0L + ulp},
        {"above_the_tie_beyond_the_wide_types", 1.0L, 0x1p-64L + 0x1p-120L, 1.0L + ulp},
        {"below_the_tie_beyond_the_wide_types", -(1.0L + ulp), -(0x1p-64L - 0x1p-121L), -(1.0L + ulp)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(model::sum(c.a, c.b), c.result) << c.name;
        EXPECT_EQ(model::difference(c.a, -c.b), c.result) << c.name;
    }
}

TEST(NumericModel, ProductsRoundOnceToA64BitSignificand) {
    const rounding_case cases[] = {
        {"exact", 1.0L + ulp, 0x1p-64L, 0x1p-64L + 0x1p-127L},
        {"tie_to_even_up", 1.0L + ulp, 1.5L, 1.5L + 2 * ulp},
        {"below_the_tie_beyond_the_wide_types", 1.0L + 0x1p-57L, 1.0L + 0x1p-7L - ulp, 1.0L + 0x1p-7L + 0x1p-57L - ulp},
        {"scale_of_one_ulp_below_one", 1.0L - 0x1p-64L, 32767.0L, 32767.0L - 0x1p-49L},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(model::product(c.a, c.b), c.result) << c.name;
    }
}
#else
TEST(NumericModel, SkippedLongDoubleIsDouble) { FFT_TABLES_SKIP_WITHOUT_EXTENDED(); }
#endif

struct fx15_case {
    const char* name;
    extended x;
    std::int32_t expected;
};

void PrintTo(const fx15_case& c, std::ostream* out) { *out << c.name; }

class Fx15 : public testing::TestWithParam<fx15_case> {};

TEST_P(Fx15, ScalesBy32767AndTruncatesTowardZero) { EXPECT_EQ(model::fx15(GetParam().x), GetParam().expected); }

auto case_name = [](const auto& info) { return std::string(info.param.name); };

INSTANTIATE_TEST_SUITE_P(Cases, Fx15,
                         testing::Values(fx15_case{"one", 1.0L, 32767}, fx15_case{"half", 0.5L, 16383},
                                         fx15_case{"minus_one", -1.0L, -32767},
                                         fx15_case{"minus_half_not_floored", -0.5L, -16383}, fx15_case{"zero", 0.0L, 0},
                                         fx15_case{"tiny_negative", -0x1p-56L, 0},
                                         fx15_case{"just_above_one", 1.0L + 0x1p-52L, 32767},
                                         fx15_case{"point_08", static_cast<extended>(0.08), 2621}),
                         case_name);

// Just below one the scaled value stays below 32767 only with a 64-bit
// significand: in double it rounds up to 32767.
#if FFT_TABLES_HAS_EXTENDED
INSTANTIATE_TEST_SUITE_P(BelowOne, Fx15,
                         testing::Values(fx15_case{"just_below_one", 1.0L - 0x1p-56L, 32766},
                                         fx15_case{"one_ulp_below_one", 1.0L - 0x1p-64L, 32766},
                                         fx15_case{"just_above_one", 1.0L + 0x1p-54L, 32767}),
                         case_name);
#else
TEST(Fx15BelowOne, SkippedLongDoubleIsDouble) { FFT_TABLES_SKIP_WITHOUT_EXTENDED(); }
#endif

TEST(Angle, IsZeroAtItemZero) {
    for (std::int32_t n = 2; n <= 1048576; n *= 2) {
        for (const int k : {model::one_turn_in_pi, model::two_turns_in_pi}) {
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
        const double w = model::angle(n / 4, n, model::one_turn_in_pi);
        EXPECT_EQ(w, 1.5707963267948966) << n;
        EXPECT_EQ(model::sine(w), 1.0L) << n;
        const extended c = model::cosine(w);
        EXPECT_GT(c, 6.0e-17L) << n;
        EXPECT_LT(c, 6.2e-17L) << n;
        EXPECT_EQ(model::fx15(model::sine(w)), 32767) << n;
        EXPECT_EQ(model::fx15(c), 0) << n;
    }
}

TEST(Angle, HalfTurnIsTheDoubleNearestPi) {
    for (std::int32_t n = 2; n <= 1048576; n *= 2) {
        EXPECT_EQ(model::angle(n / 2, n, model::one_turn_in_pi), model::pi) << n;
        EXPECT_EQ(model::angle(n / 4, n, model::two_turns_in_pi), n >= 4 ? model::pi : 0.0) << n;
        EXPECT_EQ(model::cosine(model::pi), -1.0L);
    }
}

extended window_at(const model::cosine_window& window, std::int32_t q, std::int32_t n) {
    return model::window_value(window, model::cosine(model::angle(q, n, model::one_turn_in_pi)),
                               model::cosine(model::angle(q, n, model::two_turns_in_pi)));
}

// The entries whose value lies within a hair of an integer, where only the
// exact model, or double arithmetic in the same order, prints the right
// number.
TEST(WindowModel, DecisivePointsPrintForEveryN) {
    for (std::int32_t n = 2; n <= 1048576; n *= 2) {
        SCOPED_TRACE(n);
        EXPECT_EQ(model::fx15(window_at(model::hanning, 0, n)), 0);
        EXPECT_EQ(model::fx15(window_at(model::hanning, n / 2, n)), 32767);
        EXPECT_EQ(model::fx15(window_at(model::hamming, 0, n)), 2621);
        EXPECT_EQ(model::fx15(window_at(model::hamming, n / 2, n)), 32767);
        EXPECT_EQ(model::fx15(window_at(model::blackman, 0, n)), 0);
        EXPECT_EQ(model::fx15(window_at(model::blackman, n / 2, n)), 32766);
        if (n >= 4) {
            EXPECT_EQ(model::fx15(window_at(model::hanning, n / 4, n)), 16383);
            EXPECT_EQ(model::fx15(window_at(model::hamming, n / 4, n)), 17694);
            EXPECT_EQ(model::fx15(window_at(model::blackman, n / 4, n)), 11140);
        }
    }
}

#if FFT_TABLES_HAS_EXTENDED
// The model's own values there, to the last bit of 64.
TEST(WindowModel, DecisivePointsHaveTheModelsValuesForEveryN) {
    for (std::int32_t n = 2; n <= 1048576; n *= 2) {
        SCOPED_TRACE(n);
        EXPECT_EQ(window_at(model::hanning, 0, n), 0.0L);
        EXPECT_EQ(model::product(window_at(model::hanning, n / 2, n), 32767.0L), 32767.0L);
        EXPECT_GT(window_at(model::hamming, n / 2, n), 1.0L);
        EXPECT_EQ(window_at(model::blackman, 0, n), -0x1p-56L);
        EXPECT_EQ(window_at(model::blackman, n / 2, n), 1.0L - 0x1p-56L);
    }
}
#else
TEST(WindowModel, DecisivePointsHaveTheModelsValuesSkippedLongDoubleIsDouble) { FFT_TABLES_SKIP_WITHOUT_EXTENDED(); }
#endif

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
