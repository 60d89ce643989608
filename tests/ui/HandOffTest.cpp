// The throttle of the windows' long loops: which questions are due under a
// clock set by the test, and that a due hand-off runs the event loop.
#include "ui/HandOff.h"

#include <QTimer>
#include <gtest/gtest.h>
#include <vector>

namespace sorvane {
namespace {

class HandOffTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetHandOffClock([this] { return now_; });
    }
    void TearDown() override { SetHandOffClock({}); }

    std::uint64_t now_ = 5'000;
};

// Each step: the clock's time, what is done, and whether Due() answers true.
TEST_F(HandOffTest, DueAtTheStartThenOnceAnInterval) {
    enum class Op { Due, Start, Restart };
    struct Step {
        std::uint64_t now;
        Op op;
        bool due;
    };
    const std::vector<Step> steps = {
        {5'000, Op::Due, true},  // the first question of a run
        {5'000, Op::Due, false}, // no time passed
        {5'049, Op::Due, false}, // one millisecond short
        {5'050, Op::Due, true},  // a whole interval
        {5'060, Op::Due, false}, // the interval starts at the last true answer
        {5'099, Op::Due, false},     {5'100, Op::Due, true},
        {9'000, Op::Due, true}, // a long pause is one hand-off, not many
        {9'000, Op::Due, false},     {9'010, Op::Start, false}, // a new run
        {9'010, Op::Due, true},                                 // is due at once
        {9'020, Op::Restart, false},                            // the interval starts now
        {9'069, Op::Due, false},     {9'070, Op::Due, true},
    };
    THandOff handOff;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const Step& step = steps[i];
        now_ = step.now;
        switch (step.op) {
        case Op::Due:
            EXPECT_EQ(handOff.Due(), step.due) << "step " << i << " at " << step.now;
            break;
        case Op::Start:
            handOff.Start();
            break;
        case Op::Restart:
            handOff.Restart();
            break;
        }
    }
}

// Run() hands off to the event loop only when due: a waiting timer fires then.
TEST_F(HandOffTest, RunTurnsTheEventLoopOnlyWhenDue) {
    int fired = 0;
    THandOff handOff;
    auto post = [&] { QTimer::singleShot(0, [&] { ++fired; }); };
    post();
    EXPECT_TRUE(handOff.Run());
    EXPECT_EQ(fired, 1);
    post();
    now_ += THandOff::kIntervalMs - 1;
    EXPECT_FALSE(handOff.Run());
    EXPECT_EQ(fired, 1);
    now_ += 1;
    EXPECT_TRUE(handOff.Run());
    EXPECT_EQ(fired, 2);
}

} // namespace
} // namespace sorvane
