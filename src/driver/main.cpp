#include <cstdio>

#include "driver/run.hpp"

#ifdef _WIN32
#include <string>
#include <vector>

// The command line as typed, in UTF-16. The narrow argv would be the ANSI code
// page's "best fit" of it, which turns a full-width digit into a digit and an
// ideographic space into a space: characters nobody typed. Every character
// outside ASCII (each UTF-16 unit of it) becomes one that no reading of a
// number accepts, so the argument reads as it would on any other system.
int wmain(int argc, wchar_t* wide_argv[]) {
    std::vector<std::string> arguments(static_cast<std::size_t>(argc));
    std::vector<const char*> argv(static_cast<std::size_t>(argc) + 1, nullptr);
    for (int i = 0; i < argc; ++i) {
        std::string& narrow = arguments[static_cast<std::size_t>(i)];
        for (const wchar_t* c = wide_argv[i]; *c != L'\0'; ++c) {
            narrow += *c < 0x80 ? static_cast<char>(*c) : '?';
        }
        argv[static_cast<std::size_t>(i)] = narrow.c_str();
    }
    const fft_tables::report outcome = fft_tables::run(argc, argv.data());
#else
int main(int argc, char* argv[]) {
    const fft_tables::report outcome = fft_tables::run(argc, argv);
#endif
    std::fputs(outcome.message, stdout);
    return outcome.status;
}
