// How an output file reaches the disk: whole or not at all. The text goes into
// a new hidden file beside the one it replaces, and only a complete file,
// closed without an error, is renamed over the old one. Until then the old
// file stays as it was; a failure or an interruption removes the new one.
//
// The interface is the platform's own: replacement_posix.cpp and
// replacement_windows.cpp hold what differs, and the build takes one of them.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>

namespace fft_tables {

// The longest path a staged file may have, with its terminating zero.
inline constexpr std::size_t path_room = 4096;

// The longest a run waits for a directory's lock: a minute.
inline constexpr int default_lock_wait_ms = 60000;

struct staged_file;

// The calls through which staged files reach the file system, so that a test
// can pass in calls that fail in turn. `create` makes a new file for `file`
// at a name that it chooses by filling the trailing "XXXXXX" of
// `file.temporary` in place, and never opens an existing one; `rename` puts
// it in the place of `file.target`.
struct file_system_calls {
    std::FILE* (*create)(staged_file& file);
    std::size_t (*write)(const char* bytes, std::size_t size, std::FILE* stream);
    int (*close)(std::FILE* stream);
    int (*rename)(staged_file& file);
    // How long a run waits for a directory's lock that another process
    // holds before it gives up: bounded, so that nobody can hold a run up
    // for good, and long enough for the largest run under the slowest
    // emulator the tests use. Tests shorten it.
    int lock_wait_ms = default_lock_wait_ms;
};

// The platform's own calls.
extern const file_system_calls platform_file_system;

// A file being written under a hidden name, to replace `target` when done.
// The names are plain arrays: a signal handler must be able to read them.
//
// On POSIX systems the name is resolved once, one component at a time from
// the run's directory, and never walked again: `directory` is a descriptor
// of the directory that holds the target, the two names are names in it,
// and `old_file` is a descriptor of the file replaced itself (-1 for a new
// name), which its metadata is read from and which the name must still hold
// when the new file takes its place. On Windows both names are paths and
// both descriptors -1.
struct staged_file {
    std::FILE* stream = nullptr;
    int directory = -1;
    int old_file = -1;
    char temporary[path_room] = {};  // empty once renamed or removed
    char target[path_room] = {};     // the name it replaces, or the target of that link
    const file_system_calls* calls = &platform_file_system;
};

// Starts the replacement of the named file through `calls`. Empty, with
// nothing created, when the name cannot be written: an existing name that is
// not a regular file (a directory, FIFO, socket or device is never opened),
// one the user may not write, a dangling symbolic link, a link that another
// user could have pointed anywhere, or a directory where no file can be
// made. The new file keeps what made the old one usable: its permission
// bits, its ACL (on Windows its access list), and its owner and group as far
// as the process may give them; a new name gets what any new file gets in
// its directory.
std::optional<staged_file> stage_file(const char* name, const file_system_calls& calls = platform_file_system);

// Writes bytes through the file system layer; false on a short write.
bool write_staged(staged_file& file, const char* bytes, std::size_t size);

// Closes the file and, if that succeeded, renames it over its target. False
// if either failed; the hidden file is then removed and the target untouched.
bool commit_staged(staged_file& file);

// Closes the file if it is open and removes it: the target stays as it was.
// Lets go of the descriptors too, as commit_staged does.
void discard_staged(staged_file& file);

// What only this program puts in the names of its hidden files, so that a
// sweep never takes a user's own ".sincos.txt.old123" for one.
inline constexpr char staged_marker[] = ".fft-tables-";

// Whether a directory entry is a hidden file of this program's, once create
// has filled it in: ".", the name of the file it replaces (whichever that
// is: a run that wrote through a link names it after the link's target),
// the marker and six letters or digits.
bool is_staged_name(const char* entry);

}  // namespace fft_tables
