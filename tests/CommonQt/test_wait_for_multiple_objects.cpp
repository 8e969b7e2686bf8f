/*
 * Checks how a QWaitForMultipleObjects set hands out event indexes, picks and clears signals, and
 * answers time-outs, a second waiter, closing and destruction. Each test builds its own set, so no
 * signal passes from one test to another. Signals are read back with Wait, which clears the
 * auto-reset event it reports, so the order of the calls matters. Tests of a blocked waiter start
 * a thread, probe until it sits in Wait, and only then signal, close or destroy the set. The last
 * test joins these rules in a worker loop fed by several producers.
 */
#include "QWaitForMultipleObjects.h"

#include <atomic>
#include <chrono>
#include <deque>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_wait_for_multiple_objects_cpp
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace
{
// Lower bounds only: a busy machine may wake late, never early.
constexpr auto tEarlyTolerance = 10ms;

int64_t ElapsedMs(Clock::time_point tStart)
{
  // The cast cuts off fractions: 199.9 ms counts as 199, which the tolerance in the callers'
  // bounds absorbs.
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - tStart).count();
}

// Blocks until another thread sits inside Wait: a probe Wait is then refused.
void WaitUntilSomeoneWaits(QWaitForMultipleObjects &clSet)
{
  // Call this only while no auto-reset event is signalled, as a probe that gets in would consume
  // the signal. The waiter needs an endless Wait: had it already left, the loop would not end.
  while (clSet.Wait(0) != QWaitForMultipleObjects::Wait_Failed)
    std::this_thread::sleep_for(1ms);
}
} // namespace

TEST(WaitForMultipleObjects, IndexesRunFromZeroAndTheSixtyFifthNeverFires)
{
  QWaitForMultipleObjects clSet;
  for (int lExpected = 0; lExpected < 64; ++lExpected)
    ASSERT_EQ(clSet.CreateEvent(true), lExpected);
  // Creation past the limit still returns a number, 64, so the caller learns only from SetEvent
  // that the event is unusable.
  EXPECT_EQ(clSet.CreateEvent(true), 64);
  EXPECT_FALSE(clSet.SetEvent(64));
  EXPECT_TRUE(clSet.SetEvent(63));
  EXPECT_EQ(clSet.Wait(0), 63);
}

TEST(WaitForMultipleObjects, UnknownIndexesAreRefusedAndChangeNothing)
{
  QWaitForMultipleObjects clSet;
  ASSERT_EQ(clSet.CreateEvent(false), 0);
  ASSERT_TRUE(clSet.SetEvent(0));

  for (const int lIndex : {-2, -1, 1, 63, 64, 1000})
  {
    SCOPED_TRACE(lIndex);
    EXPECT_FALSE(clSet.SetEvent(lIndex));
  }
  // -1 is left out here, unlike above: ResetEvent takes it to mean every event and would clear
  // event 0.
  for (const int lIndex : {-2, 1, 64})
  {
    SCOPED_TRACE(lIndex);
    EXPECT_FALSE(clSet.ResetEvent(lIndex));
  }
  EXPECT_EQ(clSet.Wait(0), 0); // still signalled
}

TEST(WaitForMultipleObjects, LowestSignalledIndexWinsAndAutoResetEventsClear)
{
  QWaitForMultipleObjects clSet;
  for (int i = 0; i < 6; ++i)
    ASSERT_EQ(clSet.CreateEvent(true), i);
  // Signalled in falling order, so that getting 3 before 5 shows that the index decides and not
  // the time of signalling.
  ASSERT_TRUE(clSet.SetEvent(5));
  ASSERT_TRUE(clSet.SetEvent(3));
  EXPECT_EQ(clSet.Wait(0), 3);
  EXPECT_EQ(clSet.Wait(0), 5);
  EXPECT_EQ(clSet.Wait(0), QWaitForMultipleObjects::Wait_TimeOut);
}

TEST(WaitForMultipleObjects, SignalledManualResetEventHidesHigherOnesUntilReset)
{
  QWaitForMultipleObjects clSet;
  ASSERT_EQ(clSet.CreateEvent(false), 0); // stop request
  ASSERT_EQ(clSet.CreateEvent(true), 1);
  ASSERT_TRUE(clSet.SetEvent(1));
  ASSERT_TRUE(clSet.SetEvent(0));

  // Event 1 stays signalled behind event 0 all this time; it is reported once event 0 is reset.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(clSet.Wait(0), 0);
  EXPECT_TRUE(clSet.ResetEvent(0));
  EXPECT_EQ(clSet.Wait(0), 1);

  ASSERT_TRUE(clSet.SetEvent(0));
  // The result tells whether anything was signalled: event 0 is cleared by the first call, which
  // leaves nothing for the second.
  EXPECT_TRUE(clSet.ResetEvents());
  EXPECT_FALSE(clSet.ResetEvents());
  EXPECT_EQ(clSet.Wait(0), QWaitForMultipleObjects::Wait_TimeOut);
}

