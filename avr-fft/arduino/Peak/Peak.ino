// Peak: the dominant frequency on A0, for a tuner, a vibration monitor or a
// frequency counter. A0 is sampled 8,000 times a second exactly, without a
// gap: Timer1 starts every conversion, and the next frame is captured while
// the last is transformed (FftCapture.h). Each frame of FFT_N samples loses
// its mean (the ADC's offset), is weighted by the window, transformed, and
// its strongest tone found to a hundredth of a bin with fft_peak. One line
// a frame, over Serial at 115200 baud:
//
//   1234.50 Hz -6.0 dBFS
//
// the frequency with two decimals and the level, 0 dBFS being a sine over
// the ADC's whole range, 0 V to AVCC; "(DC)" after it where the strongest
// is the offset's own lobe rather than a tone, and "no signal" for a
// silent frame. At N = 256 a bin is 31.25 Hz wide and the tones found lie
// between 62.5 Hz (bin 2) and 3,968.75 Hz (bin 127); at N = 128 (the
// ATmega168) 62.5 Hz wide, from 125 Hz to 3,937.5 Hz.
//
// The library's settings are in fft_settings.h beside this file; fft.S,
// also beside it, assembles the library with them.
#include "fft_settings.h"
#include <FftTables.h>
#include <FftCapture.h>

const uint32_t rate16 = 16UL * FFT_CAPTURE_RATE;  // the sample rate in 1/16 Hz

// v / 10^places with that many decimals: 123456, 2 -> "1234.56".
void print_fixed(int32_t v, uint8_t places) {
    if (v < 0) {
        Serial.print('-');
        v = -v;
    }
    int32_t unit = 1;
    for (uint8_t i = 0; i < places; ++i) {
        unit *= 10;
    }
    Serial.print(v / unit);
    Serial.print('.');
    for (int32_t digit = unit / 10; digit > 0; digit /= 10) {
        Serial.print((char)('0' + v / digit % 10));
    }
}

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
    fft_remove_mean();
    fft_apply_window();
    fft_real_forward();
    uint8_t level = 0;
    const uint32_t position = fft_peak(&level);
    if (position == 0) {
        Serial.println("no signal");
        return;
    }
    // In 1/16 Hz, exactly rounded; then in hundredths, rounded again.
    const uint32_t hertz16 = fft_hertz16(position, rate16);
    print_fixed((int32_t)((hertz16 * 100 + 8) / 16), 2);
    Serial.print(" Hz ");
    print_fixed(fft_level_dbfs10(level), 1);
    Serial.print(" dBFS");
    if (position & FFT_PEAK_DC) {
        Serial.print(" (DC)");
    }
    Serial.println();
}
