# The spectrum of the test tone K = 37 of N = 256 through the Q15 FFT
# example, with and without the Hanning window: each bin's magnitude in dB
# relative to half of full scale (16383), a bin of 0 drawn at the floor.
load ARG0[1:strstrt(ARG0, "tone-spectrum.gp") - 1] . "common.gp"
set output out
floor = -100
db(re, im) = (re == 0 && im == 0) ? floor : 20 * log10(sqrt(re * re + im * im) / 16383)
set title "A tone in bin K = 37 through the Q15 FFT, N = 256"
set xlabel "bin"
set ylabel "dB relative to 16383 (0 at the floor)"
set xrange [0:255]
set yrange [floor:10]
set arrow from 219,-60 to 219,-95 lw 1.5 lc rgb "#444444"
set label "bin N - K = 219: empty" at 219,-55 center
plot work . "/tone-none.dat" using 0:(floor):(0):(db($1, $2) - floor) with vectors nohead lw 3 lc rgb "#1f77b4" \
         title "no window", \
     work . "/tone-hanning.dat" using 0:(db($1, $2)) with points pt 7 ps 0.6 lc rgb "#d62728" \
         title "Hanning: bins 36, 37, 38 at -12, -6, -12 dB"
