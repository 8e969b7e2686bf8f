// Named system signals: one waiter per name, one signal per release.
#include "CNamedSemaphore.h"
#include "QSystemSignalling.h"

#include <QFile>
#include <QStringList>
#include <QTest>
#include <gtest/gtest.h>

namespace
{
const QString Name = QStringLiteral("OndavisTest_Signal");

// Collects the signals in this (the main) thread. QSignalSpy::wait misses a
// signal that another thread emits before the wait begins.
struct SignalLog
{
  explicit SignalLog(QSystemSignalling &clSignalling)
  {
    QObject::connect(&clSignalling, &QSystemSignalling::Signal_Trigger, &clContext,
                     [this](const QString &clstrName) { clstrNames << clstrName; });
  }
  bool WaitFor(int iCount) { return QTest::qWaitFor([&] { return clstrNames.size() >= iCount; }, 10000); }

  QObject clContext;
  QStringList clstrNames;
};

TEST(SystemSignalling, EveryReleaseGivesOneSignalWithTheName)
{
  QSystemSignalling clSignalling;
  ASSERT_TRUE(clSignalling.AddSignal(Name));
  SignalLog clLog(clSignalling);

  ASSERT_TRUE(CNamedSemaphore::Release(Name));
  ASSERT_TRUE(clLog.WaitFor(1));
  // Releases that arrive while the waiter is busy are counted, not merged.
  ASSERT_TRUE(CNamedSemaphore::Release(Name));
  ASSERT_TRUE(CNamedSemaphore::Release(Name));
  EXPECT_TRUE(clLog.WaitFor(3));
  QTest::qWait(100);
  EXPECT_EQ(clLog.clstrNames, QStringList({Name, Name, Name}));
}

TEST(SystemSignalling, SameNameTwiceKeepsOneWaiter)
{
  QSystemSignalling clSignalling;
  ASSERT_TRUE(clSignalling.AddSignal(Name));
  ASSERT_TRUE(clSignalling.AddSignal(Name));
  ASSERT_TRUE(clSignalling.AddSignal(QStringLiteral("OndavisTest_Other")));
  EXPECT_EQ(clSignalling.SignalCount(), 2);

  SignalLog clLog(clSignalling);
  ASSERT_TRUE(CNamedSemaphore::Release(Name));
  ASSERT_TRUE(clLog.WaitFor(1));
  QTest::qWait(100);
  EXPECT_EQ(clLog.clstrNames, QStringList({Name}));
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
  SignalLog clLog(clSignalling);
  QTest::qWait(200);
  EXPECT_TRUE(clLog.clstrNames.isEmpty());
}

TEST(SystemSignalling, ReleaseWithoutHolderHasNoLaterEffect)
{
  EXPECT_FALSE(CNamedSemaphore::Release(Name));
  QSystemSignalling clSignalling;
  ASSERT_TRUE(clSignalling.AddSignal(Name));
  SignalLog clLog(clSignalling);
  QTest::qWait(200);
  EXPECT_TRUE(clLog.clstrNames.isEmpty());
}

TEST(NamedSemaphore, ReleasesAreCountedAndOnlyReachTheirHolder)
{
  auto pclQuit = CNamedSemaphore::Create(QStringLiteral("OndavisTest_Quit"));
  auto pclOther = CNamedSemaphore::Create(QStringLiteral("OndavisTest_Other"));
  ASSERT_TRUE(pclQuit && pclOther);
  ASSERT_TRUE(CNamedSemaphore::Release(QStringLiteral("OndavisTest_Quit")));
  ASSERT_TRUE(CNamedSemaphore::Release(QStringLiteral("OndavisTest_Quit")));
  EXPECT_TRUE(pclQuit->Acquire());
  EXPECT_TRUE(pclQuit->Acquire());
  // Nothing pending for the other key: its holder would block, so wake it ourselves.
  ASSERT_TRUE(pclOther->Post());
  EXPECT_TRUE(pclOther->Acquire());
}

TEST(NamedSemaphore, NewHolderStartsFromZeroAndOldHolderLeavesItAlone)
{
  const QString clstrKey = QStringLiteral("OndavisTest_Restart");
  auto pclOld = CNamedSemaphore::Create(clstrKey);
  ASSERT_TRUE(pclOld);
  ASSERT_TRUE(CNamedSemaphore::Release(clstrKey)); // pending for the old holder only
  auto pclNew = CNamedSemaphore::Create(clstrKey);
  ASSERT_TRUE(pclNew);
  pclOld.reset(); // must not remove the new holder's name
  ASSERT_TRUE(CNamedSemaphore::Release(clstrKey));
  ASSERT_TRUE(pclNew->Post());
  EXPECT_TRUE(pclNew->Acquire());
  EXPECT_TRUE(pclNew->Acquire());
  pclNew.reset();
  EXPECT_FALSE(QFile::exists(CNamedSemaphore::Path(clstrKey)));
  EXPECT_FALSE(CNamedSemaphore::Release(clstrKey));
}

TEST(NamedSemaphore, KeysThatAreNotPlainNamesAndLeftoverFilesAreHandled)
{
  for (const char *pszKey : {"", "../OndavisRecord_Quit", "a/b", ".hidden", "with space"})
  {
    EXPECT_TRUE(CNamedSemaphore::Path(QString::fromLatin1(pszKey)).isEmpty()) << pszKey;
    EXPECT_EQ(CNamedSemaphore::Create(QString::fromLatin1(pszKey)), nullptr) << pszKey;
    EXPECT_FALSE(CNamedSemaphore::Release(QString::fromLatin1(pszKey))) << pszKey;
  }
  // A plain file where the FIFO belongs is never written to by a sender, and a
  // holder replaces it.
  const QString clstrKey = QStringLiteral("OndavisTest_Plain");
  QFile clFile(CNamedSemaphore::Path(clstrKey));
  ASSERT_TRUE(clFile.open(QIODevice::WriteOnly));
  clFile.close();
  EXPECT_FALSE(CNamedSemaphore::Release(clstrKey));
  EXPECT_EQ(clFile.size(), 0);
  auto pclHolder = CNamedSemaphore::Create(clstrKey);
  ASSERT_TRUE(pclHolder);
  EXPECT_TRUE(CNamedSemaphore::Release(clstrKey));
  EXPECT_TRUE(pclHolder->Acquire());
}
} // namespace
