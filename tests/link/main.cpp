// SPDX-License-Identifier: GPL-3.0-or-later
// This program's main: the offscreen platform is chosen before the application
// exists, also when CTest only lists the tests (no display there).
#include <gtest/gtest.h>

#include <cstdlib>

#include "app_fixture.h"

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    EnsureApplication();
    return RUN_ALL_TESTS();
}
