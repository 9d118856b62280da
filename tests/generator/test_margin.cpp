// The tables do not depend on the last unit of the library's sine and cosine.
//
// A faithful library returns one of the two values beside the exact sine or
// cosine. Another platform's library may return the other one, so every
// value the model takes from the library is moved one unit in its last place,
// down and up, and every printed value that depends on it is computed again.
// That is done for the 64-bit model and for the double path that platforms
// without a wider long double take (one unit of 53 bits), which must print the
// model's tables too. A move past 1 or -1 is no move: no faithful sine or
// cosine lies beyond them, since both are representable.
//
// A printed value that does change is allowed only at the points named below,
// with the reason no faithful library can make the change there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "support/extended.hpp"
#include "tables/model.hpp"

#ifndef FFT_TABLES_MARGIN_LARGEST_N
#define FFT_TABLES_MARGIN_LARGEST_N 1048576
#endif

namespace fft_tables {
namespace {

using model::extended;

constexpr std::int32_t largest_n = FFT_TABLES_MARGIN_LARGEST_N;

// One unit in the last place of x, in the path's precision: 64 bits for the
// model whatever long double holds, 53 for double. Going down from a power of
// two the unit is half as large.
template <typename Real>
Real unit_below(Real x) {
    constexpr int digits = std::is_same_v<Real, extended> ? model::extended_digits : 53;
    int exponent = 0;
    const Real mantissa = std::frexp(std::fabs(x), &exponent);
    return std::ldexp(Real{1}, exponent - digits - (mantissa == Real{0.5} ? 1 : 0));
}

template <typename Real>
Real unit_above(Real x) {
    constexpr int digits = std::is_same_v<Real, extended> ? model::extended_digits : 53;
    int exponent = 0;
    std::frexp(std::fabs(x), &exponent);
    return std::ldexp(Real{1}, exponent - digits);
}

// x moved by `direction` units (-1, 0 or 1), staying within [-1, 1].
template <typename Real>
Real moved(Real x, int direction) {
    if (direction == 0 || x == 0) {
        // Zero is the sine at the angle 0 only, which is exact.
        return x;
    }
    const bool away_from_zero = (direction > 0) == (x > 0);
    const Real magnitude = std::fabs(x);
    const Real step = away_from_zero ? unit_above(magnitude) : unit_below(magnitude);
    const Real result = away_from_zero ? magnitude + step : magnitude - step;
    if (result > 1) {
        return x;
    }
    return std::copysign(result, x);
}

// The points where a move would change a printed value, and why no faithful
// library moves there.
const char* why_no_library_moves(const std::string& value, std::int32_t q, std::int32_t n) {
    if (q == 0) {
        return "the angle is exactly 0: every faithful library returns exactly 0 and 1";
    }
    if (value == "sine" && q == n / 4) {
        // angle(N/4) is the double nearest pi/2, 6.1e-17 below it, so the exact
        // sine is 1 - 1.9e-33. The value one unit below 1.0 is 2^-64 (2^-53)
        // away: a library returning it would be wrong by a whole unit, less
        // 1e-14 of one, at an argument where every library's polynomial for
        // the cosine of a tiny angle gives exactly 1.
        return "the quarter turn: the exact sine is 1 - 1.9e-33, ten trillion times nearer 1.0 than the value one unit "
               "below";
    }
    return nullptr;
}

struct margin {
    double units = std::numeric_limits<double>::infinity();
    std::int32_t n = 0;
    std::int32_t q = 0;
};

// How many units of the last place the scaled value y, printed as `printed`,
// lies from the nearest scaled value that prints otherwise, given how far one
// unit moves it: an estimate, which ignores the roundings on the way.
double estimated_units(extended y, std::int32_t printed, extended one_unit_scaled) {
    extended low = printed;
    extended high = printed;
    if (printed > 0) {
        high = printed + 1;
    } else if (printed < 0) {
        low = printed - 1;
    } else {
        low = -1;
        high = 1;
    }
    const extended distance = std::min(std::fabs(y - low), std::fabs(high - y));
    return static_cast<double>(distance / one_unit_scaled);
}

// Where the estimate is a few units, the exact count: the fewest units any
// input must move, in the model's arithmetic, to change the printed value.
// An input that reaches 1 or -1 moves no further that way.
constexpr int exact_search = 16;

template <typename Real, typename Print>
double exact_units(const Real (&inputs)[2], int input_count, std::int32_t printed, Print print) {
    for (int k = 1; k <= exact_search; ++k) {
        for (int d0 = -k; d0 <= k; ++d0) {
            const int d1_limit = input_count > 1 ? k : 0;
            for (int d1 = -d1_limit; d1 <= d1_limit; ++d1) {
                if (std::max(std::abs(d0), std::abs(d1)) != k) {
                    continue;
                }
                Real x0 = inputs[0];
                Real x1 = inputs[1];
                for (int i = 0; i < std::abs(d0); ++i) {
                    x0 = moved(x0, d0 < 0 ? -1 : 1);
                }
                for (int i = 0; i < std::abs(d1); ++i) {
                    x1 = moved(x1, d1 < 0 ? -1 : 1);
                }
                if (print(x0, x1) != printed) {
                    return k;
                }
            }
        }
    }
    return std::numeric_limits<double>::infinity();
}

class margin_proof {
public:
    struct finding {
        std::string path;
        std::string value;
        std::int32_t n;
        std::int32_t q;
        int direction;
    };

