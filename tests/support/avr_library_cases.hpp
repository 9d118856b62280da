// The AVR library's test cases: the steps a checking program runs, their
// input, and the words the host model q15_fft.hpp leaves after them. The
// programs that run them on the simulated chips are assembled with avra,
// built with avr-gcc from C, or built as Arduino sketches.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "q15_fft.hpp"
#include "support/avr_chips.hpp"
#include "support/generated_tables.hpp"
#include "support/level_edges.hpp"
#include "support/signals.hpp"

namespace fft_tables::support {

// The steps of the checking programs, by their bits.
namespace step_bits {
enum step : int {
    window = 1,
    reorder = 2,
    forward = 4,
    reorder_again = 8,
    inverse = 16,
    real_forward = 32,
    magnitude = 64,
    power = 128,
    log_power = 256,
    real_inverse = 512,
    octave_levels = 1024,
    peak = 2048,
};
}  // namespace step_bits
using namespace step_bits;

// The steps that turn the bins into unsigned results.
inline constexpr int of_the_bins = magnitude | power | log_power | octave_levels;

// A step of the checking programs: its bit and the routine it calls.
struct library_step {
    int bit;
    std::string routine;
};

// The steps in the one order every checking program and host_steps take
// them, as fft_check.asm lists them ("step <bit>, <routine>"): the avra
// program reads its own list, and the C and Arduino programs get their
// calls from this one.
inline const std::vector<library_step>& library_steps() {
    static const std::vector<library_step> steps = [] {
        std::vector<library_step> listed;
        std::ifstream source(FFT_TABLES_AVR_CHECK_SOURCE);
        for (std::string line; std::getline(source, line);) {
            std::istringstream words(line);
            std::string word, bit, routine;
            if (words >> word >> bit >> routine && word == "step" && bit.back() == ',') {
                listed.push_back({std::stoi(bit), routine});
            }
        }
        return listed;
    }();
    return steps;
}

// A case's calls for C, in that order: FFT_CHECK_STEP(routine) each.
inline std::string step_calls(int steps) {
    std::string calls;
    for (const library_step& s : library_steps()) {
        if ((steps & s.bit) != 0) {
            calls += " FFT_CHECK_STEP(" + s.routine + ")";
        }
    }
    return calls;
}

struct library_case {
    int chip;  // an avr_chip's id
    int bits;
    bool real;
    int window;  // 0 none, then Hanning, Hamming, Blackman
    int steps;
    signal kind;
    // The input is the host's forward transform of the signal, as the
    // inverse and the magnitudes take it.
    bool spectrum;
    bool small = false;  // FFT_SMALL = 1: the compact transforms
};

inline std::string case_name(const library_case& c) {
    const char* const steps[] = {"window",    "reorder", "forward",   "reorder",      "inverse",       "real",
                                 "magnitude", "power",   "log_power", "real_inverse", "octave_levels", "peak"};
    std::string name =
        chip_facts(c.chip).tag + std::string("_N") + std::to_string(1 << c.bits) + (c.real ? "_real" : "");
    for (int bit = 0; bit < 12; ++bit) {
        if ((c.steps & (1 << bit)) != 0 && !(bit == 3 && (c.steps & reorder) != 0)) {
            name += std::string("_") + steps[bit];
        }
    }
    return name + (c.window > 0 ? std::string("_") + window_names[c.window] : "") + "_" + signal_name(c.kind) +
           (c.small ? "_small" : "");
}

inline void PrintTo(const library_case& c, std::ostream* out) { *out << case_name(c); }

// The buffer's words as the host model leaves them after the case's steps.
inline std::vector<std::int16_t> host_steps(const library_case& c, const generated_tables& files,
                                            std::vector<std::int16_t> words) {
    const q15::tables t = files.view();
    const std::size_t n = std::size_t{1} << c.bits;
    auto as_complex = [&](std::size_t count) {
        std::vector<q15::complex16> x(count);
        for (std::size_t i = 0; i < count; ++i) {
            x[i] = {words[2 * i], words[2 * i + 1]};
        }
        return x;
    };
    auto store = [&](const std::vector<q15::complex16>& x) {
        for (std::size_t i = 0; i < x.size(); ++i) {
            words[2 * i] = x[i].re;
            words[2 * i + 1] = x[i].im;
        }
    };
    auto bins = [&] { return as_complex(c.real ? n / 2 + 1 : n); };
    // Bytes at the start of the buffer, two to a word; after an odd count
    // the next byte is still the bins'.
    auto store_bytes = [&](const std::vector<std::uint8_t>& bytes) {
        for (std::size_t i = 0; 2 * i < bytes.size(); ++i) {
            const int high = 2 * i + 1 == bytes.size() ? words[i] & 0xff00 : bytes[2 * i + 1] << 8;
            words[i] = static_cast<std::int16_t>(bytes[2 * i] | high);
        }
    };
    for (const library_step& step : library_steps()) {
        if ((c.steps & step.bit) == 0) {
            continue;
        }
        switch (step.bit) {
            case window:
                if (c.real) {
                    q15::apply_window(words.data(), files.windows[c.window - 1].data(), n);
                } else {
                    auto x = as_complex(n);
                    q15::apply_window(x.data(), files.windows[c.window - 1].data(), n);
                    store(x);
                }
                break;
            case reorder:
            case reorder_again:
            case forward:
            case inverse: {
                auto x = as_complex(n);
                step.bit == forward   ? q15::forward(x.data(), n, t)
                : step.bit == inverse ? q15::inverse(x.data(), n, t)
                                      : q15::reorder(x.data(), n, t);
                store(x);
                break;
            }
            case real_forward: {
                std::vector<q15::complex16> spectrum(n / 2 + 1);
                q15::real_forward(words.data(), t, spectrum.data());
                store(spectrum);
                break;
            }
            case real_inverse: {
                auto spectrum = as_complex(n / 2 + 1);
                std::vector<std::int16_t> x(n);
                q15::real_inverse(spectrum.data(), t, x.data());
                std::copy(x.begin(), x.end(), words.begin());
                break;
            }
            case magnitude: {
                const auto b = bins();
                std::vector<std::uint16_t> lengths(b.size());
                q15::magnitude(b.data(), b.size(), lengths.data());
                for (std::size_t i = 0; i < lengths.size(); ++i) {
                    words[i] = static_cast<std::int16_t>(lengths[i]);
                }
                break;
            }
            case power: {
                const auto b = bins();
                std::vector<std::uint32_t> powers(b.size());
                q15::power(b.data(), b.size(), powers.data());
                for (std::size_t i = 0; i < powers.size(); ++i) {
                    words[2 * i] = static_cast<std::int16_t>(powers[i] & 0xffff);
                    words[2 * i + 1] = static_cast<std::int16_t>(powers[i] >> 16);
                }
                break;
            }
            case log_power: {
                const auto b = bins();
                std::vector<std::uint8_t> levels(b.size());
                q15::log_power(b.data(), b.size(), levels.data());
                store_bytes(levels);
                break;
            }
            case octave_levels: {
                const auto b = bins();
                std::vector<std::uint8_t> levels(q15::octave_bands(n));
                q15::octave_levels(b.data(), n, levels.data());
                store_bytes(levels);
                break;
            }
            case peak: {
                // Its position's halves and its level go first, the bins
                // it leaves as they were after them.
                const auto b = bins();
                const q15::peak_found found = q15::peak(b.data(), n, static_cast<q15::window_type>(c.window));
                const std::int16_t sent[] = {static_cast<std::int16_t>(found.position & 0xffff),
                                             static_cast<std::int16_t>(found.position >> 16), found.level};
                words.insert(words.begin(), std::begin(sent), std::end(sent));
                break;
            }
            default:
                ADD_FAILURE() << "no host model for step " << step.bit;
        }
    }
    return words;
}

// floor(sqrt(v)) for any 64-bit v.
inline std::uint64_t integer_root(std::uint64_t v) {
    auto r = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(v)));
    while (r * r > v) {
        --r;
    }
    while ((r + 1) * (r + 1) <= v) {
        ++r;
    }
    return r;
}

