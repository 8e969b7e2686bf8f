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
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <functional>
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

  // A link under the name is neither followed nor replaced, not even to a
  // region that would be taken as it is.
  const QString clstrTarget = Name("target");
  CNamedSharedMemory clTarget(clstrTarget);
  ASSERT_TRUE(clTarget.Create(QSimpleToken::RingBytes, FillRing));
  const QString clstrLinked = Name("linked");
  ASSERT_TRUE(QFile::link(CNamedSharedMemory::Path(clstrTarget), CNamedSharedMemory::Path(clstrLinked)));
  CNamedSharedMemory clLinked(clstrLinked);
  EXPECT_FALSE(clLinked.Attach(QSimpleToken::RingWaitMs));
  EXPECT_EQ(clLinked.Error(), CNamedSharedMemory::Error_Foreign) << qPrintable(clLinked.ErrorString());
  EXPECT_FALSE(clLinked.Create(64));
  EXPECT_EQ(clLinked.Error(), CNamedSharedMemory::Error_Foreign) << qPrintable(clLinked.ErrorString());
  EXPECT_TRUE(QFileInfo(CNamedSharedMemory::Path(clstrLinked)).isSymLink());
  EXPECT_EQ(QFileInfo(CNamedSharedMemory::Path(clstrTarget)).size(), clTarget.Size() + 128);
  EXPECT_EQ(Word(clTarget, QSimpleToken::RingWordMagic), QSimpleToken::RingMagic);
  QFile::remove(CNamedSharedMemory::Path(clstrLinked));
  EXPECT_TRUE(CNamedSharedMemory::Path(QStringLiteral("../escape")).isEmpty());
}

// Whatever else stands under a region's name is neither taken nor replaced,
// and both ways in say what it is; a regular file of this user (the last
// row) is what a region is made of, and replaced when nobody holds it.
TEST(NamedSharedMemory, WhatStandsUnderTheNameIsSaid)
{
  struct
  {
    const char *pszName;
    const char *pszSaid; // empty: the name is free for a region
    std::function<bool(const QByteArray &)> fnMake;
  } const aCases[] = {
      {"fifo", "is a FIFO", [](const QByteArray &clPath) { return ::mkfifo(clPath.constData(), 0600) == 0; }},
      {"folder", "is a folder", [](const QByteArray &clPath) { return ::mkdir(clPath.constData(), 0700) == 0; }},
      {"link", "is a symbolic link",
       [](const QByteArray &clPath) { return ::symlink("/dev/null", clPath.constData()) == 0; }},
      {"user", "belongs to another user",
       [](const QByteArray &clPath)
       {
         QFile clFile(QFile::decodeName(clPath));
         return clFile.open(QIODevice::WriteOnly) && clFile.write(QByteArray(4096, 0)) == 4096 &&
                ::chown(clPath.constData(), ::geteuid() + 1, ::getegid()) == 0;
       }},
      {"own", "", [](const QByteArray &clPath) { return QFile(QFile::decodeName(clPath)).open(QIODevice::WriteOnly); }},
  };
  for (const auto &stCase : aCases)
  {
    SCOPED_TRACE(stCase.pszName);
    const QString clstrName = Name(stCase.pszName);
    const QString clstrPath = CNamedSharedMemory::Path(clstrName);
    const QByteArray clPath = QFile::encodeName(clstrPath);
    if (!stCase.fnMake(clPath))
    {
      ASSERT_EQ(QLatin1String(stCase.pszName), QLatin1String("user")) << "made in the private folder";
      std::printf("another user's file needs the right to give it away: row left out\n");
      continue;
    }
    struct stat sBefore
    {
    };
    ASSERT_EQ(::lstat(clPath.constData(), &sBefore), 0);
    CNamedSharedMemory clRegion(clstrName);
    EXPECT_FALSE(clRegion.Attach(QSimpleToken::RingWaitMs));
    const bool bCreated = clRegion.Create(QSimpleToken::RingBytes, FillRing);
    if (!*stCase.pszSaid)
    {
      EXPECT_TRUE(bCreated) << qPrintable(clRegion.ErrorString());
      continue;
    }
    EXPECT_FALSE(bCreated);
    EXPECT_EQ(clRegion.Error(), CNamedSharedMemory::Error_Foreign);
    EXPECT_TRUE(clRegion.ErrorString().contains(clstrPath + QLatin1Char(' ') + QLatin1String(stCase.pszSaid)))
        << qPrintable(clRegion.ErrorString());
    CNamedSharedMemory clOther(clstrName);
    EXPECT_FALSE(clOther.Attach(QSimpleToken::RingWaitMs));
    EXPECT_EQ(clOther.Error(), CNamedSharedMemory::Error_Foreign);
    EXPECT_TRUE(clOther.ErrorString().contains(QLatin1String(stCase.pszSaid))) << qPrintable(clOther.ErrorString());
    struct stat sAfter
    {
    };
    ASSERT_EQ(::lstat(clPath.constData(), &sAfter), 0);
    EXPECT_EQ(sAfter.st_ino, sBefore.st_ino) << "left where it was";
    EXPECT_EQ(sAfter.st_mode, sBefore.st_mode);
    if (S_ISDIR(sAfter.st_mode))
      QDir().rmdir(clstrPath);
    else
      QFile::remove(clstrPath);
  }
}

