// Whether this platform has a type for the model's 64-bit significand. Where
// long double is plain double it has none: the tests of the exact extended
// values are then reported as skipped, under names that say so, and the
// digests prove the files.
#pragma once

#include <cfloat>

#include "tables/model.hpp"

#define FFT_TABLES_HAS_EXTENDED (LDBL_MANT_DIG >= 64)

static_assert(fft_tables::model::has_extended == FFT_TABLES_HAS_EXTENDED);

// The reason the skipped tests give.
#define FFT_TABLES_SKIP_WITHOUT_EXTENDED() \
    GTEST_SKIP() << "long double is double here: no type holds a 64-bit significand"
