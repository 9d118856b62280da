// Sine and cosine of angle(q, n, k) for q = 0, 1, 2, ... in turn: the order in
// which every trigonometric table is written, one value at a time. A sweep
// has a type `real` for its values, next(), and `doubles_angle`: whether the
// windows take the cosine at twice the angle from double_angle_cosine rather
// than from a sweep of their own. The program sweeps with fast_sweep; the
// tests hold it to the model's own values, swept one at a time.
#pragma once

#include <cstdint>

#include "tables/model.hpp"

namespace fft_tables {

template <typename Real>
struct sine_cosine {
    Real sine;
    Real cosine;
};

// The model's values at the first item of every block, rounded to double, and
// rotations by the step angle in double for the items between. The blocks
// divide N/4, so every quarter turn, where the values decide what truncation
// prints (a sine of exactly 1.0 at pi/2, a cosine of exactly -1.0 at pi), comes
// from the model itself. Between them, `lanes` interleaved rotations, each by
// `lanes` steps, so that no item waits for the one before it, and the
// compiler can rotate several lanes in one instruction. A rotation adds a few
// units of 1e-16 per step, at most 519 steps; measured over N = 1048576, no
// value is 2e-14 from the model's, while every other value of every table
// lies at least 1e-7 from an integer once scaled by 32767, which is 3e-12
// before scaling.
class fast_sweep {
public:
    using real = double;
    static constexpr bool doubles_angle = true;

    static constexpr std::int32_t longest_block = 4096;
    static constexpr std::int32_t lanes = 8;

    fast_sweep(std::int32_t n, int k)
        : n_(n),
          k_(k),
          block_mask_(block_length(n) - 1),
          group_(block_length(n) < lanes ? block_length(n) : lanes),
          next_lane_(group_) {
        step_ = model_value(1);
        const sine_cosine<double> stride = model_value(group_);
        stride_sine_ = stride.sine;
        stride_cosine_ = stride.cosine;
    }

    sine_cosine<real> next() {
        if (next_lane_ == group_) {
            advance();
        }
        const std::int32_t lane = next_lane_++;
        return {sine_[lane], cosine_[lane]};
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

    void advance() {
        if ((q_ & block_mask_) == 0) {
            const sine_cosine<double> first = model_value(q_);
            sine_[0] = first.sine;
            cosine_[0] = first.cosine;
            for (std::int32_t i = 1; i < group_; ++i) {
                sine_[i] = sine_[i - 1] * step_.cosine + cosine_[i - 1] * step_.sine;
                cosine_[i] = cosine_[i - 1] * step_.cosine - sine_[i - 1] * step_.sine;
            }
        } else {
            // Only whole groups of `lanes` get here: a block shorter than
            // that is one group, begun afresh each time.
            for (std::int32_t i = 0; i < lanes; ++i) {
                const double s = sine_[i] * stride_cosine_ + cosine_[i] * stride_sine_;
                cosine_[i] = cosine_[i] * stride_cosine_ - sine_[i] * stride_sine_;
                sine_[i] = s;
            }
        }
        q_ += group_;
        next_lane_ = 0;
    }

    std::int32_t n_;
    int k_;
    std::int32_t block_mask_;
    std::int32_t group_;  // values made at a time: lanes, or the block if shorter
    std::int32_t next_lane_;
    std::int32_t q_ = 0;  // the item after the current group
    sine_cosine<double> step_{};
    double stride_sine_ = 0;
    double stride_cosine_ = 1;
    double sine_[lanes] = {};
    double cosine_[lanes] = {};
};

}  // namespace fft_tables
