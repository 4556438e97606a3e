/*
 * These tests drive a process record, the RProcessInterface object, through the static calls that
 * take its key. A setter reaches the record only while it is alive, and a getter given a null or
 * outdated key answers fixed defaults. WriteEverything and ExpectDefaults carry that check through
 * the null, stale and reused-storage cases. The last test destroys the record while a second
 * thread is still writing through its key.
 */
#include "foundation/RProcessInterface.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>
#include <thread>

using Key = RProcessInterface::Key;

namespace {
// Leaves out SetProgress because that call switches the indeterminate flag off again, which would
// hide whether SetIndeterminate had reached the record.
void WriteEverything(Key key) {
  RProcessInterface::SetTitle(key, u"Copying Folder");
  RProcessInterface::SetMessage(key, u"a.txt");
  RProcessInterface::SetCancelText(key, u"Stop");
  RProcessInterface::SetResultText(key, u"Canceled import");
  RProcessInterface::SetIndeterminate(key, true);
  RProcessInterface::SetState(key, RProcessInterface::kFailed);
  RProcessInterface::SetDelivered(key, true);
}

// The defaults differ from a new record in one point: the state reads kFinished, while a live
// record starts as kRunning. Whoever polls a key whose record is gone therefore sees an ended job,
// not one that runs forever.
void ExpectDefaults(Key key) {
  EXPECT_FALSE(RProcessInterface::IsCanceled(key));
  EXPECT_EQ(RProcessInterface::GetState(key), RProcessInterface::kFinished);
  EXPECT_EQ(RProcessInterface::GetProgress(key), 0);
  EXPECT_EQ(RProcessInterface::GetTitle(key), u"");
  EXPECT_EQ(RProcessInterface::GetMessage(key), u"");
  EXPECT_EQ(RProcessInterface::GetCancelText(key), u"");
  EXPECT_EQ(RProcessInterface::GetResultText(key), u"");
  EXPECT_FALSE(RProcessInterface::IsIndeterminate(key));
  EXPECT_FALSE(RProcessInterface::IsChanged(key));
  EXPECT_FALSE(RProcessInterface::IsDelivered(key));
}
}  // namespace

TEST(RProcessInterface, NewRecordStartsRunningAndEmpty) {
  RProcessInterface record;
  Key key = record.GetKey();
  // Stops the test on a null key, since the reads below would then answer defaults and say nothing
  // about the record.
  ASSERT_TRUE(key);
  EXPECT_EQ(RProcessInterface::GetState(key), RProcessInterface::kRunning);
  EXPECT_EQ(RProcessInterface::GetProgress(key), 0);
  EXPECT_EQ(RProcessInterface::GetTitle(key), u"");
  EXPECT_FALSE(RProcessInterface::IsChanged(key));
  EXPECT_FALSE(RProcessInterface::IsCanceled(key));
}

TEST(RProcessInterface, WritesReachTheRegisteredRecord) {
  RProcessInterface record;
  Key key = record.GetKey();
  WriteEverything(key);
  EXPECT_EQ(RProcessInterface::GetTitle(key), u"Copying Folder");
  EXPECT_EQ(RProcessInterface::GetMessage(key), u"a.txt");
  EXPECT_EQ(RProcessInterface::GetCancelText(key), u"Stop");
  EXPECT_EQ(RProcessInterface::GetResultText(key), u"Canceled import");
  EXPECT_EQ(RProcessInterface::GetState(key), RProcessInterface::kFailed);
  EXPECT_TRUE(RProcessInterface::IsChanged(key));
  EXPECT_TRUE(RProcessInterface::IsDelivered(key));
  EXPECT_TRUE(RProcessInterface::IsIndeterminate(key));

  // Setting a definite progress ends the indeterminate mode that WriteEverything turned on; no
  // separate SetIndeterminate(key, false) is needed.
  RProcessInterface::SetProgress(key, 30);
  EXPECT_EQ(RProcessInterface::GetProgress(key), 30);
  EXPECT_FALSE(RProcessInterface::IsIndeterminate(key));
}

