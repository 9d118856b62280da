// The sine/cosine table, with the sweep that computes its values as a
// parameter: the program's generator takes the fast sweep, and the tests the
// model's own, which must print the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "listing/decimal.hpp"
#include "listing/listing.hpp"
#include "tables/model.hpp"

namespace fft_tables {

// Each item is a sine/cosine pair, so a row of four holds eight words. The
// table has no terminator: the file ends right after the last item.
inline constexpr table_layout sine_cosine_layout{"\t;sin(w), cos(w) values for w=<0,pi) for N=%d [fx 1.15]\n",
                                                 word_directive, 4, false};

template <typename Sweep>
bool write_sine_cosine(listing_file& file, std::int32_t n) {
    constexpr int value_width = 6;
    Sweep sweep(n, model::one_turn_in_pi);
    repeated_field sine(value_width);
    repeated_field cosine(value_width);
    return write_table(file, sine_cosine_layout, n, static_cast<std::size_t>(n / 2), [&](char* out, std::size_t) {
        const auto w = sweep.next();
        out = sine.write(out, model::fx15(w.sine));
        *out++ = ',';
        return cosine.write(out, model::fx15(w.cosine));
    });
}

}  // namespace fft_tables
