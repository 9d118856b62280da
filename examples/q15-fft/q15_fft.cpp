// q15-fft: the tables of fft-tables at work in a 16-bit fixed-point FFT.
//
//   q15-fft WINDOW K
//   q15-fft WINDOW - < samples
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
// Exit status: 0 done, 1 bad arguments, 2 a file that cannot be read, 3 a
// file that is not a table of fft-tables, or samples that are not N pairs.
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

// A sample as a 16-bit processor keeps it; arithmetic on it is done in 32
// bits, as a multiply-accumulate unit does.
struct complex16 {
    std::int16_t re;
    std::int16_t im;
};

std::int16_t to16(std::int32_t v) { return static_cast<std::int16_t>(v); }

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

// N samples "re im", one pair a line, from standard input; false if there
// are fewer or more, or one is not an integer in -32767..32767.
bool read_samples(std::vector<complex16>& x) {
    std::string line;
    std::size_t count = 0;
    while (std::getline(std::cin, line)) {
        std::istringstream pair(line);
        long re = 0;
        long im = 0;
        std::string rest;
        const bool one_pair = (pair >> re >> im) && !(pair >> rest);
        if (!one_pair || count == x.size() || std::labs(re) > 32767 || std::labs(im) > 32767) {
            return false;
        }
        x[count++] = {to16(re), to16(im)};
    }
    return count == x.size();
}

// a * b / 32768 rounded to nearest: a Q15 product. (The shift of a negative
// product is arithmetic on every compiler in use, and C++20 guarantees it.)
std::int32_t q15_multiply(std::int32_t a, std::int32_t b) { return (a * b + (1 << 14)) >> 15; }

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return fail(1, "usage: q15-fft none|hanning|hamming|blackman K|-");
    }
    const std::string window_name = argv[1];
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
        !all_within(bit_reversal, 0, n - 1) || !all_within(sine_cosine, -32767, 32767)) {
        return fail(3, "bitrev.txt and sincos.txt do not hold complete tables of one size N");
    }
    const table* weights = nullptr;
    if (window >= 0) {
        for (const table& t : files[2]) {
            if (t.header.rfind(window_headers[window], 0) == 0) {
                weights = &t;
            }
        }
        if (weights == nullptr || size_in(weights->header) != n || static_cast<long>(weights->items.size()) != n ||
            !all_within(*weights, -32767, 32767)) {
            return fail(3, std::string("windows.txt holds no complete ") + window_headers[window] +
                               " for N=" + std::to_string(n));
        }
    }

    // The sine and cosine over the whole turn, from the half turn in the table.
    auto sine = [&](long m) { return m < n / 2 ? sine_cosine.items[2 * m] : -sine_cosine.items[2 * (m - n / 2)]; };
    auto cosine = [&](long m) {
        return m < n / 2 ? sine_cosine.items[2 * m + 1] : -sine_cosine.items[2 * (m - n / 2) + 1];
    };

    std::vector<complex16> x(n);
    if (std::string(argv[2]) == "-") {
        if (!read_samples(x)) {
            return fail(3, "standard input does not hold N = " + std::to_string(n) +
                               " lines \"re im\" of integers in -32767..32767");
        }
    } else {
        char* end = nullptr;
        const long k = std::strtol(argv[2], &end, 10);
        if (end == argv[2] || *end != '\0' || k < 0 || k >= n) {
            return fail(1, std::string("K must be an integer from 0 to ") + std::to_string(n - 1) + ", or -");
        }
        for (long i = 0; i < n; ++i) {
            const long m = static_cast<long>(static_cast<long long>(k) * i % n);
            x[i] = {to16(cosine(m) / 2), to16(sine(m) / 2)};
        }
    }
    if (weights != nullptr) {
        for (long i = 0; i < n; ++i) {
            const auto w = static_cast<std::int32_t>(weights->items[i]);
            x[i] = {to16(q15_multiply(x[i].re, w)), to16(q15_multiply(x[i].im, w))};
        }
    }

    // Decimation in time: the input in bit-reversed order, then log2 N stages
    // of butterflies. A butterfly of span `half` in a stage of `size` uses the
    // twiddle W^q = c(q) - j*s(q), q = j * N/size, always in the half turn the
    // table covers.
    std::vector<complex16> y(n);
    for (long i = 0; i < n; ++i) {
        y[i] = x[bit_reversal.items[i]];
    }
    for (long size = 2; size <= n; size *= 2) {
        const long half = size / 2;
        const long step = n / size;
        for (long start = 0; start < n; start += size) {
            for (long j = 0; j < half; ++j) {
                const auto s = static_cast<std::int32_t>(sine(j * step));
                const auto c = static_cast<std::int32_t>(cosine(j * step));
                complex16& a = y[start + j];
                complex16& b = y[start + j + half];
                // t = b * W: (b.re + j b.im)(c - j s)
                const std::int32_t t_re = q15_multiply(b.re, c) + q15_multiply(b.im, s);
                const std::int32_t t_im = q15_multiply(b.im, c) - q15_multiply(b.re, s);
                // Halved, so that every stage stays within 16 bits.
                const complex16 sum{to16((a.re + t_re) / 2), to16((a.im + t_im) / 2)};
                const complex16 difference{to16((a.re - t_re) / 2), to16((a.im - t_im) / 2)};
                a = sum;
                b = difference;
            }
        }
    }

    std::string out;
    for (const complex16& bin : y) {
        out += std::to_string(bin.re) + ' ' + std::to_string(bin.im) + '\n';
    }
    if (std::fputs(out.c_str(), stdout) == EOF || std::fflush(stdout) != 0) {
        return fail(2, "cannot write the output");
    }
    return 0;
}
