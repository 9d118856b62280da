// avr-figures check|update TABLE FILE...: the AVR library's figures, as
// the documents and fft.inc quote them, against the table avr-bench wrote
// (avr_cycles.cmake with OUT=TABLE).
//
// A figure is written once, by the bench: a document holds it either in a
// region the bench's rows make whole, between
//     <!-- figures NAME -->  and  <!-- /figures -->     (Markdown)
//     ; figures NAME         and  ; /figures            (fft.inc)
// or as a number followed by its key, 78,423<!-- figure m328.real.256.job.cycles -->.
// A key is chip.transform.N.part.column: chip m328 or m2560; part a
// routine (fft_forward), tone (the demonstration's transform), job and
// job_two_tones (the whole job on each input), ROUTINE_after and
// ROUTINE_after_two_tones (what a routine of the bins adds to the window
// and the transform), tables, roots, level_steps or entry_exit; column
// cycles, ms (two decimals), ms1 (one), bin (cycles a bin, as the bench
// gives it), bin0 (the cycles over the bins, whole), sample (cycles a
// sample), flash or sram.
//
// check prints every figure that differs and exits with 1; update writes
// the bench's figures into the files.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// One row of the bench's table as the constructor of figures parses it. A -1 or an empty bin
// stands for a cell that gave no number, and it turns into an error only when a document asks for
// that figure.
struct bench_row {
    std::string chip;  // m328, m2560
    std::string mode;  // complex, real
    long n = 0;
    std::string part;
    long cycles = -1;
    // Kept as text, so a document repeats the bench's own rounding digit for digit.
    std::string bin;  // "94.0", where the row gives cycles a bin
    long flash = -1;
    long sram = -1;
};

// Strips spaces alone, not tabs or carriage returns, and gives "" for a cell of nothing but
// spaces.
std::string trim(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    return first == std::string::npos ? "" : s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// Reads the number at the start of a cell, passing over commas and stopping at the first other
// character: "12,126 (94.0" gives 12126. A cell that starts with anything else, such as a dash, or
// that is empty, gives -1. A number too long for a long makes std::stol throw.
long number(const std::string& text) {
    std::string digits;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            digits += c;
        } else if (c != ',') {
            break;
        }
    }
    return digits.empty() ? -1 : std::stol(digits);
}

// 1234567 as 1,234,567.
std::string grouped(long value) {
    std::string text = std::to_string(value);
    // Works from the right so that the positions still to come stay valid: 1234567 has seven
    // digits, so the commas go in at 4 and then at 1. Three digits or fewer start at 0 or below
    // and get none. The value must not be negative, since the sign would count as a digit.
    for (int at = static_cast<int>(text.size()) - 3; at > 0; at -= 3) {
        text.insert(static_cast<std::size_t>(at), ",");
    }
    return text;
}

// numerator / denominator, rounded to `decimals` places, half up.
std::string decimal(long numerator, long denominator, int decimals) {
    long scale = 1;
    for (int i = 0; i < decimals; ++i) {
        scale *= 10;
    }
    // Twice the scaled numerator plus the denominator, over twice the denominator, adds the half
    // in whole numbers. 78423 over 16000 to two places is (15684600 + 16000) / 32000 = 490,
    // written 4.90. This needs a numerator of zero or more, a positive denominator, and a doubled,
    // scaled numerator that fits a long.
    const long scaled = (numerator * scale * 2 + denominator) / (2 * denominator);
    std::string text = grouped(scaled / scale);
    if (decimals > 0) {
        std::string fraction = std::to_string(scaled % scale);
        // Puts back the zeros that to_string drops: a scaled value of 105 at two places leaves the
        // fraction 5, which has to read 05 to give 1.05.
        fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
        text += "." + fraction;
    }
    return text;
}

