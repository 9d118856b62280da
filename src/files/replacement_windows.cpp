// The replacement on Windows: MoveFileEx over the old file, which brings the
// hidden file's own access list, so the old one's is copied first.
#define _CRT_RAND_S  // rand_s, the C runtime's interface to the system's random numbers

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>
// After windows.h, which it needs.
#include <aclapi.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/output_file.hpp"
#include "files/replacement.hpp"
#include "files/stream_calls.hpp"

namespace fft_tables {

namespace {

std::FILE* create_new(staged_file& file) {
    char* const path = file.temporary;
    char* const suffix = path + std::strlen(path) - 6;
    static const char letters[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    for (int attempt = 0; attempt < 100; ++attempt) {
        for (int i = 0; i < 6; ++i) {
            unsigned int random = 0;
            if (rand_s(&random) != 0) {
                return nullptr;
            }
            suffix[i] = letters[random % (sizeof letters - 1)];
        }
        const int fd = _open(path, _O_WRONLY | _O_CREAT | _O_EXCL | _O_TEXT | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
        if (fd >= 0) {
            // Hidden, as its name says, so that one a stopped run leaves
            // does not show in Explorer.
            const DWORD attributes = GetFileAttributesA(path);
            if (attributes != INVALID_FILE_ATTRIBUTES) {
                SetFileAttributesA(path, attributes | FILE_ATTRIBUTE_HIDDEN);
            }
            std::FILE* stream = _fdopen(fd, "wt");
            if (stream == nullptr) {
                _close(fd);
                std::remove(path);
            }
            return stream;
        }
        if (errno != EEXIST) {
            return nullptr;
        }
    }
    return nullptr;
}

// MoveFileEx carries the hidden file's attributes over: the table under its
// own name is shown again.
int replace(staged_file& file) {
    if (!MoveFileExA(file.temporary, file.target, MOVEFILE_REPLACE_EXISTING)) {
        return -1;
    }
    const DWORD attributes = GetFileAttributesA(file.target);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_HIDDEN) != 0) {
        SetFileAttributesA(file.target, attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN));
    }
    return 0;
}

}  // namespace

const file_system_calls platform_file_system = {create_new, replacement::write_stream, replacement::close_stream,
                                                replace};

namespace replacement {

bool is_separator(char c) { return c == '\\' || c == '/' || c == ':'; }

// A live run's hidden file is known by being open without sharing deletion,
// which a second handle could not keep without stopping the rename too.
std::intptr_t keep_alive(std::FILE*) { return -1; }
void let_go(std::intptr_t) {}

bool find_writable_target(const char* name, staged_file& file) {
    char(&target)[path_room] = file.target;
    DWORD attributes = GetFileAttributesA(name);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        const HANDLE file = CreateFileA(name, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                        OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            return false;
        }
        const DWORD length = GetFinalPathNameByHandleA(file, target, path_room, FILE_NAME_NORMALIZED);
        CloseHandle(file);
        if (length == 0 || length >= path_room) {
            return false;
        }
        attributes = GetFileAttributesA(target);
    } else if (!copy_path(name, target)) {
        return false;
    }
    constexpr DWORD not_a_writable_file = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_READONLY;
    return attributes == INVALID_FILE_ATTRIBUTES || (attributes & not_a_writable_file) == 0;
}

// Windows files have no permission bits to carry over, but may have an access
// list of their own, which a renamed file would not bring: the new file gets
// the old one's, its inherited entries taken afresh from the directory as
// they would be for the old file. A file system without access lists keeps
// nothing and the run goes on.
bool take_permissions(staged_file& file) {
    const char* const target = file.target;
    char* const temporary = file.temporary;
    PACL list = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoA(target, SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &list, nullptr,
                              &descriptor) != ERROR_SUCCESS) {
        return true;
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (GetSecurityDescriptorControl(descriptor, &control, &revision)) {
        const SECURITY_INFORMATION which =
            DACL_SECURITY_INFORMATION | ((control & SE_DACL_PROTECTED) != 0 ? PROTECTED_DACL_SECURITY_INFORMATION
                                                                            : UNPROTECTED_DACL_SECURITY_INFORMATION);
        SetNamedSecurityInfoA(temporary, SE_FILE_OBJECT, which, nullptr, nullptr, list, nullptr);
    }
    LocalFree(descriptor);
    return true;
}

void remove_temporary(const staged_file& file) { std::remove(file.temporary); }

void release(staged_file&) {}

}  // namespace replacement

}  // namespace fft_tables
