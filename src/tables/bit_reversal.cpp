#include <cstdint>

#include "listing/decimal.hpp"
#include "listing/listing.hpp"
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

// The decimal texts of bit_reverse(i, bits) for i = 0, 1, 2, ... in turn. Item
// 8j + t reverses to bit_reverse(t, 3) * N/8 + bit_reverse(j, bits - 3): a row
// of eight is one base below N/8 plus eight fixed offsets, each other than
// the first at least N/8.
class reversed_decimals {
public:
    explicit reversed_decimals(int bits) : bits_(bits), rows_(offsets(bits)) {}

    char* write(char* out, std::uint32_t i) {
        if (bits_ < 3) {
            return format_decimal(out, static_cast<std::int32_t>(bit_reverse(i, bits_)));
        }
        const int t = static_cast<int>(i & 7);
        if (t == 0) {
            rows_.start_row(bit_reverse(i >> 3, bits_ - 3));
        }
        return rows_.write(out, t);
    }

private:
    static offset_decimals offsets(int bits) {
        std::uint32_t offset[8] = {};
        for (std::uint32_t t = 0; bits >= 3 && t < 8; ++t) {
            offset[t] = bit_reverse(t, 3) << (bits - 3);
        }
        return offset_decimals(offset);
    }

    int bits_;
    offset_decimals rows_;
};

}  // namespace

std::uint32_t bit_reverse(std::uint32_t i, int bits) {
    if (bits <= 0) {
        return 0;
    }
    i = ((i >> 1) & 0x55555555u) | ((i & 0x55555555u) << 1);
    i = ((i >> 2) & 0x33333333u) | ((i & 0x33333333u) << 2);
    i = ((i >> 4) & 0x0F0F0F0Fu) | ((i & 0x0F0F0F0Fu) << 4);
    i = ((i >> 8) & 0x00FF00FFu) | ((i & 0x00FF00FFu) << 8);
    i = (i >> 16) | (i << 16);
    return i >> (32 - bits);
}

outcome generate_bit_reversal(std::int32_t n, int bits) {
    return write_listing(table_files[0], [n, bits](listing_file& file) {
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
