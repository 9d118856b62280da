/* fft.h: the AVR FFT library of fft.inc, for C and C++ built with avr-gcc.

   USE
     The library is fft.S, which the build of fft-tables makes from fft.inc
     (it is in the package beside this file), assembled with the settings
     as -D flags and the folder of the tables that fft-tables wrote for
     FFT_N in the include path:

       avr-gcc -mmcu=atmega328p -Os -DFFT_N=256 -DFFT_REAL=1 -DFFT_WINDOW=1 \
               -I <folder of fft.h> -I <folder of the tables> \
               main.c fft.S -o main.elf

     Every file that includes fft.h must see the same FFT_N, FFT_REAL and
     FFT_WINDOW as fft.S (the -D flags above do that); where one does not,
     the link fails, naming the settings that file saw (see fft_buffer
     below). A program has one N: the library defines fft_buffer and the
     routines once.
     In the Arduino library FftTables this header is FftTables.h, and the
     settings come from the sketch's fft_settings.h.

   SETTINGS
     FFT_N       the transform's length, a power of two, up to what the
                 chip's SRAM holds, complex and real:
                   ATmega168                  2 .. 128    4 .. 256
                   ATmega328P                 2 .. 256    4 .. 512
                   ATmega32U4                 2 .. 512    4 .. 1024
                   ATmega2560, ATmega1280     2 .. 1024   4 .. 2048
                   ATmega1284P                2 .. 2048   4 .. 4096
     FFT_REAL    1: N real samples; 0 (the default): N complex ones.
     FFT_WINDOW  0 none (the default), 1 Hanning, 2 Hamming, 3 Blackman.
     FFT_SMALL   0 the fastest transforms (the default); 1 the same words
                 from transforms of a fraction of the flash, one stage at a
                 time (fft.S alone needs it; this file does not change).
     A length the chip cannot hold stops the assembly of fft.S with
     fft.inc's own message.

   THE BUFFER
     fft_buffer is the one place every routine works in, in place: fill
     .sample, call the routines, read the member the last one filled.

   CALLING
     The routines follow avr-gcc's calling convention: each may change r0,
     r18 .. r27, r30, r31 and SREG, keeps r2 .. r17, r28 and r29 and returns
     with r1 = 0, so they are ordinary void functions to C. They leave
     interrupts as they are, may be interrupted, and take at most 24 bytes
     of stack, the call included; they are not reentrant: fft_buffer is
     shared. They read their tables from flash wherever the linker puts
     them: with lpm, or with elpm on a chip of more than 64 KiB of flash,
     where they also change RAMPZ (avr-gcc's code sets it before each use).
     Each routine has a section of its own, so that a program linked with
     --gc-sections (as the Arduino IDE links) carries only what it calls.
     While a routine runs, r1 is not 0: an interrupt handler written in
     assembler must clear it before using it, as avr-gcc's own do.

   THE RANGES over which every routine is exact and never overflows are
   fft.inc's: fft_forward re^2 + im^2 <= 32764^2 for every sample;
   fft_real_forward samples in -32767 .. 32767; fft_inverse the bins
   fft_forward makes from samples within 32767 - sqrt(N) log2 N of zero;
   fft_real_inverse the bins fft_real_forward makes from samples within
   32767 - 2 sqrt(N) log2 N of zero;
   fft_apply_window any samples in -32767 .. 32767; fft_magnitude,
   fft_power, fft_log_power and fft_octave_levels any bins at all. */
#ifndef FFT_TABLES_FFT_H
#define FFT_TABLES_FFT_H

#include <stdint.h>

#ifndef FFT_N
#error "FFT_N is not defined. In an Arduino sketch: add fft_settings.h (#define FFT_N 256, and FFT_REAL and FFT_WINDOW) and the two-line fft.S to the sketch, and include fft_settings.h first, as the library's Spectrum example does. With avr-gcc: pass -DFFT_N=<N> to fft.S and to every file that includes this header."
#endif
#ifndef FFT_REAL
#define FFT_REAL 0
#endif
#ifndef FFT_WINDOW
#define FFT_WINDOW 0
#endif

/* The bins the transforms make: N, or 0 .. N/2 of a real transform. */
#if FFT_REAL
#define FFT_BINS (FFT_N / 2 + 1)
#else
#define FFT_BINS FFT_N
#endif

