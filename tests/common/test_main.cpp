// The main of every test program that has none of its own: GoogleTest with the
// application object created first.
#include <gtest/gtest.h>

#include "app_fixture.h"

__attribute__((weak)) int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    EnsureApplication();
    return RUN_ALL_TESTS();
}
