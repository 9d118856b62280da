// A file system layer that fails where a test says: the creation of one
// file's hidden copy, one of its writes, its close or its renaming. Every
// other call goes to the platform, so the rest of the run is real.
#pragma once

#include "files/output_file.hpp"

namespace fft_tables::support {

enum class failing_call {
    none,
    create,
    write,
    close,
    rename,
};

// Planted for the lifetime of the object, for the calls of the file whose
// name contains `name`, in the calls it passes in. A failing write writes
// half its bytes, as a disk that fills up part-way does; `write_number`
// counts that file's writes from 1.
class failing_file_system {
public:
    failing_file_system(const char* name, failing_call call, int write_number = 0);
    ~failing_file_system();
    failing_file_system(const failing_file_system&) = delete;
    failing_file_system& operator=(const failing_file_system&) = delete;

    // The calls to pass to the run or the listing.
    const file_system_calls& calls() const;

    // How many writes the file has had so far.
    int writes() const;
};

}  // namespace fft_tables::support
