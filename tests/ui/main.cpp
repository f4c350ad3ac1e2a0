// SPDX-License-Identifier: GPL-3.0-or-later
// The platform-layer tests run with one application object for all of them.
#include "ui/ui.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests)) {
        return RUN_ALL_TESTS(); // test discovery needs no display
    }
    if (std::getenv("QT_QPA_PLATFORM") == nullptr && std::getenv("DISPLAY") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    if (InitUserInterface(argc, argv) < 0) {
        return 1;
    }
    return RUN_ALL_TESTS();
}
