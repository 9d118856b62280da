// The three window tables, with the sweep that computes their cosines as a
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

struct window_table {
    const table_format& format;
    const model::cosine_window& window;
};

inline constexpr window_table window_tables[] = {
    {window_formats[0], model::hanning},
    {window_formats[1], model::hamming},
    {window_formats[2], model::blackman},
};

// Periodic windows: the angle divides by N, not N - 1. Each table sweeps its
// own cosines, so that no value outlives the item it is written for.
template <typename Sweep>
bool write_window(listing_file& file, const window_table& table, std::int32_t n) {
    using real = typename Sweep::real;
    const model::cosine_window& window = table.window;
    Sweep at_the_angle(n, model::one_turn_in_pi);
    Sweep at_twice_the_angle(n, model::two_turns_in_pi);
    repeated_field field(table.format.field_width);
    return write_table(file, table.format.layout, n, table.format.items(n), [&](char* out, std::size_t) {
        const real c1 = at_the_angle.next().cosine;
        real c2 = 0;
        if (window.has_second_term) {
            if constexpr (Sweep::doubles_angle) {
                c2 = Sweep::double_angle_cosine(c1);
            } else {
                c2 = at_twice_the_angle.next().cosine;
            }
        }
        return field.write(out, model::fx15(model::window_value(window, c1, c2)));
    });
}

template <typename Sweep>
bool write_windows(listing_file& file, std::int32_t n) {
    for (const window_table& table : window_tables) {
        if (!write_window<Sweep>(file, table, n)) {
            return false;
        }
    }
    return true;
}

}  // namespace fft_tables