TEST(WaitForMultipleObjects, ResetEventOfMinusOneClearsEverything)
{
  QWaitForMultipleObjects clSet;
  ASSERT_EQ(clSet.CreateEvent(false), 0);
  ASSERT_EQ(clSet.CreateEvent(false), 1);
  // False because nothing is signalled yet, whereas a single index is judged by whether the event
  // exists.
  EXPECT_FALSE(clSet.ResetEvent(-1));
  EXPECT_TRUE(clSet.ResetEvent(1)); // exists, though not signalled
  ASSERT_TRUE(clSet.SetEvent(1));
  EXPECT_TRUE(clSet.ResetEvent(-1));
  EXPECT_EQ(clSet.Wait(0), QWaitForMultipleObjects::Wait_TimeOut);
}

TEST(WaitForMultipleObjects, EventSignalledTwiceIsReportedOnceThenWaitTimesOut)
{
  QWaitForMultipleObjects clSet;
  ASSERT_EQ(clSet.CreateEvent(true), 0);
  ASSERT_TRUE(clSet.SetEvent(0));
  // A signal is a mark and not a count, so the second call adds nothing to the first.
  ASSERT_TRUE(clSet.SetEvent(0));
  EXPECT_EQ(clSet.Wait(0), 0);

  const auto tStart = Clock::now();
  EXPECT_EQ(clSet.Wait(200), QWaitForMultipleObjects::Wait_TimeOut);
  EXPECT_GE(ElapsedMs(tStart), (200ms - tEarlyTolerance).count());
}

TEST(WaitForMultipleObjects, EmptySetTimesOut)
{
  QWaitForMultipleObjects clSet;
  const auto tStart = Clock::now();
  EXPECT_EQ(clSet.Wait(50), QWaitForMultipleObjects::Wait_TimeOut);
  EXPECT_GE(ElapsedMs(tStart), (50ms - tEarlyTolerance).count());
}

TEST(WaitForMultipleObjects, BlockedWaiterWakesOnSetEventFromAnotherThread)
{
  QWaitForMultipleObjects clSet;
  ASSERT_EQ(clSet.CreateEvent(false), 0);
  ASSERT_EQ(clSet.CreateEvent(true), 1);

  // -100 stands for "Wait has not returned yet" and must differ from every result Wait can give.
  std::atomic<int> lResult{-100};
  std::thread clWaiter([&] { lResult = clSet.Wait(-1); });
  // Without this the signal could come before the thread blocks, and the test would pass without
  // any wake-up.
  WaitUntilSomeoneWaits(clSet);
  EXPECT_EQ(lResult.load(), -100);
  ASSERT_TRUE(clSet.SetEvent(1));
  clWaiter.join();
  EXPECT_EQ(lResult.load(), 1);
}

TEST(WaitForMultipleObjects, SecondConcurrentWaiterIsRefusedWithoutDisturbingTheFirst)
{
  QWaitForMultipleObjects clSet;
  ASSERT_EQ(clSet.CreateEvent(true), 0);

  std::atomic<int> lFirst{-100};
  std::thread clWaiter([&] { lFirst = clSet.Wait(-1); });
  WaitUntilSomeoneWaits(clSet);

  const auto tStart = Clock::now();
  EXPECT_EQ(clSet.Wait(5000), QWaitForMultipleObjects::Wait_Failed);
  // The refused call holds its caller for about 100 ms before it fails, so a loop around it does
  // not spin.
  EXPECT_GE(ElapsedMs(tStart), (100ms - tEarlyTolerance).count());
  EXPECT_EQ(lFirst.load(), -100);

  ASSERT_TRUE(clSet.SetEvent(0));
  clWaiter.join();
  EXPECT_EQ(lFirst.load(), 0);
}

TEST(WaitForMultipleObjects, CloseAllEventsFreesIndexesAndLeavesTheWaiterWaiting)
{
  QWaitForMultipleObjects clSet;
  ASSERT_EQ(clSet.CreateEvent(true), 0);
  ASSERT_EQ(clSet.CreateEvent(true), 1);

  std::atomic<int> lResult{-100};
  // A limited wait, because closing the events does not wake the waiter: with -1 the join below
  // would hang.
  std::thread clWaiter([&] { lResult = clSet.Wait(1000); });
  // The waiter may time out before a probe meets it, so its result ends the loop as well.
  while (lResult.load() == -100 && clSet.Wait(0) != QWaitForMultipleObjects::Wait_Failed)
    std::this_thread::sleep_for(1ms);
  clSet.CloseAllEvents();
  clWaiter.join();
  EXPECT_EQ(lResult.load(), QWaitForMultipleObjects::Wait_TimeOut);

  EXPECT_FALSE(clSet.SetEvent(1));
  EXPECT_EQ(clSet.CreateEvent(false), 0);
  EXPECT_EQ(clSet.Wait(0), QWaitForMultipleObjects::Wait_TimeOut); // new events start unsignalled
}

