// The numeric model's own sweep: every value straight from the model, in its
// extended precision. The fast path is held to it for every N.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "tables/model.hpp"
#include "tables/sweep.hpp"

namespace fft_tables::support {

class reference_sweep {
public:
    using real = model::extended;
    static constexpr bool doubles_angle = false;

    reference_sweep(std::int32_t n, int k) : n_(n), k_(k), values_(cache()[{n, k}]) {}

    // The three window tables sweep the same angles in turn: each value is
    // computed once and kept, which under an emulator, where the wide type's
    // library is slow, saves two thirds of the time.
    sine_cosine<real> next() {
        const auto q = static_cast<std::size_t>(q_++);
        if (q == values_.size()) {
            const double w = model::angle(static_cast<std::int32_t>(q), n_, k_);
            values_.push_back({model::sine(w), model::cosine(w)});
        }
        return values_[q];
    }

private:
    static std::map<std::pair<std::int32_t, int>, std::vector<sine_cosine<real>>>& cache() {
        static std::map<std::pair<std::int32_t, int>, std::vector<sine_cosine<real>>> values;
        return values;
    }

    std::int32_t n_;
    int k_;
    std::vector<sine_cosine<real>>& values_;
    std::int32_t q_ = 0;
};

}  // namespace fft_tables::support
