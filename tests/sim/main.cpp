#include <QCoreApplication>
#include <gtest/gtest.h>

// tests/common may bring the program's test main; this one stands in when it does not.
__attribute__((weak)) int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
