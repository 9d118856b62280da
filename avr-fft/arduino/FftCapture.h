/* FftCapture.h: A0 sampled at a steady rate and without a gap, for the
   FftTables library, on every board it builds for.

   CONTRACT
     Include it once, in the sketch, after fft_settings.h and FftTables.h.
     fft_capture_begin() starts the sampling: Timer1 counts to
     F_CPU / FFT_CAPTURE_RATE - 1 (1999 at 16 MHz for the default 8,000 Hz)
     and its compare match B starts each conversion of the ADC by itself,
     at the same instant of every period, against AVCC. The ADC's interrupt
     keeps each 10-bit result in a frame of FFT_N, a buffer of its own,
     while the sketch transforms the last frame in fft_buffer.
     fft_capture_next() waits for the next frame to end and copies it into
     fft_buffer.sample, each result c as (c - 512) 64 + 32: the middle of
     its step, centred on mid-scale and taken from 10 bits to 16, within
     -32736 .. 32736, so that a sine over the ADC's whole range, 0 V to
     AVCC, is full scale (0 dBFS). It returns with the next frame's first
     results already kept: a sketch that calls it again before that frame
     ends (its work takes less than FFT_N / FFT_CAPTURE_RATE seconds, 32 ms
     at N = 256) misses no sample. fft_capture_missed counts the frames
     that ended while no call was waiting.
     Timer1, the ADC and their interrupts are the capture's: a sketch that
     uses it cannot use analogRead, the Servo library or Timer1's PWM pins.
     The ADC's clock is F_CPU / 128 and a conversion 13 of its clocks, so a
     rate up to F_CPU / 1728 (9,259 Hz at 16 MHz) fits. */
#ifndef FFT_CAPTURE_H
#define FFT_CAPTURE_H

#include <avr/interrupt.h>
#include <avr/io.h>
#include <stdint.h>

#ifndef FFT_CAPTURE_RATE
#define FFT_CAPTURE_RATE 8000
#endif
#if FFT_CAPTURE_RATE > F_CPU / 1728
#error "FFT_CAPTURE_RATE is faster than the ADC converts: at most F_CPU / 1728 samples a second"
#endif

/* A0's channel: ADC7 on the ATmega32U4 boards, ADC0 on the others. */
#ifdef analogPinToChannel
#define FFT_CAPTURE_CHANNEL analogPinToChannel(0)
#else
#define FFT_CAPTURE_CHANNEL 0
#endif

static volatile uint16_t fft_capture_codes[FFT_N];
static volatile uint16_t fft_capture_index;
static volatile uint8_t fft_capture_frames;  /* frames ended, modulo 256 */
static volatile uint8_t fft_capture_waiting; /* a call waits for the next end */
static volatile uint16_t fft_capture_missed;

ISR(ADC_vect) {
    const uint16_t code = ADC;
    uint16_t i = fft_capture_index;
    fft_capture_codes[i] = code;
    if (++i == FFT_N) {
        i = 0;
        ++fft_capture_frames;
        if (!fft_capture_waiting) {
            ++fft_capture_missed;
        }
        fft_capture_waiting = 0;
    }
    fft_capture_index = i;
    /* Compare match B starts a conversion as its flag rises: it must be
       down again before the next match. */
    TIFR1 = _BV(OCF1B);
}

static inline void fft_capture_begin(void) {
    cli();
    TCCR1A = 0;
    TCCR1B = 0;
    TCNT1 = 0;
    OCR1A = (uint16_t)(F_CPU / FFT_CAPTURE_RATE - 1);
    OCR1B = (uint16_t)(F_CPU / FFT_CAPTURE_RATE - 1);
    TIFR1 = _BV(OCF1B);
    ADMUX = _BV(REFS0) | (FFT_CAPTURE_CHANNEL & 7);
#ifdef MUX5
    ADCSRB = (FFT_CAPTURE_CHANNEL & 8 ? _BV(MUX5) : 0) | _BV(ADTS2) | _BV(ADTS0);
#else
    ADCSRB = _BV(ADTS2) | _BV(ADTS0);
#endif
    ADCSRA = _BV(ADEN) | _BV(ADATE) | _BV(ADIE) | _BV(ADIF) | _BV(ADPS2) | _BV(ADPS1) | _BV(ADPS0);
    TCCR1B = _BV(WGM12) | _BV(CS10); /* counting to OCR1A, at F_CPU */
    sei();
}

static inline void fft_capture_next(void) {
    cli();
    const uint8_t seen = fft_capture_frames;
    fft_capture_waiting = 1;
    sei();
    while (fft_capture_frames == seen) {
    }
    /* About ten cycles a result: far ahead of the next frame's, which come
       one a sample period. */
    for (uint16_t n = 0; n < FFT_N; ++n) {
        fft_buffer.sample[n] = (int16_t)(((int16_t)fft_capture_codes[n] - 512) * 64 + 32);
    }
}

#endif
