/* The tables of fft-tables, for C programs built with avr-gcc.

   fft_tables.S places bitrev.txt, sincos.txt and windows.txt in program
   memory; this header declares them. Compile both with the same -DFFT_N,
   the N the tables were written for, and read the tables with
   pgm_read_word and pgm_read_byte, as program memory must be read:

     int16_t s = (int16_t)pgm_read_word(&fft_sincos[2 * q]);

   pgm_read_word reaches the first 64 KiB of flash: on a larger chip, keep
   the tables there (a small N does) or read them with pgm_read_word_far.

   Values are fx 1.15: 32767 stands for 1.0. */
#ifndef FFT_TABLES_H
#define FFT_TABLES_H

#include <avr/pgmspace.h>
#include <stdint.h>

#ifndef FFT_N
#error "define FFT_N, the N the tables were written for (-DFFT_N=256)"
#endif

/* bitrev.txt: the bit-reversed index of i for i = 0 .. N-1, then the same
   indices times four (byte offsets of 4-byte complex samples; 16 bits hold
   them for N up to 16384). */
extern const uint16_t fft_bitrev[] PROGMEM;
#define fft_bitrev_times_four (fft_bitrev + FFT_N)

/* For N <= 256 the indices follow as bytes, and for N <= 64 the indices
   times four as bytes after them. */
#define fft_bitrev_bytes ((const uint8_t*)(fft_bitrev + 2 * FFT_N))
#define fft_bitrev_bytes_times_four (fft_bitrev_bytes + FFT_N)

/* sincos.txt: the pairs s(q), c(q) of the half circle, q = 0 .. N/2-1:
   fft_sincos[2q] is the sine of 2 pi q/N, fft_sincos[2q + 1] its cosine. */
extern const int16_t fft_sincos[] PROGMEM;

/* windows.txt: the periodic Hanning, Hamming and Blackman windows, N values
   each, one after the other. */
extern const int16_t fft_windows[] PROGMEM;
#define fft_hanning (fft_windows)
#define fft_hamming (fft_windows + FFT_N)
#define fft_blackman (fft_windows + 2 * FFT_N)

#endif
