#include <cstdint>

#include "listing/decimal.hpp"
#include "listing/listing.hpp"
#include "tables/generators.hpp"
#include "tables/model.hpp"
#include "tables/sweep.hpp"

namespace fft_tables {

namespace {

// Each item is a sine/cosine pair, so a row of four holds eight words. The
// table has no terminator: the file ends right after the last item.
constexpr table_layout sine_cosine_layout{"\t;sin(w), cos(w) values for w=<0,pi) for N=%d [fx 1.15]\n", word_directive,
                                          4, false};

constexpr int value_width = 6;

template <typename Sweep>
bool write_sine_cosine(Listing& file, std::int32_t n) {
    Sweep sweep(n, model::one_turn);
    repeated_field sine(value_width);
    repeated_field cosine(value_width);
    return write_table(file, sine_cosine_layout, n, static_cast<std::size_t>(n / 2), [&](char* out, std::size_t) {
        const auto w = sweep.next();
        out = sine.write(out, model::fx15(w.sine));
        *out++ = ',';
        return cosine.write(out, model::fx15(w.cosine));
    });
}

}  // namespace

outcome generate_sine_cosine(std::int32_t n, arithmetic values) {
    auto file = open_listing("sincos.txt");
    if (!file) {
        return outcome::cannot_create;
    }
    const bool complete = values == arithmetic::fast ? write_sine_cosine<fast_sweep>(*file, n)
                                                     : write_sine_cosine<reference_sweep>(*file, n);
    if (!complete) {
        return outcome::cannot_write;
    }
    return close_listing(*file) ? outcome::written : outcome::cannot_write;
}

}  // namespace fft_tables
