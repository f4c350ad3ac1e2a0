// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests take from POSIX and Windows names otherwise: given to every test source of
// a Windows build (-include), so that the tests read the same on both systems.
#pragma once

#ifdef _WIN32
#include <direct.h>
#include <io.h>

#include <cstdlib>
#include <cstring>

inline int setenv(const char* name, const char* value, int overwrite) {
    if (overwrite == 0 && std::getenv(name) != nullptr) return 0;
    return _putenv_s(name, value) == 0 ? 0 : -1;
}

inline int unsetenv(const char* name) {
    return _putenv_s(name, "") == 0 ? 0 : -1; // an empty value removes the variable
}

// A new folder from a template ending in XXXXXX, its parent made when missing ("/tmp/..."
// is \tmp on the current drive).
inline char* mkdtemp(char* tmpl) {
    if (_mktemp_s(tmpl, std::strlen(tmpl) + 1) != 0) return nullptr;
    char* slash = std::strrchr(tmpl, '/');
    if (slash != nullptr && slash != tmpl) {
        *slash = '\0';
        _mkdir(tmpl);
        *slash = '/';
    }
    return _mkdir(tmpl) == 0 ? tmpl : nullptr;
}
#endif
