// FftCheck: runs the routines of the FftTables library on fixed samples,
// for the tests, and prints the buffer over Serial, one word a line, then
// "done", and stops the simulation. The test writes fft_settings.h (N, real
// or complex, window) and check_input.h (fft_input, the buffer's first
// words in program memory; FFT_CHECK_STEPS, the calls to make, in
// fft_check.asm's order; FFT_SENT, the words to print; FFT_UNSIGNED) beside
// this.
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

void setup() {
    check_serial.begin(115200);
    memcpy_P(&fft_buffer, fft_input, sizeof fft_input);
#define FFT_CHECK_STEP(routine) routine();
    FFT_CHECK_STEPS
    const uint16_t* words = (const uint16_t*)&fft_buffer;
    for (int i = 0; i < FFT_SENT; ++i) {
        if (FFT_UNSIGNED) {
            check_serial.print(words[i]);
        } else {
            check_serial.print((int16_t)words[i]);
        }
        check_serial.print('\n');  // a line end of one character, as simavr shows it
    }
    check_serial.print("done\n");
    check_serial.flush();
    cli();
    sleep_enable();
    sleep_cpu();
}

void loop() {}