/* log2 N. */
#if FFT_N == 2
#define FFT_LOG2_N 1
#elif FFT_N == 4
#define FFT_LOG2_N 2
#elif FFT_N == 8
#define FFT_LOG2_N 3
#elif FFT_N == 16
#define FFT_LOG2_N 4
#elif FFT_N == 32
#define FFT_LOG2_N 5
#elif FFT_N == 64
#define FFT_LOG2_N 6
#elif FFT_N == 128
#define FFT_LOG2_N 7
#elif FFT_N == 256
#define FFT_LOG2_N 8
#elif FFT_N == 512
#define FFT_LOG2_N 9
#elif FFT_N == 1024
#define FFT_LOG2_N 10
#elif FFT_N == 2048
#define FFT_LOG2_N 11
#elif FFT_N == 4096
#define FFT_LOG2_N 12
#elif FFT_N == 8192
#define FFT_LOG2_N 13
#endif
#if FFT_REAL
/* The octave bands of fft_octave_levels: log2 N, 8 at N = 256. */
#if FFT_N == 4
#define FFT_BANDS 2
#elif FFT_N == 8
#define FFT_BANDS 3
#elif FFT_N == 16
#define FFT_BANDS 4
#elif FFT_N == 32
#define FFT_BANDS 5
#elif FFT_N == 64
#define FFT_BANDS 6
#elif FFT_N == 128
#define FFT_BANDS 7
#elif FFT_N == 256
#define FFT_BANDS 8
#elif FFT_N == 512
#define FFT_BANDS 9
#elif FFT_N == 1024
#define FFT_BANDS 10
#elif FFT_N == 2048
#define FFT_BANDS 11
#elif FFT_N == 4096
#define FFT_BANDS 12
#elif FFT_N == 8192
#define FFT_BANDS 13
#endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A complex sample or bin: re, then im, little-endian words. */
struct fft_complex {
    int16_t re;
    int16_t im;
};

/* What the buffer holds at each point: 4 N bytes (complex), or 2 N + 4
   (real: N samples, then room for bin N/2). */
union fft_buffer {
#if FFT_REAL
    int16_t sample[FFT_N]; /* in natural order, for fft_apply_window and
                              fft_real_forward, and after fft_real_inverse */
#else
    struct fft_complex sample[FFT_N]; /* for fft_apply_window and fft_reorder */
#endif
    struct fft_complex bin[FFT_BINS]; /* after a forward transform: bin k is
                                         DFT(x)[k] / N */
    uint16_t magnitude[FFT_BINS];     /* after fft_magnitude */
    uint32_t power[FFT_BINS];         /* after fft_power */
    uint8_t level[FFT_BINS];          /* after fft_log_power */
#ifdef FFT_BANDS
    uint8_t band_level[FFT_BANDS]; /* after fft_octave_levels: band 0 is bin 0,
                                      band k the bins 2^(k-1) .. 2^k - 1 */
#endif
};

/* The buffer by the name fft.S gives it for the settings it was assembled
   with, and one name more that the program asks for once: a program without
   fft.S, or with one that saw other settings than this file, stops at the
   link with "undefined reference to
   fft_library_needs_an_fft_S_with_FFT_N_128_FFT_REAL_1_FFT_WINDOW_1", with
   this file's settings. fft.S spells them as decimal numbers, whatever form
   they were given in, (128) or 0x80: so do these names. */
#if FFT_N == 2
#define FFT_NAMED_N 2
#elif FFT_N == 4
#define FFT_NAMED_N 4
#elif FFT_N == 8
#define FFT_NAMED_N 8
#elif FFT_N == 16
#define FFT_NAMED_N 16
#elif FFT_N == 32
#define FFT_NAMED_N 32
#elif FFT_N == 64
#define FFT_NAMED_N 64
#elif FFT_N == 128
#define FFT_NAMED_N 128
#elif FFT_N == 256
#define FFT_NAMED_N 256
#elif FFT_N == 512
#define FFT_NAMED_N 512
#elif FFT_N == 1024
#define FFT_NAMED_N 1024
#elif FFT_N == 2048
#define FFT_NAMED_N 2048
#elif FFT_N == 4096
#define FFT_NAMED_N 4096
#elif FFT_N == 8192
#define FFT_NAMED_N 8192
#elif FFT_N == 16384
#define FFT_NAMED_N 16384
#elif FFT_N == 32768
#define FFT_NAMED_N 32768
#elif FFT_N == 65536
#define FFT_NAMED_N 65536
#else
#define FFT_NAMED_N FFT_N
#endif
#if FFT_REAL
#define FFT_NAMED_REAL 1
#else
#define FFT_NAMED_REAL 0
#endif
#if FFT_WINDOW == 0
#define FFT_NAMED_WINDOW 0
#elif FFT_WINDOW == 1
#define FFT_NAMED_WINDOW 1
#elif FFT_WINDOW == 2
#define FFT_NAMED_WINDOW 2
#elif FFT_WINDOW == 3
#define FFT_NAMED_WINDOW 3
#else
#define FFT_NAMED_WINDOW FFT_WINDOW
#endif
#define FFT_SETTING_TEXT(value) #value
#define FFT_SETTINGS_NAME(prefix, n, real, window) \
    prefix "FFT_N_" FFT_SETTING_TEXT(n) "_FFT_REAL_" FFT_SETTING_TEXT(real) "_FFT_WINDOW_" FFT_SETTING_TEXT(window)
