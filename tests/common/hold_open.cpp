// SPDX-License-Identifier: GPL-3.0-or-later
#include "hold_open.h"

#ifdef _WIN32
#include <windows.h>

#include <string>
#endif

void* HoldOpen(const char* utf8Path) {
#ifdef _WIN32
    const int chars = MultiByteToWideChar(CP_UTF8, 0, utf8Path, -1, nullptr, 0);
    if (chars <= 0) return nullptr;
    std::wstring wide(static_cast<size_t>(chars), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8Path, -1, wide.data(), chars);
    HANDLE h = CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    return h == INVALID_HANDLE_VALUE ? nullptr : h;
#else
    (void)utf8Path;
    return nullptr;
#endif
}

void ReleaseHold(void* hold) {
#ifdef _WIN32
    if (hold != nullptr) CloseHandle(static_cast<HANDLE>(hold));
#else
    (void)hold;
#endif
}
