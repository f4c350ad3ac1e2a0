// SPDX-License-Identifier: GPL-3.0-or-later
// The main of every test program that has none of its own: GoogleTest with the
// application object created first.
#include <gtest/gtest.h>

#include "app_fixture.h"

// A program with a main of its own leaves this one out (weak here; on Windows, whose
// linker has no weak definitions for it, the build does not add this file).
#ifndef _WIN32
__attribute__((weak))
#endif
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    EnsureApplication();
    return RUN_ALL_TESTS();
}
