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
;   16 fft_inverse, 32 fft_real_forward, 512 fft_real_inverse,
;   64 fft_magnitude, 128 fft_power, 256 fft_log_power,
;   1024 fft_octave_levels
; and sends the first FFT_SENT words of the buffer, one a line, signed (or
; unsigned), then "cycles C" for the steps together, calls included.

.include "board.inc"
.ifndef FFT_UNSIGNED
.equ FFT_UNSIGNED = 0
.endif

; Calls @1 if FFT_STEPS has bit @0.
.macro step
.if (FFT_STEPS & @0) != 0
        call    @1
.endif
.endmacro

.cseg
main:
        board_start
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

        cycles_start
; The steps, in the one order every checking program and the host model
; take them: the tests read this list, and give the C and Arduino programs
; the calls a case makes from it.
        step    1, fft_apply_window
        step    2, fft_reorder
        step    4, fft_forward
        step    8, fft_reorder
        step    16, fft_inverse
        step    32, fft_real_forward
        step    512, fft_real_inverse
        step    64, fft_magnitude
        step    128, fft_power
        step    256, fft_log_power
        step    1024, fft_octave_levels
        cycles_stop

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

        rjmp    finish

.include "serial.inc"
.include "fft.inc"

; After the tables, where rcall need not reach over it.
fft_input:
.include "input.inc"
fft_input_end:
.if 2 * fft_input_end > 65536
.error "the input must end within the first 64 KiB of flash"
.endif
