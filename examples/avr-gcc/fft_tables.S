/* The tables of fft-tables for programs built with avr-gcc.

   GNU as, the assembler avr-gcc uses, has no .dw or .db directives, so this
   file defines them as macros and includes bitrev.txt, sincos.txt and
   windows.txt unchanged, each after a global label, in program memory:

     avr-gcc -mmcu=atmega328p -DFFT_N=256 -I <folder of the tables> -c fft_tables.S

   FFT_N must be the N the tables were written for; the assembly stops
   otherwise. fft_tables.h declares the tables for C. */
#ifndef FFT_N
#error "define FFT_N, the N the tables were written for (-DFFT_N=256)"
#endif

/* One word or byte for each item of a row. A short row ends in a comma, and
   the empty item after it is skipped: .word with nothing would be a zero. */
        .macro .dw items:vararg
        .irp item, \items
        .ifnb \item
        .word \item
        .endif
        .endr
        .endm

        .macro .db items:vararg
        .irp item, \items
        .ifnb \item
        .byte \item
        .endif
        .endr
        .endm

        .section .progmem.data,"a",@progbits
        .global fft_bitrev
        .type fft_bitrev, @object
fft_bitrev:
        .include "bitrev.txt"
        .global fft_sincos
        .type fft_sincos, @object
fft_sincos:
        .include "sincos.txt"
        .global fft_windows
        .type fft_windows, @object
fft_windows:
        .include "windows.txt"
fft_tables_end:

/* The sizes the files have for FFT_N: two word tables and, for small N, one
   or two byte tables; N/2 pairs of words; three windows of N words. */
        .set bitrev_bytes, 4 * FFT_N
        .if FFT_N <= 256
        .set bitrev_bytes, bitrev_bytes + FFT_N
        .endif
        .if FFT_N <= 64
        .set bitrev_bytes, bitrev_bytes + FFT_N
        .endif
        .if (fft_sincos - fft_bitrev) - bitrev_bytes
        .error "bitrev.txt was written for another N than FFT_N"
        .endif
        .if (fft_windows - fft_sincos) - 2 * FFT_N
        .error "sincos.txt was written for another N than FFT_N"
        .endif
        .if (fft_tables_end - fft_windows) - 6 * FFT_N
        .error "windows.txt was written for another N than FFT_N"
        .endif
