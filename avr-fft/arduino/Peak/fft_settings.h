/* The FFT library's settings for this sketch, read both by fft.S, which
   assembles the library, and by the sketch, through FftTables.h. 256
   samples, 128 on an ATmega168, whose 1 KiB of SRAM holds no more beside
   the frame being captured. */
#if defined(__AVR_ATmega168__)
#define FFT_N 128
#else
#define FFT_N 256
#endif
#define FFT_REAL 1
#define FFT_WINDOW 1
/* 0: the fastest transforms. 1: the same words from transforms of a
   fraction of the flash. */
#define FFT_SMALL 0
