/*
 * Writes the third entry of table_files for one N, handing write_listing a callback that runs the
 * fast sweep.
 */
#include <cstdint>

#include "listing/listing.hpp"
#include "tables/generators.hpp"
#include "tables/sweep.hpp"
#include "tables/window_tables.hpp"

namespace fft_tables {

outcome generate_windows(std::int32_t n, int, const file_system_calls& calls) {
    return write_listing(table_files[2], calls, [n](listing_file& file) { return write_windows<fast_sweep>(file, n); });
}

}  // namespace fft_tables
