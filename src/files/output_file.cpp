/*
 * Carries one output file from a hidden name to its final one, with the platform's part behind the
 * replacement functions and the table of calls. stage_file resolves the target, creates the hidden
 * file and passes on its permissions; write_staged then appends bytes, and either commit_staged or
 * discard_staged ends the sequence. The staged_file holds the progress: a null stream means
 * closed, an empty temporary name means nothing is left to remove.
 */
#include "files/output_file.hpp"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <optional>

#include "files/replacement.hpp"
#include "files/signal_cleanup.hpp"
#include "files/stream_calls.hpp"

namespace fft_tables {

namespace {

// Writes into `out` the hidden name beside `target`: its directory, a dot,
// its own name, the marker and six characters for create to fill. False if
// too long.
bool hidden_name_beside(const char* target, char (&out)[path_room]) {
    // Ends as the length of the prefix up to the last separator: 4 for "out/sin.txt", giving
    // "out/.sin.txt.fft-tables-XXXXXX", and 0 for a bare name.
    int directory = 0;
    for (int i = 0; target[i] != '\0'; ++i) {
        if (replacement::is_separator(target[i])) {
            directory = i + 1;
        }
    }
    const int length =
        std::snprintf(out, sizeof out, "%.*s.%s%sXXXXXX", directory, target, target + directory, staged_marker);
    return length > 0 && static_cast<std::size_t>(length) < sizeof out;
}

}  // namespace

std::optional<staged_file> stage_file(const char* name, const file_system_calls& calls) {
    std::optional<staged_file> file(std::in_place);
    file->calls = &calls;
    if (!replacement::find_writable_target(name, *file)) {
        return std::nullopt;
    }
    if (!hidden_name_beside(file->target, file->temporary)) {
        replacement::release(*file);
        return std::nullopt;
    }
    {
        // A signal between creating the file and noting it would find no name to remove, so both
        // happen in this scope.
        const signals_held_back held_back;
        file->stream = calls.create(*file);
        if (file->stream == nullptr) {
            replacement::release(*file);
            return std::nullopt;
        }
        note_pending_file(file->directory, file->temporary);
    }
    if (!replacement::take_permissions(*file)) {
        discard_staged(*file);
        return std::nullopt;
    }
    return file;
}

bool write_staged(staged_file& file, const char* bytes, std::size_t size) {
    return file.calls->write(bytes, size, file.stream) == size;
}

bool commit_staged(staged_file& file) {
    const std::intptr_t kept = replacement::keep_alive(file.stream);
    const bool closed = file.calls->close(file.stream) == 0;
    // fclose ends the stream even when it fails, so discard_staged must not close it again.
    file.stream = nullptr;
    if (closed) {
        const signals_held_back held_back;
        if (file.calls->rename(file) == 0) {
            forget_pending_file();
            file.temporary[0] = '\0';
            replacement::let_go(kept);
            replacement::release(file);
            return true;
        }
    }
    // Removed before let_go, so that on POSIX systems the lock covers the hidden file for as long
    // as it exists.
    discard_staged(file);
    replacement::let_go(kept);
    return false;
}

void discard_staged(staged_file& file) {
    if (file.stream != nullptr) {
        std::fclose(file.stream);
        file.stream = nullptr;
    }
    if (file.temporary[0] != '\0') {
        const signals_held_back held_back;
        // Needs the directory descriptor on POSIX systems, so release comes last.
        replacement::remove_temporary(file);
        forget_pending_file();
        file.temporary[0] = '\0';
    }
    replacement::release(file);
}

bool is_staged_name(const char* entry) {
    const std::size_t length = std::strlen(entry);
    // The marker has 12 characters, so the shortest match has 20, and the length test keeps the
    // comparison below from starting before the entry.
    const std::size_t marker = std::strlen(staged_marker);
    // ".", a name of at least one character, the marker, six characters.
    if (entry[0] != '.' || length < 1 + 1 + marker + 6 ||
        std::strncmp(entry + length - 6 - marker, staged_marker, marker) != 0) {
        return false;
    }
    for (const char* c = entry + length - 6; *c != '\0'; ++c) {
        if (!((*c >= '0' && *c <= '9') || (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z'))) {
            return false;
        }
    }
    return true;
}

}  // namespace fft_tables
