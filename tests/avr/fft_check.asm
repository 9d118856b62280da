; fft_check.asm: runs the routines of the FFT library on given input, for
; the tests, and sends the buffer.
;
;   avra -I DIR -D FFT_MCU=<328|2560> -D FFT_N=<N> [-D FFT_REAL=1]
;        [-D FFT_WINDOW=<1..3>] -D FFT_STEPS=<bits> -D FFT_SENT=<words>
;        [-D FFT_UNSIGNED=1] -o fft_check.hex fft_check.asm
;
; DIR holds the three tables and input.inc, which defines fft_input: the
; buffer's first words, as .dw lines. The program copies them into
; fft_buffer, runs the steps whose bits FFT_STEPS has, in this order:
;   1 fft_apply_window, 2 fft_reorder, 4 fft_forward, 8 fft_reorder,
;   16 fft_inverse, 32 fft_real_forward, 64 fft_magnitude
; and sends the first FFT_SENT words of the buffer, one a line, signed (or
; unsigned), then "cycles C" for the steps together, calls included.

.if FFT_MCU == 328
.include "m328Pdef.inc"
.equ SERIAL_VECTOR = UDREaddr
.else
.include "m2560def.inc"
.equ SERIAL_VECTOR = UDRE0addr
.endif
.ifndef FFT_UNSIGNED
.equ FFT_UNSIGNED = 0
.endif

.dseg
overflows:      .byte 1

.macro unused_vectors
.if @0 > 0
        jmp     stop
        unused_vectors @0 - 1
.endif
.endmacro

; Calls @1 if FFT_STEPS has bit @0.
.macro step
.if (FFT_STEPS & @0) != 0
        call    @1
.endif
.endmacro

.cseg
.org 0
        jmp     main
        unused_vectors OVF1addr / 2 - 1
        jmp     timer1_overflow
        unused_vectors (SERIAL_VECTOR - OVF1addr) / 2 - 1
        jmp     serial_data_empty
        unused_vectors (INT_VECTORS_SIZE - SERIAL_VECTOR) / 2 - 1

timer1_overflow:
        push    r16
        in      r16, SREG
        push    r16
        lds     r16, overflows
        inc     r16
        sts     overflows, r16
        pop     r16
        out     SREG, r16
        pop     r16
        reti

main:
        ldi     r16, low(RAMEND)
        out     SPL, r16
        ldi     r16, high(RAMEND)
        out     SPH, r16
        clr     r1
        rcall   serial_init
        ldi     ZL, low(2 * fft_input)
        ldi     ZH, high(2 * fft_input)
        ldi     YL, low(fft_buffer)
        ldi     YH, high(fft_buffer)
copy:
        lpm     r16, Z+
        st      Y+, r16
        cpi     ZL, low(2 * fft_input_end)
        ldi     r16, high(2 * fft_input_end)
        cpc     ZH, r16
        brne    copy

        sts     overflows, r1
        sts     TCNT1H, r1
        sts     TCNT1L, r1
        ldi     r16, 1 << TOV1
        out     TIFR1, r16
        ldi     r16, 1 << TOIE1
        sts     TIMSK1, r16
        sei
        ldi     r16, 1 << CS10
        sts     TCCR1B, r16
        step    1, fft_apply_window
        step    2, fft_reorder
        step    4, fft_forward
        step    8, fft_reorder
        step    16, fft_inverse
        step    32, fft_real_forward
        step    64, fft_magnitude
        cli
        lds     r16, TCNT1L
        lds     r17, TCNT1H
        sts     TCCR1B, r1
        lds     r18, overflows
        sbis    TIFR1, TOV1
        rjmp    overflows_counted
        sbrs    r17, 7
        inc     r18
overflows_counted:
        push    r16
        push    r17
        push    r18

        ldi     YL, low(fft_buffer)
        ldi     YH, high(fft_buffer)
send_word:
        ld      r16, Y+
        ld      r17, Y+
.if FFT_UNSIGNED
        clr     r18
        rcall   put_unsigned
.else
        rcall   put_signed
.endif
        ldi     r16, 10
        rcall   put_char
        cpi     YL, low(fft_buffer + 2 * FFT_SENT)
        ldi     r16, high(fft_buffer + 2 * FFT_SENT)
        cpc     YH, r16
        brne    send_word

        ldi     ZL, low(2 * cycles_text)
        ldi     ZH, high(2 * cycles_text)
send_text:
        lpm     r16, Z+
        tst     r16
        breq    send_cycles
        rcall   put_char
        rjmp    send_text
send_cycles:
        pop     r18
        pop     r17
        pop     r16
        rcall   put_unsigned
        ldi     r16, 10
        rcall   put_char
stop:
        cli
        ldi     r16, 1 << SE
        out     SMCR, r16
        sleep
        rjmp    stop

cycles_text:
        .db     "cycles ", 0

.include "serial.inc"
.include "fft.inc"

; After the tables, where rcall need not reach over it.
fft_input:
.include "input.inc"
fft_input_end:
.if 2 * fft_input_end > 65536
.error "the input must end within the first 64 KiB of flash"
.endif
