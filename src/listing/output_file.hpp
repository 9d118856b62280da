// How an output file reaches the disk: whole or not at all. The text goes into
// a new hidden file beside the one it replaces, and only a complete file,
// closed without an error, is renamed over the old one. Until then the old
// file stays as it was; a failure or an interruption removes the new one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace fft_tables {

// The longest path a staged file may have, with its terminating zero.
inline constexpr std::size_t path_room = 4096;

// A file being written under a hidden name, to replace `target` when done.
// The paths are plain arrays: a signal handler must be able to read them.
struct staged_file {
    std::FILE* stream = nullptr;
    char temporary[path_room] = {};  // empty once renamed or removed
    char target[path_room] = {};     // the name it replaces, or the target of that link
};

// Starts the replacement of the named file. Empty, with nothing created, when
// the name cannot be written: an existing name that is not a regular file (a
// directory, FIFO, socket or device is never opened), one the user may not
// write, a dangling symbolic link, or a directory where no file can be made.
// The new file keeps the permission bits of the one it replaces; a new name
// gets what the process would give any new file.
std::optional<staged_file> stage_file(const char* name);

// Writes bytes through the file system layer; false on a short write.
bool write_staged(staged_file& file, const char* bytes, std::size_t size);

// Closes the file and, if that succeeded, renames it over its target. False
// if either failed; the hidden file is then removed and the target untouched.
bool commit_staged(staged_file& file);

// Closes the file if it is open and removes it: the target stays as it was.
void discard_staged(staged_file& file);

// From now on SIGINT, SIGTERM, SIGHUP and SIGXFSZ remove the hidden file
// being written, if there is one, and then end the process with the same
// signal. A signal ignored when the program started stays ignored. Nothing
// is done where the platform has no such signals.
void remove_staged_file_on_signals();

// Holds an advisory lock on the current directory for as long as it lives,
// so that runs in one directory take turns. The kernel releases it when the
// process ends, however it ends. A directory the run may write but not read
// is locked through a hidden lock file instead, removed again when the lock
// is let go. Where neither can be locked the run goes on without it: each
// file is still replaced whole.
class directory_lock {
public:
    directory_lock();
    ~directory_lock();
    directory_lock(const directory_lock&) = delete;
    directory_lock& operator=(const directory_lock&) = delete;

    bool held() const;

private:
    std::intptr_t handle_;
    bool through_file_ = false;
};

// The name of the lock file, for a directory that cannot be read.
inline constexpr char lock_file_name[] = ".fft-tables.lock";

// Removes from the current directory the hidden files that earlier runs left
// behind for these names (a run killed outright cannot remove its own): a
// dot, the name, a dot and six letters or digits, and a regular file. Only a
// run holding the lock sweeps, and a hidden file still open in a live run
// (one writing through a link from another directory, say) is never
// removed. Nothing is done in a directory that cannot be listed.
void remove_stale_staged_files(const directory_lock& lock, const char* const names[], std::size_t count);

// The calls through which staged files reach the file system, in one place so
// that a test can make each of them fail in turn. `create` makes a new file at
// a name that it chooses by filling the trailing "XXXXXX" of `path` in place,
// and never opens an existing one.
struct file_system_calls {
    std::FILE* (*create)(char* path);
    std::size_t (*write)(const char* bytes, std::size_t size, std::FILE* stream);
    int (*close)(std::FILE* stream);
    int (*rename)(const char* from, const char* to);
};

// The platform's own calls.
extern const file_system_calls platform_file_system;

// The calls in use: the platform's own unless a test has replaced them.
extern file_system_calls file_system;

}  // namespace fft_tables
