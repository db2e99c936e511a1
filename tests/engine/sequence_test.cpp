/*
 * Tests how a component's sequences, coroutines that co_await some kind of wait, start, resume and
 * stop. Sequencer supplies the coroutine bodies and records their progress in its log, and
 * SequenceTest attaches one Sequencer to a new object. Each test drives bodies through
 * startSequence, mostly advances the engine with step, and checks the log, the running state or
 * the captured message. Sequences started on the same component share one log, so its size is
 * their combined progress.
 */
#include "tests/engine/engine_fixture.hpp"

namespace vr::testing {
namespace {

struct Sequencer : Component {
    std::vector<std::string> log;
    // Stays 0 until the wait ends, so a test can tell a pending wait from a finished one.
    std::uint64_t resumedFrame = 0;

    Sequence waitThenMark(double seconds) {
        log.push_back("begin");
        co_await waitSeconds(seconds);
        resumedFrame = engine().time().frameCount();
        log.push_back("end");
    }
    Sequence realWait(double seconds) {
        co_await waitRealSeconds(seconds);
        log.push_back("real");
    }
    Sequence ticker() {
        for (;;) {
            co_await nextFrame();
            log.push_back("tick");
        }
    }
    Sequence stopsItself() {
        log.push_back("before");
        co_await nextFrame();
        stopAllSequences();
        log.push_back("after stop");  // runs to the next wait, then is gone
        co_await nextFrame();
        log.push_back("never");
    }
    Sequence deactivatesOwnObject() {
        co_await nextFrame();
        object().setActive(false);
        co_await nextFrame();
        log.push_back("never");
    }
};

class SequenceTest : public EngineTest {
protected:
    SequenceTest() : s(engine.createObject("seq").addComponent<Sequencer>()) {}
    Sequencer& s;
};

TEST_F(SequenceTest, FirstStepRunsAtOnce) {
    s.startSequence(s.waitThenMark(1.0));
    EXPECT_EQ(s.log, (std::vector<std::string>{"begin"}));
}

TEST_F(SequenceTest, ScaledWaitResumesInFirstFrameReachingItsEnd) {
    step();  // frame 1, t = 1/60
    std::uint64_t startFrame = engine.time().frameCount();
    s.startSequence(s.waitThenMark(3.5));
    // At 60 frames a second 3.5 s is 210 frames. After 209 steps the wait is one frame short; the
    // next step reaches its end, 210 frames after the start.
    step(209);
    EXPECT_EQ(s.resumedFrame, 0u);
    step();
    EXPECT_EQ(s.resumedFrame, startFrame + 210);
}

TEST_F(SequenceTest, TimeScaleZeroFreezesScaledWaitsOnly) {
    engine.setTimeScale(0);
    s.startSequence(s.waitThenMark(1.0));
    s.startSequence(s.realWait(1.0));
    // 120 steps are 2 real seconds, enough for the real wait of 1 s, while scaled time has not
    // moved.
    step(120);
    EXPECT_EQ(s.log, (std::vector<std::string>{"begin", "real"}));
    engine.setTimeScale(1);
    step(60);
    EXPECT_EQ(s.log.back(), "end");
}

TEST_F(SequenceTest, ZeroWaitResumesNextFrame) {
    s.startSequence(s.waitThenMark(0.0));
    EXPECT_EQ(s.log.size(), 1u);
    step();
    EXPECT_EQ(s.log.back(), "end");
}

TEST_F(SequenceTest, StopAllAndStopByName) {
    s.startSequence(s.ticker(), "a");
    s.startSequence(s.ticker(), "b");
    step();
    EXPECT_EQ(s.log.size(), 2u);
    s.stopSequence("a");
    EXPECT_FALSE(s.isSequenceRunning("a"));
    EXPECT_TRUE(s.isSequenceRunning("b"));
    step();
    // Two tickers gave two entries in the first step; with "a" stopped the second step adds just
    // one.
    EXPECT_EQ(s.log.size(), 3u);
    s.stopAllSequences();
    step(3);
    EXPECT_EQ(s.log.size(), 3u);
    EXPECT_EQ(engine.sequences().runningCount(), 0u);
}

TEST_F(SequenceTest, DeactivationStopsSequencesButDisablingDoesNot) {
    s.startSequence(s.ticker(), "t");
    s.setEnabled(false);
    step(2);
    EXPECT_EQ(s.log.size(), 2u);
    s.setEnabled(true);
    s.object().setActive(false);
    step(2);
    EXPECT_EQ(s.log.size(), 2u);
    EXPECT_FALSE(s.isSequenceRunning("t"));
}

TEST_F(SequenceTest, StoppingFromInsideIsSafe) {
    s.startSequence(s.stopsItself());
    s.startSequence(s.deactivatesOwnObject());
    s.startSequence(s.ticker());
    // ticker never ends by itself, so a running count of 0 shows that the stop made inside another
    // sequence reached it.
    step(4);
    EXPECT_EQ(std::count(s.log.begin(), s.log.end(), "never"), 0);
    EXPECT_EQ(std::count(s.log.begin(), s.log.end(), "after stop"), 1);
    EXPECT_EQ(engine.sequences().runningCount(), 0u);
}

TEST_F(SequenceTest, DestroyingTheOwnerStopsItsSequences) {
    s.startSequence(s.ticker());
    engine.destroy(s.object());
    step(3);
    EXPECT_EQ(engine.sequences().runningCount(), 0u);
}

TEST_F(SequenceTest, StartingOnAnInactiveObjectIsRefused) {
    LogCapture capture(log);
    s.object().setActive(false);
    // An id of 0 means that no sequence was started; the log line names the refused one.
    EXPECT_EQ(s.startSequence(s.ticker(), "t"), 0u);
    EXPECT_TRUE(capture.contains("cannot start sequence t"));
}

}  // namespace
}  // namespace vr::testing
