/*
 * Writes one table for each bit-reversal format whose largest_n admits n, all into a single
 * listing, and stops at the first table that fails.
 */
#include <cstdint>

#include "listing/listing.hpp"
#include "tables/bit_reversal_rows.hpp"
#include "tables/generators.hpp"
#include "tables/table_formats.hpp"

namespace fft_tables {

outcome generate_bit_reversal(std::int32_t n, int bits, const file_system_calls& calls) {
    return write_listing(table_files[0], calls, [n, bits](listing_file& file) {
        for (const table_format& table : bit_reversal_formats) {
            if (n > table.largest_n) {
                continue;
            }
            const bool times_four = table.times_four;
            // Fresh for each table, since items must come in order from 0: every eighth sets the
            // base for the next seven. With bits = 4, item 11 is base 1 plus offset 12, giving 13.
            reversed_decimals reversed(bits);
            const bool complete =
                write_table(file, table.layout, n, table.items(n), [&reversed, times_four](char* out, std::size_t i) {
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
