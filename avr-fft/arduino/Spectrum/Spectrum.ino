// Spectrum: the spectrum of the signal on A0, windowed, as the magnitudes
// of its FFT_N / 2 + 1 bins, printed over Serial at 115200 baud, one line a
// bin, then an empty line; once a second. A0 is sampled 8,000 times a
// second exactly, Timer1 starting every conversion (FftCapture.h), so bin k
// is at k 8000 / FFT_N Hz: 62.5 Hz apart at N = 128.
//
// The library's settings are in fft_settings.h beside this file; fft.S,
// also beside it, assembles the library with them.
#include "fft_settings.h"
#include <FftTables.h>
#include <FftCapture.h>

void setup() {
    Serial.begin(115200);
    // Where Serial is the board's USB (the Leonardo, the Micro), wait for
    // the port to open, so that the first lines are not lost; but not for
    // good, as a board on a battery has no port to wait for.
    for (const unsigned long start = millis(); !Serial && millis() - start < 3000;) {
    }
    fft_capture_begin();
}

void loop() {
    fft_capture_next();
    fft_apply_window();
    fft_real_forward();
    fft_magnitude();
    for (int k = 0; k < FFT_BINS; ++k) {
        Serial.println(fft_buffer.magnitude[k]);
    }
    Serial.println();
    delay(1000);
}
