// The rows of the bit-reversal tables: eight items a row, each a fixed offset
// from one base a row, so that a row costs one conversion and eight decimal
// additions.
#pragma once

#include <cassert>
#include <cstdint>

#include "listing/decimal.hpp"
#include "tables/bit_reverse.hpp"

namespace fft_tables {

// "%d" of base + offset[t] for the items t = 0..7 of a row, where each row
// has a base of its own and the eight offsets are fixed: one conversion a row
// and eight decimal additions instead of eight conversions. Every offset but
// offset[0], which must be 0, is larger than any base, so adding the base
// makes at most one digit more than the offset has: one comparison gives the
// digit count. Sums stay below 10^8.
class offset_decimals {
public:
    explicit offset_decimals(const std::uint32_t (&offsets)[8]) {
        assert(offsets[0] == 0);
        for (int t = 0; t < 8; ++t) {
            offset_[t] = offsets[t];
#if FFT_TABLES_PACKED_DIGITS
            offset_digits_[t] = pack_decimal(offsets[t]);
            offset_count_[t] = decimal_digits(offsets[t]);
            std::uint32_t power = 1;
            for (int i = 0; i < offset_count_[t]; ++i) {
                power *= 10;
            }
            next_power_[t] = power;
#endif
        }
    }

    void start_row(std::uint32_t base) {
        for (int t = 1; t < 8; ++t) {
            assert(offset_[t] > base && offset_[t] + base < 100000000);
        }
        base_ = base;
#if FFT_TABLES_PACKED_DIGITS
        base_digits_ = pack_decimal(base);
        base_count_ = decimal_digits(base);
#endif
    }

    char* write(char* out, int t) const {
#if FFT_TABLES_PACKED_DIGITS
        if (t == 0) {
            return format_packed_decimal(out, base_digits_, base_count_);
        }
        const int count = offset_count_[t] + (base_ + offset_[t] >= next_power_[t]);
        return format_packed_decimal(out, add_decimal(base_digits_, offset_digits_[t]), count);
#else
        return format_decimal(out, static_cast<std::int32_t>(base_ + offset_[t]));
#endif
    }

private:
    std::uint32_t base_ = 0;
    std::uint32_t offset_[8] = {};
#if FFT_TABLES_PACKED_DIGITS
    packed_decimal base_digits_ = 0;
    int base_count_ = 1;
    packed_decimal offset_digits_[8] = {};
    int offset_count_[8] = {};
    std::uint32_t next_power_[8] = {};
#endif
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

}  // namespace fft_tables
