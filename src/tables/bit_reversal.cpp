#include <cstdint>
#include <string_view>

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
// of eight is one base below N/8 plus eight fixed offsets, so a row takes one
// decimal conversion and eight decimal additions instead of eight conversions.
// An offset other than 0 is at least N/8, so adding the base to it makes at
// most one digit more: one comparison gives the digit count.
class reversed_decimals {
public:
    explicit reversed_decimals(int bits) : bits_(bits) {
#if FFT_TABLES_PACKED_DIGITS
        for (std::uint32_t t = 0; bits_ >= 3 && t < 8; ++t) {
            const std::uint32_t offset = bit_reverse(t, 3) << (bits_ - 3);
            offset_[t] = offset;
            offset_digits_[t] = pack_decimal(offset);
            offset_count_[t] = decimal_digits(offset);
            std::uint32_t power = 1;
            for (int i = 0; i < offset_count_[t]; ++i) {
                power *= 10;
            }
            next_power_[t] = power;
        }
#endif
    }

    char* write(char* out, std::uint32_t i) {
#if FFT_TABLES_PACKED_DIGITS
        if (bits_ >= 3) {
            const std::uint32_t t = i & 7;
            if (t == 0) {
                base_ = bit_reverse(i >> 3, bits_ - 3);
                base_digits_ = pack_decimal(base_);
                return format_packed_decimal(out, base_digits_, decimal_digits(base_));
            }
            const int count = offset_count_[t] + (base_ + offset_[t] >= next_power_[t]);
            return format_packed_decimal(out, add_decimal(base_digits_, offset_digits_[t]), count);
        }
#endif
        return format_decimal(out, static_cast<std::int32_t>(bit_reverse(i, bits_)));
    }

private:
    int bits_;
#if FFT_TABLES_PACKED_DIGITS
    std::uint32_t base_ = 0;
    packed_decimal base_digits_ = 0;
    std::uint32_t offset_[8] = {};
    packed_decimal offset_digits_[8] = {};
    int offset_count_[8] = {};
    std::uint32_t next_power_[8] = {};
#endif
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
    auto file = open_listing("bitrev.txt");
    if (!file) {
        return outcome::cannot_create;
    }
    for (const bit_reversal_table& table : bit_reversal_tables) {
        if (n > table.largest_n) {
            continue;
        }
        const bool times_four = table.times_four;
        reversed_decimals reversed(bits);
        const bool complete = write_table(*file, table.layout, n, static_cast<std::size_t>(n),
                                          [&reversed, times_four](char* out, std::size_t i) {
                                              out = reversed.write(out, static_cast<std::uint32_t>(i));
                                              return times_four ? detail::append(out, "*4") : out;
                                          });
        if (!complete) {
            return outcome::cannot_write;
        }
    }
    return close_listing(*file) ? outcome::written : outcome::cannot_write;
}

}  // namespace fft_tables
