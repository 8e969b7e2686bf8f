// Named system signals: one waiter per name, one signal per release.
#include "CNamedSemaphore.h"
#include "QSystemSignalling.h"

#include <QSignalSpy>
#include <QSystemSemaphore>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
const QString Name = QStringLiteral("OndavisTest_Signal");

TEST(SystemSignalling, EveryReleaseGivesOneSignalWithTheName)
{
  QSystemSignalling clSignalling;
  ASSERT_TRUE(clSignalling.AddSignal(Name));
  QSignalSpy clSpy(&clSignalling, &QSystemSignalling::Signal_Trigger);

  ASSERT_TRUE(CNamedSemaphore::Release(Name));
  ASSERT_TRUE(clSpy.wait(10000));
  // Releases that arrive while the waiter is busy are counted, not merged.
  ASSERT_TRUE(CNamedSemaphore::Release(Name));
  ASSERT_TRUE(CNamedSemaphore::Release(Name));
  EXPECT_TRUE(QTest::qWaitFor([&] { return clSpy.count() >= 3; }, 10000));
  QTest::qWait(100);
  ASSERT_EQ(clSpy.count(), 3);
  for (const QList<QVariant> &clArguments : clSpy)
    EXPECT_EQ(clArguments.at(0).toString(), Name);
}

TEST(SystemSignalling, SameNameTwiceKeepsOneWaiter)
{
  QSystemSignalling clSignalling;
  ASSERT_TRUE(clSignalling.AddSignal(Name));
  ASSERT_TRUE(clSignalling.AddSignal(Name));
  ASSERT_TRUE(clSignalling.AddSignal(QStringLiteral("OndavisTest_Other")));
  EXPECT_EQ(clSignalling.SignalCount(), 2);

  QSignalSpy clSpy(&clSignalling, &QSystemSignalling::Signal_Trigger);
  ASSERT_TRUE(CNamedSemaphore::Release(Name));
  ASSERT_TRUE(clSpy.wait(10000));
  QTest::qWait(100);
  EXPECT_EQ(clSpy.count(), 1);
}

TEST(SystemSignalling, DestructionWakesIdleWaitersAndRemovesTheSemaphore)
{
  {
    QSystemSignalling clSignalling;
    ASSERT_TRUE(clSignalling.AddSignal(Name));
    ASSERT_TRUE(clSignalling.AddSignal(QStringLiteral("OndavisTest_Other")));
  } // a waiter that stayed blocked would hang here until the test's time-out

  // A new holder starts from 0: the wake-up releases of the old one are gone.
  QSystemSignalling clSignalling;
  ASSERT_TRUE(clSignalling.AddSignal(Name));
  QSignalSpy clSpy(&clSignalling, &QSystemSignalling::Signal_Trigger);
  QTest::qWait(200);
  EXPECT_EQ(clSpy.count(), 0);
}

TEST(SystemSignalling, ReleaseWithoutHolderHasNoLaterEffect)
{
  ASSERT_TRUE(CNamedSemaphore::Release(Name));
  QSystemSignalling clSignalling;
  ASSERT_TRUE(clSignalling.AddSignal(Name));
  QSignalSpy clSpy(&clSignalling, &QSystemSignalling::Signal_Trigger);
  QTest::qWait(200);
  EXPECT_EQ(clSpy.count(), 0);
}
} // namespace
