#include "files/directory_lock.hpp"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "files/output_file.hpp"

namespace fft_tables {

// A named mutex, which the system releases when its owner ends. Its name is
// the directory's identity (volume and file index), so that every spelling
// of a path to it finds the same lock.
directory_lock::directory_lock(int wait_ms) : handle_(0) {
    const HANDLE directory =
        CreateFileA(".", FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (directory == INVALID_HANDLE_VALUE) {
        return;
    }
    BY_HANDLE_FILE_INFORMATION identity{};
    const BOOL known = GetFileInformationByHandle(directory, &identity);
    CloseHandle(directory);
    if (!known) {
        return;
    }
    char name[64];
    std::snprintf(name, sizeof name, "Local\\fft-tables-%08lx-%08lx%08lx",
                  static_cast<unsigned long>(identity.dwVolumeSerialNumber),
                  static_cast<unsigned long>(identity.nFileIndexHigh),
                  static_cast<unsigned long>(identity.nFileIndexLow));
    const HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
    if (mutex == nullptr) {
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
        const auto mutex = reinterpret_cast<HANDLE>(handle_);
        ReleaseMutex(mutex);
        CloseHandle(mutex);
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
