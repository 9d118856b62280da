#include <cstdint>

#include "listing/decimal.hpp"
#include "listing/listing.hpp"
#include "tables/generators.hpp"
#include "tables/model.hpp"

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

}  // namespace

outcome generate_windows(std::int32_t n) {
    auto file = open_listing("windows.txt");
    if (!file) {
        return outcome::cannot_create;
    }
    for (const window_table& table : window_tables) {
        const model::cosine_window& window = table.window;
        const table_layout layout{table.header, word_directive, row_width, true};
        // Periodic windows: the angle divides by N, not N - 1.
        const bool complete =
            write_table(*file, layout, n, static_cast<std::size_t>(n), [n, &window](char* out, std::size_t i) {
                const auto q = static_cast<std::int32_t>(i);
                const model::extended c1 = model::cosine(model::angle(q, n, model::one_turn));
                const model::extended c2 =
                    window.has_second_term ? model::cosine(model::angle(q, n, model::two_turns)) : 0;
                return format_decimal(out, model::fx15(model::window_value(window, c1, c2)), value_width);
            });
        if (!complete) {
            return outcome::cannot_write;
        }
    }
    return close_listing(*file) ? outcome::written : outcome::cannot_write;
}

}  // namespace fft_tables
