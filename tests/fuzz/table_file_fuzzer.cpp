// libFuzzer target: the reader of the three table files, and what q15-fft
// does with the tables it accepts, on arbitrary bytes cut into bitrev.txt,
// sincos.txt and windows.txt at their first two NUL bytes. Whatever the bytes,
// the reader must accept or refuse them with a reason, and tables it accepts
// must carry the host model's transforms through without undefined
// behaviour (under the sanitizers) or a failed precondition.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "q15_fft.hpp"
#include "tables/table_reader.hpp"

namespace {

using fft_tables::q15::complex16;

void check(bool holds, const char* what) {
    if (!holds) {
        std::fprintf(stderr, "table file fuzzer: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t first = input.find('\0');
    const std::size_t second = first == std::string_view::npos ? first : input.find('\0', first + 1);
    const std::string_view texts[3] = {
        input.substr(0, first),
        first == std::string_view::npos ? std::string_view() : input.substr(first + 1, second - first - 1),
        second == std::string_view::npos ? std::string_view() : input.substr(second + 1)};
    fft_tables::table_file_reading files[3];
    for (int f = 0; f < 3; ++f) {
        files[f] = fft_tables::read_table_file(texts[f], fft_tables::table_file_formats[f]);
        check(files[f].error.empty() != files[f].tables.empty(), "a reading without tables gives no reason");
        if (!files[f].error.empty()) {
            return 0;
        }
    }
    const std::int32_t n = files[0].n;
    if (files[1].n != n || files[2].n != n) {
        return 0;
    }
    // As q15-fft: a tone at bin 1, complex with the Hanning window, and real
    // with the Blackman window.
    const std::vector<std::int32_t>& bit_reversal = files[0].tables[0].numbers;
    const std::vector<std::int16_t> sine = fft_tables::words_of(files[1].tables[0], 0, 2);
    const std::vector<std::int16_t> cosine = fft_tables::words_of(files[1].tables[0], 1, 2);
    check(bit_reversal.size() == static_cast<std::size_t>(n) && sine.size() == static_cast<std::size_t>(n / 2),
          "accepted tables of the wrong length");
    const fft_tables::q15::tables t{bit_reversal.data(), sine.data(), cosine.data(), static_cast<std::size_t>(n)};
    const auto count = static_cast<std::size_t>(n);
    std::vector<complex16> x(count);
    std::vector<std::int16_t> real(count);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t m = i % count;
        const std::int16_t c = m < count / 2 ? cosine[m] : static_cast<std::int16_t>(-cosine[m - count / 2]);
        x[i] = {static_cast<std::int16_t>(c / 2), 0};
        real[i] = static_cast<std::int16_t>(c / 2);
    }
    const std::vector<std::int16_t> hanning = fft_tables::words_of(files[2].tables[0]);
    const std::vector<std::int16_t> blackman = fft_tables::words_of(files[2].tables[2]);
    fft_tables::q15::apply_window(x.data(), hanning.data(), count);
    fft_tables::q15::reorder(x.data(), count, t);
    fft_tables::q15::forward(x.data(), count, t);
    if (n >= 4) {
        fft_tables::q15::apply_window(real.data(), blackman.data(), count);
        std::vector<complex16> bins(count / 2 + 1);
        fft_tables::q15::real_forward(real.data(), t, bins.data());
    }
    return 0;
}
