// The widget tests need a QApplication before the first test runs; this main
// takes the place of gtest_main, in the tests' own environment (offscreen
// unless the caller chose a platform).
#include "tests/TestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    sorvane::testing::PrepareTestEnvironment();
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
