/*
 * Writes the sine and cosine listing with values from fast_sweep; the bit count goes unused, as n
 * alone fixes the table.
 */
#include <cstdint>

#include "listing/listing.hpp"
#include "tables/generators.hpp"
#include "tables/sine_cosine_table.hpp"
#include "tables/sweep.hpp"

namespace fft_tables {

outcome generate_sine_cosine(std::int32_t n, int, const file_system_calls& calls) {
    return write_listing(table_files[1], calls,
                         [n](listing_file& file) { return write_sine_cosine<fast_sweep>(file, n); });
}

}  // namespace fft_tables
