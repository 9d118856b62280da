/*
 * Checks how a command-line argument is read as a decimal number and how a whole argument list is
 * then accepted or refused. The first tests call the reader alone, on a table of short texts and
 * on strings built around its length limit. The later ones build an argv and call the validator,
 * comparing its size, status and message with hand-written cases, with the powers of two, and with
 * a second implementation run over the shared seeds.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "driver/arguments.hpp"
#include "support/argument_cases.hpp"
#include "support/argument_reference.hpp"
#include "support/argument_seeds.hpp"
#include "support/messages.hpp"

namespace fft_tables {
namespace {

// One text and the number it must read as, where an empty value means that no number is found.
// That differs from zero: "0x10" must give 0, but "abc" must give nothing. The name becomes part
// of the test's name, so it has to be unique within the table and use only letters, digits and
// underscores.
struct reading {
    const char* name;
    std::string text;
    std::optional<std::int32_t> value;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the type
// it prints. Without it, a failure would show the parameter as raw bytes.
void PrintTo(const reading& c, std::ostream* out) { *out << c.name; }

class ReadDecimal : public testing::TestWithParam<reading> {};

TEST_P(ReadDecimal, ReadsAsPercentD) { EXPECT_EQ(read_decimal(GetParam().text.c_str()), GetParam().value); }

// Adjacent literals keep a hex escape from taking the digit after it.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadDecimal,
    testing::Values(
        reading{"plain", "64", 64}, reading{"leading_blank", " 64", 64}, reading{"plus", "+64", 64},
        reading{"minus", "-8", -8}, reading{"trailing_letters", "64xyz", 64}, reading{"decimal_point", "16.0", 16},
        reading{"exponent", "1e3", 1}, reading{"hexadecimal_prefix", "0x10", 0},
        reading{"every_white_space", " \t\n\v\f\r256", 256}, reading{"leading_zeros", "000000000000000000000016", 16},
        reading{"empty", "", std::nullopt}, reading{"blanks_only", "   ", std::nullopt},
        reading{"lone_minus", "-", std::nullopt}, reading{"lone_plus", "+", std::nullopt},
        reading{"letters", "abc", std::nullopt}, reading{"two_signs", "+-8", std::nullopt},
        reading{"blank_after_sign", "- 8", std::nullopt},
        // Not skipped: "%d" skips exactly six white-space characters.
        reading{"non_breaking_space", "\xa0" "8", std::nullopt}, reading{"file_separator", "\x1c" "8", std::nullopt},
        // The low 32 bits of the unsigned 64-bit value, as two's complement.
        reading{"two_to_32_plus_16", "4294967312", 16}, reading{"two_to_31", "2147483648", INT32_MIN},
        reading{"int32_max", "2147483647", INT32_MAX}, reading{"two_to_32_minus_1", "4294967295", -1},
        reading{"minus_two_to_31", "-2147483648", INT32_MIN}, reading{"minus_two_to_32_plus_16", "-4294967312", -16},
        reading{"minus_two_to_31_plus_1", "-2147483649", INT32_MAX},
        reading{"two_to_64_minus_1", "18446744073709551615", -1},
        reading{"minus_two_to_64_minus_1", "-18446744073709551615", 1},
        // Reaching 2^64 reads as -1, or 0 after a minus sign.
        reading{"two_to_64", "18446744073709551616", -1}, reading{"ten_to_20", "99999999999999999999", -1},
        reading{"minus_two_to_64", "-18446744073709551616", 0}, reading{"plus_two_to_64", "+18446744073709551616", -1}),
    [](const auto& info) { return std::string(info.param.name); });
// clang-format on

// At most 32767 characters, sign and digits together, are looked at after the
// white space; what follows is ignored.
TEST(ReadDecimalLimit, ExaminesAtMost32767CharactersAfterWhiteSpace) {
    // Two characters short of the limit, so each case below decides with its last few characters
    // which digits still count.
    const std::string zeros_32765(32765, '0');
    EXPECT_EQ(read_decimal((zeros_32765 + "16").c_str()), 16) << "32767 digits are all read";
    EXPECT_EQ(read_decimal((zeros_32765 + "168").c_str()), 16) << "the 32768th digit is not";
    // The sign, 32765 zeros and the 1 make 32767 characters, so the 6 is dropped.
    EXPECT_EQ(read_decimal(("+" + zeros_32765 + "16").c_str()), 1) << "the sign counts";
    EXPECT_EQ(read_decimal(("-" + zeros_32765 + "8").c_str()), -8);
    EXPECT_EQ(read_decimal((std::string(40000, ' ') + zeros_32765 + "16").c_str()), 16) << "white space does not count";
    // The zeros use up the whole limit, so the 16 after them is never reached.
    EXPECT_EQ(read_decimal((std::string(32767, '0') + "16").c_str()), 0);
    EXPECT_EQ(read_decimal(("1" + std::string(32766, '0')).c_str()), -1) << "overflow within the limit";
}

class ValidateArguments : public testing::TestWithParam<support::argument_case> {};

TEST_P(ValidateArguments, StatusMessageAndBitCount) {
    const auto& c = GetParam();
    // The array only borrows the strings' characters, so the case must outlive the call.
    std::vector<const char*> argv{"fft-tables"};
    for (const auto& a : c.arguments) {
        argv.push_back(a.c_str());
    }
    // The closing null is left out of the count passed below: with one argument the vector holds
    // three pointers and argc is 2.
    argv.push_back(nullptr);
    const validation v = validate_arguments(static_cast<int>(argv.size() - 1), argv.data());
    if (c.status == 0) {
        // An assertion that ends the test here, because the next lines dereference the optional.
        ASSERT_TRUE(v.size.has_value());
        EXPECT_EQ(v.size->bits, c.bits);
        EXPECT_EQ(v.size->n, std::int32_t{1} << c.bits);
    } else {
        ASSERT_FALSE(v.size.has_value());
        EXPECT_EQ(v.result.status, c.status);
        // Compares the characters, not the pointers.
        EXPECT_STREQ(v.result.message, c.message);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ValidateArguments, testing::ValuesIn(support::argument_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ValidateArgumentsPowers, EveryPowerOfTwoInRangeIsAccepted) {
    // Runs from N = 2 up to N = 1048576, both ends included.
    for (int bits = 1; bits <= 20; ++bits) {
        const std::string text = std::to_string(1 << bits);
        const char* argv[] = {"fft-tables", text.c_str(), nullptr};
        const validation v = validate_arguments(2, argv);
        ASSERT_TRUE(v.size.has_value()) << text;
        EXPECT_EQ(v.size->bits, bits);
    }
}

// The reader against an independent reading that does its arithmetic on
// decimal strings; the fuzzer makes the same comparison on arbitrary input.
TEST(ValidateArgumentsReference, AgreesOnEveryEdgeCase) {
    for (const std::string& argument : support::argument_seeds()) {
        const char* argv[] = {"fft-tables", argument.c_str(), nullptr};
        const validation v = validate_arguments(2, argv);
        const support::reference_outcome expected = support::reference_validation(argument);
        // Shortens only what a failure prints, since some seeds may be very long; the comparison
        // itself uses the full argument.
        const std::string shown = argument.size() > 40 ? argument.substr(0, 40) + "..." : argument;
        if (expected.status == 0) {
            ASSERT_TRUE(v.size.has_value()) << shown;
            EXPECT_EQ(v.size->bits, expected.bits) << shown;
        } else {
            ASSERT_FALSE(v.size.has_value()) << shown;
            EXPECT_EQ(v.result.status, expected.status) << shown;
            EXPECT_EQ(v.result.message, expected.message) << shown;
        }
    }
}

}  // namespace
}  // namespace fft_tables
