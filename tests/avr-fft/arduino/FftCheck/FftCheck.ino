// FftCheck: runs the routines of the FftTables library on fixed samples,
// for the tests, and prints the buffer over Serial, one word a line, then
// "done", and stops the simulation. The test writes fft_settings.h (N, real
// or complex, window) and check_input.h (fft_input, the buffer's first
// words in program memory; FFT_CHECK_STEPS, the calls to make, in
// fft_check.asm's order; FFT_SENT, the words to print; FFT_UNSIGNED;
// FFT_CHECK_PEAK, 1 where fft_peak is called, whose position's halves and
// level are printed first) beside this.
#include <avr/pgmspace.h>
#include <avr/sleep.h>

#include "check_input.h"
#include "fft_settings.h"
#include <FftTables.h>

// USART1 on the ATmega32U4, whose Serial is USB, which simavr lacks.
#if FFT_CHECK_USART == 1
#define check_serial Serial1
#else
#define check_serial Serial
#endif

#if FFT_CHECK_PEAK
uint16_t peak_result[3];

void peak_step() {
    uint8_t level = 0;
    const uint32_t position = fft_peak(&level);
    peak_result[0] = (uint16_t)position;
    peak_result[1] = (uint16_t)(position >> 16);
    peak_result[2] = level;
}
#endif

void print_word(uint16_t word) {
    if (FFT_UNSIGNED) {
        check_serial.print(word);
    } else {
        check_serial.print((int16_t)word);
    }
    check_serial.print('\n');  // a line end of one character, as simavr shows it
}

void setup() {
    check_serial.begin(115200);
    memcpy_P(&fft_buffer, fft_input, sizeof fft_input);
#define FFT_CHECK_STEP(routine) routine();
    FFT_CHECK_STEPS
    const uint16_t* words = (const uint16_t*)&fft_buffer;
#if FFT_CHECK_PEAK
    for (int i = 0; i < 3; ++i) {
        print_word(peak_result[i]);
    }
#endif
    for (int i = 0; i < FFT_SENT - 3 * FFT_CHECK_PEAK; ++i) {
        print_word(words[i]);
    }
    check_serial.print("done\n");
    check_serial.flush();
    cli();
    sleep_enable();
    sleep_cpu();
}

void loop() {}