// The bench's name of a row as a part of a key.
std::string part_of(const std::string& routine) {
    // These keys must match the bench's wording character for character. A name not listed falls
    // through to the suffix rules below and at last to itself, so a reworded row is noticed only
    // when a figure asks for the old key. The map is consulted first because the ", small" rule
    // would turn "whole job, small" into "whole job_small".
    static const std::map<std::string, std::string> named = {
        {"whole job: window, transform, magnitudes", "job"},
        {"whole job, two tones and noise", "job_two_tones"},
        {"whole job, small", "job_small"},
        {"whole job, two tones and noise, small", "job_two_tones_small"},
        {"fft_magnitude's roots", "roots"},
        {"fft_log_power's steps", "level_steps"},
        {"entry and exit, shared", "entry_exit"},
        {"tables", "tables"},
        {"the bit reversal's part", "reversal_part"},
        {"the twiddles' part", "twiddles_part"},
        {"the window's part", "window_part"},
    };
    const auto found = named.find(routine);
    if (found != named.end()) {
        return found->second;
    }
    const std::string small = ", small";
    // The strict size test keeps the subtraction from wrapping round and leaves at least one
    // character of name: "fft_forward, small" becomes fft_forward_small.
    if (routine.size() > small.size() && routine.compare(routine.size() - small.size(), small.size(), small) == 0) {
        return routine.substr(0, routine.size() - small.size()) + "_small";
    }
    const std::string tone = ", tone";
    // Whatever stands before the suffix is dropped, since the chip, transform and N of the full
    // key already tell the rows apart. Two such rows for the same three would share a key.
    if (routine.size() > tone.size() && routine.compare(routine.size() - tone.size(), tone.size(), tone) == 0) {
        return "tone";
    }
    const std::string after = " after the window and the transform";
    const auto at = routine.find(after);
    if (at != std::string::npos) {
        // Only the presence of more text after the phrase decides, not its words: "fft_peak after
        // the window and the transform" gives fft_peak_after, and the same with anything added
        // gives fft_peak_after_two_tones.
        return routine.substr(0, at) + (routine.size() > at + after.size() ? "_after_two_tones" : "_after");
    }
    return routine;
}

// The bench's rows, indexed by key. The constructor reads the whole table or throws, and the
// public methods are const, so one object can serve all the regions and documents of a run.
class figures {
public:
    explicit figures(const std::string& table_path) {
        std::ifstream in(table_path);
        if (!in) {
            throw std::runtime_error("cannot read " + table_path);
        }
        for (std::string line; std::getline(in, line);) {
            // Picks out the data rows by how they start, so headings, rules and prose in the table
            // file are passed over.
            if (line.rfind("| ATmega", 0) != 0) {
                continue;
            }
            std::vector<std::string> cells;
            // Dropping the leading bar makes the chip cell 0. Empty cells in the middle are kept
            // as "", so the positions read below do not shift.
            std::istringstream parts(line.substr(1));
            for (std::string cell; std::getline(parts, cell, '|');) {
                cells.push_back(trim(cell));
            }
            // The highest cell read below is 7, so a shorter row has to stop here. Cells beyond
            // that are ignored.
            if (cells.size() < 8) {
                throw std::runtime_error("a row of the bench's table has " + std::to_string(cells.size()) +
                                         " cells: " + line);
            }
            bench_row row;
            row.chip = cells[0] == "ATmega328P" ? "m328" : cells[0] == "ATmega2560" ? "m2560" : cells[0];
            row.mode = cells[1];
            // Unlike number(), std::stol stops at a comma and throws on a cell with no number, so
            // N has to be written plainly, as 1024.
            row.n = std::stol(cells[2]);
            row.part = part_of(cells[3]);
            row.cycles = number(cells[4]);
            const auto open = cells[4].find('(');
            if (open != std::string::npos) {
                // Takes the text between the bracket and the next space. In "12,126 (94.0 cycles a
                // bin)" the bracket is at 7 and the space at 12, so the four characters 94.0 are
                // taken.
                row.bin = cells[4].substr(open + 1, cells[4].find(' ', open) - open - 1);
            }
            row.flash = number(cells[6]);
            row.sram = number(cells[7]);
            // This joined form is what the documents' keys and the table functions below spell
            // out, so a change here has to be made in all of them. A later row with the same key
            // replaces the earlier one.
            rows_[row.chip + "." + row.mode + "." + std::to_string(row.n) + "." + row.part] = row;
        }
        if (rows_.empty()) {
            throw std::runtime_error(table_path + " holds no rows of the bench");
        }
    }

