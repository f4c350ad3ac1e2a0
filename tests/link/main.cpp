#include <gtest/gtest.h>

#include <cstdlib>

#include "app_fixture.h"

// tests/common may bring the program's test main; this one stands in when it does not.
__attribute__((weak)) int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0); // also when CTest lists the tests
    EnsureApplication();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
