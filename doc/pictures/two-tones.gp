# Two real tones between bins through the Q15 FFT example, N = 256, with
# each window: a strong one at bin 40.5 and one 50 dB weaker at bin 60.5.
# Each bin's magnitude in dB relative to 16383, a bin of 0 drawn at the floor.
load ARG0[1:strstrt(ARG0, "two-tones.gp") - 1] . "common.gp"
set output out
floor = -95
db(re, im) = (re == 0 && im == 0) ? floor : 20 * log10(sqrt(re * re + im * im) / 16383)
set title "A tone 50 dB below another, both between bins, N = 256"
set xlabel "bin"
set ylabel "dB relative to 16383"
set xrange [0:127]
set yrange [floor:30]
set key top right box opaque
set arrow from 60.5,-20 to 60.5,-50 lw 1.5 lc rgb "#444444"
set label "the weak tone, bin 60.5" at 60.5,-16 center
plot work . "/two-tones-none.dat" using 0:(db($1, $2)) with lines lw 1.5 lc rgb "#7f7f7f" title "no window: lost in the leakage", \
     work . "/two-tones-hanning.dat" using 0:(db($1, $2)) with lines lw 1.5 lc rgb "#1f77b4" title "Hanning", \
     work . "/two-tones-hamming.dat" using 0:(db($1, $2)) with lines lw 1.5 lc rgb "#2ca02c" title "Hamming", \
     work . "/two-tones-blackman.dat" using 0:(db($1, $2)) with lines lw 2 lc rgb "#d62728" title "Blackman: clear of a quiet floor"
