// The floor a run is measured against: writes the bytes of an earlier run's
// three files to the same names in the current directory with the program's
// own sequence of calls, and no other work.
//
// Like the program it locks the directory, lists it for hidden files left
// behind, and for each file checks the name, makes a hidden file beside it,
// gives it the old file's permission bits (and looks for an ACL), writes it in
// 256 KiB writes from one buffer, closes it and swaps it with the old file
// (renameat2 with RENAME_EXCHANGE, then unlink) or renames it to a new name.
//
// It leaves out what the program does besides: computing the values and
// formatting their digits. Each file has the size of the program's, and its
// first 256 KiB are the program's bytes; the buffer then goes out again as it
// is, as the program's one buffer does, refilled. Copying the rest of the
// bytes in would put a memory copy of 50 MB into the floor that the program
// never makes, and what a write holds does not change what it costs.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr std::size_t chunk = std::size_t{1} << 18;  // the program's buffer

const char* const names[] = {"bitrev.txt", "sincos.txt", "windows.txt"};

// A file's size, and its first 256 KiB.
struct source {
    std::vector<char> head;
    std::size_t size = 0;
};

bool read_in(const std::string& path, source& file) {
    const int in = open(path.c_str(), O_RDONLY);
    struct stat status {};
    if (in < 0 || fstat(in, &status) != 0) {
        return false;
    }
    file.size = static_cast<std::size_t>(status.st_size);
    file.head.resize(file.size < chunk ? file.size : chunk);
    const ssize_t got = read(in, file.head.data(), file.head.size());
    close(in);
    return got == static_cast<ssize_t>(file.head.size());
}

bool replace(const char* name, const source& bytes) {
    struct stat old {};
    const bool exists = lstat(name, &old) == 0;
    if (exists && access(name, W_OK) != 0) {
        return false;
    }
    std::string temporary = std::string(".") + name + ".XXXXXX";
    const int out = mkstemp(temporary.data());
    if (out < 0) {
        return false;
    }
    flock(out, LOCK_EX | LOCK_NB);
    char acl[256];
    if (exists) {
        getxattr(name, "system.posix_acl_access", acl, sizeof acl);
    }
    bool ok = fchmod(out, exists ? old.st_mode & 0777 : 0644) == 0;
    for (std::size_t done = 0; ok && done < bytes.size;) {
        const std::size_t part = bytes.size - done < chunk ? bytes.size - done : chunk;
        const ssize_t written = write(out, bytes.head.data(), part);
        ok = written > 0;
        done += ok ? static_cast<std::size_t>(written) : 0;
    }
    ok = close(out) == 0 && ok;
    if (ok && exists && renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, name, RENAME_EXCHANGE) == 0) {
        struct stat swapped {};
        return lstat(temporary.c_str(), &swapped) == 0 && unlink(temporary.c_str()) == 0;
    }
    return ok && rename(temporary.c_str(), name) == 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fputs("usage: fft-tables-floor SOURCE-DIRECTORY\n", stderr);
        return 2;
    }
    source sources[3];
    for (int i = 0; i < 3; ++i) {
        if (!read_in(std::string(argv[1]) + "/" + names[i], sources[i])) {
            std::fprintf(stderr, "fft-tables-floor: cannot read %s\n", names[i]);
            return 1;
        }
    }
    const int directory = open(".", O_RDONLY | O_CLOEXEC);
    if (directory < 0 || flock(directory, LOCK_EX) != 0) {
        std::fputs("fft-tables-floor: cannot lock the directory\n", stderr);
        return 1;
    }
    if (DIR* listing = opendir(".")) {
        while (readdir(listing) != nullptr) {
        }
        closedir(listing);
    }
    for (int i = 0; i < 3; ++i) {
        if (!replace(names[i], sources[i])) {
            std::fprintf(stderr, "fft-tables-floor: cannot write %s\n", names[i]);
            return 1;
        }
    }
    close(directory);
    return 0;
}
