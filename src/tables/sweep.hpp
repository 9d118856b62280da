// Sine and cosine of angle(q, n, k) for q = 0, 1, 2, ... in turn: the order in
// which every trigonometric table is written, one value at a time.
#pragma once

#include <cstdint>

#include "tables/model.hpp"

namespace fft_tables {

// Which arithmetic computes the values. Both print the same tables for every
// valid N; the tests compare the two over all of them.
enum class arithmetic {
    reference,  // the numeric model itself, every value in extended precision
    fast,       // double precision, and rotation between exact points
};

template <typename Real>
struct sine_cosine {
    Real sine;
    Real cosine;
};

// Every value straight from the model.
class reference_sweep {
public:
    using real = model::extended;

    reference_sweep(std::int32_t n, int k) : n_(n), k_(k) {}

    sine_cosine<real> next() {
        const double w = model::angle(q_++, n_, k_);
        return {model::sine(w), model::cosine(w)};
    }

private:
    std::int32_t n_;
    int k_;
    std::int32_t q_ = 0;
};

// The model's values at the first item of every block, rounded to double, and
// rotations by the step angle in double for the items between. The blocks
// divide N/4, so every quarter turn, where the values decide what truncation
// prints (a sine of exactly 1.0 at pi/2, a cosine of exactly -1.0 at pi), comes
// from the model itself. Between them two interleaved rotations, one for the
// even items and one for the odd, each by two steps, so that an item does not
// wait for the one before it. A rotation adds a few units of 1e-16 per step,
// at most 128 steps; measured over N = 1048576, no value is 1.5e-14 from the
// model's, while every other value of every table lies at least 1e-7 from an
// integer once scaled by 32767, which is 3e-12 before scaling.
class fast_sweep {
public:
    using real = double;

    static constexpr std::int32_t longest_block = 256;

    fast_sweep(std::int32_t n, int k) : n_(n), k_(k), block_mask_(block_length(n) - 1) {
        step_ = model_value(1);
        stride_ = model_value(2);
    }

    sine_cosine<real> next() {
        if ((q_ & block_mask_) == 0) {
            even_ = model_value(q_);
            odd_ = rotated(even_, step_);
            at_odd_ = false;
        } else if (!at_odd_) {
            even_ = rotated(even_, stride_);
            odd_ = rotated(odd_, stride_);
        }
        const sine_cosine<real> value = at_odd_ ? odd_ : even_;
        at_odd_ = !at_odd_;
        ++q_;
        return value;
    }

    // The cosine at twice the angle, from the cosine c at the angle: 2c^2 - 1
    // is within a few units of 1e-16 of it, and exactly 1 where c is 1 or -1,
    // where the windows' values are decisive.
    static real double_angle_cosine(real c) { return 2 * c * c - 1; }

private:
    static std::int32_t block_length(std::int32_t n) {
        const std::int32_t quarter = n / 4;
        return quarter < 1 ? 1 : quarter < longest_block ? quarter : longest_block;
    }

    sine_cosine<double> model_value(std::int32_t q) const {
        const double w = model::angle(q, n_, k_);
        return {static_cast<double>(model::sine(w)), static_cast<double>(model::cosine(w))};
    }

    static sine_cosine<double> rotated(const sine_cosine<double>& a, const sine_cosine<double>& by) {
        return {a.sine * by.cosine + a.cosine * by.sine, a.cosine * by.cosine - a.sine * by.sine};
    }

    std::int32_t n_;
    int k_;
    std::int32_t block_mask_;
    std::int32_t q_ = 0;
    bool at_odd_ = false;
    sine_cosine<double> step_{};
    sine_cosine<double> stride_{};
    sine_cosine<double> even_{};
    sine_cosine<double> odd_{};
};

}  // namespace fft_tables
