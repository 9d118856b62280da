/* The FFT library's settings for this sketch, read both by fft.S, which
   assembles the library, and by the sketch, through FftTables.h. */
#define FFT_N 256
#define FFT_REAL 1
#define FFT_WINDOW 1
/* 0: the fastest transforms. 1: the same words from transforms of a
   fraction of the flash (about 1.2 times the cycles of a whole spectrum),
   for a board whose flash is short, such as an ATmega168's. */
#define FFT_SMALL 0
