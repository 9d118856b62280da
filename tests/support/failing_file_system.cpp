/*
 * Puts a layer in front of platform_file_system that passes calls through until they touch the
 * chosen file. The hooks are plain functions without a context argument, so they share one static
 * fault, which the constructor sets and the destructor clears; two objects alive at once would
 * overwrite each other's fault. Creation and renaming know the file by its temporary path, while
 * writing and closing know it only by the stream that create remembered.
 */
#include "support/failing_file_system.hpp"

#include <cstdio>
#include <cstring>

#include "files/output_file.hpp"

namespace fft_tables::support {

namespace {

// Plain functions stand in for the platform's, so their state is here.
struct fault {
    const char* name = "";
    failing_call call = failing_call::none;
    int write_number = 0;
    std::FILE* stream = nullptr;
    int writes = 0;
} planted;

bool ours(const char* path) { return std::strstr(path, planted.name) != nullptr; }

std::FILE* create(staged_file& file) {
    const char* const path = file.temporary;
    if (ours(path) && planted.call == failing_call::create) {
        return nullptr;
    }
    std::FILE* stream = platform_file_system.create(file);
    // A stream of another file may reuse the address of one closed before.
    if (ours(path) || stream == planted.stream) {
        planted.stream = ours(path) ? stream : nullptr;
    }
    return stream;
}

std::size_t write(const char* bytes, std::size_t size, std::FILE* stream) {
    // The counter goes up for each write to the remembered stream, whichever call is to fail, so
    // writes() also works with failing_call::none. It is raised before the comparison, so a
    // write_number of 0 matches no write.
    if (stream == planted.stream && ++planted.writes == planted.write_number && planted.call == failing_call::write) {
        return platform_file_system.write(bytes, size / 2, stream);
    }
    return platform_file_system.write(bytes, size, stream);
}

int close(std::FILE* stream) {
    const bool fail = stream == planted.stream && planted.call == failing_call::close;
    // The real stream is closed even when a failure is reported, so no open file is left behind.
    const int closed = platform_file_system.close(stream);
    return fail ? EOF : closed;
}

int rename(staged_file& file) {
    if (ours(file.temporary) && planted.call == failing_call::rename) {
        return -1;
    }
    return platform_file_system.rename(file);
}

const file_system_calls failing_calls = {create, write, close, rename};

}  // namespace

failing_file_system::failing_file_system(const char* name, failing_call call, int write_number) {
    planted = fault{name, call, write_number, nullptr, 0};
}

failing_file_system::~failing_file_system() { planted = fault{}; }

const file_system_calls& failing_file_system::calls() const { return failing_calls; }

int failing_file_system::writes() const { return planted.writes; }

}  // namespace fft_tables::support