// Bins whose lengths are hard for an exact root: those whose estimate sits
// just below a multiple of 2^K, then perfect squares and their neighbours,
// (a, 0), (a, a), (3k, -4k) and the range's ends, over every octave of the
// length.
inline std::vector<q15::complex16> root_edges() {
    std::vector<q15::complex16> edges;
    const auto bin = [](std::int64_t re, std::int64_t im) {
        return q15::complex16{static_cast<std::int16_t>(re), static_cast<std::int16_t>(im)};
    };
    // Where the root's estimate g sits at 2^K - 3, - 2 and - 1 mod 2^K: the
    // first is the root unchecked, the others are checked.
    for (int byte = 1; byte <= 3; ++byte) {
        for (int k = 0; k <= 3; ++k) {
            const int shift = k + 4 * (3 - byte);
            const std::uint64_t lead_from = k == 0 ? 64 : 64 >> (2 * k);
            const std::uint64_t lead_to = std::min<std::uint64_t>((256 >> (2 * k)) - 1, byte == 3 ? 127 : 255);
            const std::uint64_t from = lead_from << (8 * byte);
            const std::uint64_t to = ((lead_to + 1) << (8 * byte)) - 1;
            for (std::uint64_t below = 3; below >= 1 && shift >= 2; --below) {
                const std::uint64_t wanted = (std::uint64_t{1} << shift) - below;
                bool found = false;
                for (std::uint64_t re = integer_root(from); !found && re * re <= to && re <= 32767;
                     re += 1 + re / 4096) {
                    for (std::uint64_t im = 0; !found && im <= 255; ++im) {
                        const std::uint64_t square = re * re + im * im;
                        const std::uint64_t scaled = square << (2 * shift);  // t:f on top of 32 bits
                        const std::uint64_t t = scaled >> 24;
                        const std::uint64_t f = (scaled >> 16) & 255;
                        if (square < from || square > to || t < 64 || t > 255) {
                            continue;
                        }
                        const std::uint64_t r = integer_root(t << 24);
                        const std::uint64_t g = r + (((integer_root((t + 1) << 24) - r) * f) >> 8);
                        if ((g & ((std::uint64_t{1} << shift) - 1)) == wanted) {
                            edges.push_back(bin(static_cast<std::int64_t>(re), -static_cast<std::int64_t>(im)));
                            found = true;
                        }
                    }
                }
            }
        }
    }
    for (std::int64_t a = 1; a <= 32767; a = a * 3 / 2 + 1) {
        for (const std::int64_t v : {a - 1, a, a + 1}) {
            if (v < 1 || v > 32767) {
                continue;
            }
            edges.push_back(bin(v, 0));
            edges.push_back(bin(-v, 1));  // v^2 + 1, just past a square
            edges.push_back(bin(v, v));
            if (5 * v <= 32767) {
                edges.push_back(bin(3 * v, -4 * v));  // a square: (5v)^2
                edges.push_back(bin(3 * v, 1 - 4 * v));
            }
        }
    }
    for (const auto& [re, im] : {std::pair{32767, 32767}, {-32768, -32768}, {-32768, 32767}, {32767, 0}, {0, -32768}}) {
        edges.push_back(bin(re, im));
    }
    return edges;
}