#define FFT_NAMED(prefix) FFT_SETTINGS_NAME(prefix, FFT_NAMED_N, FFT_NAMED_REAL, FFT_NAMED_WINDOW)
/* That one reference: two bytes after the interrupt vectors, never run,
   one copy for each set of settings however many files include this one.
   The buffer and the routines are weak references, so that the linker
   names what is missing once, not at every use; they resolve wherever
   that one does. */
__asm__(".pushsection .vectors,\"axG\",@progbits," FFT_NAMED("fft_settings_") ",comdat\n"
        ".word " FFT_NAMED("fft_library_needs_an_fft_S_with_") "\n"
        ".popsection\n");
#define FFT_WEAK __attribute__((weak))
extern union fft_buffer fft_buffer __asm__(FFT_NAMED("fft_buffer_for_")) FFT_WEAK;

#if FFT_WINDOW
/* Weights every sample (both parts of a complex one) by the window:
   x w / 32768, rounded to nearest, ties up. */
void fft_apply_window(void) FFT_WEAK;
#endif

#if FFT_REAL
/* The N samples in natural order -> bins 0 .. N/2 of DFT(x) / N; bins 0
   and N/2 have im = 0. */
void fft_real_forward(void) FFT_WEAK;
/* Bins 0 .. N/2 -> the N samples of the sum over k of X[k] e^(2 pi j k n / N),
   unscaled: it undoes fft_real_forward, within 2 sqrt(N) log2 N LSB. */
void fft_real_inverse(void) FFT_WEAK;
/* The level of each octave band's mean power into .band_level, exact, on
   fft_log_power's scale: the largest integer L with 2^(L/8) <= floor(P / w),
   P the sum of re^2 + im^2 over the band's w bins (0 for a zero mean). Band
   0 is bin 0 and band k, k = 1 .. FFT_BANDS - 1, the bins 2^(k-1) .. 2^k - 1
   (at N = 256: 0, 1, 2-3, 4-7 ... 64-127); bin N/2 is in none. The mean, not
   the sum, keeps a flat spectrum flat across bands of different widths. Any
   bins at all: the sums are exact. */
void fft_octave_levels(void) FFT_WEAK;
#else
/* Puts the samples (or bins) in bit-reversed order. */
void fft_reorder(void) FFT_WEAK;
/* Bit-reversed samples -> X[k] = DFT(x)[k] / N, in natural order. */
void fft_forward(void) FFT_WEAK;
/* Bit-reversed bins -> the sum over k of X[k] e^(2 pi j k n / N),
   unscaled: fft_reorder then fft_inverse undoes fft_reorder and
   fft_forward. */
void fft_inverse(void) FFT_WEAK;
#endif

#if FFT_REAL && FFT_N >= 16
/* The dominant tone of the bins fft_real_forward made, which it leaves as
   they are: its position in 1/256 bins in bits 0 .. 23 (bin k is 256 k),
   bit 31 (FFT_PEAK_DC) set where it is DC's main lobe falling through the
   search's first bin rather than a tone, 0 where every searched bin is 0.
   The search takes the largest power re^2 + im^2 (the lowest bin on a tie)
   in bins 2 .. N/2 - 1, 3 .. N/2 - 1 under Blackman's window, and moves it
   by the three-bin estimate, exact in integers, bit for bit the host
   model's. It writes the tone's level to *level where level is not null:
   the three bins' powers, on fft_log_power's scale, as a tone of that
   power on a bin would have it (fft_level_dbfs10 turns it into dBFS).
   Noise-free, it is within 0.012 bin of the true frequency at -20 dBFS and
   above under each window, 0.04 at -40 dBFS; roughly 0.007 + 2 / |X[k]|
   bins, |X[k]| the peak bin's length. */
uint32_t fft_peak(uint8_t* level) FFT_WEAK;
#define FFT_PEAK_DC 0x80000000UL
#else
uint32_t fft_peak(uint8_t* level)
    __attribute__((error("fft_peak needs a real transform (FFT_REAL 1) of FFT_N 16 or more")));
#endif

/* The largest sample rate, in 1/16 Hz, that fft_hertz16 takes at this N:
   the sums of its exact rounding stay within 32 bits for every position
   up to 256 N / 2 (1,052,680 Hz at N = 256). */
