// Spectrum: the spectrum of the signal on A0, windowed, as the magnitudes
// of its FFT_N / 2 + 1 bins, printed over Serial at 115200 baud, one line a
// bin (bin k is at k times the sample rate over FFT_N), then an empty line;
// once a second.
//
// The library's settings are in fft_settings.h beside this file; fft.S,
// also beside it, assembles the library with them.
#include "fft_settings.h"
#include <FftTables.h>

void setup() {
    Serial.begin(115200);
    // Where Serial is the board's USB (the Leonardo, the Micro), wait for
    // the port to open, so that the first lines are not lost; but not for
    // good, as a board on a battery has no port to wait for.
    for (const unsigned long start = millis(); !Serial && millis() - start < 3000;) {
    }
}

void loop() {
    // A reading c stands for the middle of its step, c + 1/2: centred on the
    // ADC's mid-scale and taken from 10 bits to 16, it lies within
    // -32736 .. 32736, inside the transform's range.
    for (int n = 0; n < FFT_N; ++n) {
        fft_buffer.sample[n] = (int16_t)((analogRead(A0) - 512) * 64 + 32);
    }
    fft_apply_window();
    fft_real_forward();
    fft_magnitude();
    for (int k = 0; k < FFT_BINS; ++k) {
        Serial.println(fft_buffer.magnitude[k]);
    }
    Serial.println();
    delay(1000);
}
