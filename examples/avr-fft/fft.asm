; fft.asm: the FFT library fft.inc at work on an ATmega2560 or ATmega328P:
; it transforms a test tone and sends the bins and the cycles it took.
;
;   fft-tables N                  (in a directory DIR)
;   avra -I DIR -D FFT_N=N -D FFT_WINDOW=W -D FFT_TONE=K [-D FFT_REAL=1]
;        [-D FFT_MCU=328] -o fft.hex fft.asm
;   simavr -m atmega2560 -f 16000000 fft.hex     (or -m atmega328p)
;
; (avra also writes fft.eep.hex and fft.obj beside fft.asm, unless told
; otherwise with -e and -d; give it the directory of board.inc, serial.inc
; and fft.inc with -I too.)
;
; W is 0 for no window, 1 Hanning, 2 Hamming, 3 Blackman; 0 <= K < N.
; FFT_MCU is 2560 (the default) or 328. The program makes the complex tone
; x[n] = (c(m) + j s(m)) / 2, m = K n mod N, from the sine and cosine
; table, or with FFT_REAL=1 the real signal x[n] = c(m) / 2, and weights
; it with the window. It then times fft_reorder and fft_forward (or
; fft_real_forward) with Timer1 at the CPU clock, sends the bins as "re im" lines,
; N of them (N/2 + 1 with FFT_REAL=1), and the line "cycles C" on USART0
; at 2 Mbit/s, and stops with interrupts off. Bin k is the DFT divided by
; N: the bins are exactly those that q15-fft (q15-fft real) prints from the
; same files.
;
; N is 2 to 256 (complex) or 4 to 512 (real) on the ATmega328P, 2 to 1024
; or 4 to 2048 on the ATmega2560.

.include "board.inc"

.ifndef FFT_N
.error "FFT_N is not defined: assemble with -D FFT_N=<N>"
.endif
.ifndef FFT_WINDOW
.error "FFT_WINDOW is not defined: assemble with -D FFT_WINDOW=<0..3>"
.endif
.ifndef FFT_TONE
.error "FFT_TONE is not defined: assemble with -D FFT_TONE=<K>"
.endif
.if FFT_TONE < 0 || FFT_TONE >= FFT_N
.error "FFT_TONE must be at least 0 and less than FFT_N"
.endif
.ifndef FFT_REAL
.equ FFT_REAL = 0
.endif

; The half of sine and cosine from the table for m in r25:r24, divided by 2
; toward zero, as C divides: s in r19:r18, c in r17:r16. The table holds
; the pairs s(q), c(q) for q = 0 .. N/2-1; the second half turn is the
; first negated.
tone_value:
        movw    ZL, r24
        andi    ZL, low(FFT_N / 2 - 1)
        andi    ZH, high(FFT_N / 2 - 1)
        lsl     ZL
        rol     ZH
        lsl     ZL
        rol     ZH
        subi    ZL, low(-2 * sine_cosine)
        sbci    ZH, high(-2 * sine_cosine)
        lpm     r18, Z+
        lpm     r19, Z+
        lpm     r16, Z+
        lpm     r17, Z
        rcall   halve_r17_r16
        movw    r20, r16
        movw    r16, r18
        rcall   halve_r17_r16
        movw    r18, r16
        movw    r16, r20
        movw    r20, r24        ; m in the second half turn?
        andi    r20, low(FFT_N / 2)
        andi    r21, high(FFT_N / 2)
        or      r20, r21
        breq    tone_done
        com     r17             ; -(v/2) is (-v)/2 toward zero
        neg     r16
        sbci    r17, -1
        com     r19
        neg     r18
        sbci    r19, -1
tone_done:
        ret

halve_r17_r16:
        tst     r17
        brpl    halve_positive
        subi    r16, -1         ; a shift alone would round a negative odd
        sbci    r17, -1         ; value down
halve_positive:
        asr     r17
        ror     r16
        ret

main:
        board_start

; The tone, m = K n mod N in r25:r24.
        ldi     YL, low(fft_buffer)
        ldi     YH, high(fft_buffer)
        clr     r24
        clr     r25
tone:
        rcall   tone_value
        st      Y+, r16
        st      Y+, r17
.if FFT_REAL == 0
        st      Y+, r18
        st      Y+, r19
.endif
        subi    r24, low(-FFT_TONE)
        sbci    r25, high(-FFT_TONE)
        andi    r24, low(FFT_N - 1)
        andi    r25, high(FFT_N - 1)
        cpi     YL, low(fft_buffer + (4 - 2 * FFT_REAL) * FFT_N)
        ldi     r16, high(fft_buffer + (4 - 2 * FFT_REAL) * FFT_N)
        cpc     YH, r16
        brne    tone
.if FFT_WINDOW != 0
        call    fft_apply_window
.endif

; The transform, timed.
        cycles_start
.if FFT_REAL
        call    fft_real_forward
.else
        call    fft_reorder
        call    fft_forward
.endif
        cycles_stop

        ldi     YL, low(fft_buffer)
        ldi     YH, high(fft_buffer)
print_bin:
        ld      r16, Y+
        ld      r17, Y+
        rcall   put_signed
        ldi     r16, ' '
        rcall   put_char
        ld      r16, Y+
        ld      r17, Y+
        rcall   put_signed
        ldi     r16, 10
        rcall   put_char
        cpi     YL, low(fft_buffer + FFT_BUFFER_BYTES)
        ldi     r16, high(fft_buffer + FFT_BUFFER_BYTES)
        cpc     YH, r16
        brne    print_bin

        rjmp    finish

.include "serial.inc"
.include "fft.inc"
