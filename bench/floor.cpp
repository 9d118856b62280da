// The floor a run is measured against: writes the bytes of an earlier run's
// three files to the same names in the current directory, with large writes
// and no work at all besides. The source files are mapped, not read, so that
// the floor spends its time on nothing but the writes.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <string>

namespace {

constexpr std::size_t chunk = std::size_t{1} << 20;

bool copy_out(const std::string& source, const char* name) {
    const int in = open(source.c_str(), O_RDONLY);
    struct stat status {};
    if (in < 0 || fstat(in, &status) != 0) {
        return false;
    }
    const auto size = static_cast<std::size_t>(status.st_size);
    void* mapped = size == 0 ? nullptr : mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, in, 0);
    close(in);
    if (mapped == MAP_FAILED) {
        return false;
    }
    const int out = open(name, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) {
        return false;
    }
    const char* bytes = static_cast<const char*>(mapped);
    bool ok = true;
    for (std::size_t done = 0; ok && done < size;) {
        const std::size_t part = size - done < chunk ? size - done : chunk;
        const ssize_t written = write(out, bytes + done, part);
        ok = written > 0;
        done += ok ? static_cast<std::size_t>(written) : 0;
    }
    if (mapped != nullptr) {
        munmap(mapped, size);
    }
    return close(out) == 0 && ok;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fputs("usage: fft-tables-floor SOURCE-DIRECTORY\n", stderr);
        return 2;
    }
    for (const char* name : {"bitrev.txt", "sincos.txt", "windows.txt"}) {
        if (!copy_out(std::string(argv[1]) + "/" + name, name)) {
            std::fprintf(stderr, "fft-tables-floor: cannot copy %s\n", name);
            return 1;
        }
    }
    return 0;
}
