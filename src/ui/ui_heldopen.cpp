// SPDX-License-Identifier: GPL-3.0-or-later
// Whether another program holds a file open against writing. Windows locks a file that a
// program opened without sharing its writing (a spreadsheet holding a record file does);
// POSIX systems lock no file against writing, so there the answer is always no.
#ifdef _WIN32
#include <windows.h>

#include <string>
#endif

int FileHeldOpen(const char* path) {
#ifdef _WIN32
    if (path == nullptr || path[0] == '\0') return 0;
    const int chars = MultiByteToWideChar(CP_UTF8, 0, path, -1, nullptr, 0);
    if (chars <= 0) return 0;
    std::wstring wide(static_cast<size_t>(chars), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path, -1, wide.data(), chars);
    HANDLE h =
        CreateFileW(wide.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        CloseHandle(h);
        return 0;
    }
    const DWORD error = GetLastError();
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ? 1 : 0;
#else
    (void)path;
    return 0;
#endif
}