// Bins that take fft_peak to its edges, over bins otherwise 0, by the case's
// signal: full-scale parts at the search's last bin, whose Nu and D take
// three halvings (range_edges); DC's lobe falling through the search's
// first bin (all_negative); and two bins of one power, the lower one taken
// (alternating).
inline void plant_peak_edges(const library_case& c, std::vector<std::int16_t>& words) {
    const std::size_t n = std::size_t{1} << c.bits;
    const std::size_t first = c.window == 3 ? 3 : 2;
    std::vector<q15::complex16> bins(n / 2 + 1, q15::complex16{0, 0});
    if (c.kind == signal::range_edges) {
        bins[n / 2 - 2] = {32767, 32767};
        bins[n / 2 - 1] = {-32768, -32768};
        bins[n / 2] = {32767, -32768};
        bins[first] = {-32768, 0};
    } else if (c.kind == signal::all_negative) {
        for (std::size_t k = 0; k <= first + 1; ++k) {
            bins[k] = {static_cast<std::int16_t>(-32768 >> k), static_cast<std::int16_t>(1000 >> k)};
        }
    } else if (c.kind == signal::alternating) {
        bins[first + 1] = {1000, -2000};
        bins[first + 2] = {-300, 400};
        bins[n / 2 - 1] = {-2000, 1000};
        bins[n / 2 - 2] = {700, 0};
    } else {
        return;
    }
    for (std::size_t k = 0; k < bins.size(); ++k) {
        words[2 * k] = bins[k].re;
        words[2 * k + 1] = bins[k].im;
    }
}

