// libFuzzer target: q15-fft's reading of the three table files, on arbitrary
// bytes cut into bitrev.txt, sincos.txt and windows.txt at their first two
// NUL bytes. Whatever the files hold, q15-fft must end with status 0, 1 (a
// tone the files' N has no bin for) or 3 (not a table file of fft-tables),
// and, under the sanitizers, without undefined behaviour.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int q15_fft_main(int argc, char** argv);  // q15_fft.cpp's main, renamed

namespace {

void write(const char* name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", name);
        std::abort();
    }
}

}  // namespace

// In a scratch directory of its own, with the bins q15-fft prints thrown
// away.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char directory[] = "/tmp/q15-fft-fuzz-XXXXXX";
    if (mkdtemp(directory) == nullptr || chdir(directory) != 0 || std::freopen("/dev/null", "w", stdout) == nullptr) {
        std::perror("q15-fft fuzzer");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t first = input.find('\0');
    const std::size_t second = first == std::string::npos ? first : input.find('\0', first + 1);
    write("bitrev.txt", input.substr(0, first));
    write("sincos.txt", first == std::string::npos ? "" : input.substr(first + 1, second - first - 1));
    write("windows.txt", second == std::string::npos ? "" : input.substr(second + 1));
    const char* const runs[][4] = {{"q15-fft", "hanning", "1", nullptr}, {"q15-fft", "real", "blackman", "3"}};
    for (const auto& run : runs) {
        char* argv[5] = {};
        int argc = 0;
        for (const char* argument : run) {
            if (argument != nullptr) {
                argv[argc++] = const_cast<char*>(argument);
            }
        }
        const int status = q15_fft_main(argc, argv);
        if (status != 0 && status != 1 && status != 3) {
            std::fprintf(stderr, "q15-fft %s %s: status %d\n", argv[1], argv[2], status);
            std::abort();
        }
    }
    return 0;
}
