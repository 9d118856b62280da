; fft.asm: a 16-bit fixed-point radix-2 FFT for the ATmega2560 on the tables
; of fft-tables, included unchanged and read from program memory.
;
;   fft-tables N                  (in a directory DIR)
;   avra -I DIR -D FFT_N=N -D FFT_WINDOW=W -D FFT_TONE=K -o fft.hex fft.asm
;   simavr -m atmega2560 -f 16000000 fft.hex
;
; (avra also writes fft.eep.hex and fft.obj beside fft.asm, unless told
; otherwise with -e and -d.)
;
; W is 0 for no window, 1 Hanning, 2 Hamming, 3 Blackman; 0 <= K < N. The
; program makes the complex tone x[n] = (c(m) + j*s(m)) / 2, m = K*n mod N,
; from the sine and cosine table, weights it with the window, reorders it
; with the bit-reversal table and transforms it in place. It then sends the N
; bins as "re im" lines and the line "cycles C" (the reordering and the
; butterflies, counted by Timer1 at the CPU clock) on USART0 at 2 Mbit/s,
; and stops with interrupts off. The arithmetic is that of the host example
; q15-fft, to the last bit, so both print the same bins.
;
; N can be 2 to 1024: the samples take 4*N of the 8 KiB of SRAM, and every
; table lies in the first 64 KiB of flash, where lpm reaches.

.include "m2560def.inc"

.ifndef FFT_N
.error "FFT_N is not defined: assemble with -D FFT_N=<N>"
.endif
.ifndef FFT_WINDOW
.error "FFT_WINDOW is not defined: assemble with -D FFT_WINDOW=<0..3>"
.endif
.ifndef FFT_TONE
.error "FFT_TONE is not defined: assemble with -D FFT_TONE=<K>"
.endif
.if FFT_N < 2 || FFT_N > 1024 || (FFT_N & (FFT_N - 1)) != 0
.error "FFT_N must be a power of two from 2 to 1024"
.endif
.if FFT_WINDOW < 0 || FFT_WINDOW > 3
.error "FFT_WINDOW must be 0 (none), 1 (Hanning), 2 (Hamming) or 3 (Blackman)"
.endif
.if FFT_TONE < 0 || FFT_TONE >= FFT_N
.error "FFT_TONE must be at least 0 and less than FFT_N"
.endif

; 2 Mbit/s is exact at 16 MHz (UBRR0 = 0 with U2X0) and keeps simavr quick:
; it lets the time the line takes pass in real time. -D BAUD=115200 suits a
; serial adapter that cannot keep up (2.1% off, within the tolerance).
.equ F_CPU = 16000000
.ifndef BAUD
.equ BAUD = 2000000
.endif
.equ UBRR_VALUE = (F_CPU + 4 * BAUD) / (8 * BAUD) - 1     ; with U2X0

.dseg
overflows:      .byte 1         ; Timer1 overflows while the FFT runs
group_start:    .byte 2         ; first butterfly of the twiddle in use
twiddle_step:   .byte 2         ; bytes from one twiddle to the next
; A complex sample is four bytes: re low, re high, im low, im high. The *4
; bit-reversal table holds exactly these byte offsets.
samples:        .byte 4 * FFT_N

.equ SAMPLES_END = samples + 4 * FFT_N

; Registers. The butterfly holds everything in registers: its twiddle
; (cosine, sine) and the sample b in r16..r23, which are the only registers
; mulsu accepts.
.def zero       = r2            ; always 0 (mul overwrites r1)
.def rounding   = r3            ; 0x40: 2^14 in the product's bits 8..15
.def half_lo    = r4            ; a butterfly's span in bytes: b is a + half
.def half_hi    = r5
.def p1         = r6            ; product bits 8..15
.def end_hi     = r7            ; high(SAMPLES_END)
.def p2         = r8            ; product bits 16..23 (even: movw from r1:r0)
.def p3         = r9            ; product bits 24..31
.def t_re_lo    = r10           ; t = b * W
.def t_re_hi    = r11
.def t_im_lo    = r12
.def t_im_hi    = r13
.def a_lo       = r14           ; one part of a
.def a_hi       = r15
.def c_lo       = r16           ; cosine of the twiddle
.def c_hi       = r17
.def s_lo       = r18           ; sine of the twiddle
.def s_hi       = r19
.def b_re_lo    = r20
.def b_re_hi    = r21
.def b_im_lo    = r22
.def b_im_hi    = r23
.def size_lo    = r24           ; a butterfly group's size in bytes
.def size_hi    = r25

