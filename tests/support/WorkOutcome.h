/*
 * Turns a work's outcome into a GoogleTest assertion result, so EXPECT_TRUE(Finished(o)) reports
 * how the work ended and its message, not just "false".
 */
#pragma once
// Assertions on a work's outcome that print the outcome's message when they fail.
#include <gtest/gtest.h>

#include "platform/Work.h"

inline const char* ResultName(work::TWorkResult r) {
  switch (r) {
    case work::TWorkResult::Finished:
      return "Finished";
    case work::TWorkResult::Aborted:
      return "Aborted";
    case work::TWorkResult::Failed:
      return "Failed";
  }
  // Reached by a value outside the three names. With no default in the switch, compilers can warn
  // when a new result is not handled here.
  return "?";
}

// The message is joined with ": " when there is one; an empty message leaves no stray colon.
inline ::testing::AssertionResult OutcomeIs(const work::TWorkOutcome& o, work::TWorkResult wanted) {
  if (o.Result == wanted) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "the work ended " << ResultName(o.Result) << (o.Message.empty() ? "" : ": ") << o.Message
         << ", not " << ResultName(wanted);
}

inline ::testing::AssertionResult Finished(const work::TWorkOutcome& o) {
  return OutcomeIs(o, work::TWorkResult::Finished);
}
inline ::testing::AssertionResult Aborted(const work::TWorkOutcome& o) {
  return OutcomeIs(o, work::TWorkResult::Aborted);
}
inline ::testing::AssertionResult Failed(const work::TWorkOutcome& o) {
  return OutcomeIs(o, work::TWorkResult::Failed);
}
