// How writing one output file went; deciding what the run reports is the
// driver's business.
#pragma once

namespace fft_tables {

enum class outcome {
    written,
    cannot_create,
    cannot_write,
};

}  // namespace fft_tables