#define FFT_HERTZ16_LOW ((0xFFFFFFFFULL - (1ULL << (7 + FFT_LOG2_N))) / 255)
#define FFT_HERTZ16_HIGH \
    ((0xFFFFFFFFULL - (1ULL << (FFT_LOG2_N - 1))) * 256 / (256ULL * (FFT_N / 2) - 1))
#define FFT_HERTZ16_RATE_MAX \
    ((uint32_t)(FFT_HERTZ16_LOW < FFT_HERTZ16_HIGH ? FFT_HERTZ16_LOW : FFT_HERTZ16_HIGH))

/* The frequency of a position of fft_peak (bit 31 ignored) for samples
   taken at rate16 / 16 Hz, in 1/16 Hz: position rate16 / (256 N), rounded
   to nearest, ties up, exactly. 0xFFFFFFFF where rate16 is above
   FFT_HERTZ16_RATE_MAX. */
static inline uint32_t fft_hertz16(uint32_t position, uint32_t rate16) {
    if (rate16 > FFT_HERTZ16_RATE_MAX) {
        return 0xFFFFFFFFUL;
    }
    position &= 0xFFFFFFUL;
    return ((position >> 8) * rate16 + (((position & 255) * rate16 + (1UL << (7 + FFT_LOG2_N))) >> 8)) >>
           FFT_LOG2_N;
}

/* The level fft_peak gives a full-scale sine (amplitude 32767) on a bin
   under this file's window: 0 dBFS. A level step is 10 log10(2) / 8 =
   0.376 dB. */
#if FFT_WINDOW == 1
#define FFT_LEVEL_FULL_SCALE 207
#elif FFT_WINDOW == 2
#define FFT_LEVEL_FULL_SCALE 209
#elif FFT_WINDOW == 3
#define FFT_LEVEL_FULL_SCALE 203
#else
#define FFT_LEVEL_FULL_SCALE 223
#endif

/* A level of fft_peak in tenths of a dB relative to full scale:
   (level - FFT_LEVEL_FULL_SCALE) 0.3763 dB, rounded to nearest, ties away
   from zero; -779 (-77.9 dBFS) for level 0. A tone between bins reads up
   to one step low under a window, two without one. */
static inline int16_t fft_level_dbfs10(uint8_t level) {
    const int32_t scaled = ((int32_t)level - FFT_LEVEL_FULL_SCALE) * 3763;
    return (int16_t)(scaled >= 0 ? (scaled + 500) / 1000 : -((-scaled + 500) / 1000));
}

/* Subtracts from every sample of .sample their mean, rounded half up
   (floor((sum + N/2) / N)), each difference clamped to -32767 .. 32767, as
   the transforms' range asks; a complex sample's parts each their own
   mean. A unipolar ADC's offset would otherwise swamp the bins near DC. */
static inline void fft_remove_mean(void) {
#if FFT_REAL
    int32_t sum = 0;
    for (uint16_t i = 0; i < FFT_N; ++i) {
        sum += fft_buffer.sample[i];
    }
    const int32_t mean = (sum + FFT_N / 2) >> FFT_LOG2_N;
    for (uint16_t i = 0; i < FFT_N; ++i) {
        const int32_t v = fft_buffer.sample[i] - mean;
        fft_buffer.sample[i] = (int16_t)(v > 32767 ? 32767 : v < -32767 ? -32767 : v);
    }
#else
    int32_t sum_re = 0;
    int32_t sum_im = 0;
    for (uint16_t i = 0; i < FFT_N; ++i) {
        sum_re += fft_buffer.sample[i].re;
        sum_im += fft_buffer.sample[i].im;
    }
    const int32_t mean_re = (sum_re + FFT_N / 2) >> FFT_LOG2_N;
    const int32_t mean_im = (sum_im + FFT_N / 2) >> FFT_LOG2_N;
    for (uint16_t i = 0; i < FFT_N; ++i) {
        const int32_t re = fft_buffer.sample[i].re - mean_re;
        const int32_t im = fft_buffer.sample[i].im - mean_im;
        fft_buffer.sample[i].re = (int16_t)(re > 32767 ? 32767 : re < -32767 ? -32767 : re);
        fft_buffer.sample[i].im = (int16_t)(im > 32767 ? 32767 : im < -32767 ? -32767 : im);
    }
#endif
}

/* floor(sqrt(re^2 + im^2)) of every bin, exact, into .magnitude. */
void fft_magnitude(void) FFT_WEAK;
/* re^2 + im^2 of every bin, exact, into .power. */
void fft_power(void) FFT_WEAK;
/* The largest integer L with 2^(L/8) <= re^2 + im^2 of every bin (0 for a
   zero bin), exact, into .level: 0.376 dB a step, 248 at most. */
void fft_log_power(void) FFT_WEAK;

#ifdef __cplusplus
}
#endif

#endif
