/* The FFT library's settings for this sketch, read both by fft.S, which
   assembles the library, and by the sketch, through FftTables.h. */
#define FFT_N 128
#define FFT_REAL 1
#define FFT_WINDOW 1
