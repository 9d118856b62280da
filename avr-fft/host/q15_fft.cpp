// q15-fft: the tables of fft-tables at work in a 16-bit fixed-point FFT.
//
//   q15-fft WINDOW K          q15-fft real WINDOW K
//   q15-fft WINDOW - < samples   q15-fft real WINDOW - < samples
//   q15-fft bands WINDOW K      q15-fft bands WINDOW - < samples
//   q15-fft peak WINDOW K       q15-fft peak WINDOW - < samples
//
// Run it where `fft-tables N` has written bitrev.txt, sincos.txt and
// windows.txt. It makes the complex tone x[n] = (c(m) + j*s(m)) / 2 with
// m = K*n mod N, from the sine and cosine columns of sincos.txt, or with "-"
// for K reads N samples "re im" (integers in -32767..32767, one pair a line)
// from standard input. It multiplies them by the window (none, hanning,
// hamming or blackman), transforms them with a radix-2 decimation-in-time FFT
// in Q15 arithmetic, and prints the N bins as "re im" lines. Every butterfly
// halves its results, so bin k is the DFT divided by N: the tone lands in bin
// K with an amplitude of about 16383.
//
// With "real" it transforms the real signal x[n] = c(m) / 2, the tone's real
// part, or N integers from standard input, one a line, and prints the bins 0
// to N/2, N/2 + 1 lines "re im": the tone lands in bin K (or N - K) with an
// amplitude of about 8191.
//
// With "bands" it transforms the real signal as "real" does and prints the
// level of each octave band instead of the bins, log2 N lines "first last
// level": the band's first and last bin and the level of its mean power on
// log_power's scale (band 0 is bin 0, then bin 1, bins 2..3, 4..7 and so on
// up to N/4..N/2-1).
//
// With "peak" it transforms the real signal as "real" does (N = 16 or more)
// and prints one line "position level": the dominant tone's position in
// 1/256 bins (bit 31 set where the peak is DC's main lobe, 0 for silence)
// and its level on log_power's scale, as fft_peak finds them.
//
// The transforms are those of q15_fft.hpp, and the tables are read by
// fft-tables' own reader; this file is only the command line: it reads the
// samples and prints the bins.
//
// Exit status: 0 done, 1 bad arguments, 2 a file that cannot be read, 3 a
// file that is not a table of fft-tables, or samples that are not N pairs
// (N values with "real").
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "q15_fft.hpp"
#include "tables/table_reader.hpp"

namespace {

using fft_tables::q15::complex16;

int fail(int status, const std::string& message) {
    std::fprintf(stderr, "q15-fft: %s\n", message.c_str());
    return status;
}

// The whole of a file, or false if it cannot be read.
bool read_whole(const char* name, std::string& text) {
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    text = bytes.str();
    return !in.bad();
}

// `count` lines of `per_line` integers in -32767..32767 from standard input;
// false if there are fewer or more, or one does not fit.
bool read_samples(std::size_t count, int per_line, std::vector<long>& values) {
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream fields(line);
        std::string rest;
        for (int i = 0; i < per_line; ++i) {
            long v = 0;
            if (!(fields >> v) || std::labs(v) > 32767 || values.size() == count * per_line) {
                return false;
            }
            values.push_back(v);
        }
        if (fields >> rest) {
            return false;
        }
    }
    return values.size() == count * per_line;
}

int write_out(const std::string& out) {
    if (std::fputs(out.c_str(), stdout) == EOF || std::fflush(stdout) != 0) {
        return fail(2, "cannot write the output");
    }
    return 0;
}

int print(const complex16* bins, std::size_t count) {
    std::string out;
    for (std::size_t k = 0; k < count; ++k) {
        out += std::to_string(bins[k].re) + ' ' + std::to_string(bins[k].im) + '\n';
    }
    return write_out(out);
}

// The levels of the octave bands of the bins of a real transform of n.
int print_bands(const complex16* bins, std::size_t n) {
    std::vector<std::uint8_t> levels(fft_tables::q15::octave_bands(n));
    fft_tables::q15::octave_levels(bins, n, levels.data());
    std::string out;
    for (std::size_t band = 0; band < levels.size(); ++band) {
        const std::size_t first = band == 0 ? 0 : std::size_t{1} << (band - 1);
        const std::size_t last = band == 0 ? 0 : 2 * first - 1;
        out += std::to_string(first) + ' ' + std::to_string(last) + ' ' + std::to_string(levels[band]) + '\n';
    }
    return write_out(out);
}

// The dominant tone of the bins of a real transform of n.
int print_peak(const complex16* bins, std::size_t n, int window) {
    const fft_tables::q15::peak_found found =
        fft_tables::q15::peak(bins, n, static_cast<fft_tables::q15::window_type>(window + 1));
    return write_out(std::to_string(found.position) + ' ' + std::to_string(found.level) + '\n');
}

}  // namespace

const char* const usage = "usage: q15-fft [real|bands|peak] none|hanning|hamming|blackman K|-";