// The case's input: the buffer's words before the first step.
inline std::vector<std::int16_t> input_words(const library_case& c, const generated_tables& files) {
    const std::size_t n = std::size_t{1} << c.bits;
    // Full scale where the routine's range allows it, half scale for the
    // inverse's round trip.
    const double peak = (c.steps & (inverse | real_inverse)) != 0 || (c.spectrum && !c.real) ? 16383
                        : c.real                                                             ? 32767
                                                                                             : 32764;
    std::vector<std::int16_t> words;
    for (const auto& v : shape(c.kind, n, peak, c.real)) {
        words.push_back(static_cast<std::int16_t>(v.real()));
        if (!c.real) {
            words.push_back(static_cast<std::int16_t>(v.imag()));
        }
    }
    if (c.real) {
        words.resize(n + 2);  // room for bin N/2
    }
    if (c.spectrum) {
        library_case transform = c;
        transform.steps = c.real ? real_forward : reorder | forward;
        words = host_steps(transform, files, words);
        if ((c.steps & of_the_bins) != 0) {
            // and the edges of the bins' range: the longest bins there are
            const std::int16_t edges[] = {32767, 32767, -32767, -32767, -32767, 32767,  0,      0, 1,
                                          0,     -1,    -1,     181,    181,    -32768, -32768, 3, -4};
            const std::size_t bin_words = c.real ? n + 2 : 2 * n;
            std::copy_n(std::begin(edges), std::min(std::size(edges), bin_words), words.begin());
            if ((c.steps & magnitude) != 0) {
                static const std::vector<q15::complex16> roots = root_edges();
                for (std::size_t i = 0; i < roots.size() && 2 * i + 1 < bin_words; ++i) {
                    words[2 * i] = roots[i].re;
                    words[2 * i + 1] = roots[i].im;
                }
            }
            if ((c.steps & log_power) != 0) {
                static const std::vector<q15::complex16> levels = level_edges();
                for (std::size_t i = 0; i < levels.size() && 2 * i + 1 < bin_words; ++i) {
                    words[2 * i] = levels[i].re;
                    words[2 * i + 1] = levels[i].im;
                }
            }
            if ((c.steps & step_bits::peak) != 0) {
                plant_peak_edges(c, words);
            }
            if ((c.steps & octave_levels) != 0) {
                // The hardest sums: every bin of the even bands at the
                // largest power, 2^31, and the odd bands' bins at the edges
                // of the levels, in turn.
                static const std::vector<q15::complex16> levels = level_edges();
                for (std::size_t i = 0, band = 0; 2 * i + 1 < bin_words; ++i) {
                    band += i >= (std::size_t{1} << band) ? 1 : 0;
                    const q15::complex16 bin =
                        band % 2 == 0 ? q15::complex16{-32768, -32768} : levels[i % levels.size()];
                    words[2 * i] = bin.re;
                    words[2 * i + 1] = bin.im;
                }
            }
        }
    }
    return words;
}

// The words a checking program sends after the case's steps: the
// magnitudes, the powers' halves, the levels two to a word, or the buffer.
inline std::size_t sent_words(const library_case& c, std::size_t buffer_words) {
    const std::size_t n = std::size_t{1} << c.bits;
    const std::size_t bins = c.real ? n / 2 + 1 : n;
    return (c.steps & magnitude) != 0       ? bins
           : (c.steps & power) != 0         ? 2 * bins
           : (c.steps & log_power) != 0     ? (bins + 1) / 2
           : (c.steps & octave_levels) != 0 ? (q15::octave_bands(n) + 1) / 2
                                            : buffer_words;
}

// A word as a checking program prints it: unsigned after the steps that
// make unsigned results, signed otherwise.
inline std::string sent_text(const library_case& c, std::int16_t word) {
    return (c.steps & of_the_bins) != 0 ? std::to_string(static_cast<std::uint16_t>(word)) : std::to_string(word);
}

// ------------------------------------------------------------ the case table

// The simulator's cases are one table: each row a chain of routines with
// its input, the chips it runs on and the lengths. Where the stage code of
// fft.inc branches on N (every power of two up to 512, then by how many
// middle stages there are), the transforms run at every length each chip
// holds, so that a new branch is run by construction; every routine runs on
// every chip.

// How a row's checking program is built: with avra, or from C with
// avr-gcc and the GNU as form.
enum class toolchain { avra, c };

