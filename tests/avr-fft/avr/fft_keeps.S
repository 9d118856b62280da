/* uint8_t fft_keeps(void (*routine)(void)): calls the routine with
   r2 .. r17, r28 and r29 holding values of their own, and returns 1 if it
   left them so and returned with r1 = 0, 0 otherwise. The 64 bytes below
   the stack are painted first: fft_stack_depth becomes the deepest the
   routine reached, its return address included, if deeper than before.
   What the routine returned in r25:r22 is left in fft_returned.

   void fft_peak_step(void): fft_peak with the level written to
   fft_peak_level, called so that the stack it takes is its own. */
#include <avr/io.h>

        .equ    PAINTED, 64
        .equ    PAINT, 0xa5

        .section .bss
        .global fft_stack_depth
fft_stack_depth:
        .skip   1
        .global fft_returned
fft_returned:
        .skip   4

        .macro fill reg
        mov     \reg, r26
        subi    r26, -7
        .endm

        .macro check reg
        cpse    \reg, r26
        clr     r24
        subi    r26, -7
        .endm

        .text
        .global fft_keeps
        .type   fft_keeps, @function
fft_keeps:
        push    r2
        push    r3
        push    r4
        push    r5
        push    r6
        push    r7
        push    r8
        push    r9
        push    r10
        push    r11
        push    r12
        push    r13
        push    r14
        push    r15
        push    r16
        push    r17
        push    r28
        push    r29
        movw    r30, r24
        ; SP is the next free byte: paint it and the 63 below
        in      r26, _SFR_IO_ADDR(SPL)
        in      r27, _SFR_IO_ADDR(SPH)
        adiw    r26, 1
        ldi     r24, PAINT
        ldi     r25, PAINTED
paint:
        st      -X, r24
        dec     r25
        brne    paint
        ldi     r26, 0x36           ; never PAINT, over all eighteen
        .irp    reg, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, r12, r13, r14, r15, r16, r17, r28, r29
        fill    \reg
        .endr
#ifdef __AVR_HAVE_EIJMP_EICALL__
        eicall                      /* a program above 128 KiB: EIND too */
#else
        icall
#endif
        sts     fft_returned, r22
        sts     fft_returned + 1, r23
        sts     fft_returned + 2, r24
        sts     fft_returned + 3, r25
        ldi     r24, 1
        ldi     r26, 0x36
        .irp    reg, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11, r12, r13, r14, r15, r16, r17, r28, r29
        check   \reg
        .endr
        tst     r1
        breq    r1_kept
        clr     r24
r1_kept:
        ; the lowest byte no longer painted, from the bottom up
        in      r26, _SFR_IO_ADDR(SPL)
        in      r27, _SFR_IO_ADDR(SPH)
        sbiw    r26, PAINTED - 1
        ldi     r25, PAINTED
        ldi     r18, PAINT
unpainted:
        ld      r0, X+
        cp      r0, r18
        brne    reached
        dec     r25
        brne    unpainted
reached:
        lds     r0, fft_stack_depth
        cp      r0, r25
        brsh    deepest
        sts     fft_stack_depth, r25
deepest:
        pop     r29
        pop     r28
        pop     r17
        pop     r16
        pop     r15
        pop     r14
        pop     r13
        pop     r12
        pop     r11
        pop     r10
        pop     r9
        pop     r8
        pop     r7
        pop     r6
        pop     r5
        pop     r4
        pop     r3
        pop     r2
        clr     r1
        ret

#if FFT_REAL && FFT_N >= 16
        .section .bss
        .global fft_peak_level
fft_peak_level:
        .skip   1
        .section .text.fft_peak_step, "ax", @progbits
        .global fft_peak_step
        .type   fft_peak_step, @function
fft_peak_step:
        ldi     r24, lo8(fft_peak_level)
        ldi     r25, hi8(fft_peak_level)
        jmp     fft_peak
#endif
