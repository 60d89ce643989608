// The main of the engine test programs: gtest in the tests' own environment.
#include "tests/TestEnvironment.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    sorvane::testing::PrepareTestEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
