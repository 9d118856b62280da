// The numeric model's own sweep: every value straight from the model, in its
// extended precision. The fast path is held to it for every N.
#pragma once

#include <cstdint>

#include "tables/model.hpp"
#include "tables/sweep.hpp"

namespace fft_tables::support {

class reference_sweep {
public:
    using real = model::extended;
    static constexpr bool doubles_angle = false;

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

}  // namespace fft_tables::support
