#include "platform/Work.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "platform/Errors.h"

using namespace std::chrono_literals;

TEST(Work, OutcomeTellsHowTheBodyEnded) {
  EXPECT_TRUE(work::RunWork([] {}).IsFinished());
  EXPECT_TRUE(work::RunWork([] { throw EAbort(); }).IsAborted());
  const work::TWorkOutcome failed = work::RunWork([] { throw EZevroError("\"x.iso\" is cut"); });
  ASSERT_TRUE(failed.IsFailed());
  EXPECT_EQ(failed.Message, "\"x.iso\" is cut");
  EXPECT_EQ(work::RunWork([] { throw std::runtime_error("other"); }).Message, "other");
}

TEST(Work, ThrowIfAbortedAsksTheDisplay) {
  struct TAborting : work::IWorkDisplay {
    bool AbortRequested() override { return true; }
  } aborting;
  EXPECT_THROW(work::ThrowIfAborted(aborting), EAbort);
  EXPECT_NO_THROW(work::ThrowIfAborted(work::NullDisplay()));
}

TEST(Work, PaceKeeperRepaintsFirstForcedAndAfterTheInterval) {
  work::TPaceKeeper pace(20ms);
  EXPECT_TRUE(pace.Due());
  EXPECT_FALSE(pace.Due());
  EXPECT_TRUE(pace.Due(true));
  std::this_thread::sleep_for(25ms);
  // The stride may hold a few calls back, never more than the calls of a couple of milliseconds.
  bool due = false;
  for (int i = 0; i < 5000 && !due; ++i) due = pace.Due();
  EXPECT_TRUE(due);
}

TEST(Work, PaceKeeperReadsTheClockRarelyUnderAFloodOfCalls) {
  work::TPaceKeeper pace(30ms);
  for (int i = 0; i < 1000000; ++i) pace.Due();
  EXPECT_LT(pace.ClockReads(), 20000);
  EXPECT_GE(pace.Repaints(), 1);
}

TEST(Work, PaceKeeperKeepsThePaceForSlowCalls) {
  // Calls a millisecond or more apart keep the stride at one: every call that comes an interval after
  // the last repaint is one, and none comes sooner. Judged call by call against the test's own clock,
  // since a loaded machine makes fewer calls in the time.
  using TClock = std::chrono::steady_clock;
  work::TPaceKeeper pace(10ms);
  const auto start = TClock::now();
  TClock::time_point lastBefore, lastAfter;
  int repaints = 0, missed = 0, early = 0;
  while (TClock::now() - start < 200ms) {
    const auto before = TClock::now();
    const bool due = pace.Due();
    const auto after = TClock::now();
    if (due) {
      if (repaints > 0 && after - lastBefore < 10ms) ++early;
      lastBefore = before;
      lastAfter = after;
      ++repaints;
    } else if (repaints == 0 || before - lastAfter >= 10ms) {
      ++missed;
    }
    std::this_thread::sleep_for(1ms);
  }
  EXPECT_EQ(missed, 0);
  EXPECT_EQ(early, 0);
  EXPECT_GE(repaints, 1);
  EXPECT_LE(repaints, 21);
}