; p3:p2 = (@0:@1 * @2:@3 + 2^14) >> 15, a Q15 product rounded to nearest.
; Operands are signed words given high, low, all in r16..r23. The 32-bit
; product is put together from four 8x8 products; its lowest byte cannot
; reach bit 15 and is never formed.
.macro q15_multiply
        muls    @0, @2          ; high * high, signed: bits 16..31
        movw    p2, r0
        mul     @1, @3          ; low * low, unsigned: bits 0..15
        mov     p1, r1
        mulsu   @0, @3          ; high * low, signed: bits 8..23
        sbc     p3, zero        ; C is its sign: extend it into bits 24..31
        add     p1, r0
        adc     p2, r1
        adc     p3, zero
        mulsu   @2, @1          ; the other high * low
        sbc     p3, zero
        add     p1, r0
        adc     p2, r1
        adc     p3, zero
        add     p1, rounding    ; + 2^14
        adc     p2, zero
        adc     p3, zero
        lsl     p1              ; bits 15..30 into p3:p2
        rol     p2
        rol     p3
.endmacro

; @0:@1 = @0:@1 / 2, rounded toward zero as C's division is (a shift alone
; would round a negative odd value down). For r16..r31.
.macro halve
        tst     @0
        brpl    positive
        subi    @1, -1
        sbci    @0, -1
positive:
        asr     @0
        ror     @1
.endmacro

; @0:@1 = (the sum or difference just formed) / 2, rounded toward zero. The
; exact result has 17 bits: the 16 in @0:@1 and the sign in the S flag,
; which a 16-bit sign test would get wrong on overflow.
.macro halve_17
        brge    positive
        sec                     ; shift the sign back in
        ror     @0
        ror     @1
        adc     @1, zero        ; odd: one up, toward zero
        adc     @0, zero
        rjmp    done
positive:
        lsr     @0
        ror     @1
done:
.endmacro

; Trades the bytes at X and Y, and moves both on.
.macro swap_byte
        ld      r16, Y
        ld      r17, X
        st      X+, r16
        st      Y+, r17
.endmacro

; @0 vectors of interrupts that are never enabled, written out rather than
; skipped with .org: simavr loads a HEX image only if it has no gap.
.macro unused_vectors
.if @0 > 0
        jmp     stop
        unused_vectors @0 - 1
.endif
.endmacro

.cseg
.org 0
        jmp     main
        unused_vectors OVF1addr / 2 - 1
        jmp     timer1_overflow
        unused_vectors (UDRE0addr - OVF1addr) / 2 - 1
        jmp     usart0_data_empty
        unused_vectors (INT_VECTORS_SIZE - UDRE0addr) / 2 - 1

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

; Wakes put_char, and stays off until it sleeps again: it would otherwise
; come back for as long as the register is empty.
usart0_data_empty:
        push    r16
        ldi     r16, 1 << TXEN0
        sts     UCSR0B, r16
        pop     r16
        reti

main:
        ldi     r16, low(RAMEND)
        out     SPL, r16
        ldi     r16, high(RAMEND)
        out     SPH, r16
        clr     zero
        ldi     r16, 0x40
        mov     rounding, r16
        ldi     r16, high(SAMPLES_END)
        mov     end_hi, r16
        rcall   usart_init

; The tone. The table holds the pairs sine, cosine for the half turn
; m = 0 .. N/2-1; the second half turn is the first one negated.
        ldi     YL, low(samples)
        ldi     YH, high(samples)
.if FFT_WINDOW != 0
        ldi     XL, low(2 * (windows + (FFT_WINDOW - 1) * FFT_N))
        ldi     XH, high(2 * (windows + (FFT_WINDOW - 1) * FFT_N))
