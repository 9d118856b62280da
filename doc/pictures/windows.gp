# The three windows of N = 64 as windows.txt holds them.
load ARG0[1:strstrt(ARG0, "windows.gp") - 1] . "common.gp"
set output out
set title "The windows of windows.txt, N = 64 (fx 1.15: 32767 stands for 1.0)"
set xlabel "item q"
set ylabel "value"
set xrange [0:63]
set yrange [0:34000]
set key bottom center
plot work . "/windows.dat" using 1:2 with linespoints pt 7 ps 0.5 lw 2 title "Hanning", \
     "" using 1:3 with linespoints pt 5 ps 0.5 lw 2 title "Hamming", \
     "" using 1:4 with linespoints pt 9 ps 0.5 lw 2 title "Blackman"
