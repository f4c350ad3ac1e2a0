// SPDX-License-Identifier: GPL-3.0-or-later
// The version and the licence, as each program's --version and the program's
// brand area say them.
#pragma once

#ifndef KORVEX_VERSION
#define KORVEX_VERSION "(version unknown)" // the build sets it from the project's version
#endif

constexpr const char kLicenceText[] =
    "Copyright 2026 Korvex operator program maintainers\n"
    "License GPL-3.0-or-later: GNU GPL version 3 or later <https://www.gnu.org/licenses/gpl-3.0.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";