.endif
        ; m = K*n mod N is kept in size_hi:size_lo, and the window's weight
        ; in b_re_hi:b_re_lo, registers the FFT has not yet taken
        clr     size_lo
        clr     size_hi
tone:
        movw    ZL, size_lo
        andi    ZL, low(FFT_N / 2 - 1)
        andi    ZH, high(FFT_N / 2 - 1)
        lsl     ZL
        rol     ZH
        lsl     ZL
        rol     ZH
        subi    ZL, low(-2 * sine_cosine)
        sbci    ZH, high(-2 * sine_cosine)
        lpm     s_lo, Z+
        lpm     s_hi, Z+
        lpm     c_lo, Z+
        lpm     c_hi, Z
        halve   c_hi, c_lo
        halve   s_hi, s_lo
        movw    b_re_lo, size_lo        ; m in the second half turn?
        andi    b_re_lo, low(FFT_N / 2)
        andi    b_re_hi, high(FFT_N / 2)
        or      b_re_lo, b_re_hi
        breq    weight
        com     c_hi            ; negated: -(v/2) is (-v)/2 toward zero
        neg     c_lo
        sbci    c_hi, -1
        com     s_hi
        neg     s_lo
        sbci    s_hi, -1
weight:
.if FFT_WINDOW != 0
        movw    ZL, XL
        lpm     b_re_lo, Z+
        lpm     b_re_hi, Z+
        movw    XL, ZL
        q15_multiply c_hi, c_lo, b_re_hi, b_re_lo
        movw    c_lo, p2
        q15_multiply s_hi, s_lo, b_re_hi, b_re_lo
        movw    s_lo, p2
.endif
        st      Y+, c_lo
        st      Y+, c_hi
        st      Y+, s_lo
        st      Y+, s_hi
        subi    size_lo, low(-FFT_TONE)
        sbci    size_hi, high(-FFT_TONE)
        andi    size_lo, low(FFT_N - 1)
        andi    size_hi, high(FFT_N - 1)
        cpi     YL, low(SAMPLES_END)
        cpc     YH, end_hi
        breq    timed
        rjmp    tone
timed:

; The FFT, timed from here.
        sts     overflows, zero
        sts     TCNT1H, zero
        sts     TCNT1L, zero
        ldi     r16, 1 << TOV1  ; a stale overflow flag would count once more
        out     TIFR1, r16
        ldi     r16, 1 << TOIE1
        sts     TIMSK1, r16
        sei
        ldi     r16, 1 << CS10  ; count every CPU cycle
        sts     TCCR1B, r16

; Bit reversal in place: the sample at byte offset 4i and the one at the
; offset the *4 table gives for i trade places, once for each pair.
        ldi     ZL, low(2 * (bit_reversal + FFT_N))
        ldi     ZH, high(2 * (bit_reversal + FFT_N))
        ldi     YL, low(samples)
        ldi     YH, high(samples)
reorder:
        lpm     XL, Z+
        lpm     XH, Z+
        subi    XL, low(-samples)
        sbci    XH, high(-samples)
        cp      YL, XL
        cpc     YH, XH
        brsh    reordered
        swap_byte
        swap_byte
        swap_byte
        swap_byte
        sbiw    YL, 4
reordered:
        adiw    YL, 4
        cpi     YL, low(SAMPLES_END)
        cpc     YH, end_hi
        brne    reorder

; Decimation in time: log2 N stages. In the stage of groups of `size`
; samples, the butterflies j, j + size, j + 2*size ... share the twiddle
; W^q = c(q) - j*s(q), q = j*N/size, which lies in the table's half turn.
        ldi     r16, 4          ; half: one sample
        mov     half_lo, r16
        clr     half_hi
        ldi     r16, low(2 * FFT_N)     ; N/2 twiddles of four bytes apart
        ldi     r17, high(2 * FFT_N)
        sts     twiddle_step, r16
        sts     twiddle_step + 1, r17
stage:
        movw    size_lo, half_lo
        lsl     size_lo
        rol     size_hi
        ldi     XL, low(2 * sine_cosine)
        ldi     XH, high(2 * sine_cosine)
        ldi     r16, low(samples)
        ldi     r17, high(samples)
        sts     group_start, r16
        sts     group_start + 1, r17