    // The cycles of a row, as a number: "m328.real.256.job".
    long cycles(const std::string& row) const {
        const auto found = rows_.find(row);
        if (found == rows_.end() || found->second.cycles < 0) {
            throw std::runtime_error("the bench has no cycles for " + row);
        }
        return found->second.cycles;
    }

    // The figure of a key, as the documents write it.
    std::string operator()(const std::string& key) const {
        const auto dot = key.rfind('.');
        const auto found = dot == std::string::npos ? rows_.end() : rows_.find(key.substr(0, dot));
        if (found == rows_.end()) {
            throw std::runtime_error("the bench has no row for the figure " + key);
        }
        const bench_row& r = found->second;
        const std::string column = key.substr(dot + 1);
        // Stops a -1 from being printed as a figure, and names the column and key that asked for
        // it.
        auto need = [&](long value) {
            if (value < 0) {
                throw std::runtime_error("the bench's row gives no " + column + " for the figure " + key);
            }
            return value;
        };
        if (column == "cycles") {
            return grouped(need(r.cycles));
        }
        if (column == "ms") {
            // 16000 cycles to the millisecond means a clock of 16 MHz; the same divisor serves
            // both chips.
            return decimal(need(r.cycles), 16000, 2);
        }
        if (column == "ms1") {
            // Rounded from the cycles, not from the two-place figure: 72720 cycles are 4.545 ms,
            // which gives 4.55 in the ms column but 4.5 here, where rounding 4.55 again would give
            // 4.6.
            return decimal(need(r.cycles), 16000, 1);
        }
        if (column == "sample") {
            return decimal(need(r.cycles), r.n, 1);
        }
        if (column == "bin0") {
            // A real transform of N samples has N / 2 + 1 distinct bins, 129 for 256, because the
            // rest mirror them; a complex one has N.
            return decimal(need(r.cycles), r.mode == "real" ? r.n / 2 + 1 : r.n, 0);
        }
        if (column == "bin") {
            if (r.bin.empty()) {
                throw std::runtime_error("the bench's row gives no cycles a bin for the figure " + key);
            }
            return r.bin;
        }
        if (column == "flash") {
            return grouped(need(r.flash));
        }
        if (column == "sram") {
            return grouped(need(r.sram));
        }
        throw std::runtime_error("no column " + column + " in the figure " + key);
    }

