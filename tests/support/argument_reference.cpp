/*
 * Reads an argument as optional white space, one optional sign and a run of digits, reduces the
 * number to its low 32 bits, and matches those against the powers of two from 2^1 to 2^20. The
 * string helpers build on each other: remainder subtracts repeatedly, and the powers come from
 * doubling by add. They rely on operands without leading zeros, which is why results go through
 * normalized.
 */
#include "support/argument_reference.hpp"

#include <string>

#include "support/messages.hpp"

namespace fft_tables::support {

namespace {

// Decimal strings without leading zeros ("0" for zero).
std::string normalized(const std::string& digits) {
    const auto first = digits.find_first_not_of('0');
    return first == std::string::npos ? "0" : digits.substr(first);
}

// With no leading zeros the longer string is the larger number, and at equal length character
// order is numeric order. "07" would wrongly rank above "5".
bool less(const std::string& a, const std::string& b) { return a.size() != b.size() ? a.size() < b.size() : a < b; }

std::string add(const std::string& a, const std::string& b) {
    std::string sum;
    int carry = 0;
    // The carry keeps the loop going past both operands, so 5 + 5 gives "10".
    for (std::size_t i = 0; i < a.size() || i < b.size() || carry; ++i) {
        const int da = i < a.size() ? a[a.size() - 1 - i] - '0' : 0;
        const int db = i < b.size() ? b[b.size() - 1 - i] - '0' : 0;
        const int d = da + db + carry;
        sum.insert(sum.begin(), static_cast<char>('0' + d % 10));
        carry = d / 10;
    }
    return normalized(sum);
}

// a - b for a >= b.
std::string subtract(const std::string& a, const std::string& b) {
    std::string difference = a;
    int borrow = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::size_t at = a.size() - 1 - i;
        // A negative digit takes ten from the next place: 100 - 1 gives 9, 9, 0 from the right, so
        // "099", normalized to "99".
        int d = a[at] - '0' - borrow - (i < b.size() ? b[b.size() - 1 - i] - '0' : 0);
        borrow = d < 0;
        difference[at] = static_cast<char>('0' + (d < 0 ? d + 10 : d));
    }
    return normalized(difference);
}

std::string power_of_two(int exponent) {
    std::string value = "1";
    for (int i = 0; i < exponent; ++i) {
        value = add(value, value);
    }
    return value;
}

// a mod m, by schoolbook long division.
std::string remainder(const std::string& a, const std::string& m) {
    std::string r = "0";
    for (const char digit : a) {
        r = normalized(r + digit);
        // r stays below m between digits, so appending one needs at most nine subtractions.
        while (!less(r, m)) {
            r = subtract(r, m);
        }
    }
    return r;
}

bool is_white_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

reference_outcome reference_validation(const std::string& argument) {
    std::size_t at = 0;
    while (at < argument.size() && is_white_space(argument[at])) {
        ++at;
    }
    const std::size_t start = at;
    bool negative = false;
    if (at < argument.size() && (argument[at] == '+' || argument[at] == '-')) {
        negative = argument[at] == '-';
        ++at;
    }
    std::string digits;
    // The count starts at the sign, so a signed argument has at most 32766 digits examined.
    while (at < argument.size() && at - start < 32767 && argument[at] >= '0' && argument[at] <= '9') {
        digits += argument[at++];
    }
    if (digits.empty()) {
        return {2, invalid_message, 0};
    }
    const std::string two_to_32 = power_of_two(32);
    std::string low;  // the low 32 bits, as an unsigned number
    const std::string value = normalized(digits);
    // From 2^64 up the value saturates instead of wrapping. Both results, 0 and 2^32 - 1, then
    // fail the range check.
    if (!less(value, power_of_two(64))) {
        low = negative ? "0" : subtract(two_to_32, "1");
    } else {
        low = remainder(value, two_to_32);
        // Negation modulo 2^32: -4294967294 becomes 2, a valid N. Zero is left out because 2^32 -
        // 0 would not fit in 32 bits.
        if (negative && low != "0") {
            low = subtract(two_to_32, low);
        }
    }
    // As two's complement: from 2^31 up the number is negative.
    const bool below_zero = !less(low, power_of_two(31));
    // Range comes before the power test, so 1048577 gets the range message and 1000 the power
    // message.
    if (below_zero || less(low, "2") || less(power_of_two(20), low)) {
        return {3, range_message, 0};
    }
    for (int bits = 1; bits <= 20; ++bits) {
        if (low == power_of_two(bits)) {
            return {0, "", bits};
        }
    }
    return {3, power_message, 0};
}

}  // namespace fft_tables::support
