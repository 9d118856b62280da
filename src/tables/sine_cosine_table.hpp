// The sine/cosine table, with the sweep that computes its values as a
// parameter: the program's generator takes the fast sweep, and the tests the
// model's own, which must print the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "listing/decimal.hpp"
#include "listing/listing.hpp"
#include "tables/model.hpp"
#include "tables/table_formats.hpp"

namespace fft_tables {

template <typename Sweep>
bool write_sine_cosine(listing_file& file, std::int32_t n) {
    const table_format& format = sine_cosine_format;
    Sweep sweep(n, model::one_turn_in_pi);
    repeated_field sine(format.field_width);
    repeated_field cosine(format.field_width);
    return write_table(file, format.layout, n, format.items(n), [&](char* out, std::size_t) {
        const auto w = sweep.next();
        out = sine.write(out, model::fx15(w.sine));
        *out++ = ',';
        return cosine.write(out, model::fx15(w.cosine));
    });
}

}  // namespace fft_tables
