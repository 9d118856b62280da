# The input of the two-tone picture, N = 256 real samples: a tone at bin
# 40.5 of amplitude 30000 and one 50 dB weaker at bin 60.5, both between
# bins, one "re im" line a sample, rounded to integers.
set print out
n = 256
strong = 30000
weak = strong * 10 ** (-50.0 / 20)
do for [i = 0:n - 1] {
    x = strong * cos(2 * pi * 40.5 * i / n) + weak * cos(2 * pi * 60.5 * i / n)
    print sprintf("%d 0", x < 0 ? -int(-x + 0.5) : int(x + 0.5))
}
