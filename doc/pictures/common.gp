# The look shared by every picture.
set terminal svg size 720,400 dynamic font "sans,12" background "white"
set grid lc rgb "#dddddd"
set key top right box opaque
set border lc rgb "#444444"
