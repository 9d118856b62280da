// The translation of fft.inc from avra's dialect to GNU as's, construct by
// construct: what each becomes, and what it refuses, with the line. That
// the whole library then assembles to the same bytes is the AVR tests' part.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "avra_to_gnu_as.hpp"

namespace fft_tables::avr {
namespace {

struct translated_case {
    const char* name;
    const char* source;
    std::vector<std::string> expected;  // each found in the translation
    int tables_per_n = 0;
    std::vector<std::string> absent = {};  // none found in it
};

void PrintTo(const translated_case& c, std::ostream* out) { *out << c.name; }

class Translation : public testing::TestWithParam<translated_case> {};

TEST_P(Translation, WritesTheGnuAsForm) {
    const translated_case& c = GetParam();
    translation_options options;
    options.tables_per_n = c.tables_per_n;
    const std::string out = to_gnu_as(c.source, "fft.inc", options);
    for (const std::string& line : c.expected) {
        EXPECT_NE(out.find(line), std::string::npos) << "no " << line << " in:\n" << out;
    }
    for (const std::string& line : c.absent) {
        EXPECT_EQ(out.find(line), std::string::npos) << line << " in:\n" << out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Constructs, Translation,
    testing::Values(
        translated_case{"RegisterNamedByDef", ".def acc = r4\n        mov     acc, r0\n", {"        mov     r4, r0\n"}},
        // avra's 2 * label is the byte address GNU as has for the label.
        translated_case{"CodeLabelTwiceIsItsByteAddress",
                        "x:\n        ldi     ZL, low(2 * x + 4)\n        ldi     ZH, high(2 * (x + 8))\n",
                        {"lo8((x+4))", "hi8((x+(2*8)))"}},
        translated_case{"CodeLabelTimesABinaryTwo", "x:\n        ldi     ZL, low(0b10 * x)\n", {"lo8((x))"}},
        translated_case{
            "DifferenceOfCodeLabelsCountsWords", "a:\nb:\n.if b - a != 0\n.endif\n", {".if     ((((b-a)/2))!=0)"}},
        translated_case{"NegatedCodeLabelKeepsTheFormLo8Takes",
                        "t:\n        subi    ZL, low(-(2 * t - 4 * 64))\n",
                        {"lo8(-(t-(4*64)))"}},
        translated_case{
            "DataLabelIsAByteAddressInBoth",
            ".dseg\nbuf:    .byte 4\n.cseg\n        ldi     r20, low(buf + 1)\n        subi    YL, low(-buf)\n",
            {".section .bss,\"aw\",@nobits", ".skip   4", "        .text", "lo8((buf+1))", "lo8(-(buf))"}},
        // GNU as binds & tighter than +, and < as loosely as +.
        translated_case{"EveryOperationInParentheses",
                        ".equ A = 1 + 2 & 3\n.if A < 2 + 1 || A == 3\n.endif\n",
                        {".equ    A, ((1+2)&3)", ".if     ((A<(2+1))||(A==3))"}},
        translated_case{"MacroParametersAndLocalLabels",
                        ".macro m\nloop:\n        ldd     r0, @0 + @1 + 1\n        rjmp    loop\n.endmacro\n"
                        "        m       Y, 2 * 3\n",
                        {"        .macro m p0, p1\n", "loop\\@:", "ldd     r0, \\p0+(\\p1+1)", "rjmp    loop\\@",
                         "        .endm", "        m       Y,(2*3)"}},
        translated_case{"PointersAndDisplacements",
                        "        ld      r16, X+\n        st      -Y, r17\n        ldd     r18, Z + 3\n"
                        "        lpm     r19, Z\n",
                        {"ld      r16, X+", "st      -Y, r17", "ldd     r18, Z+3", "lpm     r19, Z"}},
        translated_case{
            "DefinedNamesAskThePreprocessor",
            ".ifdef EIND\n.if 1\n.else\n.endif\n.else\n.endif\n.ifndef FFT_N\n.error \"no N\"\n.endif\n",
            {"#ifdef EIND\n", "        .if     1\n        .else\n        .endif\n#else\n", "#ifndef FFT_N\n",
             // The preprocessor's error, directly in its group: the build stops
             // there, before GNU as would go on to other errors.
             "#error \"no N\"\n#endif"}},
        // A setting fft.inc defines where the build has not: the
        // preprocessor's name, which the build gives with -D.
        translated_case{"SettingsAreAskedOfWhereTheFileDefinesThem",
                        ".ifndef FFT_REAL\n.equ FFT_REAL = 0\n.endif\n",
                        {"#ifndef FFT_REAL\n", "        .equ    FFT_REAL, 0\n"}},
        // A line that becomes more than one, and the preprocessor's groups,
        // whose skipped lines it counts: a marker names the next line of
        // fft.inc, so that GNU as's errors do.
        translated_case{"LineMarkersWhereTheLinesDrift",
                        "fft_x:\n        nop\n.ifdef EIND\n        nop\n.endif\n        nop\n",
                        {"\nfft_x:\n#line 2 \"fft.inc\"\n        nop\n#ifdef EIND\n#line 4 \"fft.inc\"\n        nop\n"
                         "#endif\n#line 6 \"fft.inc\"\n        nop\n"}},
        translated_case{"OnlyTheLibrarysNamesAreGlobal",
                        "fft_forward:\n        rcall   inner\ninner:\n        ret\n.dseg\nfft_buffer: .byte 2\n",
                        {"        .global fft_forward\n        .type   fft_forward, @function\nfft_forward:\n",
                         "\ninner:\n", "        .global fft_buffer\n        .type   fft_buffer, @object\n"}},
        translated_case{"ByteFunctions",
                        "        ldi     r20, byte3(100000)\n        ldi     r21, byte4(100000)\n",
                        {"hlo8(100000)", "hhi8(100000)"}},
        translated_case{"CommentsBecomeTheCompilersOwn",
                        "; a */ b\n        nop             ; why\n",
                        {"/* a * / b */", "        nop /* why */"}},
        translated_case{"TablesFromTheIncludePath", "t:\n.include \"bitrev.txt\"\n", {"#include \"bitrev.txt\""}},
        translated_case{"TablesFromTheFolderOfTheirN",
                        "t:\n.include \"bitrev.txt\"\n",
                        // FFT_N's folder by its value, whatever its form: (128) and 0x80 are 128.
                        {"#define FFT_TABLE(file) FFT_TABLE_AT(FFT_TABLE_N, file)",
                         "#ifdef FFT_N\n#if FFT_N == 2\n#define FFT_TABLE_N 2\n#elif FFT_N == 4\n",
                         "#elif FFT_N == 4096\n#define FFT_TABLE_N 4096\n#endif\n",
                         "#if !defined(FFT_TABLE_N) || !__has_include(FFT_TABLE(bitrev.txt))\n#error \"this library "
                         "holds tables for FFT_N = 2, 4, 8 ... 4096, the powers of two",
                         "#if __has_include(FFT_TABLE(bitrev.txt))\n#include FFT_TABLE(bitrev.txt)\n#endif"},
                        4096},
        // A part of an included table begins a section of its own, with its
        // label, where the file's items reach its offset (given from
        // another part too); the label after the include is the table's end.
        translated_case{"TableParts",
                        "t:\n.include \"sincos.txt\"\nt_end:\n.equ half = t + N / 2\n        table_part half\n"
                        ".equ rest = half + 1\n        table_part rest\n",
                        {"        .if     fft_table_bytes == 2*(((N/2))+0)\n        .section "
                         ".progmem.gcc_fft.half,\"a\",@progbits\nhalf:\n",
                         "fft_table_bytes == 2*(((N/2))+(1)+0)\n        .section .progmem.gcc_fft.rest",
                         "#include \"sincos.txt\"\n        fft_table_part\n        .purgem fft_table_part\n"
                         "        .set    fft_table_bytes_t, fft_table_bytes",
                         "        .set    t_end, t+fft_table_bytes_t"},
                        0,
                        {".equ    half", ".equ    rest"}},
        // A program's -D flags reach fft.S too: the library's own words are
        // undefined after the device's header, which defines the device's.
        translated_case{"OnlyTheSettingsAndTheDevicesNamesAreMacros",
                        ".equ FORWARD = 1\n        ldi     r16, FORWARD\n        out     SREG, r16\n"
                        ".ifdef FFT_N\n.endif\n",
                        {"#include <avr/io.h>\n/* Only", "#undef FORWARD\n", "#undef ldi\n", "#undef r16\n",
                         "#undef equ\n", "#undef out\n"},
                        0,
                        {"#undef SREG\n", "#undef FFT_N\n"}},
        translated_case{"WordsOfCode", "        .dw     1, 0x20, 0b11\n", {"        .word   1, 0x20, 0b11"}},
        translated_case{"BytesOfCode", "        .db     1, 0x20\n", {"        .byte   1, 0x20"}},
        // Each routine and table in a section of its own, so that a linker
        // drops what nothing calls; the tables where avr-gcc keeps the first
        // 64 KiB of flash.
        translated_case{"SectionsOfCodeAndOfTables",
                        "        code_section fft_x\nfft_x:\n        ret\n        table_section t\nt:\n        .dw 1\n",
                        {"        .section .text.fft.fft_x,\"ax\",@progbits\n",
                         "        .section .progmem.gcc_fft.t,\"a\",@progbits\n"}},
        // The chip's facts from the compiler's own macros, whatever
        // registers the device's header names.
        translated_case{"ChipFactsFromTheCompiler",
                        "        nop\n",
                        {"#ifdef __AVR_3_BYTE_PC__\n#define FFT_PC_BYTES 3\n#else\n#define FFT_PC_BYTES 2\n#endif\n",
                         "#ifndef __AVR_HAVE_MUL__\n#error \"this chip has no hardware multiplier"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct refused_case {
    const char* name;
    const char* source;
    const char* message;  // the start of what the translation says
};

void PrintTo(const refused_case& c, std::ostream* out) { *out << c.name; }

class Refusal : public testing::TestWithParam<refused_case> {};

TEST_P(Refusal, NamesTheLineAndTheReason) {
    const refused_case& c = GetParam();
    try {
        const std::string out = to_gnu_as(c.source, "fft.inc");
        ADD_FAILURE() << "translated:\n" << out;
    } catch (const translation_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Constructs, Refusal,
    testing::Values(
        refused_case{"DollarHexadecimal", "        ldi     r16, $ff\n", "fft.inc:1: $ (a hexadecimal number"},
        // 010 is ten to avra and eight to GNU as.
        refused_case{"LeadingZero", "        nop\n        ldi     r16, 010\n", "fft.inc:2: the number 010"},
        refused_case{"WordAddress", "x:\n        ldi     r30, low(x)\n", "fft.inc:2: a code label's word address"},
        refused_case{"TableWithoutALabel", "        nop\n.include \"bitrev.txt\"\n",
                     "fft.inc:2: .include of a table without a label just before it"},
        refused_case{"TablePartNotALabelPlusAnOffset",
                     "t:\n.include \"bitrev.txt\"\n.equ p = 2 * t\n        table_part p\n",
                     "fft.inc:2: the table part p, which is not a table's label plus an offset"},
        refused_case{"CodeLabelTimesAName", "x:\n.equ A = x * N\n", "fft.inc:2: a code label under *"},
        refused_case{"ValueOfAComparison", ".equ T = (1 < 2) * 3\n", "fft.inc:1: the value of <"},
        refused_case{"UnknownDirective", ".org 0\n", "fft.inc:1: the directive .org"},
        refused_case{"UnknownInstruction", "        foo     r1\n", "fft.inc:1: the instruction or macro foo"},
        refused_case{"UnknownFunction", "        ldi     r16, lwrd(5)\n", "fft.inc:1: the function lwrd()"},
        refused_case{"BranchToAnExpression", "x:\n        rjmp    x + 1\n", "fft.inc:2: rjmp to x + 1"},
        refused_case{"ReservedBytesInCode", "        .byte   2\n", "fft.inc:1: .byte outside .dseg"},
        refused_case{"OddBytesOfCode", "        .db     1, 2, 3\n", "fft.inc:1: .db with an odd number of bytes"},
        refused_case{"DefOfANonRegister", ".def a = 5\n", "fft.inc:1: .def a = 5"},
        refused_case{"MacroInAMacro", ".macro a\n.macro b\n.endmacro\n", "fft.inc:2: a macro defined inside"},
        refused_case{"MacroNotEnded", ".macro a\n        nop\n", "fft.inc:2: a macro is not ended"},
        refused_case{"IfNotEnded", ".if 1\n        nop\n", "fft.inc:2: an .if is not ended"},
        refused_case{"ElseWithoutIf", "        nop\n.else\n", "fft.inc:2: .else without .if"},
        refused_case{"UnclosedParenthesis", ".equ A = (1 + 2\n", "fft.inc:1: a parenthesis is not closed"},
        refused_case{"SectionWithoutAName", "        code_section\n", "fft.inc:1: code_section without a name"},
        refused_case{"SectionInData", ".dseg\n        table_section t\n", "fft.inc:2: table_section outside the code"},
        // avra's .ifdef sees the file's own .equ; the preprocessor's
        // #ifdef, which it becomes, would not, and drop the nop.
        refused_case{"IfdefOfANameTheFileDefines", ".equ FOO = 1\n.ifdef FOO\n        nop\n.endif\n",
                     "fft.inc:2: .ifdef FOO, a name this file defines"},
        refused_case{"IfndefOfALabel", "x:\n.ifndef x\n.endif\n", "fft.inc:2: .ifndef x, a name this file defines"},
        // avra stops at a missing argument; GNU as would take it as 0.
        refused_case{"MacroCalledWithTooFewArguments",
                     ".macro m\n        ldi     r16, @0 + @1\n.endmacro\n        m       1\n",
                     "fft.inc:4: the macro m takes 2 arguments, not 1"},
        refused_case{"MacroCalledWithTooManyArguments",
                     ".macro m\n        ldi     r16, @0\n.endmacro\n        m       1, 2\n",
                     "fft.inc:4: the macro m takes 1 argument, not 2"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fft_tables::avr