TEST(WaitForMultipleObjects, CloseEventDropsOneSignalledEventAndFreesItsIndex)
{
  QWaitForMultipleObjects clSet;
  ASSERT_EQ(clSet.CreateEvent(false), 0);
  ASSERT_EQ(clSet.CreateEvent(true), 1);
  ASSERT_TRUE(clSet.SetEvent(0));
  ASSERT_TRUE(clSet.SetEvent(1));

  // Event 0 was signalled and would have won the next Wait; closing it takes its mark away too.
  clSet.CloseEvent(0);
  for (const int lIndex : {-1, 64, 1000})
    clSet.CloseEvent(lIndex); // ignored
  EXPECT_FALSE(clSet.SetEvent(0));
  EXPECT_EQ(clSet.Wait(0), 1) << "the other event keeps its mark";
  EXPECT_EQ(clSet.CreateEvent(true), 0) << "the closed index is handed out again";
  EXPECT_EQ(clSet.Wait(0), QWaitForMultipleObjects::Wait_TimeOut) << "and starts unsignalled";
}

TEST(WaitForMultipleObjects, DestroyingTheSetAbortsAWaitingThread)
{
  auto pclSet = std::make_unique<QWaitForMultipleObjects>();
  ASSERT_EQ(pclSet->CreateEvent(false), 0);

  std::atomic<int> lResult{-100};
  // The thread uses a plain pointer because reset() below changes the unique_ptr while the thread
  // may still be running.
  QWaitForMultipleObjects *pclRaw = pclSet.get();
  std::thread clWaiter([&lResult, pclRaw] { lResult = pclRaw->Wait(-1); });
  WaitUntilSomeoneWaits(*pclSet);

  pclSet.reset(); // returns only after the waiter has left Wait
  clWaiter.join();
  EXPECT_EQ(lResult.load(), QWaitForMultipleObjects::Wait_Aborted);
}

// The worker's loop as every worker thread runs it: stop event first, work
// handed over through a locked queue, acknowledgement on a second set.
TEST(WaitForMultipleObjects, WorkerLoopLosesNoWorkAndStopsWithAcknowledgement)
{
  QWaitForMultipleObjects clWork;
  QWaitForMultipleObjects clAck;
  // Created first to get index 0, so a stop request wins over data signalled at the same time.
  const int lStop = clWork.CreateEvent(false);
  const int lData = clWork.CreateEvent(true);
  const int lStopped = clAck.CreateEvent(true);
  ASSERT_EQ(lStop, 0);

  std::mutex clQueueLock;
  std::deque<int> clQueue;
  std::atomic<int> lReceived{0};
  std::atomic<bool> bLostWakeUp{false};

  std::thread clWorker(
      [&]
      {
        for (;;)
        {
          const int lEvent = clWork.Wait(5000);
          if (lEvent == lStop)
            break;
          // Running out of time is normal with an empty queue; items found in it now count as a
          // lost wake-up.
          if (lEvent == QWaitForMultipleObjects::Wait_TimeOut)
          {
            const std::lock_guard<std::mutex> clLock(clQueueLock);
            if (!clQueue.empty())
              bLostWakeUp = true;
            continue;
          }
          if (lEvent != lData)
          {
            ADD_FAILURE() << "unexpected wait result " << lEvent;
            break;
          }
          // Takes the whole queue, since signals merge: three items pushed before the worker wakes
          // give one wake-up, and taking one item would strand two.
          std::deque<int> clTaken;
          {
            const std::lock_guard<std::mutex> clLock(clQueueLock);
            clTaken.swap(clQueue);
          }
          lReceived += int(clTaken.size());
        }
        clAck.SetEvent(lStopped);
      });

  constexpr int lProducers = 4;
  constexpr int lItemsEach = 5000;
  std::vector<std::thread> clProducers;
  for (int p = 0; p < lProducers; ++p)
  {
    clProducers.emplace_back(
        [&]
        {
          for (int i = 0; i < lItemsEach; ++i)
          {
            {
              const std::lock_guard<std::mutex> clLock(clQueueLock);
              clQueue.push_back(i);
            }
            // Signalled after the push, so the woken worker finds the item, and outside the lock,
            // so it need not wait for this thread to release it.
            clWork.SetEvent(lData);
          }
        });
  }
  for (auto &clProducer : clProducers)
    clProducer.join();

  const auto tDeadline = Clock::now() + 30s;
  // All 4 * 5000 = 20000 items must be counted before the stop, which would otherwise overtake
  // pending data. The deadline turns a lost item into a failure instead of a hang.
  while (lReceived.load() < lProducers * lItemsEach && Clock::now() < tDeadline)
    std::this_thread::sleep_for(1ms);
  EXPECT_EQ(lReceived.load(), lProducers * lItemsEach);
  EXPECT_FALSE(bLostWakeUp.load());

  ASSERT_TRUE(clWork.SetEvent(lStop));
  // The acknowledgement has a set of its own because a set accepts one waiter at a time, and the
  // worker is the one on clWork.
  EXPECT_EQ(clAck.Wait(30000), lStopped);
  clWorker.join();
}
} // namespace test_wait_for_multiple_objects_cpp
