/* fft_c_check.c: runs the routines of the FFT library from C, for the
   tests, and sends the buffer, as fft_check.asm does from avra:

     avr-gcc -mmcu=<chip> -Os -DFFT_N=<N> [-DFFT_REAL=1] [-DFFT_WINDOW=<1..3>]
             -DFFT_SENT=<words> [-DFFT_UNSIGNED=1]
             -I <folder of fft.h> -I DIR fft_c_check.c fft_keeps.S fft.S

   DIR holds the tables and check_input.h, which defines fft_input, the
   buffer's first words, in program memory, and FFT_CHECK_STEPS, the case's
   calls as FFT_CHECK_STEP(routine), in fft_check.asm's order, and
   FFT_CHECK_PEAK, 1 where they include fft_peak. Each call goes through
   fft_keeps, which checks the registers the calling convention says are
   kept. The program sends FFT_SENT words, one a line: after fft_peak its
   position's halves and its level first, then the buffer's; then "kept" if
   every call kept them (else "clobbered") and the most stack a call took,
   and stops the simulation. */
#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/pgmspace.h>
#include <avr/sleep.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include "check_input.h"
#include "fft.h"

#ifndef FFT_UNSIGNED
#define FFT_UNSIGNED 0
#endif

/* 1 if `routine` kept r2 .. r17, r28 and r29 and returned r1 = 0; and the
   most stack any call took, in bytes, its return address included. */
uint8_t fft_keeps(void (*routine)(void));
extern uint8_t fft_stack_depth;

static uint8_t every_call_kept = 1;

#if FFT_CHECK_PEAK
/* fft_peak, called through fft_keeps as the others are, its position then
   in fft_returned and its level in fft_peak_level. */
void fft_peak_step(void);
extern uint32_t fft_returned;
extern uint8_t fft_peak_level;
#define peak_step fft_peak_step
#else
#define FFT_CHECK_PEAK 0
#endif

/* The serial line the chip has: USART1 alone on the ATmega32U4. */
#if FFT_CHECK_USART == 1
#define CHECK_UCSRA UCSR1A
#define CHECK_UCSRB UCSR1B
#define CHECK_UDR UDR1
#define CHECK_UDRE UDRE1
#define CHECK_TXC TXC1
#define CHECK_TXEN TXEN1
#else
#define CHECK_UCSRA UCSR0A
#define CHECK_UCSRB UCSR0B
#define CHECK_UDR UDR0
#define CHECK_UDRE UDRE0
#define CHECK_TXC TXC0
#define CHECK_TXEN TXEN0
#endif

static void put_text(const char* text) {
    for (; *text != '\0'; ++text) {
        loop_until_bit_is_set(CHECK_UCSRA, CHECK_UDRE);
        CHECK_UDR = *text;
    }
}

static void put_word(uint16_t word) {
    char text[12];
    if (FFT_UNSIGNED) {
        utoa(word, text, 10);
    } else {
        itoa((int16_t)word, text, 10);
    }
    put_text(text);
    put_text("\n");
}

int main(void) {
    CHECK_UCSRB = _BV(CHECK_TXEN);
#ifdef __AVR_HAVE_ELPM__
    /* Where the program starts above 64 KiB, so does its input. */
    memcpy_PF(&fft_buffer, pgm_get_far_address(fft_input), sizeof fft_input);
#else
    memcpy_P(&fft_buffer, fft_input, sizeof fft_input);
#endif
#define FFT_CHECK_STEP(routine) every_call_kept &= fft_keeps(routine);
    FFT_CHECK_STEPS

    const uint16_t* words = (const uint16_t*)&fft_buffer;
#if FFT_CHECK_PEAK
    put_word((uint16_t)fft_returned);
    put_word((uint16_t)(fft_returned >> 16));
    put_word(fft_peak_level);
#endif
    for (int i = 0; i < FFT_SENT - 3 * FFT_CHECK_PEAK; ++i) {
        put_word(words[i]);
    }
    put_text(every_call_kept ? "kept, stack " : "clobbered, stack ");
    char depth[4];
    utoa(fft_stack_depth, depth, 10);
    put_text(depth);
    put_text("\n");
    loop_until_bit_is_set(CHECK_UCSRA, CHECK_TXC);
    cli();
    sleep_enable();
    sleep_cpu();
    return 0;
}
