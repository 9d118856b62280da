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
;   1024 fft_octave_levels, 2048 fft_peak
; and sends the first FFT_SENT words of the buffer, one a line, signed (or
; unsigned), then "cycles C" for the steps together, calls included. After
; fft_peak the first three of those words are its position's halves and the
; level it wrote, and the buffer's follow them.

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
        step    2048, peak_step
        cycles_stop

.if (FFT_STEPS & 2048) != 0
        ldi     YL, low(peak_result)
        ldi     YH, high(peak_result)
        rcall   send_signed
        rcall   send_signed
        ld      r16, Y+
        clr     r17
        rcall   put_signed
        ldi     r16, 10
        rcall   put_char
.endif
        ldi     YL, low(fft_buffer)
        ldi     YH, high(fft_buffer)
.if (FFT_STEPS & 2048) != 0 && FFT_SENT > 3
.equ BUFFER_SENT = FFT_SENT - 3
.endif
.if (FFT_STEPS & 2048) != 0 && FFT_SENT <= 3
.equ BUFFER_SENT = 0
.endif
.if (FFT_STEPS & 2048) == 0
.equ BUFFER_SENT = FFT_SENT
.endif
.if BUFFER_SENT > 0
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
        cpi     YL, low(fft_buffer + 2 * BUFFER_SENT)
        ldi     r16, high(fft_buffer + 2 * BUFFER_SENT)
        cpc     YH, r16
        brne    send_word
.endif

        rjmp    finish

.if (FFT_STEPS & 2048) != 0
; fft_peak with its level written beside its position.
peak_step:
        ldi     r24, low(peak_result + 4)
        ldi     r25, high(peak_result + 4)
        call    fft_peak
        sts     peak_result, r22
        sts     peak_result + 1, r23
        sts     peak_result + 2, r24
        sts     peak_result + 3, r25
        ret

; The word at Y, signed, and a line's end.
send_signed:
        ld      r16, Y+
        ld      r17, Y+
        rcall   put_signed
        ldi     r16, 10
        rjmp    put_char

.dseg
peak_result:     .byte 5
.cseg
.endif

.include "serial.inc"
.include "fft.inc"

; After the tables, where rcall need not reach over it.
fft_input:
.include "input.inc"
fft_input_end:
.if 2 * fft_input_end > 65536
.error "the input must end within the first 64 KiB of flash"
.endif
