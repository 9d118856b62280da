; adc_spectrum.asm: the spectrum of what ADC0 of an ATmega328P reads, with
; the FFT library fft.inc: 256 samples, Hanning's window, the real
; transform and the magnitudes of its 129 bins, over and over.
;
;   mkdir -p tables build && (cd tables && fft-tables 256)
;   avra -I tables -I LIBRARY -e build/adc_spectrum.eep.hex \
;        -d build/adc_spectrum.obj -o build/adc_spectrum.hex adc_spectrum.asm
;
; with LIBRARY the folder of fft.inc (beside this file where the package
; installs them). -e and -d name the EEPROM and object files avra would
; otherwise write beside the source; keep the tables out of the folder you
; assemble from, as avra looks there before its -I folders.
;
; The ADC runs free at 16 MHz / 128 / 13 = 9615.4 samples a second; bin k
; is then k * 37.56 Hz. A 10-bit reading r becomes 64 r - 32736, so
; 0 .. 1023 spans -32736 .. 32736 and a full-scale sine gives about 16368
; in its bin (8184 with Hanning's window).

.include "m328Pdef.inc"
.equ FFT_N = 256
.equ FFT_REAL = 1
.equ FFT_WINDOW = 1

.cseg
.org 0
        rjmp    main
.org INT_VECTORS_SIZE
main:
        ldi     r16, low(RAMEND)
        out     SPL, r16
        ldi     r16, high(RAMEND)
        out     SPH, r16
        ldi     r16, 1 << REFS0         ; ADC0 against AVcc
        sts     ADMUX, r16
        ldi     r16, (1 << ADEN) | (1 << ADSC) | (1 << ADATE) | (7 << ADPS0)
        sts     ADCSRA, r16             ; free running, clock / 128

spectrum:
        ldi     YL, low(fft_buffer)
        ldi     YH, high(fft_buffer)
sample:
        lds     r16, ADCSRA             ; wait for a conversion
        sbrs    r16, ADIF
        rjmp    sample
        sts     ADCSRA, r16             ; writing ADIF as 1 clears it
        lds     r24, ADCL               ; ADCL first: reading it holds ADCH
        lds     r25, ADCH
        ldi     r18, 6
times_64:
        lsl     r24
        rol     r25
        dec     r18
        brne    times_64
        subi    r24, low(32736)
        sbci    r25, high(32736)
        st      Y+, r24
        st      Y+, r25
        cpi     YL, low(fft_buffer + 2 * FFT_N)
        ldi     r16, high(fft_buffer + 2 * FFT_N)
        cpc     YH, r16
        brne    sample

        call    fft_apply_window
        call    fft_real_forward
        call    fft_magnitude           ; word k of fft_buffer: |X[k]|
        ; ... use the 129 magnitudes here ...
        rjmp    spectrum

.include "fft.inc"