TEST(RProcessInterface, NullKeyReachesNothing) {
  RProcessInterface record;  // a live record must not be hit by the null key
  WriteEverything(nullptr);
  RProcessInterface::SetProgress(Key(), 50);
  RProcessInterface::RequestCancel(nullptr);
  ExpectDefaults(nullptr);
  EXPECT_EQ(RProcessInterface::GetState(record.GetKey()), RProcessInterface::kRunning);
  EXPECT_EQ(RProcessInterface::GetTitle(record.GetKey()), u"");
}

TEST(RProcessInterface, ACancelRequestLeavesTheStateToTheJob) {
  RProcessInterface record;
  Key key = record.GetKey();
  RProcessInterface::RequestCancel(key);
  EXPECT_TRUE(RProcessInterface::IsCanceled(key));
  // Asking is no end: nothing has been written for the display to report.
  EXPECT_FALSE(RProcessInterface::IsChanged(key));
  EXPECT_EQ(RProcessInterface::GetState(key), RProcessInterface::kRunning);
  // A job that finishes anyway is finished; the request stays visible.
  RProcessInterface::SetState(key, RProcessInterface::kFinished);
  EXPECT_TRUE(RProcessInterface::IsChanged(key));
  EXPECT_EQ(RProcessInterface::GetState(key), RProcessInterface::kFinished);
  EXPECT_TRUE(RProcessInterface::IsCanceled(key));
}

TEST(RProcessInterface, StaleKeyNeverReachesALaterRecordAtTheSameAddress) {
  alignas(RProcessInterface) unsigned char storage[sizeof(RProcessInterface)];
  // Placement new puts both records at the same address, so a key that was no more than the
  // address would compare equal for both and let the old job write into the new record.
  auto* first = new (storage) RProcessInterface();
  Key stale = first->GetKey();
  RProcessInterface::SetTitle(stale, u"old job");
  first->~RProcessInterface();

  // The destroyed record's key now answers defaults and writes nothing.
  WriteEverything(stale);
  ExpectDefaults(stale);

  auto* second = new (storage) RProcessInterface();
  Key fresh = second->GetKey();
  EXPECT_NE(fresh, stale);
  WriteEverything(stale);
  RProcessInterface::RequestCancel(stale);
  ExpectDefaults(stale);
  EXPECT_EQ(RProcessInterface::GetState(fresh), RProcessInterface::kRunning);
  EXPECT_EQ(RProcessInterface::GetTitle(fresh), u"");
  EXPECT_FALSE(RProcessInterface::IsChanged(fresh));
  // The byte array runs no destructor for what was built in it, so each record is ended by hand.
  second->~RProcessInterface();
}

TEST(RProcessInterface, WorkerOutlivingItsControlTouchesNoFreedMemory) {
  auto control = std::make_unique<RProcessInterface>();
  Key key = control->GetKey();
  std::atomic<bool> started{false};
  std::atomic<bool> stop{false};
  std::thread worker([&] {
    for (int i = 0; !stop; ++i) {
      RProcessInterface::SetMessage(key, u"step");
      RProcessInterface::SetProgress(key, i % 100);
      (void)RProcessInterface::IsCanceled(key);
      // Set after a full pass, so the record is destroyed only once the worker has really used the
      // key.
      started = true;
    }
  });
  while (!started) std::this_thread::yield();
  control.reset();  // the control goes away while the worker writes
  // The worker is still calling SetMessage and SetProgress here, yet the defaults must hold,
  // because no write lands once reset has returned.
  EXPECT_EQ(RProcessInterface::GetState(key), RProcessInterface::kFinished);
  EXPECT_EQ(RProcessInterface::GetMessage(key), u"");
  // The order matters: join would wait forever without stop, and the worker holds key and both
  // flags by reference, so it must end before they leave scope.
  stop = true;
  worker.join();
}
