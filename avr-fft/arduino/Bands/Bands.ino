// Bands: a spectrum display of the signal on A0 in octave bands, drawn over
// Serial at 115200 baud as bars of characters, one line a frame.
//
// A0 is sampled 8,000 times a second exactly, without a gap: Timer1 starts
// every conversion, and the next frame is captured while the last is
// transformed (FftCapture.h). Each frame takes FFT_N samples, weights them
// with the window,
// transforms them and takes the level of each octave band with
// fft_octave_levels: band 0 is bin 0 (the signal's mean, DC), band k the bins
// 2^(k-1) .. 2^k - 1, bin k being k times the sample rate over FFT_N. At the
// start it prints the rate and a line of labels, each band's frequencies in
// Hz, then a line a frame: a '#' for each 16 levels above 64, 9 at most.
// 16 levels are 6 dB, a factor of two in amplitude, and 64 is the level of
// a sine whose amplitude is one step of the ADC, on a band of one bin: such
// a tone lights no '#', one of two steps one, and one of the ADC's whole
// range nine.
//
// With BANDS_TEST_TONE defined as 1 (-DBANDS_TEST_TONE=1) it draws four
// frames of a triangle wave between -15000 and 15000 in place of A0, of 40,
// 20, 10 and 6 samples a period (between the bins 6 and 7, 12 and 13, 25
// and 26, 42 and 43: inside bands 3 to 6, and their odd harmonics above),
// then stops the chip: a simulator ends there.
//
// The library's settings are in fft_settings.h beside this file; fft.S,
// also beside it, assembles the library with them.
#ifndef BANDS_TEST_TONE
#define BANDS_TEST_TONE 0
#endif
#include "fft_settings.h"
#include <FftTables.h>
#include <avr/sleep.h>
#if !BANDS_TEST_TONE
#include <FftCapture.h>
#endif


const unsigned field = 10;    // the columns of a band, its bar and a space
const float sample_rate = 8000;

// Bin k's frequency, rounded to the Hz.
unsigned long hertz(unsigned k) { return (unsigned long)(k * sample_rate / FFT_N + 0.5); }

void pad(unsigned written) {
    for (; written < field; ++written) {
        Serial.print(' ');
    }
}

void setup() {
    Serial.begin(115200);
    // Where Serial is the board's USB (the Leonardo, the Micro), wait for
    // the port to open, so that the first lines are not lost; but not for
    // good, as a board on a battery has no port to wait for.
    for (const unsigned long start = millis(); !Serial && millis() - start < 3000;) {
    }
    Serial.print("A0 at ");
    Serial.print((unsigned long)(sample_rate + 0.5));
    Serial.print(" samples a second (Timer1 starting each conversion), ");
    Serial.print(FFT_N);
    Serial.println(" at a time; octave bands in Hz:");
    for (unsigned band = 0; band < FFT_BANDS; ++band) {
        const unsigned first = band == 0 ? 0 : 1u << (band - 1);
        unsigned written = 0;
        if (band == 0) {
            written = Serial.print("DC");
        } else if (band == 1) {
            written = Serial.print(hertz(first));
        } else {
            written = Serial.print(hertz(first));
            written += Serial.print('-');
            written += Serial.print(hertz(2 * first - 1));
        }
        if (band + 1 < FFT_BANDS) {
            pad(written);
        }
    }
    Serial.println();
#if !BANDS_TEST_TONE
    fft_capture_begin();
#endif
}

#if BANDS_TEST_TONE
// A triangle wave of `period` samples between -15000 and 15000.
int16_t triangle(unsigned n, unsigned period) {
    const int step = 60000 / period;
    const unsigned t = n % period;
    return t < period / 2 ? -15000 + step * (int)t : 15000 - step * (int)(t - period / 2);
}

const uint8_t test_periods[4] = {40, 20, 10, 6};

unsigned frame = 0;
#endif

void loop() {
#if BANDS_TEST_TONE
    for (unsigned n = 0; n < FFT_N; ++n) {
        fft_buffer.sample[n] = triangle(n, test_periods[frame]);
    }
#else
    fft_capture_next();
#endif
    fft_apply_window();
    fft_real_forward();
    fft_octave_levels();
    for (unsigned band = 0; band < FFT_BANDS; ++band) {
        const uint8_t level = fft_buffer.band_level[band];
        const unsigned bar = level < 64 ? 0 : level >= 64 + 9 * 16 ? 9 : (level - 64) / 16;
        for (unsigned i = 0; i < bar; ++i) {
            Serial.print('#');
        }
        if (band + 1 < FFT_BANDS) {
            pad(bar);
        }
    }
    Serial.println();
#if BANDS_TEST_TONE
    if (++frame == 4) {
        Serial.flush();
        cli();
        sleep_enable();
        sleep_cpu();
    }
#endif
}
