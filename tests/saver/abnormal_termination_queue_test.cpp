/*
 * Checks that actions added to the abnormal-termination queue run last-added first on RunAll, that
 * one taken out with Remove never runs, and that a second RunAll runs nothing again.
 */
#include <gtest/gtest.h>

#include <string>

#include "saver/abnormal_termination_queue.h"

namespace {

struct Recorder {
  std::string* log;
  char name;
  // Each call appends the one-letter name, so the log spells out the order in which the queue ran
  // the actions.
  void Restore() { *log += name; }
};

TEST(AbnormalTerminationQueue, RunsLastAddedFirstAndNeverARemovedAction) {
  std::string log;
  Recorder a{&log, 'a'}, b{&log, 'b'}, c{&log, 'c'};
  AbnormalTerminationQueueMemFunAction<Recorder> first(&a, &Recorder::Restore);
  AbnormalTerminationQueueMemFunAction<Recorder> second(&b, &Recorder::Restore);
  AbnormalTerminationQueueMemFunAction<Recorder> third(&c, &Recorder::Restore);
  AbnormalTerminationQueue::Add(&first);
  AbnormalTerminationQueue::Add(&second);
  AbnormalTerminationQueue::Add(&third);
  AbnormalTerminationQueue::Remove(&second);  // its window is gone
  AbnormalTerminationQueue::RunAll();
  EXPECT_EQ(log, "ca");
  AbnormalTerminationQueue::RunAll();  // each action runs once
  EXPECT_EQ(log, "ca");
}

}  // namespace
