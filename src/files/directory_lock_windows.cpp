#include "files/directory_lock.hpp"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "files/output_file.hpp"

namespace fft_tables {

bool directory_mutex_name(char (&name)[64]) {
    const HANDLE directory =
        CreateFileA(".", FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (directory == INVALID_HANDLE_VALUE) {
        return false;
    }
    BY_HANDLE_FILE_INFORMATION identity{};
    const BOOL known = GetFileInformationByHandle(directory, &identity);
    CloseHandle(directory);
    if (!known) {
        return false;
    }
    std::snprintf(name, sizeof name, "Local\\fft-tables-%08lx-%08lx%08lx",
                  static_cast<unsigned long>(identity.dwVolumeSerialNumber),
                  static_cast<unsigned long>(identity.nFileIndexHigh),
                  static_cast<unsigned long>(identity.nFileIndexLow));
    return true;
}

namespace {

// The lock file, where the mutex's name is taken: open without sharing, so
// that a second run's open fails until the first lets go, which the system
// does when the run ends, however it ends. Removed by name once closed: a
// file the system removed at its close would stay in the way of the next
// run's open until then. A link or a directory under the name is opened
// itself, never followed, and never used.
HANDLE lock_through_file(std::chrono::steady_clock::time_point deadline, bool& busy) {
    for (;;) {
        const HANDLE file = CreateFileA(lock_file_name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                                        FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            BY_HANDLE_FILE_INFORMATION status{};
            constexpr DWORD not_a_plain_file = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
            if (GetFileInformationByHandle(file, &status) && (status.dwFileAttributes & not_a_plain_file) == 0) {
                return file;
            }
            CloseHandle(file);
            return nullptr;
        }
        if (GetLastError() != ERROR_SHARING_VIOLATION) {
            return nullptr;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            busy = true;
            return nullptr;
        }
        Sleep(5);
    }
}

}  // namespace

// A named mutex, which the system releases when its owner ends. Its name is
// the directory's identity (volume and file index), so that every spelling
// of a path to it finds the same lock. Any program of the session may make
// an object under that name first (an event, say, which no run could wait
// on as a mutex): the runs then take turns through the lock file instead.
directory_lock::directory_lock(int wait_ms) : handle_(0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    char name[64];
    const HANDLE mutex = directory_mutex_name(name) ? CreateMutexA(nullptr, FALSE, name) : nullptr;
    if (mutex == nullptr) {
        const HANDLE file = lock_through_file(deadline, busy_);
        if (file != nullptr) {
            handle_ = reinterpret_cast<std::intptr_t>(file);
            through_file_ = true;
        }
        return;
    }
    // An abandoned mutex, whose owner died, is owned all the same; one held
    // for longer than a run waits is busy.
    const DWORD waited = WaitForSingleObject(mutex, static_cast<DWORD>(wait_ms));
    if (waited != WAIT_OBJECT_0 && waited != WAIT_ABANDONED) {
        busy_ = waited == WAIT_TIMEOUT;
        CloseHandle(mutex);
        return;
    }
    handle_ = reinterpret_cast<std::intptr_t>(mutex);
}

directory_lock::~directory_lock() {
    if (handle_ != 0) {
        const auto held = reinterpret_cast<HANDLE>(handle_);
        if (!through_file_) {
            ReleaseMutex(held);
        }
        CloseHandle(held);
        if (through_file_) {
            DeleteFileA(lock_file_name);
        }
    }
}

bool directory_lock::held() const { return handle_ != 0; }

// A live run's hidden file is open without sharing deletion, so DeleteFile
// fails on it and only the files of runs that are gone are removed.
void remove_stale_staged_files(const directory_lock& lock) {
    if (!lock.held()) {
        return;
    }
    WIN32_FIND_DATAA found{};
    const HANDLE search = FindFirstFileA(".*", &found);
    if (search == INVALID_HANDLE_VALUE) {
        return;
    }
    std::vector<std::string> stale;
    do {
        constexpr DWORD not_a_plain_file =
            FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE | FILE_ATTRIBUTE_REPARSE_POINT;
        if ((found.dwFileAttributes & not_a_plain_file) == 0 && is_staged_name(found.cFileName)) {
            stale.emplace_back(found.cFileName);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    for (const std::string& name : stale) {
        DeleteFileA(name.c_str());
    }
}

}  // namespace fft_tables
