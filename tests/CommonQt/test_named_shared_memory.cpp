// Named shared regions: their lock gives up on a stopped holder and is taken
// over from a dead one, a region lives while anyone holds it (a crashed
// holder's included) and goes with the last, and what is left under a name is
// replaced only when nobody holds it. Every wait that could go on for good
// runs in a thread of its own and is given up on, so a fault fails here
// instead of hanging the test.
#include "CNamedSharedMemory.h"
#include "QSimpleToken.h"
#include "RingLeftOvers.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_named_shared_memory_cpp
{

namespace
{
QString Name(const char *pszName)
{
  return QStringLiteral("Region_Test_%1_%2").arg(QCoreApplication::applicationPid()).arg(QLatin1String(pszName));
}

quint32 &Word(CNamedSharedMemory &clRegion, int iWord)
{
  return static_cast<quint32 *>(clRegion.Data())[iWord];
}

void FillRing(void *pData)
{
  auto *pulRing = static_cast<quint32 *>(pData);
  pulRing[QSimpleToken::RingWordMagic] = QSimpleToken::RingMagic;
  pulRing[QSimpleToken::RingWordCapacity] = QSimpleToken::RingCapacity;
}
} // namespace

TEST(NamedSharedMemory, StoppedHoldersLockIsGivenUpAndADeadHoldersTakenOver)
{
  const QString clstrName = Name("stopped");
  RingLeftOvers::CStoppedRingHolder clHolder(clstrName);
  ASSERT_TRUE(clHolder.IsHolding()) << clHolder.Errors().toStdString();

  CNamedSharedMemory clRegion(clstrName);
  ASSERT_TRUE(clRegion.Attach(QSimpleToken::RingWaitMs)) << qPrintable(clRegion.ErrorString());
  EXPECT_EQ(Word(clRegion, QSimpleToken::RingWordMagic), QSimpleToken::RingMagic) << "made whole by the holder";
  bool bLocked = RingLeftOvers::EndsInTime<bool>("the lock is still waited for", [&] { return clRegion.Lock(200); });
  EXPECT_FALSE(bLocked);
  EXPECT_EQ(clRegion.Error(), CNamedSharedMemory::Error_TimedOut);
  EXPECT_TRUE(clRegion.ErrorString().contains(CNamedSharedMemory::Path(clstrName)))
      << qPrintable(clRegion.ErrorString());

  // A holder that dies gives the lock up, and it works for everyone after.
  clHolder.Kill();
  bLocked = RingLeftOvers::EndsInTime<bool>("the dead holder's lock is still waited for",
                                            [&] { return clRegion.Lock(QSimpleToken::RingWaitMs); });
  ASSERT_TRUE(bLocked) << qPrintable(clRegion.ErrorString());
  Word(clRegion, QSimpleToken::RingWordCount) = 7;
  clRegion.Unlock();
  CNamedSharedMemory clOther(clstrName);
  ASSERT_TRUE(clOther.Attach(QSimpleToken::RingWaitMs));
  ASSERT_TRUE(clOther.Lock(QSimpleToken::RingWaitMs)) << qPrintable(clOther.ErrorString());
  EXPECT_EQ(Word(clOther, QSimpleToken::RingWordCount), 7u);
  clOther.Unlock();
}

TEST(NamedSharedMemory, RegionLivesWhileHeldOutlivesACrashAndGoesWithTheLast)
{
  const QString clstrName = Name("life");
  const QString clstrPath = CNamedSharedMemory::Path(clstrName);
  ASSERT_FALSE(clstrPath.isEmpty());
  {
    CNamedSharedMemory clMaker(clstrName);
    ASSERT_TRUE(clMaker.Create(64, [](void *pData) { static_cast<quint32 *>(pData)[0] = 0x1234; }));
    EXPECT_EQ(clMaker.Size(), 64);
    CNamedSharedMemory clUser(clstrName);
    ASSERT_TRUE(clUser.Attach(QSimpleToken::RingWaitMs));
    EXPECT_EQ(Word(clUser, 0), 0x1234u);
    EXPECT_EQ(Word(clUser, 1), 0u) << "the rest starts as zeros";
    clMaker.Detach();
    EXPECT_TRUE(QFileInfo::exists(clstrPath)) << "still held by the user";
    Word(clUser, 1) = 0x5678;
    CNamedSharedMemory clLate(clstrName);
    ASSERT_TRUE(clLate.Attach(QSimpleToken::RingWaitMs));
    EXPECT_EQ(Word(clLate, 1), 0x5678u);
  }
  EXPECT_FALSE(QFileInfo::exists(clstrPath)) << "the last holder takes it along";
  CNamedSharedMemory clGone(clstrName);
  EXPECT_FALSE(clGone.Attach(QSimpleToken::RingWaitMs));
  EXPECT_EQ(clGone.Error(), CNamedSharedMemory::Error_NoRegion);

  // A holder that crashes leaves its region for the next one to read.
  RingLeftOvers::CStoppedRingHolder clHolder(clstrName);
  ASSERT_TRUE(clHolder.IsHolding()) << clHolder.Errors().toStdString();
  clHolder.Kill();
  CNamedSharedMemory clAfter(clstrName);
  ASSERT_TRUE(clAfter.Attach(QSimpleToken::RingWaitMs)) << qPrintable(clAfter.ErrorString());
  EXPECT_EQ(Word(clAfter, QSimpleToken::RingWordMagic), QSimpleToken::RingMagic);
  clAfter.Detach();
  EXPECT_FALSE(QFileInfo::exists(clstrPath));
}

TEST(NamedSharedMemory, LeftOversAreRefusedAndReplacedOnlyWhenNobodyHoldsThem)
{
  struct
  {
    const char *pszName;
    QByteArray clBytes;
  } const aLeftOvers[] = {
      {"empty", QByteArray()},
      {"short", QByteArray(100, '\x5A')},
      {"foreign", QByteArray(4096, '\x5A')}, // big enough, without the head of a region
  };
  for (const auto &stCase : aLeftOvers)
  {
    SCOPED_TRACE(stCase.pszName);
    const QString clstrName = Name(stCase.pszName);
    QFile clFile(CNamedSharedMemory::Path(clstrName));
    ASSERT_TRUE(clFile.open(QIODevice::WriteOnly));
    clFile.write(stCase.clBytes);
    clFile.close();
    CNamedSharedMemory clRegion(clstrName);
    EXPECT_FALSE(clRegion.Attach(QSimpleToken::RingWaitMs));
    EXPECT_EQ(clRegion.Error(), CNamedSharedMemory::Error_Foreign);
    ASSERT_TRUE(clRegion.Create(QSimpleToken::RingBytes, FillRing)) << qPrintable(clRegion.ErrorString());
    CNamedSharedMemory clUser(clstrName);
    ASSERT_TRUE(clUser.Attach(QSimpleToken::RingWaitMs));
    EXPECT_EQ(clUser.Size(), QSimpleToken::RingBytes);
    EXPECT_EQ(Word(clUser, QSimpleToken::RingWordMagic), QSimpleToken::RingMagic);
  }

  // One that somebody holds stays as it is, whatever it holds.
  const QString clstrName = Name("held");
  CNamedSharedMemory clHeld(clstrName);
  ASSERT_TRUE(clHeld.Create(64, [](void *pData) { static_cast<quint32 *>(pData)[0] = 0xBAD; }));
  CNamedSharedMemory clOther(clstrName);
  EXPECT_FALSE(clOther.Create(QSimpleToken::RingBytes, FillRing));
  EXPECT_EQ(clOther.Error(), CNamedSharedMemory::Error_InUse);
  EXPECT_FALSE(clOther.IsAttached());
  EXPECT_EQ(Word(clHeld, 0), 0xBADu);
  ASSERT_TRUE(clOther.Attach(QSimpleToken::RingWaitMs));
  EXPECT_EQ(clOther.Size(), 64);

  // A link under the name is neither followed nor replaced.
  const QString clstrTarget = CNamedSharedMemory::Path(Name("target"));
  const QString clstrLinked = Name("linked");
  {
    QFile clTarget(clstrTarget);
    ASSERT_TRUE(clTarget.open(QIODevice::WriteOnly));
    clTarget.write("keep me");
  }
  ASSERT_TRUE(QFile::link(clstrTarget, CNamedSharedMemory::Path(clstrLinked)));
  CNamedSharedMemory clLinked(clstrLinked);
  EXPECT_FALSE(clLinked.Attach(QSimpleToken::RingWaitMs));
  EXPECT_FALSE(clLinked.Create(64));
  QFile clTarget(clstrTarget);
  ASSERT_TRUE(clTarget.open(QIODevice::ReadOnly));
  EXPECT_EQ(clTarget.readAll(), QByteArray("keep me"));
  EXPECT_TRUE(CNamedSharedMemory::Path(QStringLiteral("../escape")).isEmpty());
}

// Many parties attaching, making and letting go at once, as the recorder,
// the control program and readers do: nobody waits for good, the lock keeps
// them apart, and while one party keeps the region every other finds it.
TEST(NamedSharedMemory, ManyPartiesAttachingAndLettingGoNeverWaitForGood)
{
  const QString clstrName = Name("crowd");
  constexpr int iParties = 6;
  constexpr int iRounds = 300;
  const auto fnCrowd = [&](bool bKept)
  {
    std::atomic<int> iFound{0};
    std::atomic<int> iOther{0};
    std::vector<std::thread> clThreads;
    for (int p = 0; p < iParties; ++p)
      clThreads.emplace_back(
          [&]
          {
            for (int i = 0; i < iRounds; ++i)
            {
              CNamedSharedMemory clRegion(clstrName);
              // Waits of a minute: under any load only a wait without end fails.
              const bool bHeld =
                  clRegion.Attach(60000) || (!bKept && clRegion.Create(QSimpleToken::RingBytes, FillRing));
              if (!bHeld)
              {
                const auto eError = clRegion.Error();
                if (eError != CNamedSharedMemory::Error_NoRegion && eError != CNamedSharedMemory::Error_InUse)
                  ++iOther;
                continue;
              }
              if (!clRegion.Lock(60000))
              {
                ++iOther;
                continue;
              }
              // Read, let the others run, write: without the lock counts get lost.
              const quint32 ulCount = Word(clRegion, QSimpleToken::RingWordCount);
              std::this_thread::yield();
              Word(clRegion, QSimpleToken::RingWordCount) = ulCount + 1;
              clRegion.Unlock();
              ++iFound;
            }
          });
    for (std::thread &clThread : clThreads)
      clThread.join();
    return std::make_pair(iFound.load(), iOther.load());
  };

  CNamedSharedMemory clKeeper(clstrName);
  ASSERT_TRUE(clKeeper.Create(QSimpleToken::RingBytes, FillRing));
  using Counts = std::pair<int, int>; // rounds that found the region, other failures
  Counts stResult = RingLeftOvers::EndsInTime<Counts>("a party still waits", [&] { return fnCrowd(true); });
  EXPECT_EQ(stResult.first, iParties * iRounds) << "each found the kept region";
  EXPECT_EQ(stResult.second, 0);
  ASSERT_TRUE(clKeeper.Lock(QSimpleToken::RingWaitMs));
  EXPECT_EQ(Word(clKeeper, QSimpleToken::RingWordCount), quint32(iParties * iRounds)) << "no count got lost";
  clKeeper.Unlock();
  clKeeper.Detach();

  // Nobody keeps it: regions come and go, every party still ends.
  stResult = RingLeftOvers::EndsInTime<Counts>("a party still waits", [&] { return fnCrowd(false); });
  EXPECT_GT(stResult.first, 0);
  EXPECT_EQ(stResult.second, 0);
  EXPECT_FALSE(QFileInfo::exists(CNamedSharedMemory::Path(clstrName))) << "the last one took it along";
}
} // namespace test_named_shared_memory_cpp