// The chips a row runs on: the two whose cycles the benchmark counts (the
// ATmega328P and ATmega2560), the other chips, or all; only those avra
// has a device file for in avra's rows.
enum class chip_set { benchmarked, others, all };

// The lengths, as exponents of two: those listed, those listed and the
// chip's largest, the largest alone, or every one the chip holds from the
// least (2 complex, 4 real).
struct length_set {
    enum kind_t { listed, listed_and_largest, largest, every } kind;
    std::vector<int> bits = {};
};

// A row's window: none or a fixed one (0 to 3), or one taking turns with
// the length. A row whose window comes to none runs without
// fft_apply_window.
namespace window_turns {
inline constexpr int by_octaves = -1;       // 1 + (bits / 2) % 3
inline constexpr int next_by_octaves = -2;  // 1 + (bits / 2 + 1) % 3
inline constexpr int by_length = -3;        // 1 + bits % 3, none at full scale
}  // namespace window_turns

struct case_row {
    toolchain tools;
    chip_set chips;
    length_set lengths;
    bool real;
    int window;
    int steps;
    // The signals, taken in turn by the length's exponent where there are
    // more than one.
    std::vector<signal> kinds;
    bool spectrum;       // the input is the host's transform of the signal
    bool small = false;  // FFT_SMALL = 1
};

