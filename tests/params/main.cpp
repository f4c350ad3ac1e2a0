// The test program's own main: the application is made by the fixtures that
// need panels, so listing the tests needs no display.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
