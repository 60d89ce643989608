// The main of the window test programs: gtest under a QApplication, in the
// tests' own environment (offscreen unless the caller chose a platform).
#include "tests/TestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    sorvane::testing::PrepareTestEnvironment();
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
