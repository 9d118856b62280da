# The spectra of the three windows of N = 64, from windows.txt: the magnitude
# of the zero-padded transform in dB below its peak, against the frequency in
# bins, with the highest sidelobe levels F. J. Harris published (1978).
load ARG0[1:strstrt(ARG0, "window-spectra.gp") - 1] . "common.gp"
set output out
n = 64
array w1[n]
array w2[n]
array w3[n]
stats work . "/windows.dat" using (w1[int($0) + 1] = $2, w2[int($0) + 1] = $3, w3[int($0) + 1] = $4) nooutput
j = {0, 1}
spectrum1(f) = abs(sum [i=1:n] w1[i] * exp(-2 * pi * j * f * (i - 1) / n))
spectrum2(f) = abs(sum [i=1:n] w2[i] * exp(-2 * pi * j * f * (i - 1) / n))
spectrum3(f) = abs(sum [i=1:n] w3[i] * exp(-2 * pi * j * f * (i - 1) / n))
peak1 = spectrum1(0)
peak2 = spectrum2(0)
peak3 = spectrum3(0)
db(x) = x > 0 ? 20 * log10(x) : -200
set title "Window spectra, N = 64, with the published highest sidelobes"
set xlabel "frequency (bins)"
set ylabel "dB below the peak"
set xrange [0:12]
set yrange [-100:5]
set samples 1200
set arrow from 0,-31.5 to 12,-31.5 nohead dt 2 lc rgb "#1f77b4"
set arrow from 0,-42.7 to 12,-42.7 nohead dt 2 lc rgb "#ff7f0e"
set arrow from 0,-58.1 to 12,-58.1 nohead dt 2 lc rgb "#2ca02c"
set rmargin 11
set label "-31.5 dB" at 12.2,-31.5 tc rgb "#1f77b4"
set label "-42.7 dB" at 12.2,-42.7 tc rgb "#ff7f0e"
set label "-58.1 dB" at 12.2,-58.1 tc rgb "#2ca02c"
plot db(spectrum1(x) / peak1) lw 2 lc rgb "#1f77b4" title "Hanning", \
     db(spectrum2(x) / peak2) lw 2 lc rgb "#ff7f0e" title "Hamming", \
     db(spectrum3(x) / peak3) lw 2 lc rgb "#2ca02c" title "Blackman"
