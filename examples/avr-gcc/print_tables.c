/* Reads the tables from program memory and sends them on USART0, for the
   ATmega2560 or the ATmega328P: the smallest C program that uses
   fft_tables.h.

   Contract: built with the tables of one N, as

     avr-gcc -mmcu=atmega328p -Os -DFFT_N=8 -Wa,-I,<folder of the tables> \
             print_tables.c fft_tables.S -o print_tables.elf

   it sends, one decimal number a line, the N bit-reversed indices, the N/2
   sine/cosine pairs (sine first) and the three windows, N values each,
   then stops with interrupts off. At 16 MHz the line runs at 1 Mbit/s.
   simavr -m atmega328p -f 16000000 print_tables.elf shows what it sends. */
#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/pgmspace.h>
#include <avr/sleep.h>
#include <stdint.h>
#include <stdlib.h>

#include "fft_tables.h"

static void send_byte(char c) {
    while (!(UCSR0A & _BV(UDRE0))) {
    }
    UDR0 = c;
}

static void send_line(int16_t value) {
    char digits[8];
    itoa(value, digits, 10);
    for (const char* c = digits; *c != '\0'; ++c) {
        send_byte(*c);
    }
    send_byte('\n');
}

int main(void) {
    /* 1 Mbit/s at 16 MHz: UBRR0 = 16 MHz / (8 * 1 Mbit/s) - 1 with U2X0. */
    UCSR0A = _BV(U2X0);
    UBRR0 = 1;
    UCSR0B = _BV(TXEN0);
    for (uint16_t i = 0; i < FFT_N; ++i) {
        send_line((int16_t)pgm_read_word(&fft_bitrev[i]));
    }
    for (uint16_t i = 0; i < FFT_N; ++i) {
        send_line((int16_t)pgm_read_word(&fft_sincos[i]));
    }
    for (uint16_t i = 0; i < 3 * FFT_N; ++i) {
        send_line((int16_t)pgm_read_word(&fft_windows[i]));
    }
    /* Idle, the default sleep mode, keeps the USART running, so the last
       byte still leaves; with interrupts off nothing wakes the chip again. */
    cli();
    sleep_enable();
    sleep_cpu();
    return 0;
}