    // A sine or cosine x of item q, which must print `printed` as it is (the
    // double path: as the model does) and moved one unit down or up; and how
    // far it is from printing otherwise.
    template <typename Real>
    void check_sine_cosine(const char* path, std::int32_t n, std::int32_t q, Real x, const std::string& value,
                           std::int32_t printed) {
        for (const int direction : {-1, 0, 1}) {
            if (model::fx15(moved(x, direction)) != printed) {
                record(path, value, n, q, direction);
            }
        }
        if (why_no_library_moves(value, q, n) == nullptr) {
            const extended one_unit = static_cast<extended>(unit_above(std::fabs(x))) * extended{32767};
            double units = estimated_units(static_cast<extended>(x) * 32767, printed, one_unit);
            if (units < exact_search / 2) {
                const Real inputs[2] = {x, 0};
                units = exact_units(inputs, 1, printed, [](Real x0, Real) { return model::fx15(x0); });
            }
            note_margin(path, value, n, q, units);
        }
    }

    // The same for a window value, from its cosines c1 and c2, each moved.
    template <typename Real>
    void check_window(const char* path, std::int32_t n, std::int32_t q, const model::cosine_window& window,
                      const std::string& value, Real c1, Real c2, std::int32_t printed) {
        const int last = window.has_second_term ? 1 : 0;
        for (int d1 = -1; d1 <= 1; ++d1) {
            for (int d2 = -last; d2 <= last; ++d2) {
                if (model::fx15(model::window_value(window, moved(c1, d1), moved(c2, d2))) != printed) {
                    record(path, value, n, q, d1 != 0 ? d1 : d2);
                }
            }
        }
        if (why_no_library_moves(value, q, n) == nullptr) {
            const Real v = model::window_value(window, c1, c2);
            extended one_unit = window.a1 * static_cast<extended>(unit_above(std::fabs(c1)));
            if (window.has_second_term) {
                one_unit += window.a2 * static_cast<extended>(unit_above(std::fabs(c2)));
            }
            double units = estimated_units(static_cast<extended>(v) * 32767, printed, one_unit * 32767);
            if (units < exact_search / 2) {
                const Real inputs[2] = {c1, c2};
                units = exact_units(inputs, window.has_second_term ? 2 : 1, printed,
                                    [&](Real x0, Real x1) { return model::fx15(model::window_value(window, x0, x1)); });
            }
            note_margin(path, value, n, q, units);
        }
    }

    const std::map<std::pair<std::string, std::string>, margin>& margins() const { return margins_; }
    const std::set<std::tuple<std::string, std::string, std::string>>& named() const { return named_; }
    const std::vector<finding>& unexplained() const { return unexplained_; }

private:
    void record(const char* path, const std::string& value, std::int32_t n, std::int32_t q, int direction) {
        const char* reason = why_no_library_moves(value, q, n);
        if (reason != nullptr) {
            named_.insert({path, value, reason});
        } else if (unexplained_.size() < 20) {
            unexplained_.push_back({path, value, n, q, direction});
        }
    }

    void note_margin(const char* path, const std::string& value, std::int32_t n, std::int32_t q, double units) {
        margin& m = margins_[{path, value}];
        if (units < m.units) {
            m = {units, n, q};
        }
    }

