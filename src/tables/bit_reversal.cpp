#include <cstdint>

#include "listing/listing.hpp"
#include "tables/bit_reversal_rows.hpp"
#include "tables/generators.hpp"

namespace fft_tables {

namespace {

struct bit_reversal_table {
    table_layout layout;
    std::int32_t largest_n;  // written only up to this N, where the values fit its directive
    bool times_four;         // "%d*4": the multiplication is left to the assembler
};

constexpr std::size_t row_width = 8;

constexpr bit_reversal_table bit_reversal_tables[] = {
    {{"\t;Bit reversion for N=%d, word constants\n", word_directive, row_width, true}, 1048576, false},
    {{"\t;Bit reversion for N=%d, word constants *4\n", word_directive, row_width, true}, 1048576, true},
    {{"\t;Bit reversion for N=%d, byte constants\n", byte_directive, row_width, true}, 256, false},
    {{"\t;Bit reversion for N=%d, byte constants *4\n", byte_directive, row_width, true}, 64, true},
};

}  // namespace

outcome generate_bit_reversal(std::int32_t n, int bits, const file_system_calls& calls) {
    return write_listing(table_files[0], calls, [n, bits](listing_file& file) {
        for (const bit_reversal_table& table : bit_reversal_tables) {
            if (n > table.largest_n) {
                continue;
            }
            const bool times_four = table.times_four;
            reversed_decimals reversed(bits);
            const bool complete = write_table(file, table.layout, n, static_cast<std::size_t>(n),
                                              [&reversed, times_four](char* out, std::size_t i) {
                                                  out = reversed.write(out, static_cast<std::uint32_t>(i));
                                                  if (times_four) {
                                                      *out++ = '*';
                                                      *out++ = '4';
                                                  }
                                                  return out;
                                              });
            if (!complete) {
                return false;
            }
        }
        return true;
    });
}

}  // namespace fft_tables
