#include "fft_settings.h"
#include <FftTables.inc>
