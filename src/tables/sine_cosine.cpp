#include <cstdint>

#include "listing/decimal.hpp"
#include "listing/listing.hpp"
#include "tables/generators.hpp"
#include "tables/model.hpp"

namespace fft_tables {

namespace {

// Each item is a sine/cosine pair, so a row of four holds eight words. The
// table has no terminator: the file ends right after the last item.
constexpr table_layout sine_cosine_layout{
    "\t;sin(w), cos(w) values for w=<0,pi) for N=%d [fx 1.15]\n", word_directive, 4, false};

constexpr int value_width = 6;

}  // namespace

outcome generate_sine_cosine(std::int32_t n) {
    auto file = open_listing("sincos.txt");
    if (!file) {
        return outcome::cannot_create;
    }
    const bool complete = write_table(*file, sine_cosine_layout, n, static_cast<std::size_t>(n / 2),
                                      [n](char* out, std::size_t q) {
                                          const double w = model::angle(static_cast<std::int32_t>(q), n, model::one_turn);
                                          out = format_decimal(out, model::fx15(model::sine(w)), value_width);
                                          *out++ = ',';
                                          return format_decimal(out, model::fx15(model::cosine(w)), value_width);
                                      });
    if (!complete) {
        return outcome::cannot_write;
    }
    return close_listing(*file) ? outcome::written : outcome::cannot_write;
}

}  // namespace fft_tables
