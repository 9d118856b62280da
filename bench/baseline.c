/* The plain C program a small run is measured against: the same three files,
   written with stdio and computed with libm in double, which gives the same
   tables (see the maintainer's notes), and nothing else: no lock, no
   whole-or-nothing replacement. baseline N, in the directory to write to. */
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

static const double pi = 3.141592653589793;

static double angle(int q, int n, int k) { return (double)q / n * k * pi; }
static int fx15(double x) { return (int)(x * 32767); }

static void item(FILE* f, int i, int width, const char* directive, const char* text) {
    fputs(i % width == 0 ? directive : "", f);
    fputs(text, f);
    fputc(i % width == width - 1 ? '\n' : ',', f);
}

int main(int argc, char** argv) {
    const int n = argc == 2 ? atoi(argv[1]) : 0;
    int bits = 0;
    while ((1 << bits) < n)
        ++bits;
    if (n < 2 || (1 << bits) != n)
        return 3;
    char text[32];
    FILE* f = fopen("bitrev.txt", "w");
    const char* headers[] = {"word constants", "word constants *4", "byte constants", "byte constants *4"};
    for (int t = 0; t < (n <= 64 ? 4 : n <= 256 ? 3 : 2); ++t) {
        fprintf(f, "\t;Bit reversion for N=%d, %s\n", n, headers[t]);
        for (int i = 0; i < n; ++i) {
            int r = 0;
            for (int j = 0; j < bits; ++j)
                r |= ((i >> (bits - 1 - j)) & 1) << j;
            snprintf(text, sizeof text, t % 2 ? "%d*4" : "%d", r);
            item(f, i, 8, t < 2 ? "\t.dw\t" : "\t.db\t", text);
        }
        fputs("\t\n\n", f);
    }
    fclose(f);
    f = fopen("sincos.txt", "w");
    fprintf(f, "\t;sin(w), cos(w) values for w=<0,pi) for N=%d [fx 1.15]\n", n);
    for (int q = 0; q < n / 2; ++q) {
        snprintf(text, sizeof text, "%6d,%6d", fx15(sin(angle(q, n, 2))), fx15(cos(angle(q, n, 2))));
        item(f, q, 4, "\t.dw\t", text);
    }
    fclose(f);
    f = fopen("windows.txt", "w");
    const char* names[] = {"Hanning", "Hamming", "Blackman"};
    for (int w = 0; w < 3; ++w) {
        fprintf(f, "\t;%s window for N=%d [fx 1.15]\n", names[w], n);
        for (int q = 0; q < n; ++q) {
            const double c1 = cos(angle(q, n, 2));
            const double v = w == 0   ? 0.5 - c1 * 0.5
                             : w == 1 ? 0.54 - c1 * 0.46
                                      : cos(angle(q, n, 4)) * 0.08 + (0.42 - c1 * 0.5);
            snprintf(text, sizeof text, "%6d", fx15(v));
            item(f, q, 8, "\t.dw\t", text);
        }
        fputs("\t\n\n", f);
    }
    fclose(f);
    puts("All done ...");
    return 0;
}