twiddle:
        movw    ZL, XL
        lpm     s_lo, Z+
        lpm     s_hi, Z+
        lpm     c_lo, Z+
        lpm     c_hi, Z
        lds     ZL, twiddle_step
        lds     ZH, twiddle_step + 1
        add     XL, ZL
        adc     XH, ZH
        lds     YL, group_start
        lds     YH, group_start + 1
butterfly:
        movw    ZL, YL          ; Z: b
        add     ZL, half_lo
        adc     ZH, half_hi
        ldd     b_re_lo, Z + 0
        ldd     b_re_hi, Z + 1
        ldd     b_im_lo, Z + 2
        ldd     b_im_hi, Z + 3
        ; t = b * W = (b.re + j b.im)(c - j s), each product rounded alone
        q15_multiply b_re_hi, b_re_lo, c_hi, c_lo
        movw    t_re_lo, p2
        q15_multiply b_im_hi, b_im_lo, s_hi, s_lo
        add     t_re_lo, p2
        adc     t_re_hi, p3
        q15_multiply b_im_hi, b_im_lo, c_hi, c_lo
        movw    t_im_lo, p2
        q15_multiply b_re_hi, b_re_lo, s_hi, s_lo
        sub     t_im_lo, p2
        sbc     t_im_hi, p3
        ; a, b = (a + t) / 2, (a - t) / 2: halved so that every stage stays
        ; within 16 bits
        ldd     a_lo, Y + 0
        ldd     a_hi, Y + 1
        movw    p2, a_lo
        sub     p2, t_re_lo
        sbc     p3, t_re_hi
        halve_17 p3, p2
        std     Z + 0, p2
        std     Z + 1, p3
        add     a_lo, t_re_lo
        adc     a_hi, t_re_hi
        halve_17 a_hi, a_lo
        std     Y + 0, a_lo
        std     Y + 1, a_hi
        ldd     a_lo, Y + 2
        ldd     a_hi, Y + 3
        movw    p2, a_lo
        sub     p2, t_im_lo
        sbc     p3, t_im_hi
        halve_17 p3, p2
        std     Z + 2, p2
        std     Z + 3, p3
        add     a_lo, t_im_lo
        adc     a_hi, t_im_hi
        halve_17 a_hi, a_lo
        std     Y + 2, a_lo
        std     Y + 3, a_hi
        add     YL, size_lo
        adc     YH, size_hi
        cpi     YL, low(SAMPLES_END)
        cpc     YH, end_hi
        brsh    next_twiddle
        rjmp    butterfly
next_twiddle:
        ; the next twiddle, until j reaches half
        lds     YL, group_start
        lds     YH, group_start + 1
        adiw    YL, 4
        sts     group_start, YL
        sts     group_start + 1, YH
        subi    YL, low(samples)
        sbci    YH, high(samples)
        cp      YL, half_lo
        cpc     YH, half_hi
        brsh    next_stage
        rjmp    twiddle
next_stage:
        ; the next stage, until a group holds all N samples
        lds     r16, twiddle_step
        lds     r17, twiddle_step + 1
        lsr     r17
        ror     r16
        sts     twiddle_step, r16
        sts     twiddle_step + 1, r17
        movw    half_lo, size_lo
        ldi     r16, low(4 * FFT_N)
        ldi     r17, high(4 * FFT_N)
        cp      half_lo, r16
        cpc     half_hi, r17
        brsh    transformed
        rjmp    stage
transformed:

; Read with interrupts off, before the timer stops (simavr clears a stopped
; counter). An overflow still pending in the flag is counted if it came
; before the reading, which is then small.
        cli
        lds     r16, TCNT1L     ; latches the high byte
        lds     r17, TCNT1H
        sts     TCCR1B, zero
        lds     r18, overflows
        sbis    TIFR1, TOV1
        rjmp    overflows_counted
        sbrs    r17, 7
        inc     r18
overflows_counted:
        push    r16
        push    r17
        push    r18

        ldi     YL, low(samples)
        ldi     YH, high(samples)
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
        cpi     YL, low(SAMPLES_END)
        cpc     YH, end_hi
        brne    print_bin

        ldi     ZL, low(2 * cycles_text)
        ldi     ZH, high(2 * cycles_text)
