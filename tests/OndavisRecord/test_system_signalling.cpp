// Named system signals: one waiter per name, one signal per release.
#include "CNamedSemaphore.h"
#include "QSystemSignalling.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <memory>
#include <sys/ioctl.h>
#include <unistd.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_system_signalling_cpp
{

namespace
{
const QString Name = QStringLiteral("OndavisTest_Signal");

// Releases waiting in the semaphore's FIFO, not yet taken by its waiter; -1
// when there is no FIFO.
int Pending(const QString &clstrName)
{
  const int iFd = ::open(QFile::encodeName(CNamedSemaphore::Path(clstrName)).constData(), O_RDONLY | O_NONBLOCK);
  if (iFd < 0)
    return -1;
  int iBytes = -1;
  if (::ioctl(iFd, FIONREAD, &iBytes) != 0)
    iBytes = -1;
  ::close(iFd);
  return iBytes;
}

// Collects the signals in this (the main) thread. QSignalSpy::wait misses a
// signal that another thread emits before the wait begins. Made before the
// holder's first AddSignal, it misses none of its signals.
struct SignalLog
{
  explicit SignalLog(QSystemSignalling &clSignalling)
  {
    QObject::connect(&clSignalling, &QSystemSignalling::Signal_Trigger, &clContext,
                     [this](const QString &clstrName) { clstrNames << clstrName; });
  }
  bool WaitFor(int iCount) { return QTest::qWaitFor([&] { return clstrNames.size() >= iCount; }, 10000); }
  // Ends the holder once its waiter has taken every release of clstrName, and
  // collects what it gave: the waiter signals each release it takes before it
  // takes the next, and is joined at the end, so every signal it gave is
  // queued here by then.
  bool End(std::unique_ptr<QSystemSignalling> &pclSignalling, const QString &clstrName)
  {
    const bool bTaken = QTest::qWaitFor([&] { return Pending(clstrName) == 0; }, 10000);
    pclSignalling.reset();
    QCoreApplication::sendPostedEvents(&clContext, QEvent::MetaCall);
    return bTaken;
  }

  QObject clContext;
  QStringList clstrNames;
};

// A new holder of Name released once gives one signal: a release left over
// from before would be taken ahead of that one.
void ExpectANewHolderSignalsOnce()
{
  auto pclSignalling = std::make_unique<QSystemSignalling>();
  SignalLog clLog(*pclSignalling);
  ASSERT_TRUE(pclSignalling->AddSignal(Name));
  ASSERT_TRUE(CNamedSemaphore::Release(Name));
  ASSERT_TRUE(clLog.WaitFor(1));
  ASSERT_TRUE(clLog.End(pclSignalling, Name));
  EXPECT_EQ(clLog.clstrNames, QStringList({Name}));
}

TEST(SystemSignalling, EveryReleaseGivesOneSignalWithTheName)
{
  auto pclSignalling = std::make_unique<QSystemSignalling>();
  SignalLog clLog(*pclSignalling);
  ASSERT_TRUE(pclSignalling->AddSignal(Name));

  ASSERT_TRUE(CNamedSemaphore::Release(Name));
  ASSERT_TRUE(clLog.WaitFor(1));
  // Releases that arrive while the waiter is busy are counted, not merged.
  ASSERT_TRUE(CNamedSemaphore::Release(Name));
  ASSERT_TRUE(CNamedSemaphore::Release(Name));
  EXPECT_TRUE(clLog.WaitFor(3));
  ASSERT_TRUE(clLog.End(pclSignalling, Name));
  EXPECT_EQ(clLog.clstrNames, QStringList({Name, Name, Name}));
}

TEST(SystemSignalling, SameNameTwiceKeepsOneWaiter)
{
  auto pclSignalling = std::make_unique<QSystemSignalling>();
  SignalLog clLog(*pclSignalling);
  ASSERT_TRUE(pclSignalling->AddSignal(Name));
  ASSERT_TRUE(pclSignalling->AddSignal(Name));
  ASSERT_TRUE(pclSignalling->AddSignal(QStringLiteral("OndavisTest_Other")));
  EXPECT_EQ(pclSignalling->SignalCount(), 2);

  ASSERT_TRUE(CNamedSemaphore::Release(Name));
  ASSERT_TRUE(clLog.WaitFor(1));
  ASSERT_TRUE(clLog.End(pclSignalling, Name));
  EXPECT_EQ(clLog.clstrNames, QStringList({Name}));
}

TEST(SystemSignalling, DestructionWakesIdleWaitersAndRemovesTheSemaphore)
{
  {
    QSystemSignalling clSignalling;
    ASSERT_TRUE(clSignalling.AddSignal(Name));
    ASSERT_TRUE(clSignalling.AddSignal(QStringLiteral("OndavisTest_Other")));
  } // a waiter that stayed blocked would hang here until the test's time-out
  EXPECT_FALSE(QFile::exists(CNamedSemaphore::Path(Name)));

  // A new holder starts from 0: the wake-up releases of the old one are gone.
  ExpectANewHolderSignalsOnce();
}

TEST(SystemSignalling, ReleaseWithoutHolderHasNoLaterEffect)
{
  EXPECT_FALSE(CNamedSemaphore::Release(Name));
  EXPECT_FALSE(QFile::exists(CNamedSemaphore::Path(Name))) << "the release left a semaphore behind";
  ExpectANewHolderSignalsOnce();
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
} // namespace test_system_signalling_cpp