inline std::vector<case_row> case_table() {
    using namespace window_turns;
    const length_set spread_complex{length_set::listed_and_largest, {2, 4, 6, 8, 10}};
    const length_set spread_real{length_set::listed_and_largest, {2, 4, 6, 8, 10, 11}};
    const length_set peak_lengths{length_set::listed_and_largest, {4, 5, 6, 8, 10}};
    const length_set every{length_set::every};
    const length_set largest{length_set::largest};
    const auto at = [](std::vector<int> bits) { return length_set{length_set::listed, std::move(bits)}; };
    const bool no = false;
    const bool yes = true;
    const auto a = toolchain::avra;
    const auto c = toolchain::c;
    const auto bench = chip_set::benchmarked;
    const auto others = chip_set::others;
    const auto all = chip_set::all;
    const signal tone = signal::tone;
    const signal tones = signal::two_tones_and_noise;
    const signal edges = signal::range_edges;
    const std::vector<signal> full_scale = {signal::all_positive, signal::all_negative, signal::alternating,
                                            signal::square};
    std::vector<case_row> rows = {
        // Every routine alone and in the chains a program uses, on the
        // chips the benchmark counts, from N = 4 to the largest.
        {a, bench, spread_complex, no, by_octaves, window, {tones}, no},
        {a, bench, spread_complex, no, 0, reorder, {tone}, no},
        {a, bench, spread_complex, no, 0, forward, {tones}, no},
        {a, bench, spread_complex, no, next_by_octaves, window | reorder | forward, {tone}, no},
        {a, bench, spread_complex, no, 0, reorder | forward, {edges}, no},
        {a, bench, spread_complex, no, 0, reorder_again | inverse, {tones}, yes},
        {a, bench, spread_complex, no, 0, reorder | forward | reorder_again | inverse, {tone}, no},
        {a, bench, spread_complex, no, 0, magnitude, {tones}, yes},
        {a, bench, spread_complex, no, 0, power, {edges}, yes},
        {a, bench, spread_complex, no, 0, log_power, {tones}, yes},
        {a, bench, spread_real, yes, by_octaves, window, {edges}, no},
        {a, bench, spread_real, yes, 0, real_forward, {tones}, no},
        {a, bench, spread_real, yes, next_by_octaves, window | real_forward, {tone}, no},
        {a, bench, spread_real, yes, 0, real_forward | magnitude, {edges}, no},
        {a, bench, spread_real, yes, 0, magnitude, {tone}, yes},
        {a, bench, spread_real, yes, by_octaves, window | real_forward | log_power, {tones}, no},
        {a, bench, spread_real, yes, 0, real_forward | power, {edges}, no},
        {a, bench, spread_real, yes, 0, real_inverse, {tones}, yes},
        {a, bench, spread_real, yes, by_octaves, window | real_forward | real_inverse, {tone}, no},
        {a, bench, spread_real, yes, 0, real_forward | real_inverse | power, {tone}, no},
        {a, bench, spread_real, yes, by_octaves, window | real_forward | octave_levels, {tones}, no},
        {a, bench, spread_real, yes, next_by_octaves, window | real_forward | octave_levels, {tone}, no},
        {a, bench, spread_real, yes, 0, real_forward | octave_levels, {edges}, no},
        {a, bench, spread_real, yes, 0, octave_levels, {tones}, yes},
        // The transforms at the edges of their ranges: every sample at the
        // largest length, negated, alternating and as a square wave.
        {a, bench, at({2, 6}), no, 0, reorder | forward, full_scale, no},
        {a, bench, largest, no, 0, reorder | forward, full_scale, no},
        {a, bench, at({3, 7}), yes, 0, real_forward, full_scale, no},
        {a, bench, largest, yes, 0, real_forward, full_scale, no},
        {a, bench, largest, yes, 0, real_forward | octave_levels, full_scale, no},
        // On the other chips avra has, each routine at the largest N.
        {a, others, largest, no, 1, window | reorder | forward, {tones}, no},
        {a, others, largest, no, 0, reorder_again | inverse, {tones}, yes},
        {a, others, largest, no, 0, magnitude, {tones}, yes},
        {a, others, largest, no, 0, power, {edges}, yes},
        {a, others, largest, no, 0, log_power, {tones}, yes},
        {a, others, largest, yes, 2, window | real_forward | log_power, {tone}, no},
        {a, others, largest, yes, 3, window | real_forward | power, {edges}, no},
        {a, others, largest, yes, 0, real_inverse, {tones}, yes},
        {a, others, largest, yes, 1, window | real_forward | octave_levels, {tone}, no},
        {a, others, largest, yes, 0, octave_levels, {tones}, yes},
        // Every length at which the stage code branches, on every chip avra
        // has: the transforms and their inverses, which undo them.
        {a, all, every, no, 0, reorder | forward | reorder_again | inverse, {tone}, no},
        {a, all, every, yes, 0, real_forward | real_inverse, {tones}, no},
        // Every routine from C, on every chip, and the transforms at the
        // largest N each holds.
        {c, all, largest, no, 2, window | reorder | forward, {tones}, no},
        {c, all, largest, yes, 1, window | real_forward | magnitude, {tones}, no},
        {c, all, largest, no, 0, reorder_again | inverse, {tones}, yes},
        {c, all, largest, yes, 0, real_inverse, {tones}, yes},
        {c, all, at({6}), no, 1, window | reorder | forward, {tone}, no},
        {c, all, at({6}), no, 0, reorder | forward, {edges}, no},
        {c, all, at({4}), no, 0, reorder_again | inverse, {tones}, yes},
        {c, all, at({6}), no, 0, magnitude, {tones}, yes},
        {c, all, at({6}), no, 0, power, {edges}, yes},
        {c, all, at({5}), no, 0, log_power, {tones}, yes},
        {c, all, at({8}), yes, 3, window | real_forward | magnitude, {tones}, no},
        {c, all, at({6}), yes, 0, real_forward | power, {edges}, no},
        {c, all, at({7}), yes, 2, window | real_forward | log_power, {tone}, no},
        {c, all, at({7}), yes, 0, real_inverse, {tones}, yes},
        // The octave levels at every real N the chip holds, the signals in
        // turn (full scale unwindowed), and the hardest sums at the largest.
        {c,
         all,
         every,
         yes,
         by_length,
         window | real_forward | octave_levels,
         {tone, tones, signal::all_positive, edges},
         no},
        {c, all, largest, yes, 0, octave_levels, {tones}, yes},
        // The order of the steps matters here, and every program and the
        // host model must take it from the one list.
        {c, all, at({6}), yes, 0, real_forward | real_inverse | power, {tone}, no},
        // The compact transforms (FFT_SMALL = 1): every length, whose
        // stages all go through one loop, on every chip avra has, at the
        // edges of their ranges, in the whole job, and from C on every chip.
        {a, all, every, no, 0, reorder | forward | reorder_again | inverse, {tone}, no, yes},
        {a, all, every, yes, 0, real_forward | real_inverse, {tones}, no, yes},
        {a, bench, spread_complex, no, 0, reorder | forward, {tones}, no, yes},
        {a, bench, spread_complex, no, 0, reorder_again | inverse, {tones}, yes, yes},
        {a, bench, spread_real, yes, 1, window | real_forward | magnitude, {tones}, no, yes},
        {a, bench, spread_real, yes, 0, real_inverse, {tones}, yes, yes},
        {a, bench, largest, no, 0, reorder | forward, full_scale, no, yes},
        {a, bench, largest, yes, 0, real_forward, full_scale, no, yes},
        {a, bench, at({3, 7}), yes, 0, real_forward, full_scale, no, yes},
        {c, all, largest, no, 2, window | reorder | forward, {tones}, no, yes},
        {c, all, largest, yes, 1, window | real_forward | magnitude, {tones}, no, yes},
        {c, all, largest, no, 0, reorder_again | inverse, {tones}, yes, yes},
        {c, all, largest, yes, 0, real_inverse, {tones}, yes, yes},
        // The dominant tone from N = 16, under each window, after the
        // transform and on planted bins at its edges; silence; and from C
        // on every chip.
        {a, bench, peak_lengths, yes, by_octaves, window | real_forward | peak, {tones}, no},
        {a, bench, peak_lengths, yes, next_by_octaves, window | real_forward | peak, {tone}, no},
        {a, bench, peak_lengths, yes, 0, real_forward | peak, {tones}, no},
        {a, bench, at({4, 9}), yes, 0, real_forward | peak, {signal::all_positive}, no},
        {a, bench, peak_lengths, yes, 3, peak, {edges, signal::all_negative, signal::alternating}, yes},
        {a, bench, at({4, 8}), yes, 1, peak, {edges, signal::all_negative, signal::alternating}, yes},
        {a, bench, at({6}), yes, 0, peak, {edges, signal::all_negative, signal::alternating}, yes},
        {a, others, largest, yes, 2, window | real_forward | peak, {tones}, no},
        {c, all, largest, yes, 3, window | real_forward | peak, {tones}, no},
        {c, all, at({8}), yes, 2, peak, {edges, signal::all_negative}, yes},
    };
    return rows;
}