    std::map<std::pair<std::string, std::string>, margin> margins_;
    std::set<std::tuple<std::string, std::string, std::string>> named_;
    std::vector<finding> unexplained_;
};

struct window_name {
    const char* name;
    const model::cosine_window& window;
};
const window_name windows[] = {{"Hanning", model::hanning}, {"Hamming", model::hamming}, {"Blackman", model::blackman}};

// One path over every item of the tables of size n. The printed values are
// the 64-bit model's where there is one; the double path must print them too.
template <typename Real>
void sweep(margin_proof& proof, const char* path, std::int32_t n) {
    for (std::int32_t q = 0; q < n / 2; ++q) {
        const double w = model::angle<Real>(q, n, model::one_turn_in_pi);
        const Real s = model::sine<Real>(w);
        const Real c = model::cosine<Real>(w);
        std::int32_t printed_sine = model::fx15(s);
        std::int32_t printed_cosine = model::fx15(c);
        if constexpr (!std::is_same_v<Real, extended>) {
            if (model::has_extended) {
                const double w64 = model::angle(q, n, model::one_turn_in_pi);
                printed_sine = model::fx15(model::sine(w64));
                printed_cosine = model::fx15(model::cosine(w64));
            }
        }
        proof.check_sine_cosine(path, n, q, s, "sine", printed_sine);
        proof.check_sine_cosine(path, n, q, c, "cosine", printed_cosine);
    }
    for (std::int32_t q = 0; q < n; ++q) {
        const Real c1 = model::cosine<Real>(model::angle<Real>(q, n, model::one_turn_in_pi));
        const Real c2 = model::cosine<Real>(model::angle<Real>(q, n, model::two_turns_in_pi));
        extended c1_64 = 0;
        extended c2_64 = 0;
        if constexpr (!std::is_same_v<Real, extended>) {
            if (model::has_extended) {
                c1_64 = model::cosine(model::angle(q, n, model::one_turn_in_pi));
                c2_64 = model::cosine(model::angle(q, n, model::two_turns_in_pi));
            }
        }
        for (const window_name& window : windows) {
            std::int32_t printed = model::fx15(model::window_value(window.window, c1, c2));
            if constexpr (!std::is_same_v<Real, extended>) {
                if (model::has_extended) {
                    printed = model::fx15(model::window_value(window.window, c1_64, c2_64));
                }
            }
            proof.check_window(path, n, q, window.window, window.name, c1, c2, printed);
        }
    }
}

template <typename Real>
void prove(const char* path) {
    margin_proof proof;
    for (std::int32_t n = 2; n <= largest_n; n *= 2) {
        sweep<Real>(proof, path, n);
    }
    for (const auto& f : proof.unexplained()) {
        ADD_FAILURE() << f.path << ": the " << f.value << " at item " << f.q << " of N = " << f.n
                      << " prints otherwise "
                      << (f.direction < 0   ? "when its library value moves down"
                          : f.direction > 0 ? "when its library value moves up"
                                            : "than the model");
    }
    // Both named points are reached: neither stands there for nothing.
    std::set<std::string> reasons;
    for (const auto& [where, value, reason] : proof.named()) {
        reasons.insert(reason);
        std::cout << "named point, " << where << ", " << value << ": " << reason << '\n';
    }
    EXPECT_EQ(reasons.size(), 2U);
    std::cout << "sizes N = 2 to " << largest_n << '\n';
    for (const auto& [key, m] : proof.margins()) {
        std::cout << "smallest margin, " << key.first << ", " << key.second << ": " << m.units
                  << " units in the last place change a printed value (item " << m.q << " of N = " << m.n << ")\n";
        // A window value may lie as near as two units from printing otherwise
        // (Hanning's 1.0 at N = 2 does), never one: a faithful library is off
        // by at most one. No sine or cosine comes within a thousand units,
        // which leaves room for any library's own last unit on every platform.
        const bool sine_or_cosine = key.second == "sine" || key.second == "cosine";
        EXPECT_GE(m.units, sine_or_cosine ? 1000.0 : 2.0)
            << key.first << ", " << key.second << ", item " << m.q << " of N = " << m.n;
    }
}

#if FFT_TABLES_HAS_EXTENDED
TEST(Margin, NoValueOfTheModelDependsOnTheLastUnitOfTheLibrary) { prove<extended>("64-bit model"); }
#else
TEST(Margin, ModelSkippedLongDoubleIsDouble) { FFT_TABLES_SKIP_WITHOUT_EXTENDED(); }
#endif

// Where double arithmetic carries excess precision (x87 on 32-bit x86), plain
// code cannot compute as a double-only platform does; the other builds prove
// that path.
#if FLT_EVAL_METHOD == 0
TEST(Margin, NoValueOfTheDoublePathDependsOnTheLastUnitOfTheLibrary) { prove<double>("double path"); }
#else
TEST(Margin, DoublePathSkippedDoubleHasExcessPrecision) {
    GTEST_SKIP() << "double arithmetic carries excess precision here (FLT_EVAL_METHOD " << FLT_EVAL_METHOD << ")";
}
#endif

}  // namespace
}  // namespace fft_tables