int main(int argc, char** argv) {
    if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
        return write_out(std::string(usage) +
                         "\n\nThe Q15 FFT, on the tables of fft-tables in the current directory, of\n"
                         "the tone in bin K or of the samples on standard input (with -),\n"
                         "windowed: the N bins as \"re im\" lines; with real, the bins 0 to N/2\n"
                         "of the tone's real part; with bands, the levels of their octave bands;\n"
                         "with peak, the dominant tone's position in 1/256 bins and its level.\n");
    }
    const bool bands = argc == 4 && std::string(argv[1]) == "bands";
    const bool peak = argc == 4 && std::string(argv[1]) == "peak";
    const bool real = bands || peak || (argc == 4 && std::string(argv[1]) == "real");
    if (argc != 3 && !real) {
        return fail(1, usage);
    }
    const std::string window_name = argv[argc - 2];
    const std::string tone = argv[argc - 1];
    int window = -1;  // none
    if (window_name == "hanning" || window_name == "hamming" || window_name == "blackman") {
        window = window_name == "hanning" ? 0 : window_name == "hamming" ? 1 : 2;
    } else if (window_name != "none") {
        return fail(1, "unknown window \"" + window_name + "\": none, hanning, hamming or blackman");
    }

    fft_tables::table_file_reading files[3];
    for (int f = 0; f < 3; ++f) {
        const fft_tables::table_file_format& format = fft_tables::table_file_formats[f];
        std::string text;
        if (!read_whole(format.name, text)) {
            return fail(2, std::string("cannot read ") + format.name);
        }
        files[f] = fft_tables::read_table_file(text, format);
        if (!files[f].error.empty()) {
            return fail(3, "not a table file of fft-tables: " + files[f].error);
        }
    }
    const long n = files[0].n;
    if (files[1].n != n || files[2].n != n) {
        return fail(3, "bitrev.txt, sincos.txt and windows.txt are not of one N");
    }
    if (real && n < 4) {
        return fail(1, "the real transform needs N = 4 or more");
    }
    if (peak && n < 16) {
        return fail(1, "the peak needs N = 16 or more");
    }
    // The word table of bitrev.txt; sincos.txt's pairs sine, cosine for
    // q = 0 .. N/2-1.
    const std::vector<std::int32_t>& bit_reversal = files[0].tables[0].numbers;
    const std::vector<std::int16_t> sine = fft_tables::words_of(files[1].tables[0], 0, 2);
    const std::vector<std::int16_t> cosine = fft_tables::words_of(files[1].tables[0], 1, 2);
    const fft_tables::q15::tables t{bit_reversal.data(), sine.data(), cosine.data(), static_cast<std::size_t>(n)};
    const std::vector<std::int16_t> weights =
        window >= 0 ? fft_tables::words_of(files[2].tables[static_cast<std::size_t>(window)])
                    : std::vector<std::int16_t>();

    // The samples: read, or the tone, whose sine and cosine over the whole
    // turn come from the half turn in the table.
    const int per_sample = real ? 1 : 2;
    std::vector<long> values;
    if (tone == "-") {
        if (!read_samples(static_cast<std::size_t>(n), per_sample, values)) {
            return fail(3, "standard input does not hold N = " + std::to_string(n) +
                               (real ? " lines of an integer" : " lines \"re im\" of integers") + " in -32767..32767");
        }
    } else {
        char* end = nullptr;
        const long k = std::strtol(tone.c_str(), &end, 10);
        if (end == tone.c_str() || *end != '\0' || k < 0 || k >= n) {
            return fail(1, std::string("K must be an integer from 0 to ") + std::to_string(n - 1) + ", or -");
        }
        for (long i = 0; i < n; ++i) {
            const long m = static_cast<long>(static_cast<long long>(k) * i % n);
            const long c = m < n / 2 ? cosine[m] : -cosine[m - n / 2];
            const long s = m < n / 2 ? sine[m] : -sine[m - n / 2];
            values.push_back(c / 2);
            if (!real) {
                values.push_back(s / 2);
            }
        }
    }

    const auto count = static_cast<std::size_t>(n);
    if (real) {
        std::vector<std::int16_t> x(values.begin(), values.end());
        if (window >= 0) {
            fft_tables::q15::apply_window(x.data(), weights.data(), count);
        }
        std::vector<complex16> bins(count / 2 + 1);
        fft_tables::q15::real_forward(x.data(), t, bins.data());
        if (peak) {
            return print_peak(bins.data(), count, window);
        }
        return bands ? print_bands(bins.data(), count) : print(bins.data(), bins.size());
    }
    std::vector<complex16> x(count);
    for (std::size_t i = 0; i < count; ++i) {
        x[i] = {static_cast<std::int16_t>(values[2 * i]), static_cast<std::int16_t>(values[2 * i + 1])};
    }
    if (window >= 0) {
        fft_tables::q15::apply_window(x.data(), weights.data(), count);
    }
    fft_tables::q15::reorder(x.data(), count, t);
    fft_tables::q15::forward(x.data(), count, t);
    return print(x.data(), count);
}
