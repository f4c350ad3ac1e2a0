// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/command_words.h"

#ifdef _WIN32
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>
#endif

QStringList CommandWords(int argc, char** argv) {
    QStringList words;
#ifdef _WIN32
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    for (int i = 0; wide != nullptr && i < count; ++i)
        words << QString::fromWCharArray(wide[i]);
    if (wide != nullptr) LocalFree(wide);
    if (words.size() == argc) return words;
    words.clear(); // not the words main() was given (a caller's own argv): those then
#endif
    for (int i = 0; i < argc; ++i)
        words << QString::fromLocal8Bit(argv[i]);
    return words;
}