// Another process of the user cuts the region's file short: every holder's
// next access that reaches the lost part fails and gives the region up,
// instead of faulting; before the cut the same accesses do their work.
TEST(NamedSharedMemory, RegionCutShortIsGivenUpInsteadOfFaulting)
{
  struct
  {
    const char *pszName;
    off_t lKeep; // bytes left of the file
  } const aCuts[] = {
      {"emptied", 0},         // the lock is lost too
      {"first-page", 4096},   // the lock stays, the data beyond goes
      {"last-word", 128 + QSimpleToken::RingBytes - 4096},
  };
  for (const auto &stCut : aCuts)
  {
    SCOPED_TRACE(stCut.pszName);
    const QString clstrName = Name(stCut.pszName);
    CNamedSharedMemory clMaker(clstrName);
    ASSERT_TRUE(clMaker.Create(QSimpleToken::RingBytes, FillRing));
    CNamedSharedMemory clUser(clstrName);
    ASSERT_TRUE(clUser.Attach(QSimpleToken::RingWaitMs));
    const int iLast = QSimpleToken::RingBytes / 4 - 1;
    const auto fnWriteLast = [iLast](void *pData) { static_cast<quint32 *>(pData)[iLast] += 1; };
    ASSERT_TRUE(clUser.LockedAccess(QSimpleToken::RingWaitMs, fnWriteLast)) << qPrintable(clUser.ErrorString());
    quint32 ulSeen = 0;
    ASSERT_TRUE(clMaker.Access([&](void *pData) { ulSeen = static_cast<const quint32 *>(pData)[iLast]; }));
    EXPECT_EQ(ulSeen, 1u) << "written through the other holder";

    ASSERT_EQ(::truncate(QFile::encodeName(CNamedSharedMemory::Path(clstrName)).constData(), stCut.lKeep), 0);
    for (CNamedSharedMemory *pclHolder : {&clUser, &clMaker})
    {
      EXPECT_FALSE(pclHolder->LockedAccess(QSimpleToken::RingWaitMs, fnWriteLast));
      EXPECT_EQ(pclHolder->Error(), CNamedSharedMemory::Error_CutShort);
      EXPECT_TRUE(pclHolder->ErrorString().contains(CNamedSharedMemory::Path(clstrName) +
                                                    QStringLiteral(" was cut short by another process")))
          << qPrintable(pclHolder->ErrorString());
      // Given up: the parts that are still there are left alone too.
      EXPECT_FALSE(pclHolder->Lock(QSimpleToken::RingWaitMs));
      EXPECT_EQ(pclHolder->Error(), CNamedSharedMemory::Error_CutShort);
      EXPECT_FALSE(pclHolder->Access([](void *pData) { static_cast<quint32 *>(pData)[0] = 0; }));
      pclHolder->Unlock();
    }
    clUser.Detach();
    clMaker.Detach();
    EXPECT_FALSE(QFileInfo::exists(CNamedSharedMemory::Path(clstrName))) << "the last holder took it along";

    // A new region under the name works as ever.
    CNamedSharedMemory clNew(clstrName);
    ASSERT_TRUE(clNew.Create(QSimpleToken::RingBytes, FillRing)) << qPrintable(clNew.ErrorString());
    EXPECT_TRUE(clNew.LockedAccess(QSimpleToken::RingWaitMs, fnWriteLast)) << qPrintable(clNew.ErrorString());
  }
}

// Only a guarded access is caught: any other fault ends the process as it
// would have.
TEST(NamedSharedMemoryDeathTest, AFaultOutsideTheGuardStillEndsTheProcess)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const QString clstrName = Name("unguarded");
  EXPECT_EXIT(
      {
        CNamedSharedMemory clRegion(clstrName);
        if (!clRegion.Create(QSimpleToken::RingBytes, FillRing) || !clRegion.Lock(QSimpleToken::RingWaitMs))
          std::_Exit(3);
        clRegion.Unlock();
        if (::truncate(QFile::encodeName(CNamedSharedMemory::Path(clstrName)).constData(), 0) != 0)
          std::_Exit(4);
        volatile quint32 *pulWords = static_cast<quint32 *>(clRegion.Data());
        pulWords[0] = 1;
        std::_Exit(5);
      },
      testing::KilledBySignal(SIGBUS), "");
  QFile::remove(CNamedSharedMemory::Path(clstrName));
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
