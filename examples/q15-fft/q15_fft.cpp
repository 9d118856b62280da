// q15-fft: the tables of fft-tables at work in a 16-bit fixed-point FFT.
//
//   q15-fft WINDOW K          q15-fft real WINDOW K
//   q15-fft WINDOW - < samples   q15-fft real WINDOW - < samples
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
// The transforms are those of q15_fft.hpp; this file reads the tables and the
// samples and prints the bins.
//
// Exit status: 0 done, 1 bad arguments, 2 a file that cannot be read, 3 a
// file that is not a table of fft-tables, or samples that are not N pairs
// (N values with "real").
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "q15_fft.hpp"

namespace {

// One table of a listing: its header comment and its items as integers.
// "5*4" items (the bit-reversal table times four) are multiplied out.
struct table {
    std::string header;
    std::vector<long> items;
};

// Reads a listing file: a "\t;" line opens a table, "\t.dw\t" and "\t.db\t"
// lines hold comma-separated items, a line holding only a TAB ends the table.
// Returns false if the file cannot be opened; sets `malformed` for anything
// else that does not fit.
bool read_listing(const char* name, std::vector<table>& tables, bool& malformed) {
    std::ifstream in(name);
    if (!in) {
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();  // written on Windows
        }
        if (line.rfind("\t;", 0) == 0) {
            tables.push_back({line.substr(2), {}});
        } else if (line.rfind("\t.dw\t", 0) == 0 || line.rfind("\t.db\t", 0) == 0) {
            if (tables.empty()) {
                malformed = true;
                return true;
            }
            std::istringstream row(line.substr(5));
            std::string item;
            while (std::getline(row, item, ',')) {
                if (item == "\t") {
                    break;  // a short last row: the terminator follows its comma
                }
                // A number strtol cannot hold, or one whose "*4" a long cannot,
                // is no table item: no valid file comes near either.
                char* end = nullptr;
                errno = 0;
                long value = std::strtol(item.c_str(), &end, 10);
                if (end == item.c_str() || errno == ERANGE) {
                    malformed = true;
                    return true;
                }
                if (std::string(end) == "*4") {
                    if (value > LONG_MAX / 4 || value < LONG_MIN / 4) {
                        malformed = true;
                        return true;
                    }
                    value *= 4;
                } else if (*end != '\0') {
                    malformed = true;
                    return true;
                }
                tables.back().items.push_back(value);
            }
        } else if (!line.empty() && line != "\t") {
            malformed = true;
            return true;
        }
    }
    return true;
}

// N from a header "... N=<n> ...", or 0.
long size_in(const std::string& header) {
    const std::size_t at = header.find("N=");
    return at == std::string::npos ? 0 : std::strtol(header.c_str() + at + 2, nullptr, 10);
}

int fail(int status, const std::string& message) {
    std::fprintf(stderr, "q15-fft: %s\n", message.c_str());
    return status;
}

using q15::complex16;

std::int16_t to16(long v) { return static_cast<std::int16_t>(v); }

// Whether every item lies in [low, high]: a value outside would index past a
// table or overflow the arithmetic.
bool all_within(const table& t, long low, long high) {
    for (const long v : t.items) {
        if (v < low || v > high) {
            return false;
        }
    }
    return true;
}

std::vector<std::int32_t> as_int32(const table& t) { return {t.items.begin(), t.items.end()}; }

