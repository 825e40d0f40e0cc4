// Still-image files over a scripted picture source: states, display time, pause, seek.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "common/wait.h"
#include "support/fake_video.h"

namespace {

using namespace std::chrono_literals;
using connections::ExpressionPtr;
using vixo_test::FakeImageFile;
using vixo_test::waitFor;
using Clock = std::chrono::steady_clock;

// Whole milliseconds since t on the steady clock; duration_cast truncates, so 150.9 ms reads as
// 150.
int64_t msSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

TEST(ImageFile, OpensWithoutBufferingAndClosesWhenItsDisplayTimeIsUsed) {
  // The arguments read as picture size, whether the picture loads and display time in ms, as the
  // checks below confirm.
  FakeImageFile file({32, 16}, true, 150);
  ASSERT_TRUE(waitFor(file.opened()));
  EXPECT_EQ(file.getState(), VideoFile::Ready);
  EXPECT_TRUE(file.isValid());
  EXPECT_TRUE(file.isStillImage());
  EXPECT_EQ(file.getSize(), (FrameSize{32, 16}));
  EXPECT_EQ(file.getDurationMs(), 150);
  EXPECT_EQ(file.getProgress(), 0.0);

  const auto started = Clock::now();
  ASSERT_TRUE(file.play(nullptr));
  // A second play while the first display runs is refused.
  EXPECT_FALSE(file.play(nullptr)) << "plays once";
  ASSERT_TRUE(waitFor(file.idle()));
  EXPECT_GE(msSince(started), 150);
  EXPECT_EQ(file.getState(), VideoFile::Closed);
  EXPECT_EQ(file.getProgress(), 1.0);
  EXPECT_EQ(file.getPositionMs(), 150);
}

TEST(ImageFile, APictureThatCannotBeReadEndsClosedAndNotValid) {
  for (bool throws : {false, true}) {
    SCOPED_TRACE(throws ? "load throws" : "no picture");
    // A picture that is missing and one whose load throws both end the same way: already idle and
    // Closed, and play refuses.
    FakeImageFile file({32, 16}, false, 1000, throws);
    ASSERT_TRUE(waitFor(file.opened()));
    EXPECT_EQ(file.getState(), VideoFile::Closed);
    EXPECT_FALSE(file.isValid());
    EXPECT_TRUE(file.idle()->get());
    EXPECT_FALSE(file.play(nullptr));
  }
}

TEST(ImageFile, ADisplayTimeOfZeroEndsAtOnceWithFullProgress) {
  FakeImageFile file({8, 8}, true, 0);
  ASSERT_TRUE(waitFor(file.opened()));
  // With no display time the progress is already 1.0 before play, and the position stays at 0
  // after it.
  EXPECT_EQ(file.getProgress(), 1.0);
  ASSERT_TRUE(file.play(nullptr));
  ASSERT_TRUE(waitFor(file.idle(), 2s));
  EXPECT_EQ(file.getProgress(), 1.0);
  EXPECT_EQ(file.getPositionMs(), 0);
}

TEST(ImageFile, TimePausedDoesNotCountAndProgressStandsStill) {
  // Bounds from the time measured around each step, not from the sleeps: a busy (or merely
  // unlucky) machine wakes the test late.
  FakeImageFile file({8, 8}, true, 1000);
  ASSERT_TRUE(waitFor(file.opened()));
  const auto started = Clock::now();
  ASSERT_TRUE(file.play(nullptr));
  std::this_thread::sleep_for(200ms);
  file.setPaused(true);
  // The upper bound is taken after setPaused returns, plus 1 ms for the truncation in msSince. For
  // example, if the pause returns 204.6 ms in, the bound is 205, and progress times 1000 may not
  // exceed it.
  const int64_t playedAtMost = msSince(started) + 1;
  std::this_thread::sleep_for(50ms);
  ASSERT_EQ(file.getState(), VideoFile::Paused);
  const double during = file.getProgress();
  EXPECT_GT(during, 0.0);
  EXPECT_LE(during * 1000, static_cast<double>(playedAtMost));
  // The display time still owed, rounded. A progress of 0.2 leaves 800 ms, and the file is then
  // left paused for 850 ms.
  const auto left = std::chrono::milliseconds(std::llround((1 - during) * 1000));
  std::this_thread::sleep_for(left + 50ms);  // longer than the time left
  EXPECT_EQ(file.getState(), VideoFile::Paused);
  EXPECT_EQ(file.getProgress(), during);

  const auto resumed = Clock::now();
  file.setPaused(false);
  std::this_thread::sleep_for(50ms);
  EXPECT_GT(file.getProgress(), during);
  ASSERT_TRUE(waitFor(file.idle()));
  // 2 ms of slack covers the rounding of left and the truncation in msSince.
  EXPECT_GE(msSince(resumed), left.count() - 2)
      << "the time left before the pause is shown after it";
  EXPECT_EQ(file.getProgress(), 1.0);
}

TEST(ImageFile, ASeekAppliesWhenThePauseEnds) {
  struct Row {
    int64_t target;
    int64_t minMs;  // the display after the resume lasts at least this long
    int64_t maxMs;  // and at most this long
  };
  // A target of 100 in a 500 ms display leaves 400 ms after the resume, so the floor is 350. A
  // target at or past the end (500, 9000) ends the display at once after the resume, within 200
  // ms.
  const Row rows[] = {{100, 350, 5000}, {500, 0, 200}, {9000, 0, 200}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.target);
    FakeImageFile file({8, 8}, true, 500);
    ASSERT_TRUE(waitFor(file.opened()));
    ASSERT_TRUE(file.play(nullptr));
    std::this_thread::sleep_for(300ms);
    file.setPaused(true);
    file.requestSeek(row.target);
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(file.getState(), VideoFile::Paused) << "a seek waits for the resume";
    const auto resumed = Clock::now();
    file.setPaused(false);
    ASSERT_TRUE(waitFor(file.idle()));
    EXPECT_GE(msSince(resumed), row.minMs);
    EXPECT_LE(msSince(resumed), row.maxMs);
  }
}

TEST(ImageFile, StopEndsTheDisplayAndReopenLoadsAgain) {
  // With a 10 s display time, a stop that returns within 1 s shows it does not wait out the
  // display.
  FakeImageFile file({8, 8}, true, 10'000);
  ASSERT_TRUE(waitFor(file.opened()));
  ASSERT_TRUE(file.play(nullptr));
  const auto started = Clock::now();
  file.stop();
  EXPECT_LT(msSince(started), 1000);
  EXPECT_EQ(file.getState(), VideoFile::Closed);
  file.reopen();
  ASSERT_TRUE(waitFor(file.opened()));
  EXPECT_TRUE(file.isValid());
  // The reopen reads the picture again, and progress starts again from 0.
  EXPECT_EQ(file.source.loads, 2);
  EXPECT_EQ(file.getProgress(), 0.0);
}

}  // namespace
