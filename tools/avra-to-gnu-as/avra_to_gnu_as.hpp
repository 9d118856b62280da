// avra_to_gnu_as: fft.inc, written for the avra assembler, made into the
// same program for GNU as, the assembler of avr-gcc, so that C, C++ and
// Arduino builds assemble the very code and tables that avra does.
//
// The translation knows the constructs fft.inc uses and refuses every other
// with the file, the line and the reason; it never guesses. The dialects
// differ in these ways, and each is translated by a rule:
//   - A code label is a word address in avra and a byte address in GNU as:
//     an expression must take a code label twice (2 * label, a byte
//     address), or take the difference of two (a count of words).
//   - GNU as binds & | ^ tighter than + -, and comparisons as loosely as
//     + -: every operation is put in parentheses. A true comparison is 1 in
//     avra and -1 in GNU as: comparisons are only taken as conditions.
//   - Labels inside a macro are local to each of its expansions in avra;
//     GNU as is given \@ for them.
//   - .def names a register: the register is written in its place.
//   - .ifdef and .ifndef ask of settings (FFT_N) and device names (EIND),
//     which avr-gcc builds give as macros of the C preprocessor: they
//     become #ifdef and #ifndef, and .include becomes #include. A name the
//     file defines itself is a symbol the preprocessor never sees: asked
//     of, it is refused, but for the settings fft.inc defines where the
//     build has not.
//   - A macro called with other than the arguments it takes is refused:
//     avra stops at a missing one, GNU as would take it as 0.
//   - Where the translation's lines drift from the source's, a line marker
//     names the source's next line, so that GNU as's errors point at it.
//   - A program's -D flags reach fft.S too, and the preprocessor would
//     replace any name of the library's they hit (-DSIGNED, -DX, -Dword):
//     after the device's header, the translation undefines every name its
//     assembler lines hold but the settings and the device's names it
//     takes and never defines (SREG, RAMEND, ZL), the header's macros.
//   - low, high, byte1 .. byte4 become lo8, hi8, hlo8, hhi8.
//   - code_section and table_section, empty macros for avra, begin a
//     section; table_part NAME, where NAME is an .equ of a table's label
//     plus an offset in words, begins one where the table's items reach
//     that offset, with NAME its label: the .dw and .db of an included
//     table count its bytes. A label right after an include is the
//     table's end, as many bytes past its label as the file holds.
// Labels that begin with fft_ outside a macro are global; every other name
// stays local to the object.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace fft_tables::avr {

struct translation_options {
    // Where not 0, the tables come from tables/<FFT_N>/ beside the
    // translation, as the Arduino library holds them for every power of two
    // from 2 to this N, rather than from the include path; an N without a
    // folder stops the build with that range.
    int tables_per_n = 0;
};

// What the translation refuses: "file:line: reason".
class translation_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The GNU as source for `source`, which was read from `file_name`.
std::string to_gnu_as(std::string_view source, const std::string& file_name, const translation_options& options = {});

}  // namespace fft_tables::avr