print_text:
        lpm     r16, Z+
        tst     r16
        breq    print_cycles
        rcall   put_char
        rjmp    print_text
print_cycles:
        pop     r18
        pop     r17
        pop     r16
        rcall   put_unsigned
        ldi     r16, 10
        rcall   put_char
; Idle, not power-down: the USART goes on to send the last byte.
stop:
        cli
        ldi     r16, 1 << SE
        out     SMCR, r16
        sleep                   ; with interrupts off: for good
        rjmp    stop

usart_init:
        ldi     r16, 1 << U2X0
        sts     UCSR0A, r16
        ldi     r16, high(UBRR_VALUE)
        sts     UBRR0H, r16
        ldi     r16, low(UBRR_VALUE)
        sts     UBRR0L, r16
        ldi     r16, 1 << TXEN0
        sts     UCSR0B, r16
        ret

; Sends r16 once the data register is empty. It sleeps until then rather
; than polling: simavr runs through a sleep at once, but lets every read of
; the status register take real time. An interrupt waits for the
; instruction after sei, so none can come before the sleep.
put_char:
        push    r17
        ldi     r17, (1 << TXEN0) | (1 << UDRIE0)
        sts     UCSR0B, r17
        ldi     r17, 1 << SE    ; idle
        out     SMCR, r17
        sei
        sleep
        cli
        sts     UDR0, r16
        pop     r17
        ret

; Sends the signed word r17:r16 in decimal.
put_signed:
        clr     r18
        tst     r17
        brpl    put_unsigned
        push    r16
        ldi     r16, '-'
        rcall   put_char
        pop     r16
        com     r17
        neg     r16
        sbci    r17, -1
        ; fall through

; Sends the unsigned 24-bit r18:r17:r16 in decimal, without leading zeros:
; each digit counts the subtractions of its power of ten.
put_unsigned:
        push    ZL
        push    ZH
        clt                     ; T: a digit has been sent
        ldi     ZL, low(2 * powers_of_ten)
        ldi     ZH, high(2 * powers_of_ten)
next_power:
        lpm     r20, Z+
        lpm     r21, Z+
        lpm     r22, Z+
        lpm     r23, Z+         ; 0 ends the table
        tst     r23
        breq    last_digit
        ldi     r19, '0'
count:
        sub     r16, r20
        sbc     r17, r21
        sbc     r18, r22
        brcs    counted
        inc     r19
        rjmp    count
counted:
        add     r16, r20
        adc     r17, r21
        adc     r18, r22
        cpi     r19, '0'
        brne    send_digit
        brtc    next_power
send_digit:
        set
        push    r16
        mov     r16, r19
        rcall   put_char
        pop     r16
        rjmp    next_power
last_digit:
        subi    r16, -'0'
        rcall   put_char
        pop     ZH
        pop     ZL
        ret

; 10^7 .. 10^1 in three bytes and a non-zero end byte; 16777215 is the
; largest value sent.
powers_of_ten:
        .db     low(10000000), byte2(10000000), byte3(10000000), 1
        .db     low(1000000), byte2(1000000), byte3(1000000), 1
        .db     low(100000), byte2(100000), byte3(100000), 1
        .db     low(10000), byte2(10000), byte3(10000), 1
        .db     low(1000), byte2(1000), byte3(1000), 1
        .db     low(100), byte2(100), byte3(100), 1
        .db     low(10), byte2(10), byte3(10), 1
        .db     0, 0, 0, 0
cycles_text:
        .db     "cycles ", 0

; The tables, as fft-tables wrote them.
bit_reversal:
.include "bitrev.txt"
sine_cosine:
.include "sincos.txt"
windows:
.include "windows.txt"
tables_end:

; Tables written for another N would be read in the wrong places.
.if windows - sine_cosine != FFT_N || tables_end - windows != 3 * FFT_N
.error "bitrev.txt, sincos.txt and windows.txt were not written for this FFT_N"
.endif
.if 2 * tables_end > 65536
.error "the tables must lie in the first 64 KiB of flash, where lpm reaches"
.endif