// The cases a toolchain's rows make, in the table's order, each once.
inline std::vector<library_case> table_cases(toolchain tools) {
    using namespace window_turns;
    std::vector<library_case> cases;
    auto known = [&](const library_case& k) {
        return std::any_of(cases.begin(), cases.end(), [&](const library_case& o) {
            return o.chip == k.chip && o.bits == k.bits && o.real == k.real && o.window == k.window &&
                   o.steps == k.steps && o.kind == k.kind && o.spectrum == k.spectrum && o.small == k.small;
        });
    };
    for (const case_row& row : case_table()) {
        if (row.tools != tools) {
            continue;
        }
        for (const avr_chip& chip : avr_chips) {
            const bool benchmarked = chip.id == 328 || chip.id == 2560;
            if ((row.chips == chip_set::benchmarked && !benchmarked) ||
                (row.chips == chip_set::others && benchmarked) ||
                (tools == toolchain::avra && *chip.avra_device == '\0')) {
                continue;
            }
            const int most = largest_bits(chip, row.real);
            std::vector<int> lengths = row.lengths.bits;
            if (row.lengths.kind == length_set::largest || row.lengths.kind == length_set::listed_and_largest) {
                lengths.push_back(most);
            } else if (row.lengths.kind == length_set::every) {
                for (int bits = row.real ? 2 : 1; bits <= most; ++bits) {
                    lengths.push_back(bits);
                }
            }
            std::sort(lengths.begin(), lengths.end());
            lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
            for (const int bits : lengths) {
                if (bits > most || bits < (row.real ? 2 : 1)) {
                    continue;
                }
                // One signal a length where they take turns, each where the
                // row lists them for every length.
                const bool turns = row.window == by_length;
                const std::vector<signal> kinds =
                    turns ? std::vector<signal>{row.kinds[static_cast<std::size_t>(bits) % row.kinds.size()]}
                          : row.kinds;
                for (const signal kind : kinds) {
                    int w = row.window;
                    if (w == by_octaves) {
                        w = 1 + (bits / 2) % 3;
                    } else if (w == next_by_octaves) {
                        w = 1 + (bits / 2 + 1) % 3;
                    } else if (w == by_length) {
                        w = kind == signal::all_positive ? 0 : 1 + bits % 3;
                    }
                    const int steps = w == 0 ? row.steps & ~step_bits::window : row.steps;
                    const library_case made{chip.id, bits, row.real, w, steps, kind, row.spectrum, row.small};
                    if (!known(made)) {
                        cases.push_back(made);
                    }
                }
            }
        }
    }
    return cases;
}

}  // namespace fft_tables::support