// Whether the table is the bit reversal of log2 N bits: the transforms
// take every other entry too, which only a true one keeps in range.
bool is_bit_reversal(const table& t) {
    const long n = static_cast<long>(t.items.size());
    for (long i = 0; i < n; ++i) {
        long reversed = 0;
        for (long bit = 1, mirror = n / 2; bit < n; bit *= 2, mirror /= 2) {
            reversed |= (i & bit) != 0 ? mirror : 0;
        }
        if (t.items[i] != reversed) {
            return false;
        }
    }
    return true;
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

int print(const std::vector<complex16>& bins) {
    std::string out;
    for (const complex16& bin : bins) {
        out += std::to_string(bin.re) + ' ' + std::to_string(bin.im) + '\n';
    }
    if (std::fputs(out.c_str(), stdout) == EOF || std::fflush(stdout) != 0) {
        return fail(2, "cannot write the output");
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const bool real = argc == 4 && std::string(argv[1]) == "real";
    if (argc != 3 && !real) {
        return fail(1, "usage: q15-fft [real] none|hanning|hamming|blackman K|-");
    }
    const std::string window_name = argv[argc - 2];
    const std::string tone = argv[argc - 1];
    const char* const window_headers[] = {"Hanning window", "Hamming window", "Blackman window"};
    int window = -1;  // none
    if (window_name == "hanning" || window_name == "hamming" || window_name == "blackman") {
        window = window_name == "hanning" ? 0 : window_name == "hamming" ? 1 : 2;
    } else if (window_name != "none") {
        return fail(1, "unknown window \"" + window_name + "\": none, hanning, hamming or blackman");
    }

    const char* const names[] = {"bitrev.txt", "sincos.txt", "windows.txt"};
    std::vector<table> files[3];
    for (int f = 0; f < 3; ++f) {
        bool malformed = false;
        if (!read_listing(names[f], files[f], malformed)) {
            return fail(2, std::string("cannot read ") + names[f]);
        }
        if (malformed || files[f].empty()) {
            return fail(3, std::string(names[f]) + " is not a table file of fft-tables");
        }
    }
    // The first table of bitrev.txt is the word table; sincos.txt holds the
    // pairs sine, cosine for q = 0 .. N/2-1; windows.txt three windows of N.
    const table& bit_reversal = files[0][0];
    const table& sine_cosine = files[1][0];
    const long n = size_in(bit_reversal.header);
    if (n < 2 || (n & (n - 1)) != 0 || static_cast<long>(bit_reversal.items.size()) != n ||
        size_in(sine_cosine.header) != n || static_cast<long>(sine_cosine.items.size()) != n ||
        !is_bit_reversal(bit_reversal) || !all_within(sine_cosine, -32767, 32767)) {
        return fail(3, "bitrev.txt and sincos.txt do not hold complete tables of one size N");
    }
    if (real && n < 4) {
        return fail(1, "the real transform needs N = 4 or more");
    }
    q15::tables t;
    t.bit_reversal = as_int32(bit_reversal);
    for (long q = 0; q < n / 2; ++q) {
        t.sine.push_back(static_cast<std::int32_t>(sine_cosine.items[2 * q]));
        t.cosine.push_back(static_cast<std::int32_t>(sine_cosine.items[2 * q + 1]));
    }
    std::vector<std::int32_t> weights;
    if (window >= 0) {
        const table* found = nullptr;
        for (const table& w : files[2]) {
            if (w.header.rfind(window_headers[window], 0) == 0) {
                found = &w;
            }
        }
        if (found == nullptr || size_in(found->header) != n || static_cast<long>(found->items.size()) != n ||
            !all_within(*found, -32767, 32767)) {
            return fail(3, std::string("windows.txt holds no complete ") + window_headers[window] +
                               " for N=" + std::to_string(n));
        }
        weights = as_int32(*found);
    }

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
            const long c = m < n / 2 ? t.cosine[m] : -t.cosine[m - n / 2];
            const long s = m < n / 2 ? t.sine[m] : -t.sine[m - n / 2];
            values.push_back(c / 2);
            if (!real) {
                values.push_back(s / 2);
            }
        }
    }

    if (real) {
        std::vector<std::int16_t> x(values.begin(), values.end());
        if (window >= 0) {
            q15::apply_window(x, weights);
        }
        return print(q15::real_forward(x, t));
    }
    std::vector<complex16> x(n);
    for (long i = 0; i < n; ++i) {
        x[i] = {to16(values[2 * i]), to16(values[2 * i + 1])};
    }
    if (window >= 0) {
        q15::apply_window(x, weights);
    }
    q15::reorder(x, t);
    q15::forward(x, t);
    return print(x);
}
