#include <cstdint>
#include <type_traits>

#include "listing/decimal.hpp"
#include "listing/listing.hpp"
#include "tables/generators.hpp"
#include "tables/model.hpp"
#include "tables/sweep.hpp"

namespace fft_tables {

namespace {

struct window_table {
    const char* header;
    const model::cosine_window& window;
};

constexpr window_table window_tables[] = {
    {"\t;Hanning window for N=%d [fx 1.15]\n", model::hanning},
    {"\t;Hamming window for N=%d [fx 1.15]\n", model::hamming},
    {"\t;Blackman window for N=%d [fx 1.15]\n", model::blackman},
};

constexpr std::size_t row_width = 8;
constexpr int value_width = 6;

// Periodic windows: the angle divides by N, not N - 1. Each table sweeps its
// own cosines, so that no value outlives the item it is written for.
template <typename Sweep>
bool write_window(Listing& file, const window_table& table, std::int32_t n) {
    using real = typename Sweep::real;
    const model::cosine_window& window = table.window;
    Sweep one_turn(n, model::one_turn);
    Sweep two_turns(n, model::two_turns);
    repeated_field field(value_width);
    const table_layout layout{table.header, word_directive, row_width, true};
    return write_table(file, layout, n, static_cast<std::size_t>(n), [&](char* out, std::size_t) {
        const real c1 = one_turn.next().cosine;
        real c2 = 0;
        if (window.has_second_term) {
            if constexpr (std::is_same_v<Sweep, fast_sweep>) {
                c2 = fast_sweep::double_angle_cosine(c1);
            } else {
                c2 = two_turns.next().cosine;
            }
        }
        return field.write(out, model::fx15(model::window_value(window, c1, c2)));
    });
}

}  // namespace

outcome generate_windows(std::int32_t n, arithmetic values) {
    auto file = open_listing("windows.txt");
    if (!file) {
        return outcome::cannot_create;
    }
    for (const window_table& table : window_tables) {
        const bool complete = values == arithmetic::fast ? write_window<fast_sweep>(*file, table, n)
                                                         : write_window<reference_sweep>(*file, table, n);
        if (!complete) {
            return outcome::cannot_write;
        }
    }
    return close_listing(*file) ? outcome::written : outcome::cannot_write;
}

}  // namespace fft_tables
