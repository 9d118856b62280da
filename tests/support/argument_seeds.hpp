// Arguments at the edges of the reading rules: white space, signs, prefixes,
// the wrap-arounds at 2^32 and 2^64, the 32767-character examination limit and
// bytes above 127. The unit tests check them against the reference reading,
// and they seed the fuzzer's corpus.
#pragma once

#include <string>
#include <vector>

namespace fft_tables::support {

inline std::vector<std::string> argument_seeds() {
    // Adjacent literals keep a hex escape from taking the digit after it.
    // clang-format off
    std::vector<std::string> seeds{
        "", " ", "\t\n\v\f\r64", "\t\n\v\f\r", "+", "-", "+-8", "- 8", "+64", "-64", "64", "64xyz", "16.0",
        "1e3", "0x10", "abc", "0", "1", "2", "3", "12", "1000", "1048575", "1048576", "1048577", "2097152",
        "2147483647", "2147483648", "-2147483648", "-2147483649", "4294967295", "4294967296", "4294967312",
        "-4294967312", "-4294967294", "18446744073709551615", "18446744073709551616", "-18446744073709551615",
        "-18446744073709551616", "+18446744073709551616", "18446744073709551632", "99999999999999999999",
        "100000000000000000000", "\xff" "8", "8\xff", "\x80", "\xa0" "8", "\xc2\xa0" "8", "\x1c" "8",
        "\xe9" "16", "16\xe9\x80",
    };
    // clang-format on
    for (const std::size_t length : {32766, 32767, 32768}) {
        seeds.push_back(std::string(length - 2, '0') + "16");
        seeds.push_back("+" + std::string(length - 3, '0') + "16");
        seeds.push_back("-" + std::string(length - 2, '0') + "8");
        seeds.push_back("1" + std::string(length - 1, '0'));
        seeds.push_back(std::string(length, ' ') + "16");
    }
    return seeds;
}

}  // namespace fft_tables::support
