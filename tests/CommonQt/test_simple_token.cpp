/*
 * Exercises a recorder of 32-bit codes that feeds two sinks: a token file, written through a
 * buffer, and rings in named shared memory that other processes can open. The file tests read the
 * bytes back; the ring tests look at the same segment through a second memory object, or build a
 * segment by hand to give it a header of their choice. Further tests start this same program again
 * as a child, or leave the ring's lock stuck, to check that recording neither hangs nor repeats
 * its warnings. A segment lives as long as somebody holds it, so the lifetime of the helper
 * objects matters.
 */
#include "CNamedSharedMemory.h"
#include "QSimpleToken.h"
#include "RingLeftOvers.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QtEndian>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_simple_token_cpp
{

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace
{
// The parent test hands its ring key to the child process in these variables. In an ordinary run
// they are unset and the child tests skip themselves.
const char *const pszChildKeyVariable = "ONDAVIS_TOKEN_CHILD_KEY";
const char *const pszLeftOverKeyVariable = "ONDAVIS_TOKEN_LEFTOVER_KEY";

QString TokenFile(const QString &clstrName)
{
  return QDir(QDir::tempPath()).filePath(clstrName + QStringLiteral(".token"));
}

// Codes as the token file holds them: 4 bytes each, little-endian here.
std::vector<quint32> ReadCodes(const QString &clstrPath)
{
  // A file that cannot be opened gives an empty list, the same as an empty file.
  QFile clFile(clstrPath);
  if (!clFile.open(QIODevice::ReadOnly))
    return {};
  const QByteArray clBytes = clFile.readAll();
  std::vector<quint32> clCodes;
  // An incomplete code at the end is dropped: 10 bytes give two codes.
  for (qsizetype i = 0; i + 4 <= clBytes.size(); i += 4)
    clCodes.push_back(qFromLittleEndian<quint32>(clBytes.constData() + i));
  return clCodes;
}

// Keys differ per process and test, so parallel runs never share a ring.
QString RingKey(const char *pszName)
{
  // In process 4711 the name "wrap" gives MemPool_Token_Test_4711_wrap. A child process would
  // build another key from its own id, which is why it is handed the parent's.
  return QStringLiteral("MemPool_Token_Test_%1_%2").arg(QCoreApplication::applicationPid()).arg(QLatin1String(pszName));
}

// A second view of a ring through a memory object of its own.
class CRingView
{
public:
  // A failed attach shows only in IsAttached; the constructor reports nothing itself.
  explicit CRingView(const QString &clstrKey) : m_clMemory(clstrKey)
  {
    m_bAttached = m_clMemory.Attach(QSimpleToken::RingWaitMs);
  }
  bool IsAttached() const { return m_bAttached; }
  // Reads one word under the ring's lock. Words are counted from the start of the header, so word
  // 3 sits at byte 12.
  quint32 Word(int iWord)
  {
    // All bits set stands for "no lock", so a failed read is not mistaken for a count or entry of
    // 0.
    if (!m_clMemory.Lock(QSimpleToken::RingWaitMs))
      return 0xFFFFFFFFu;
    quint32 ulWord;
    std::memcpy(&ulWord, static_cast<const char *>(m_clMemory.Data()) + 4 * iWord, 4);
    m_clMemory.Unlock();
    return ulWord;
  }
  // Slot 0 follows directly after the header words.
  quint32 Entry(int iSlot) { return Word(QSimpleToken::RingHeaderWords + iSlot); }
  // Changes a header word behind the recorder's back. Without the lock nothing is written and the
  // caller is not told.
  void SetWord(int iWord, quint32 ulValue)
  {
    if (!m_clMemory.Lock(QSimpleToken::RingWaitMs))
      return;
    std::memcpy(static_cast<char *>(m_clMemory.Data()) + 4 * iWord, &ulValue, 4);
    m_clMemory.Unlock();
  }

private:
  CNamedSharedMemory m_clMemory;
  bool m_bAttached = false;
};

// A hand-made ring segment, for capacities and headers the system never creates.
class CRawRing
{
public:
  // The capacity goes into the header while iSlots sizes the segment, so the two can be made to
  // disagree. The object has to outlive the attach it is meant for, as it holds the segment.
  CRawRing(const QString &clstrKey, quint32 ulMagic, quint32 ulCapacity, int iSlots) : m_clMemory(clstrKey)
  {
    const int iBytes = QSimpleToken::RingHeaderBytes + 4 * iSlots;
    const quint32 aulHeader[2] = {ulMagic, ulCapacity};
    // Only the first two words are filled in by the initialiser; the tests rely on the count, the
    // write index and the slots starting at 0.
    m_bCreated =
        m_clMemory.Create(iBytes, [&aulHeader](void *pData) { std::memcpy(pData, aulHeader, sizeof(aulHeader)); });
  }
  bool IsCreated() const { return m_bCreated; }

private:
  CNamedSharedMemory m_clMemory;
  bool m_bCreated = false;
};

// Entries are in slot order, not in order of age: after a wrap the newest one sits just before the
// write index.
struct StructRingState
{
  quint32 ulCount;
  quint32 ulWriteIndex;
  std::vector<quint32> clEntries;
};

// Takes and frees the lock for each word, so the result is a consistent picture only while nobody
// is adding tokens.
StructRingState ReadRing(CRingView &clView, int iSlots)
{
  StructRingState stState{clView.Word(QSimpleToken::RingWordCount), clView.Word(QSimpleToken::RingWordWriteIndex), {}};
  for (int i = 0; i < iSlots; ++i)
    stState.clEntries.push_back(clView.Entry(i));
  return stState;
}
} // namespace

// Follows the codes through the three ways they meet the file: Start empties it, Slot_Write brings
// it up to date, and Stop writes what is still buffered.
TEST(SimpleTokenFile, BufferedCodesReachTheFileInOrderAndStopWritesTheRest)
{
  const QString clstrPath = TokenFile(QStringLiteral("order"));
  {
    // The inner block closes this file before Start opens the same path.
    QFile clOld(clstrPath);
    ASSERT_TRUE(clOld.open(QIODevice::WriteOnly));
    clOld.write("stale bytes of an earlier run");
  }
  QSimpleToken clToken;
  ASSERT_TRUE(clToken.Start(clstrPath));
  EXPECT_TRUE(QFile::exists(clstrPath));
  EXPECT_EQ(QFile(clstrPath).size(), 0); // emptied at start

  clToken.Add(0x01020003);
  clToken.Add(0xFFFFFFFF);
  clToken.Slot_Write();
  EXPECT_EQ(ReadCodes(clstrPath), (std::vector<quint32>{0x01020003, 0xFFFFFFFF}));

  // Left in the buffer on purpose, so that only Stop can bring it to the file.
  clToken.Add(0x05000042);
  clToken.Stop();
  EXPECT_EQ(ReadCodes(clstrPath), (std::vector<quint32>{0x01020003, 0xFFFFFFFF, 0x05000042}));

  // Off now: nothing more is recorded and a second Stop changes nothing.
  clToken.Add(0x77777777);
  clToken.Slot_Write();
  clToken.Stop();
  // Three codes of 4 bytes; the one added after Stop would have made it 16.
  EXPECT_EQ(QFile(clstrPath).size(), 12);
}

TEST(SimpleTokenFile, PeriodicFlushWritesWithoutBeingAsked)
{
  const QString clstrPath = TokenFile(QStringLiteral("periodic"));
  QSimpleToken clToken;
  ASSERT_TRUE(clToken.Start(clstrPath));
  for (quint32 ulCode = 1; ulCode <= 3; ++ulCode)
    clToken.Add(ulCode);

  // Written by the flush interval; a busy machine may keep the writer waiting
  // far longer, so the limit only gives up.
  const auto tDeadline = Clock::now() + std::chrono::milliseconds(QSimpleToken::FlushIntervalMs) + 120s;
  // 12 bytes are the three codes. Polling the size ends the test as soon as they arrive instead of
  // sleeping through the whole limit.
  while (QFile(clstrPath).size() < 12 && Clock::now() < tDeadline)
    std::this_thread::sleep_for(50ms);
  EXPECT_EQ(ReadCodes(clstrPath), (std::vector<quint32>{1, 2, 3}));
  clToken.Stop();
  // The codes were written already, so Stop must not write them a second time.
  EXPECT_EQ(QFile(clstrPath).size(), 12);
}

// Filling the buffer exactly writes nothing yet. The code that no longer fits causes the write and
// then waits in the emptied buffer, so the file first holds BufferCapacity codes and gets the last
// one from Stop.
TEST(SimpleTokenFile, FullBufferIsWrittenWhenTheNextCodeArrives)
{
  const QString clstrPath = TokenFile(QStringLiteral("full"));
  QSimpleToken clToken;
  // Taken before Start, so the time measured below covers the whole span in which a periodic flush
  // could have run.
  const auto tStart = Clock::now();
  ASSERT_TRUE(clToken.Start(clstrPath));
  for (quint32 ulCode = 0; ulCode < QSimpleToken::BufferCapacity; ++ulCode)
    clToken.Add(ulCode);
  // The sizes are only noted here and judged after the time check, since a slow machine may have
  // flushed in between.
  const qint64 lBeforeOverflow = QFile(clstrPath).size();
  clToken.Add(QSimpleToken::BufferCapacity);
  const qint64 lAfterOverflow = QFile(clstrPath).size();
  // Only meaningful when the periodic flush cannot have run in between.
  if (Clock::now() - tStart < std::chrono::milliseconds(QSimpleToken::FlushIntervalMs) - 1s)
  {
    EXPECT_EQ(lBeforeOverflow, 0);
    EXPECT_EQ(lAfterOverflow, qint64(QSimpleToken::BufferCapacity) * 4);
  }
  clToken.Stop();

  const std::vector<quint32> clCodes = ReadCodes(clstrPath);
  ASSERT_EQ(clCodes.size(), size_t(QSimpleToken::BufferCapacity) + 1);
  for (quint32 ulCode = 0; ulCode <= QSimpleToken::BufferCapacity; ++ulCode)
    ASSERT_EQ(clCodes[ulCode], ulCode);
}

TEST(SimpleTokenFile, StartFailsForAMissingNameOrFolderAndRecordsNothing)
{
  QSimpleToken clToken;
  EXPECT_FALSE(clToken.Start(QString()));
  // Start is not expected to create folders, so a path through missing ones has to fail.
  const QString clstrUnreachable = QDir(QDir::tempPath()).filePath(QStringLiteral("missing/folder/x.token"));
  EXPECT_FALSE(clToken.Start(clstrUnreachable));
  // After a failed Start these calls must do nothing, in particular not create the file.
  clToken.Add(1);
  clToken.Slot_Write();
  clToken.Stop();
  EXPECT_FALSE(QFile::exists(clstrUnreachable));
}

TEST(SimpleTokenFile, CodesFromManyThreadsAreAllKept)
{
  const QString clstrPath = TokenFile(QStringLiteral("threads"));
  QSimpleToken clToken;
  ASSERT_TRUE(clToken.Start(clstrPath));
  constexpr quint32 ulThreads = 4;
  constexpr quint32 ulEach = 50000; // together more than one buffer
  std::vector<std::thread> clThreads;
  for (quint32 t = 0; t < ulThreads; ++t)
  {
    clThreads.emplace_back(
        [&clToken, t]
        {
          // The top byte names the thread and the lower 24 bits count its codes: thread 2 adds
          // 0x02000005 for i = 5. 50000 fits well into 24 bits, so the two parts do not mix.
          for (quint32 i = 0; i < ulEach; ++i)
            clToken.Add((t << 24) | i);
        });
  }
  // The writers must be finished before Stop, because codes added after it are not recorded.
  for (auto &clThread : clThreads)
    clThread.join();
  clToken.Stop();

  const std::vector<quint32> clCodes = ReadCodes(clstrPath);
  ASSERT_EQ(clCodes.size(), size_t(ulThreads * ulEach));
  std::vector<quint32> clNext(ulThreads, 0); // each thread's codes stay in order
  for (const quint32 ulCode : clCodes)
  {
    const quint32 t = ulCode >> 24;
    ASSERT_LT(t, ulThreads);
    // Threads may interleave freely, but within one thread the counter has to rise by one. A lost,
    // doubled or swapped code breaks this at the first place it occurs.
    ASSERT_EQ(ulCode & 0xFFFFFF, clNext[t]);
    ++clNext[t];
  }
}

// Checks the header a new ring gets and that tokens fill the slots from 0 upwards, seen through a
// second memory object as another program would see them.
TEST(SimpleTokenRing, CreatedRingHoldsTokensInSlotOrder)
{
  const QString clstrKey = RingKey("create");
  QSimpleToken clToken;
  ASSERT_TRUE(clToken.Raw_CreateToken(clstrKey));
  // The index of the entry in the recorder's own list; -1 means the key is not held.
  EXPECT_EQ(clToken.Raw_FindToken(clstrKey), 0);
  CRingView clView(clstrKey);
  ASSERT_TRUE(clView.IsAttached());
  EXPECT_EQ(clView.Word(QSimpleToken::RingWordMagic), QSimpleToken::RingMagic);
  EXPECT_EQ(clView.Word(QSimpleToken::RingWordCapacity), QSimpleToken::RingCapacity);
  EXPECT_EQ(clView.Word(QSimpleToken::RingWordVersion), 0u);

  clToken.Add(0xA);
  clToken.Add(0xB);
  clToken.Add(0xC);
  // Reads one slot more than was written, to show that the slot after the last token is untouched.
  const StructRingState stState = ReadRing(clView, 4);
  EXPECT_EQ(stState.ulCount, 3u);
  EXPECT_EQ(stState.ulWriteIndex, 3u);
  EXPECT_EQ(stState.clEntries, (std::vector<quint32>{0xA, 0xB, 0xC, 0}));

  // A key held already: true without touching the ring.
  EXPECT_TRUE(clToken.Raw_CreateToken(clstrKey));
  EXPECT_TRUE(clToken.Raw_AttachToken(clstrKey));
  // Still 3: neither call reset the ring or started a new one.
  EXPECT_EQ(clView.Word(QSimpleToken::RingWordCount), 3u);
}

TEST(SimpleTokenRing, FullRingWrapsAndKeepsItsCount)
{
  const QString clstrKey = RingKey("wrap");
  QSimpleToken clToken;
  ASSERT_TRUE(clToken.Raw_CreateToken(clstrKey));
  CRingView clView(clstrKey);
  ASSERT_TRUE(clView.IsAttached());
  // Codes start at 1, so a slot that was skipped would show as 0.
  for (quint32 ulCode = 0; ulCode < QSimpleToken::RingCapacity; ++ulCode)
    clToken.Add(ulCode + 1);
  // After the last slot the write index returns to 0 while the count stays at the capacity. The
  // next token therefore replaces slot 0 and moves the index to 1, but no longer raises the count.
  EXPECT_EQ(clView.Word(QSimpleToken::RingWordCount), QSimpleToken::RingCapacity);
  EXPECT_EQ(clView.Word(QSimpleToken::RingWordWriteIndex), 0u);

  clToken.Add(0xBEEF);
  EXPECT_EQ(clView.Entry(0), 0xBEEFu);
  EXPECT_EQ(clView.Entry(1), 2u);
  EXPECT_EQ(clView.Word(QSimpleToken::RingWordCount), QSimpleToken::RingCapacity);
  EXPECT_EQ(clView.Word(QSimpleToken::RingWordWriteIndex), 1u);
}

TEST(SimpleTokenRing, SmallRingOverwritesTheOldestEntries)
{
  const QString clstrKey = RingKey("small");
  CRawRing clRaw(clstrKey, QSimpleToken::RingMagic, 4, 4);
  ASSERT_TRUE(clRaw.IsCreated());
  QSimpleToken clToken;
  ASSERT_TRUE(clToken.Raw_AttachToken(clstrKey));
  CRingView clView(clstrKey);
  // Six codes meet four slots: 0xA to 0xD fill them, then 0xE replaces 0xA in slot 0 and 0xF
  // replaces 0xB in slot 1. The next write would go to slot 2.
  for (quint32 ulCode = 0xA; ulCode <= 0xF; ++ulCode)
    clToken.Add(ulCode);
  const StructRingState stState = ReadRing(clView, 4);
  EXPECT_EQ(stState.clEntries, (std::vector<quint32>{0xE, 0xF, 0xC, 0xD}));
  EXPECT_EQ(stState.ulWriteIndex, 2u);
  EXPECT_EQ(stState.ulCount, 4u);

  // A write index found beyond the capacity is reduced first.
  clView.SetWord(QSimpleToken::RingWordWriteIndex, 7);
  // 7 reduced by the capacity of 4 gives slot 3, the last one, after which the index wraps to 0.
  clToken.Add(0x99);
  EXPECT_EQ(clView.Entry(3), 0x99u);
  EXPECT_EQ(clView.Word(QSimpleToken::RingWordWriteIndex), 0u);
}

// A header is judged twice: on attaching, where a bad one is refused, and again when a token is
// added, because another process can change it in the meantime.
TEST(SimpleTokenRing, DamagedHeadersAreRefusedOrIgnored)
{
  // The cases spoil one property at a time: a foreign magic, a capacity of 5 in a segment made for
  // 4 slots, and a capacity of 1, which would fit but is too small to be accepted.
  struct
  {
    const char *pszName;
    quint32 ulMagic;
    quint32 ulCapacity;
    int iSlots;
  } const aRefused[] = {
      {"magic", 0x12345678, 4, 4},
      {"toolarge", QSimpleToken::RingMagic, 5, 4}, // capacity beyond the segment
      {"tiny", QSimpleToken::RingMagic, 1, 4},
  };
  for (const auto &stCase : aRefused)
  {
    SCOPED_TRACE(stCase.pszName);
    const QString clstrKey = RingKey(stCase.pszName);
    CRawRing clRaw(clstrKey, stCase.ulMagic, stCase.ulCapacity, stCase.iSlots);
    ASSERT_TRUE(clRaw.IsCreated());
    QSimpleToken clToken;
    EXPECT_FALSE(clToken.Raw_AttachToken(clstrKey));
    EXPECT_EQ(clToken.Raw_FindToken(clstrKey), -1);
    EXPECT_FALSE(clToken.Raw_CreateToken(clstrKey)); // the segment still exists
    EXPECT_EQ(clToken.Raw_FindToken(clstrKey), -1);
    // With no ring held the token has nowhere to go; the count read back shows that the refused
    // segment was left alone.
    clToken.Add(0x1234);
    CRingView clView(clstrKey);
    EXPECT_EQ(clView.Word(QSimpleToken::RingWordCount), 0u);
  }

  // A header spoilt after attaching: tokens no longer land anywhere.
  const QString clstrKey = RingKey("spoilt");
  CRawRing clRaw(clstrKey, QSimpleToken::RingMagic, 4, 4);
  ASSERT_TRUE(clRaw.IsCreated());
  QSimpleToken clToken;
  ASSERT_TRUE(clToken.Raw_AttachToken(clstrKey));
  CRingView clView(clstrKey);
  // Far beyond the four slots there are. Using this value unchecked could lead to a write outside
  // the segment.
  clView.SetWord(QSimpleToken::RingWordCapacity, 1000000);
  clToken.Add(0x1);
  // The capacity is put right before the magic is spoilt, so that the second token meets only the
  // one fault.
  clView.SetWord(QSimpleToken::RingWordCapacity, 4);
  clView.SetWord(QSimpleToken::RingWordMagic, 0);
  clToken.Add(0x2);
  EXPECT_EQ(clView.Word(QSimpleToken::RingWordCount), 0u);
  EXPECT_EQ(ReadRing(clView, 4).clEntries, (std::vector<quint32>{0, 0, 0, 0}));
}

TEST(SimpleTokenRing, AttachFailsWithoutSegmentAndCreateThenServes)
{
  const QString clstrKey = RingKey("fallback");
  QSimpleToken clToken;
  // The failed attach must leave no entry behind, or the create that follows would take the key
  // for one already held.
  EXPECT_FALSE(clToken.Raw_AttachToken(clstrKey));
  EXPECT_EQ(clToken.Raw_FindToken(clstrKey), -1);
  ASSERT_TRUE(clToken.Raw_CreateToken(clstrKey));
  clToken.Add(0x42);
  CRingView clView(clstrKey);
  EXPECT_EQ(clView.Entry(0), 0x42u);
}

TEST(SimpleTokenRing, ResetMarksARunAndKeepsOldEntries)
{
  const QString clstrKey = RingKey("reset");
  QSimpleToken clToken;
  ASSERT_TRUE(clToken.Raw_CreateToken(clstrKey));
  clToken.Add(0x11);
  clToken.Add(0x22);
  // The given number lands in the version word, while the count and the write index go back to 0.
  clToken.Raw_ResetToken(clstrKey, 0x190C010E);
  clToken.Raw_ResetToken(RingKey("never-added"), 5); // no entry: nothing happens
  CRingView clView(clstrKey);
  EXPECT_EQ(clView.Word(QSimpleToken::RingWordCount), 0u);
  EXPECT_EQ(clView.Word(QSimpleToken::RingWordWriteIndex), 0u);
  EXPECT_EQ(clView.Word(QSimpleToken::RingWordVersion), 0x190C010Eu);
  // Slot 1 still holds the old token: the reset touches the header, not the entries. A reader
  // therefore has to go by the count to tell which slots belong to the current run.
  EXPECT_EQ(clView.Entry(1), 0x22u);
  clToken.Add(0x33);
  EXPECT_EQ(clView.Entry(0), 0x33u);
  EXPECT_EQ(clView.Word(QSimpleToken::RingWordCount), 1u);
}

TEST(SimpleTokenRing, RemovedRingReceivesNoMoreTokens)
{
  const QString clstrKey = RingKey("remove");
  QSimpleToken clToken;
  ASSERT_TRUE(clToken.Raw_CreateToken(clstrKey));
  CRingView clView(clstrKey); // keeps the segment alive after the removal
  ASSERT_TRUE(clView.IsAttached());
  clToken.Raw_RemoveToken(RingKey("never-added"));
  clToken.Add(0x1);
  clToken.Raw_RemoveToken(clstrKey);
  EXPECT_EQ(clToken.Raw_FindToken(clstrKey), -1);
  // The removed ring would have taken this in slot 1. The view still has the segment, so count 1
  // and an empty slot prove that nothing arrived.
  clToken.Add(0x2);
  EXPECT_EQ(clView.Word(QSimpleToken::RingWordCount), 1u);
  EXPECT_EQ(clView.Entry(1), 0u);
}

// The dump is refused for a key not held and for a ring with a count of 0, and then leaves an
// existing file as it was. Otherwise the file gets the ring from its header onwards.
TEST(SimpleTokenRing, SaveWritesTheWholeImageOnlyWhenTokensWereWritten)
{
  const QString clstrKey = RingKey("save");
  const QString clstrDump = QDir(QDir::tempPath()).filePath(QStringLiteral("ring.mtoken"));
  QSimpleToken clToken;
  EXPECT_FALSE(clToken.Raw_SaveToken(clstrKey, clstrDump)); // not held
  ASSERT_TRUE(clToken.Raw_CreateToken(clstrKey));
  {
    QFile clOld(clstrDump);
    ASSERT_TRUE(clOld.open(QIODevice::WriteOnly));
    clOld.write("old dump");
  }
  EXPECT_FALSE(clToken.Raw_SaveToken(clstrKey, clstrDump)); // empty ring
  {
    QFile clOld(clstrDump);
    ASSERT_TRUE(clOld.open(QIODevice::ReadOnly));
    EXPECT_EQ(clOld.readAll(), QByteArray("old dump")) << "a failed dump keeps the earlier file";
  }

  clToken.Add(0xCAFE);
  ASSERT_TRUE(clToken.Raw_SaveToken(clstrKey, clstrDump));
  QFile clDump(clstrDump);
  ASSERT_TRUE(clDump.open(QIODevice::ReadOnly));
  const QByteArray clImage = clDump.readAll();
  ASSERT_GE(clImage.size(), QSimpleToken::RingBytes);
  // The image starts with the magic; the word at byte 8 has become 1 with the single token, and
  // the first slot follows the header.
  EXPECT_EQ(qFromLittleEndian<quint32>(clImage.constData()), QSimpleToken::RingMagic);
  EXPECT_EQ(qFromLittleEndian<quint32>(clImage.constData() + 8), 1u);
  EXPECT_EQ(qFromLittleEndian<quint32>(clImage.constData() + QSimpleToken::RingHeaderBytes), 0xCAFEu);
}

// Runs only inside the child process started by the next test.
TEST(SimpleTokenRingChild, WritesIntoTheParentsRing)
{
  const QString clstrKey = qEnvironmentVariable(pszChildKeyVariable);
  if (clstrKey.isEmpty())
    GTEST_SKIP() << "runs as a child process of RingWrittenByAnotherProcess";
  QSimpleToken clToken;
  ASSERT_TRUE(clToken.Raw_AttachToken(clstrKey));
  // Sets the count and write index to 0, so the parent's earlier token in slot 0 is overwritten by
  // the first code below.
  clToken.Raw_ResetToken(clstrKey, 0x01020304);
  for (quint32 ulCode = 0; ulCode < 1000; ++ulCode)
    clToken.Add(0x02000000 | ulCode);
  // Lets go of the child's hold only; the parent still has the ring and reads it afterwards.
  clToken.Raw_RemoveToken(clstrKey);
}

TEST(SimpleTokenRing, RingWrittenByAnotherProcessIsReadHere)
{
  const QString clstrKey = RingKey("process");
  QSimpleToken clToken;
  ASSERT_TRUE(clToken.Raw_CreateToken(clstrKey));
  clToken.Add(0xDEAD); // dropped from view by the child's reset

  QProcess clChild;
  // Starts from the parent's environment, so the child differs from it only by the added key.
  QProcessEnvironment clEnv = QProcessEnvironment::systemEnvironment();
  clEnv.insert(QString::fromLatin1(pszChildKeyVariable), clstrKey);
  clChild.setProcessEnvironment(clEnv);
  clChild.setProcessChannelMode(QProcess::MergedChannels);
  // Starts this same test program again, limited by the filter to the one child test.
  clChild.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SimpleTokenRingChild.WritesIntoTheParentsRing")});
  ASSERT_TRUE(clChild.waitForFinished(60000));
  const QByteArray clOutput = clChild.readAll();
  ASSERT_EQ(clChild.exitStatus(), QProcess::NormalExit) << clOutput.toStdString();
  ASSERT_EQ(clChild.exitCode(), 0) << clOutput.toStdString();
  // The exit code alone is not enough: a run whose test was skipped, or whose filter matched
  // nothing, also ends with 0, but does not report one passed test.
  ASSERT_TRUE(clOutput.contains("[  PASSED  ] 1 test")) << clOutput.toStdString();

  CRingView clView(clstrKey);
  ASSERT_TRUE(clView.IsAttached());
  EXPECT_EQ(clView.Word(QSimpleToken::RingWordVersion), 0x01020304u);
  // 1000 and not 1001, as the reset dropped the parent's own first token from the count.
  EXPECT_EQ(clView.Word(QSimpleToken::RingWordCount), 1000u);
  EXPECT_EQ(clView.Word(QSimpleToken::RingWordWriteIndex), 1000u);
  for (int i = 0; i < 1000; ++i)
    ASSERT_EQ(clView.Entry(i), 0x02000000u | quint32(i));

  // Our own tokens follow the child's.
  clToken.Add(0xF00D);
  // Slot 1000 shows that the place to write comes from the shared header. A position remembered by
  // the parent alone would still point at slot 1.
  EXPECT_EQ(clView.Entry(1000), 0xF00Du);
  EXPECT_EQ(clView.Word(QSimpleToken::RingWordCount), 1001u);
}

// Runs only inside the child process started by the next test: the
// recorder's way to its ring, attach or else create.
TEST(SimpleTokenLeftOverChild, AttachesOrCreatesTheRing)
{
  const QString clstrKey = qEnvironmentVariable(pszLeftOverKeyVariable);
  if (clstrKey.isEmpty())
    GTEST_SKIP() << "runs as a child process of ALeftOverLockHoldsNoAttachForGood";
  QSimpleToken clToken;
  // Create is tried only if the attach fails; either way the child has to end up with a ring it
  // can write to.
  ASSERT_TRUE(clToken.Raw_AttachToken(clstrKey) || clToken.Raw_CreateToken(clstrKey));
  clToken.Add(0x0101002A);
  clToken.Raw_RemoveToken(clstrKey);
}

// A lock semaphore left at 0 under the ring's key (a creator stopped between
// making it and setting it) kept every later attach waiting for good. The
// attach runs in a child process that is given up on after a generous wait,
// so a wait without end fails here instead of hanging the test.
TEST(SimpleTokenLeftOver, ALeftOverLockHoldsNoAttachForGood)
{
  const QString clstrKey = RingKey("leftover");
  // Has to exist before the child starts and stay until it has ended, so that the child really
  // meets the lock.
  RingLeftOvers::CQtLockAtZero clLeftOver(clstrKey);
  ASSERT_TRUE(clLeftOver.IsMade());

  QProcess clChild;
  QProcessEnvironment clEnv = QProcessEnvironment::systemEnvironment();
  clEnv.insert(QString::fromLatin1(pszLeftOverKeyVariable), clstrKey);
  clChild.setProcessEnvironment(clEnv);
  clChild.setProcessChannelMode(QProcess::MergedChannels);
  clChild.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=SimpleTokenLeftOverChild.AttachesOrCreatesTheRing")});
  const bool bEnded = clChild.waitForFinished(60000);
  // The child is ended and waited for before the assertions, so a failing test leaves no waiting
  // process behind and its output can still be read.
  if (!bEnded)
  {
    clChild.kill();
    clChild.waitForFinished(60000);
  }
  const QByteArray clOutput = clChild.readAll();
  ASSERT_TRUE(bEnded) << "the attach still waited after 60 s";
  ASSERT_EQ(clChild.exitStatus(), QProcess::NormalExit) << clOutput.toStdString();
  EXPECT_EQ(clChild.exitCode(), 0) << clOutput.toStdString();
  EXPECT_TRUE(clOutput.contains("[  PASSED  ] 1 test")) << clOutput.toStdString();
}

// Messages while it lives, so a test sees what a program would log.
class CWarnings
{
public:
  // The object is made known before the handler is installed, since the handler uses it at once.
  // The destructor goes the other way round. With one shared pointer, only one such object may
  // live at a time.
  CWarnings()
  {
    s_pclCurrent = this;
    m_pfnPrevious = qInstallMessageHandler(&CWarnings::Raw_Handle);
  }
  ~CWarnings()
  {
    qInstallMessageHandler(m_pfnPrevious);
    s_pclCurrent = nullptr;
  }
  // Gives back the lines that contain the text, as a copy, so the caller needs no lock afterwards.
  QStringList Lines(const QString &clstrPart)
  {
    const std::lock_guard<std::mutex> clLock(m_clLock);
    return m_clstrlLines.filter(clstrPart);
  }

private:
  // Static because Qt takes a plain function; it finds its object through s_pclCurrent. Messages
  // are kept here and not passed on, and the lock is needed as several threads may log.
  static void Raw_Handle(QtMsgType, const QMessageLogContext &, const QString &clstrMessage)
  {
    const std::lock_guard<std::mutex> clLock(s_pclCurrent->m_clLock);
    s_pclCurrent->m_clstrlLines.append(clstrMessage);
  }
  static inline CWarnings *s_pclCurrent = nullptr;
  QtMessageHandler m_pfnPrevious = nullptr;
  std::mutex m_clLock;
  QStringList m_clstrlLines;
};

// Another process holds the ring's lock and is stopped: attaching gives up
// and says so once, creating beside it fails without a second word; once the
// holder is dead the ring is attached and written again.
TEST(SimpleTokenLeftOver, AStoppedHoldersLockGivesAttachUpOnceAndADeadOnesIsTakenOver)
{
  const QString clstrKey = RingKey("stopped");
  RingLeftOvers::CStoppedRingHolder clHolder(clstrKey);
  ASSERT_TRUE(clHolder.IsHolding()) << clHolder.Errors().toStdString();
  CWarnings clWarnings;
  QSimpleToken clToken;
  // Both ways to a ring are tried, as a program would on starting. Each of them has to fail within
  // a limited time.
  const bool bRing = RingLeftOvers::EndsInTime<bool>(
      "attaching still waits", [&] { return clToken.Raw_AttachToken(clstrKey) || clToken.Raw_CreateToken(clstrKey); });
  EXPECT_FALSE(bRing);
  EXPECT_EQ(clToken.Raw_FindToken(clstrKey), -1);
  const QStringList clstrlSaid = clWarnings.Lines(QStringLiteral("Trace ring %1 is not used").arg(clstrKey));
  // Two failed calls, but one line: the create must not repeat what the attach has said.
  ASSERT_EQ(clstrlSaid.size(), 1) << qPrintable(clWarnings.Lines(QString()).join(QLatin1Char('\n')));
  EXPECT_TRUE(clstrlSaid[0].contains(QStringLiteral("lock"))) << qPrintable(clstrlSaid[0]);

  clHolder.Kill();
  // The same recorder that gave up before may try again, and the dead holder's lock no longer
  // stands in the way.
  ASSERT_TRUE(clToken.Raw_AttachToken(clstrKey));
  clToken.Add(0x77);
  CRingView clView(clstrKey);
  EXPECT_EQ(clView.Word(QSimpleToken::RingWordCount), 1u);
  EXPECT_EQ(clView.Entry(0), 0x77u);
}

// The lock of a ring in use is taken by a process that then stops: the next
// token gives the ring up and says so once; later tokens, the run's mark and
// the dump leave it alone, and recording goes on.
TEST(SimpleTokenLeftOver, ARingWhoseLockStopsComingIsGivenUpOnce)
{
  const QString clstrKey = RingKey("given-up");
  const QString clstrDump = QDir(QDir::tempPath()).filePath(QStringLiteral("given-up.mtoken"));
  CWarnings clWarnings;
  QSimpleToken clToken;
  // With the ring and the file both on, an added code goes to both. That lets the file prove later
  // that recording went on without the ring.
  ASSERT_TRUE(clToken.Raw_CreateToken(clstrKey));
  ASSERT_TRUE(clToken.Start(TokenFile(QStringLiteral("given-up"))));
  clToken.Add(0x1);
  // Only now is the lock taken, so code 1 is in the ring already and the later ones find it
  // blocked.
  RingLeftOvers::CStoppedRingHolder clHolder(clstrKey);
  ASSERT_TRUE(clHolder.IsHolding()) << clHolder.Errors().toStdString();
  const bool bSaved = RingLeftOvers::EndsInTime<bool>("a token still waits",
                                                      [&]
                                                      {
                                                        // Code 2 meets the blocked lock and gives the ring
                                                        // up; codes 3 to 5, the reset and the dump then find
                                                        // it given up and add no further message.
                                                        for (quint32 ulCode = 2; ulCode <= 5; ++ulCode)
                                                          clToken.Add(ulCode);
                                                        clToken.Raw_ResetToken(clstrKey, 0x99);
                                                        return clToken.Raw_SaveToken(clstrKey, clstrDump);
                                                      });
  EXPECT_FALSE(bSaved);
  EXPECT_FALSE(QFile::exists(clstrDump));
  EXPECT_EQ(clWarnings.Lines(QStringLiteral("Trace ring %1 is not used").arg(clstrKey)).size(), 1)
      << qPrintable(clWarnings.Lines(QString()).join(QLatin1Char('\n')));
  clToken.Stop();
  EXPECT_EQ(ReadCodes(TokenFile(QStringLiteral("given-up"))), (std::vector<quint32>{1, 2, 3, 4, 5}))
      << "the token file still gets every code";

  // Given up for good: also with its lock free again.
  clHolder.Kill();
  clToken.Add(0x6);
  clToken.Raw_ResetToken(clstrKey, 0x99);
  CRingView clView(clstrKey);
  // Only code 1 is counted. A reset that got through would have set the count to 0 and the version
  // to 0x99.
  EXPECT_EQ(clView.Word(QSimpleToken::RingWordCount), 1u) << "nothing reached the ring after it was given up";
  EXPECT_EQ(clView.Entry(0), 0x1u);
  EXPECT_EQ(clView.Word(QSimpleToken::RingWordVersion), 0u);
}

// Programs that start at once (the control program and the recorder) each
// find the ring or make it, and it is one ring for all: none goes without.
TEST(SimpleTokenRing, ProgramsStartingAtOnceAllGetTheOneRing)
{
  // Threads with a recorder each stand for the programs. Who comes first differs from run to run,
  // so many rounds are played to meet different orders.
  constexpr int iParties = 6;
  constexpr int iRounds = 40;
  CWarnings clWarnings;
  for (int iRound = 0; iRound < iRounds; ++iRound)
  {
    SCOPED_TRACE(iRound);
    // The same key in each round: the ring must be gone when a round ends, or the next would find
    // 12 tokens instead of 6.
    const QString clstrKey = RingKey("at-once");
    // Guards iReady, iDone, bGo and bLetGo, which together lead the parties through two gates: one
    // before looking for the ring, one before letting it go.
    std::mutex clMutex;
    std::condition_variable clWake;
    int iReady = 0;
    int iDone = 0;
    bool bGo = false;
    bool bLetGo = false;
    std::atomic<int> iWithRing{0};
    std::vector<std::thread> clThreads;
    for (int p = 0; p < iParties; ++p)
      clThreads.emplace_back(
          [&, p]
          {
            QSimpleToken clToken;
            std::unique_lock<std::mutex> clLock(clMutex);
            ++iReady;
            clWake.notify_all();
            clWake.wait(clLock, [&] { return bGo; });
            // Released before the attach; holding it would let the parties through one after the
            // other and there would be no race to test.
            clLock.unlock();
            if (clToken.Raw_AttachOrCreateToken(clstrKey))
              ++iWithRing;
            clToken.Add(quint32(0x100 + p));
            clLock.lock();
            ++iDone;
            clWake.notify_all();
            // Keeps the ring held until the count has been read. If the parties left at once, the
            // segment could vanish first.
            clWake.wait(clLock, [&] { return bLetGo; });
            clLock.unlock();
            clToken.Raw_RemoveToken(clstrKey);
          });
    {
      std::unique_lock<std::mutex> clLock(clMutex);
      // The gate opens only when the six threads are waiting at it, so that they set off as close
      // together as possible.
      clWake.wait(clLock, [&] { return iReady == iParties; });
      bGo = true;
      clWake.notify_all();
      // A minute: only a wait without end fails.
      EXPECT_TRUE(clWake.wait_for(clLock, 60s, [&] { return iDone == iParties; }));
    }
    EXPECT_EQ(iWithRing.load(), iParties);
    {
      CRingView clView(clstrKey);
      // Two rings made side by side would share the tokens between them, and each would show fewer
      // than six.
      EXPECT_EQ(clView.Word(QSimpleToken::RingWordCount), quint32(iParties)) << "every party wrote into one ring";
    }
    {
      // Set under the lock, so that a party between its check and its wait does not miss the
      // wake-up.
      const std::lock_guard<std::mutex> clLock(clMutex);
      bLetGo = true;
    }
    clWake.notify_all();
    for (std::thread &clThread : clThreads)
      clThread.join();
    // One failing round is enough; the others would only repeat its messages.
    if (HasFailure())
      break;
  }
  EXPECT_TRUE(clWarnings.Lines(QStringLiteral("Trace ring")).isEmpty())
      << qPrintable(clWarnings.Lines(QString()).join(QLatin1Char('\n')));
}

// A ring left behind with its lock stuck (taken by a thread that let the
// ring go without releasing it) and nobody holding it: it is replaced by a
// new ring, which is used, and that is what is said.
TEST(SimpleTokenLeftOver, ARingWithAStuckLockThatNobodyHoldsIsReplacedAndSaidSo)
{
  const QString clstrKey = RingKey("stuck");
  const QString clstrPath = CNamedSharedMemory::Path(clstrKey);
  QByteArray clStuck;
  {
    // The maker lives in this block only, so that nobody holds the ring once its image has been
    // taken.
    CNamedSharedMemory clMaker(clstrKey);
    ASSERT_TRUE(clMaker.Create(QSimpleToken::RingBytes,
                               [](void *pData)
                               {
                                 auto *pulRing = static_cast<quint32 *>(pData);
                                 pulRing[QSimpleToken::RingWordMagic] = QSimpleToken::RingMagic;
                                 pulRing[QSimpleToken::RingWordCapacity] = QSimpleToken::RingCapacity;
                               }));
    // The image as it is while another thread holds the lock.
    std::thread(
        [&]
        {
          // The lock is taken only while the file is read, which puts the taken lock into the
          // copied bytes. The maker's own ring is then freed and goes away in the ordinary way.
          if (!clMaker.Lock(QSimpleToken::RingWaitMs))
            return;
          QFile clFile(clstrPath);
          if (clFile.open(QIODevice::ReadOnly))
            clStuck = clFile.readAll();
          clMaker.Unlock();
        })
        .join();
  }
  // The file is the ring preceded by 128 more bytes. A lock or open that failed in the thread
  // leaves the copy empty and is noticed here.
  ASSERT_EQ(clStuck.size(), 128 + QSimpleToken::RingBytes);
  {
    // Written back after the maker has gone: the file now says "locked", but no process is there
    // to unlock it.
    QFile clLeftOver(clstrPath);
    ASSERT_TRUE(clLeftOver.open(QIODevice::WriteOnly));
    ASSERT_EQ(clLeftOver.write(clStuck), clStuck.size());
  }

  CWarnings clWarnings;
  QSimpleToken clToken;
  const bool bRing =
      RingLeftOvers::EndsInTime<bool>("attaching still waits", [&] { return clToken.Raw_AttachOrCreateToken(clstrKey); });
  EXPECT_TRUE(bRing);
  clToken.Add(0x42);
  CRingView clView(clstrKey);
  // Exactly the one token added above, in slot 0 of a ring that starts afresh.
  EXPECT_EQ(clView.Word(QSimpleToken::RingWordCount), 1u) << "the new ring is used";
  EXPECT_EQ(clView.Entry(0), 0x42u);
  const QStringList clstrlAll = clWarnings.Lines(QStringLiteral("Trace ring"));
  // The two messages exclude each other here: the ring was replaced and works, so a line saying it
  // is not used would mislead.
  EXPECT_TRUE(clWarnings.Lines(QStringLiteral("is not used")).isEmpty()) << qPrintable(clstrlAll.join(QLatin1Char('\n')));
  const QStringList clstrlSaid = clWarnings.Lines(QStringLiteral("Trace ring %1 was replaced by a new one").arg(clstrKey));
  ASSERT_EQ(clstrlSaid.size(), 1) << qPrintable(clstrlAll.join(QLatin1Char('\n')));
  EXPECT_TRUE(clstrlSaid[0].contains(QStringLiteral("lock"))) << qPrintable(clstrlSaid[0]);
}
} // namespace test_simple_token_cpp