    // The lengths the bench ran for a chip and transform.
    std::vector<long> lengths(const std::string& chip, const std::string& mode) const {
        std::vector<long> out;
        for (const auto& [key, row] : rows_) {
            if (row.chip == chip && row.mode == mode && row.part == "tone") {
                out.push_back(row.n);
            }
        }
        // The map orders its keys as text, which puts 1024 before 256, so the lengths need sorting
        // as numbers.
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    std::map<std::string, bench_row> rows_;
};

// Any chip but m328 comes out as the ATmega2560, so a third chip needs a case here.
std::string chip_name(const std::string& chip) { return chip == "m328" ? "ATmega328P" : "ATmega2560"; }

// The tables of the cycles, one row a chip and N.
std::string cycles_table(const figures& f, const std::string& mode) {
    const bool real = mode == "real";
    // The order must follow the headings below: the tone figure fills the first column after N,
    // these parts fill the next ones, and SRAM and tables close the row. Adding a part means
    // adding a heading and a rule cell as well.
    const std::vector<std::string> parts =
        real ? std::vector<std::string>{"fft_real_inverse", "fft_apply_window",  "fft_magnitude", "fft_power",
                                        "fft_log_power",    "fft_octave_levels", "job",           "job_two_tones"}
             : std::vector<std::string>{"fft_forward",      "fft_reorder",   "fft_inverse",
                                        "fft_apply_window", "fft_magnitude", "fft_power",
                                        "fft_log_power",    "job",           "job_two_tones"};
    std::string out = real ? "| Chip | N | `fft_real_forward` | `fft_real_inverse` | `fft_apply_window` | "
                             "`fft_magnitude` | `fft_power` | `fft_log_power` | `fft_octave_levels` | Whole job | "
                             "Whole job, two tones | SRAM | Tables in flash |\n|---|---|---|---|---|---|---|---|---|"
                             "---|---|---|---|\n"
                           : "| Chip | N | `fft_reorder` + `fft_forward` | `fft_forward` | `fft_reorder` | "
                             "`fft_inverse` | `fft_apply_window` | `fft_magnitude` | `fft_power` | `fft_log_power` | "
                             "Whole job | Whole job, two tones | SRAM | Tables in flash |\n|---|---|---|---|---|---|"
                             "---|---|---|---|---|---|---|---|\n";
    for (const std::string chip : {"m328", "m2560"}) {
        for (const long n : f.lengths(chip, mode)) {
            const std::string at = chip + "." + mode + "." + std::to_string(n) + ".";
            // A part the bench lacks at any one length throws from f and ends the whole run, so no
            // table is written with gaps.
            out += "| " + chip_name(chip) + " | " + std::to_string(n) + " | " + f(at + "tone.cycles") + " (" +
                   f(at + "tone.ms") + " ms)";
            for (const std::string& part : parts) {
                out += " | " + f(at + part + ".cycles");
            }
            out += " | " + f(at + "tone.sram") + " bytes | " + f(at + "tables.flash") + " bytes |\n";
        }
    }
    return out;
}

// The flash of every routine and shared part, at N = 256 on the
// ATmega328P.
std::string flash_table(const figures& f) {
    const std::string c = "m328.complex.256.";
    const std::string r = "m328.real.256.";
    // Label and row key, in the order printed. The transform in the key matters where a routine
    // has a row under both, as fft_apply_window does here; the routines of the bins are quoted
    // from the real rows.
    const std::pair<const char*, std::string> rows[] = {
        {"`fft_forward`", c + "fft_forward"},
        {"`fft_inverse`", c + "fft_inverse"},
        {"`fft_reorder`", c + "fft_reorder"},
        {"`fft_real_forward`", r + "fft_real_forward"},
        {"`fft_real_inverse`", r + "fft_real_inverse"},
        {"`fft_apply_window`, complex", c + "fft_apply_window"},
        {"`fft_apply_window`, real", r + "fft_apply_window"},
        {"`fft_magnitude`", r + "fft_magnitude"},
        {"`fft_magnitude`'s roots", r + "roots"},
        {"`fft_power`", r + "fft_power"},
        {"`fft_log_power`", r + "fft_log_power"},
        {"`fft_log_power`'s steps", r + "level_steps"},
        {"`fft_octave_levels`", r + "fft_octave_levels"},
        {"`fft_peak`", r + "fft_peak"},
        {"entry and exit, shared", r + "entry_exit"},
        {"the bit reversal's part of the tables", r + "reversal_part"},
        {"the twiddles' part of the tables", r + "twiddles_part"},
        {"the window's part of the tables", r + "window_part"},
        {"`fft_forward`, FFT_SMALL = 1", c + "fft_forward_small"},
        {"`fft_inverse`, FFT_SMALL = 1", c + "fft_inverse_small"},
        {"`fft_real_forward`, FFT_SMALL = 1", r + "fft_real_forward_small"},
        {"`fft_real_inverse`, FFT_SMALL = 1", r + "fft_real_inverse_small"},
    };
    std::string out = "| Routine | Flash |\n|---|---|\n";
    for (const auto& [name, key] : rows) {
        // The explicit std::string is needed because name is a plain character pointer, and two of
        // those cannot be added.
        out += std::string("| ") + name + " | " + f(key + ".flash") + " bytes |\n";
    }
    return out;
}

// The forward transforms' flash at each N the bench runs, which alone
// depends on N.
std::string transform_flash_table(const figures& f) {
    std::string out;
    for (const auto& [mode, routine] : {std::pair<std::string, std::string>{"complex", "fft_forward"},
                                        std::pair<std::string, std::string>{"real", "fft_real_forward"}}) {
        // The lengths and the flash both come from the ATmega2560's rows, so the other chip's rows
        // have no effect on this table.
        const std::vector<long> lengths = f.lengths("m2560", mode);
        std::string header = "| `" + routine + "`, N |";
        std::string rule = "|---|";
        std::string row = "| Flash |";
        for (const long n : lengths) {
            header += " " + std::to_string(n) + " |";
            rule += "---|";
            row += " " + f("m2560." + mode + "." + std::to_string(n) + "." + routine + ".flash") + " bytes |";
        }
        // The blank line goes between the two tables, where it keeps Markdown from running them
        // together, and not before the first.
        out += (out.empty() ? "" : "\n") + header + "\n" + rule + "\n" + row + "\n";
    }
    return out;
}

// The compact transforms, FFT_SMALL = 1, beside the default ones: each
// transform's cycles and flash, and the whole job's cycles on both inputs
// and their ratio to the default build's, at every N the bench runs.
std::string small_table(const figures& f) {
    std::string out =
        "| Chip | N | Transform | Cycles (default) | Flash (default) | Whole job | On two tones |\n"
        "|---|---|---|---|---|---|---|\n";
    for (const std::string chip : {"m328", "m2560"}) {
        const std::string name = chip == "m328" ? "ATmega328P" : "ATmega2560";
        for (const std::string mode : {"complex", "real"}) {
            const std::string routine = mode == "real" ? "fft_real_forward" : "fft_forward";
            for (const long n : f.lengths(chip, mode)) {
                const std::string at = chip + "." + mode + "." + std::to_string(n) + ".";
                // Gives the compact build's cycles with their ratio to the default build's in
                // brackets. Both names are parts of keys under the same chip, transform and N.
                const auto ratio = [&](const std::string& small, const std::string& fast) {
                    const long s = f.cycles(at + small);
                    const long d = f.cycles(at + fast);
                    // The ratio in hundredths, rounded half up: 110500 against 100000 is (11050000
                    // + 50000) / 100000 = 111, printed as 1.11. The line below adds a zero when
                    // the remainder has one digit, so 105 reads 1.05 and not 1.5.
                    const long hundredths = (s * 100 + d / 2) / d;
                    return f(at + small + ".cycles") + " (" + std::to_string(hundredths / 100) + "." +
                           (hundredths % 100 < 10 ? "0" : "") + std::to_string(hundredths % 100) + "×)";
                };
                out += "| " + name + " | " + std::to_string(n) + " | `" + routine + "`" +
                       (mode == "real" ? "" : " complex") + " | " + f(at + routine + "_small.cycles") + " (" +
                       f(at + routine + ".cycles") + ") | " + f(at + routine + "_small.flash") + " (" +
                       f(at + routine + ".flash") + ") bytes | " + ratio("job_small", "job") + " | " +
                       ratio("job_two_tones_small", "job_two_tones") + " |\n";
            }
        }
    }
    return out;
}

// The cycles a bin of the routines of the bins, after the window and the
// transform of 256 real samples on the ATmega328P.
std::string per_bin_table(const figures& f) {
    std::string out = "| Routine | Half-scale noise | Two tones |\n|---|---|---|\n";
    for (const std::string routine : {"fft_magnitude", "fft_log_power", "fft_octave_levels", "fft_peak"}) {
        const std::string at = "m328.real.256." + routine;
        out += "| `" + routine + "` | " + f(at + "_after.bin") + " cycles | " + f(at + "_after_two_tones.bin") +
               " cycles |\n";
    }
    return out;
}

// Text as wide as the column or wider comes back whole, so a long figure pushes the line out of
// step but loses no digits.
std::string padded_left(const std::string& s, std::size_t width) {
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

std::string padded_right(const std::string& s, std::size_t width) {
    return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}

// fft.inc's contract: every routine alone on the ATmega2560, as comments.
std::string contract_table(const figures& f) {
    std::string out;
    for (const std::string mode : {"complex", "real"}) {
        const bool real = mode == "real";
        out += real ? ";   real (FFT_REAL = 1)\n" : ";   complex (FFT_REAL = 0)\n";
        const std::vector<long> lengths = f.lengths("m2560", mode);
        std::string line = ";   " + padded_right("N", 19);
        for (const long n : lengths) {
            line += padded_left(std::to_string(n), 10);
        }
        out += line + "\n";
        const std::vector<std::string> routines =
            real ? std::vector<std::string>{"fft_real_forward", "fft_apply_window",  "fft_magnitude",    "fft_power",
                                            "fft_log_power",    "fft_octave_levels", "fft_real_inverse", "fft_peak"}
                 : std::vector<std::string>{"fft_reorder",   "fft_forward", "fft_inverse",  "fft_apply_window",
                                            "fft_magnitude", "fft_power",   "fft_log_power"};
        for (const std::string& routine : routines) {
            line = ";   " + padded_right(routine, 19);
            for (const long n : lengths) {
                line += padded_left(f("m2560." + mode + "." + std::to_string(n) + "." + routine + ".cycles"), 10);
            }
            out += line + "\n";
        }
    }
    return out;
}

// Maps the name in a document's marker to its table. Each table ends with a newline, which
// with_figures relies on when it puts the end marker straight after. An unknown name throws before
// the document holding it is written.
std::string region(const figures& f, const std::string& name) {
    if (name == "complex-cycles") {
        return cycles_table(f, "complex");
    }
    if (name == "real-cycles") {
        return cycles_table(f, "real");
    }
    if (name == "flash") {
        return flash_table(f);
    }
    if (name == "transform-flash") {
        return transform_flash_table(f);
    }
    if (name == "per-bin") {
        return per_bin_table(f);
    }
    if (name == "small") {
        return small_table(f);
    }
    if (name == "contract-cycles") {
        return contract_table(f);
    }
    throw std::runtime_error("no region named " + name);
}

// The region a line begins, or "": "<!-- figures NAME -->", or in fft.inc
// "; figures NAME".
std::string region_begun(const std::string& line, bool assembler) {
    const std::string open = assembler ? "; figures " : "<!-- figures ";
    const std::string close = assembler ? "" : " -->";
    // The match is exact from the first character to the last, so an indented marker or one with a
    // trailing space is an ordinary line. Requiring more than the two marker lengths together
    // rules out an empty name, which leaves "" free to mean no region.
    if (line.size() <= open.size() + close.size() || line.compare(0, open.size(), open) != 0 ||
        line.compare(line.size() - close.size(), close.size(), close) != 0) {
        return "";
    }
    const std::string name = line.substr(open.size(), line.size() - open.size() - close.size());
    // Keeps prose from being taken for a marker: a comment such as "; figures of the bench" has
    // spaces in its name part and is passed through as text.
    const bool named = name.find_first_not_of("abcdefghijklmnopqrstuvwxyz-") == std::string::npos;
    return named ? name : "";
}

// The file with the bench's figures in it, and what differed, a line each.
std::string with_figures(const figures& f, const std::string& path, const std::string& text,
                         std::vector<std::string>& differences) {
    const bool assembler = path.size() > 4 && path.compare(path.size() - 4, 4, ".inc") == 0;
    const std::string end = assembler ? "; /figures" : "<!-- /figures -->";
    const std::string marker = "<!-- figure ";
    std::istringstream lines(text);
    std::string out;
    // The current line's number for the messages, moved on by the region loop too. Inside this
    // function it hides the function number().
    std::size_t number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        const std::string name = region_begun(line, assembler);
        if (!name.empty()) {
            const std::size_t first = number;
            std::string quoted;
            std::string inside;
            while (std::getline(lines, inside) && inside != end) {
                ++number;
                quoted += inside + "\n";
            }
            // The loop leaves inside equal to the end marker only if it found one; running out of
            // lines leaves something else there. Without this check an unclosed region would
            // swallow the rest of the document.
            if (inside != end) {
                throw std::runtime_error(path + ":" + std::to_string(first) + ": the region " + name + " has no end, " +
                                         end);
            }
            ++number;
            const std::string wanted = region(f, name);
            // Compared as a whole, blank lines and spacing included, so a region counts as one
            // difference however many of its figures changed.
            if (quoted != wanted) {
                differences.push_back(path + ":" + std::to_string(first) + ": the region " + name +
                                      " is not what the bench gives:\n" + wanted);
            }
            out += line + "\n" + wanted + end + "\n";
            continue;
        }
        // Each figure in the line: the number just before its key.
        std::string made;
        // Marks how far the line has been copied into made. The searches run on the original line,
        // so replacing a figure with a longer or shorter one does not disturb the positions.
        std::size_t from = 0;
        for (std::size_t at = line.find(marker); at != std::string::npos; at = line.find(marker, at + 1)) {
            const std::size_t key_end = line.find(" -->", at);
            std::size_t value_start = at;
            // Walks back from the key over digits, commas and points, but not past the previous
            // key. In "takes 78,423" followed by its key it stops at the space and takes 78,423. A
            // space between number and key leaves nothing to take, which is an error below; a
            // comma touching the number on its left would be taken with it.
            while (value_start > from &&
                   std::string_view("0123456789,.").find(line[value_start - 1]) != std::string_view::npos) {
                --value_start;
            }
            if (key_end == std::string::npos || value_start == at) {
                throw std::runtime_error(path + ":" + std::to_string(number) +
                                         ": a figure's key with no number "
                                         "before it, or no end");
            }
            const std::string quoted = line.substr(value_start, at - value_start);
            const std::string key = line.substr(at + marker.size(), key_end - at - marker.size());
            const std::string wanted = f(key);
            if (quoted != wanted) {
                differences.push_back(path + ":" + std::to_string(number) + ": " + quoted + " is " + wanted +
                                      " by the bench (" + key + ")");
            }
            made += line.substr(from, value_start - from) + wanted + marker + key + " -->";
            // Steps over the four characters of the closing mark, space included.
            from = key_end + 4;
        }
        // Copies what follows the last key, or the whole line when it holds none.
        out += made + line.substr(from) + "\n";
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    // At least one document is required. Wrong usage exits with 2, which sets it apart from the 1
    // given for differences and for errors.
    if (argc < 4 || (std::string(argv[1]) != "check" && std::string(argv[1]) != "update")) {
        std::cerr << "usage: avr-figures check|update TABLE FILE...\n";
        return 2;
    }
    const bool update = std::string(argv[1]) == "update";
    try {
        const figures f(argv[2]);
        std::vector<std::string> differences;
        for (int i = 3; i < argc; ++i) {
            // Binary mode on reading and writing keeps the platform from translating line ends.
            std::ifstream in(argv[i], std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            // Tests the input stream and not text: copying an empty file sets the fail state on
            // text alone, so an empty document is accepted and a file that did not open is
            // reported.
            if (!in) {
                throw std::runtime_error(std::string("cannot read ") + argv[i]);
            }
            // The list is shared by all the documents, so growth since this point tells whether
            // this one differs. Documents that already agree are not rewritten.
            const std::size_t before = differences.size();
            const std::string made = with_figures(f, argv[i], text.str(), differences);
            if (update && differences.size() != before) {
                // Opening truncates the file, so it must come after with_figures has returned: an
                // error in the document's markers or keys then leaves it as it was. Documents
                // earlier in the list may already have been updated by that time.
                std::ofstream out(argv[i], std::ios::binary | std::ios::trunc);
                out << made;
                if (!out) {
                    throw std::runtime_error(std::string("cannot write ") + argv[i]);
                }
            }
        }
        // Printed in both modes, so update also lists what it replaced. An error in any document
        // skips this, and the differences gathered before it are not shown.
        for (const std::string& d : differences) {
            std::cout << d << "\n";
        }
        if (!update && !differences.empty()) {
            std::cout << differences.size()
                      << " quoted figures differ from the bench's: `cmake --build build --target avr-figures-update` "
                         "writes them\n";
            return 1;
        }
    } catch (const std::exception& e) {
        std::cerr << "avr-figures: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
