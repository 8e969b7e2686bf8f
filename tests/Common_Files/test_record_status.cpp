/*
 * Checks how the recorder's status file is read, split into tags and watched for changes. Helper
 * functions write the file in the ways a writer may replace it: through QSettings, in place, or by
 * renaming a new file over it. The fixture gives each test a temporary folder of its own. The
 * watching tests create the file first, hand its path to SetStatusFile, attach a QSignalSpy and
 * then write, because a missing file is refused. Signals arrive through the event loop after a
 * delay, so these tests wait for a given sequence number instead of reading at once.
 */
#include "OndavisPlatform.h"
#include "QCardevoRecordStatus.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMetaType>
#include <QSaveFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>

#include "../OndavisRecord/QtPrint.h"

// This file's own names: test programs compile several test files as one unit.
namespace test_record_status_cpp
{

namespace
{
// Far beyond the 500 ms delay, for a busy machine.
constexpr int g_iSignalWait = 10000;

// What the recorder does: all keys at the top level, the action pair only for
// actions below 8, written through QSettings (which replaces the file).
bool WriteLikeTheRecorder(const QString &clstrPath, quint32 ulSequence, int iAction, int iResult,
                          const QString &clstrMessage)
{
  QSettings clIni(clstrPath, QSettings::IniFormat);
  // Drops the keys of the previous report. Without this a message-only report would keep the old
  // LastAction and LastActionResult in the file.
  clIni.clear();
  clIni.setValue(QStringLiteral("SequenceNr"), ulSequence);
  if (iAction < 8)
  {
    clIni.setValue(QStringLiteral("LastAction"), iAction);
    clIni.setValue(QStringLiteral("LastActionResult"), iResult);
  }
  clIni.setValue(QStringLiteral("Message"), clstrMessage);
  // Values set so far are held in memory; sync writes them out, and only then does status tell
  // whether the write worked.
  clIni.sync();
  return clIni.status() == QSettings::NoError;
}

// Both %1 markers take the same number, so sequence 5 comes with the message "<ERROR>Job 5" and a
// test can match the two. The text has the keys that WriteLikeTheRecorder writes for action 6 and
// result -1.
QByteArray StatusText(quint32 ulSequence)
{
  return QStringLiteral("[General]\nSequenceNr=%1\nLastAction=6\nLastActionResult=-1\nMessage=<ERROR>Job %1\n")
      .arg(ulSequence)
      .toUtf8();
}

// Keeps the same file on disk: it is emptied on opening and then filled, so a watcher may see it
// empty in between. clFile closes on return, which puts the buffered content into the file.
bool WriteInPlace(const QString &clstrPath, const QByteArray &clContent)
{
  QFile clFile(clstrPath);
  if (!clFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return false;
  return clFile.write(clContent) == clContent.size();
}

// QSaveFile writes to a temporary file and commit renames it over the target, so the path then
// names a different file and a watch on the old one no longer covers it. The result of write needs
// no check, since commit fails after a write error.
bool WriteByRename(const QString &clstrPath, const QByteArray &clContent)
{
  QSaveFile clFile(clstrPath);
  if (!clFile.open(QIODevice::WriteOnly))
    return false;
  clFile.write(clContent);
  return clFile.commit();
}

// Needs at least one recorded signal, because constLast must not be called on an empty list.
// Conditions that poll therefore test the signal count before they call this.
StructCardevoRecordStatus LastStatus(const QSignalSpy &clSpy)
{
  return clSpy.constLast().at(0).value<StructCardevoRecordStatus>();
}

// The temporary folder lives as long as the fixture object and is deleted with it, so no file
// carries over from one test to the next.
class RecordStatusFileTest : public ::testing::Test
{
protected:
  // A failed assertion here keeps the test body from running. The path is only composed; the file
  // does not exist until the test writes it.
  void SetUp() override
  {
    ASSERT_TRUE(m_clDir.isValid());
    m_clstrPath = m_clDir.filePath(QStringLiteral("qelrecordstatus.ini"));
  }
  // Each call uses a new name, status1.ini, status2.ini and so on, so no case can pick up the
  // content of an earlier one. It uses EXPECT because the ASSERT macros need a function that
  // returns void.
  QString WriteFile(const QByteArray &clContent)
  {
    const QString clstrPath = m_clDir.filePath(QStringLiteral("status%1.ini").arg(++m_iFiles));
    EXPECT_TRUE(WriteInPlace(clstrPath, clContent));
    return clstrPath;
  }

  QTemporaryDir m_clDir;
  QString m_clstrPath;
  int m_iFiles = 0;
};
} // namespace

// The rows are compared by index, so the order of the table is fixed too. The default entry has
// priority -128, below the lowest table value of 0, so that a listed tag with priority 0 still
// wins over it.
TEST(RecordStatusTags, TableAndDefaultEntry)
{
  struct Row
  {
    const char *pszTag;
    quint32 ulBackground;
    quint32 ulForeground;
    int iPriority;
  };
  const Row astExpected[] = {
      {"<INFO>", 0x69BCC0, 0, 50}, {"<WARNING>", 0xAEAF50, 0, 100}, {"<ERROR>", 0xBE8383, 0, 127}, {"<GET>", 0, 0, 0},
      {"<SEND>", 0, 0, 0},         {"<CONNECTING>", 0, 0, 0},       {"<WORK>", 0x76B859, 0, 0}};
  ASSERT_EQ(RecordStatusTagTable.size(), 7);
  for (int i = 0; i < 7; ++i)
  {
    EXPECT_EQ(RecordStatusTagTable[i].clstrTag, QString::fromLatin1(astExpected[i].pszTag)) << i;
    EXPECT_EQ(RecordStatusTagTable[i].ulBackground, astExpected[i].ulBackground) << i;
    EXPECT_EQ(RecordStatusTagTable[i].ulForeground, astExpected[i].ulForeground) << i;
    EXPECT_EQ(RecordStatusTagTable[i].iPriority, astExpected[i].iPriority) << i;
  }
  EXPECT_TRUE(StructRecordStatusTag_Default.clstrTag.isEmpty());
  EXPECT_EQ(StructRecordStatusTag_Default.ulBackground, 0u);
  EXPECT_EQ(StructRecordStatusTag_Default.ulForeground, 0u);
  EXPECT_EQ(StructRecordStatusTag_Default.iPriority, -128);
}

// SplitMessageTags strips the tags from the string it is given and returns the entry with the
// highest priority. Equal priorities keep the first tag: <GET><SEND> gives <GET>, and the reverse
// order gives <SEND>. Unknown tags, including a wrong case such as <info>, are removed without
// effect. Text with no closing bracket stays, and so does a message whose first '>' comes before
// its first '<'.
TEST(RecordStatusTags, SplitRemovesTagsAndPicksTheStrongest)
{
  struct Case
  {
    const char *pszMessage;
    const char *pszRest;
    const char *pszTag; // "" for the default entry
  };
  // In "<<ERROR>>x" the piece from the first '<' to the first '>' is "<<ERROR>", which is not in
  // the table. It is removed as unknown, and ">x" remains with the default entry.
  const Case astCases[] = {
      {"plain text", "plain text", ""},
      {"", "", ""},
      {"<WORK><ERROR> disk full", " disk full", "<ERROR>"},
      {"<GET><SEND>data", "data", "<GET>"},
      {"<SEND><GET>data", "data", "<SEND>"},
      {"<DEBUG>x", "x", ""},
      {"a > b <INFO>", "a > b <INFO>", ""},
      {"<INFO>x<WARNING>y<ERROR>z", "xyz", "<ERROR>"},
      {"<ERROR>x<WARNING>y<INFO>z", "xyz", "<ERROR>"},
      {"<info>x", "x", ""},
      {"<INFO>x <unclosed", "x <unclosed", "<INFO>"},
      {"<INFO><WORK>job", "job", "<INFO>"},
      {"<WORK><INFO>job", "job", "<INFO>"},
      {"<<ERROR>>x", ">x", ""},
      {"<WARNING>line 1\n<ERROR>line 2", "line 1\nline 2", "<ERROR>"},
  };
  for (const Case &stCase : astCases)
  {
    QString clstrMessage = QString::fromUtf8(stCase.pszMessage);
    const StructRecordStatusTag &stTag = QCardevoRecordStatus::SplitMessageTags(clstrMessage, RecordStatusTagTable);
    EXPECT_EQ(clstrMessage, QString::fromUtf8(stCase.pszRest)) << stCase.pszMessage;
    EXPECT_EQ(stTag.clstrTag, QString::fromUtf8(stCase.pszTag)) << stCase.pszMessage;
    if (*stCase.pszTag == '\0')
    {
      // Compares addresses, not content: callers must get the shared default object and not a copy
      // that happens to look the same.
      EXPECT_EQ(&stTag, &StructRecordStatusTag_Default) << stCase.pszMessage;
    }
  }

  // The result refers into the list that was passed.
  const QList<StructRecordStatusTag> clOwn = {{QStringLiteral("<X>"), 1, 2, -1}};
  // Priority -1 is still above the -128 of the default entry, so the tag is chosen. As the result
  // points into the list, the list must outlive it.
  QString clstrMessage = QStringLiteral("<X>y");
  EXPECT_EQ(&QCardevoRecordStatus::SplitMessageTags(clstrMessage, clOwn), &clOwn[0]);
}

// A status counts as valid when it has a readable sequence number and a message that is not empty.
// A failed read can still leave fields behind: without a message, sequence and action are already
// filled in. Without a usable sequence number the other fields come out empty, even when the file
// has them.
TEST_F(RecordStatusFileTest, ReadStatusFile)
{
  struct Case
  {
    const char *pszName;
    QByteArray clContent;
    bool bResult;
    quint32 ulSequence;
    int iAction;
    int iResult;
    const char *pszMessage;
  };
  // A missing sequence number gives 0xFFFFFFFF, and one that is no number or does not fit gives 0.
  // 4294967296 is 2 to the power 32, one more than 32 bits hold, so it gives 0; 4294967295 fits
  // but equals the mark for a missing number. A missing LastAction reads as 8, just above the
  // actions 0 to 7 that the writer stores.
  const std::vector<Case> clCases = {
      {"complete", "[General]\nSequenceNr=7\nLastAction=3\nLastActionResult=-1\nMessage=<ERROR>bad\n", true, 7, 3, -1,
       "<ERROR>bad"},
      {"message only", "[General]\nSequenceNr=8\nMessage=hello\n", true, 8, 8, 0, "hello"},
      {"without group", "SequenceNr=9\nMessage=top\n", true, 9, 8, 0, "top"},
      {"empty message", "[General]\nSequenceNr=5\nLastAction=0\nMessage=\n", false, 5, 0, 0, ""},
      {"no message", "[General]\nSequenceNr=5\nLastAction=2\n", false, 5, 2, 0, ""},
      {"no sequence", "[General]\nLastAction=3\nMessage=x\n", false, 0xFFFFFFFF, 0, 0, ""},
      {"sequence -1 as no status", "[General]\nSequenceNr=4294967295\nMessage=x\n", false, 0xFFFFFFFF, 0, 0, ""},
      {"sequence no number", "[General]\nSequenceNr=abc\nMessage=x\n", false, 0, 0, 0, ""},
      {"sequence too large", "[General]\nSequenceNr=4294967296\nMessage=x\n", false, 0, 0, 0, ""},
      {"sequence negative", "[General]\nSequenceNr=-2\nMessage=x\n", false, 0, 0, 0, ""},
      {"empty file", "", false, 0xFFFFFFFF, 0, 0, ""},
      {"truncated", "[General]\nSequenceNr=3\nMessage=x\n[Gen", false, 0, 0, 0, ""},
      {"binary", QByteArray("\x00\x01\xff\xfe[]=\n\x89PNG\r\n\x1a\n", 14), false, 0, 0, 0, ""},
  };
  for (const Case &stCase : clCases)
  {
    SCOPED_TRACE(stCase.pszName);
    // Filled with other values beforehand, so a field that the reader fails to reset shows up as
    // 1, 2, 3 or "old".
    StructCardevoRecordStatus stStatus{1, 2, 3, QStringLiteral("old")};
    EXPECT_EQ(QCardevoRecordStatus::ReadStatusFile(WriteFile(stCase.clContent), stStatus), stCase.bResult);
    EXPECT_EQ(stStatus.SequenceNr, stCase.ulSequence);
    EXPECT_EQ(stStatus.LastAction, stCase.iAction);
    EXPECT_EQ(stStatus.LastActionResult, stCase.iResult);
    EXPECT_EQ(stStatus.Message, QString::fromUtf8(stCase.pszMessage));
  }

  StructCardevoRecordStatus stStatus{1, 2, 3, QStringLiteral("old")};
  // A missing file gives sequence 0, whereas an empty file gives 0xFFFFFFFF in the table above.
  // The test of a deleted file relies on this 0.
  EXPECT_FALSE(QCardevoRecordStatus::ReadStatusFile(m_clDir.filePath(QStringLiteral("missing.ini")), stStatus));
  EXPECT_EQ(stStatus.SequenceNr, 0u);
  EXPECT_EQ(stStatus.LastAction, 0);
  EXPECT_TRUE(stStatus.Message.isEmpty());
}

TEST_F(RecordStatusFileTest, ReadsWhatTheRecorderWrites)
{
  // Line break, comma, semicolon, equals sign, quotes and a letter outside ASCII all need quoting
  // or escaping in an INI file and have to come back unchanged.
  const QString clstrMessage = QStringLiteral("<WORK>Running, 3 jobs\n<ERROR>Driver 'x': failed = yes; \"quoted\" ü");
  ASSERT_TRUE(WriteLikeTheRecorder(m_clstrPath, 12, 4, -1, clstrMessage));
  StructCardevoRecordStatus stStatus;
  ASSERT_TRUE(QCardevoRecordStatus::ReadStatusFile(m_clstrPath, stStatus));
  EXPECT_EQ(stStatus.SequenceNr, 12u);
  EXPECT_EQ(stStatus.LastAction, 4);
  EXPECT_EQ(stStatus.LastActionResult, -1);
  EXPECT_EQ(stStatus.Message, clstrMessage);

  // A message-only report leaves the action pair out; the reader's defaults stand in.
  ASSERT_TRUE(WriteLikeTheRecorder(m_clstrPath, 13, 8, 0, QStringLiteral("<INFO>idle")));
  // Reads into the same structure, which still holds action 4 and result -1, so 8 and 0 can only
  // come from the reader's defaults.
  ASSERT_TRUE(QCardevoRecordStatus::ReadStatusFile(m_clstrPath, stStatus));
  EXPECT_EQ(stStatus.SequenceNr, 13u);
  EXPECT_EQ(stStatus.LastAction, 8);
  EXPECT_EQ(stStatus.LastActionResult, 0);
}

TEST(RecordStatusPaths, StatusFileLiesInThePerUserTemporaryFolder)
{
  const QString clstrFolder = OndavisPlatform::UserTempFolder();
  ASSERT_FALSE(clstrFolder.isEmpty());
  EXPECT_EQ(QCardevoRecordStatus::GetStatusFilePath(), clstrFolder + QStringLiteral("/qelrecordstatus.ini"));
  // Both sides go through canonicalPath, so a symbolic link in either path does not matter.
  // XDG_RUNTIME_DIR has to be set for this test, because QDir takes an empty path as the current
  // folder.
  EXPECT_EQ(QDir(clstrFolder).canonicalPath(), QDir(qEnvironmentVariable("XDG_RUNTIME_DIR")).canonicalPath());
}

// With a queued connection the status is copied into an event and delivered later, which requires
// the type to be known to Qt's meta-type system.
TEST_F(RecordStatusFileTest, StatusTravelsThroughQueuedConnections)
{
  QCardevoRecordStatus clReader;
  EXPECT_TRUE(QMetaType::fromName("StructCardevoRecordStatus").isValid());
  StructCardevoRecordStatus stReceived;
  int iCalls = 0;
  // Declared after the variables that the lambda captures by reference, so it is destroyed first
  // and cuts the connection while they still exist.
  QObject clContext;
  QObject::connect(
      &clReader, &QCardevoRecordStatus::Signal_FileChanged, &clContext,
      [&](StructCardevoRecordStatus stStatus)
      {
        stReceived = stStatus;
        ++iCalls;
      },
      Qt::QueuedConnection);
  ASSERT_TRUE(WriteLikeTheRecorder(m_clstrPath, 21, 6, 0, QStringLiteral("<WORK>job")));
  // Without a file set, the delay is 0 and a reported change is read at once.
  clReader.Slot_fileChanged(m_clstrPath);
  // Still 0 right after the call, because delivery has to wait until the event loop runs inside
  // the macro below.
  EXPECT_EQ(iCalls, 0);
  QTRY_COMPARE_WITH_TIMEOUT(iCalls, 1, g_iSignalWait);
  EXPECT_EQ(stReceived.SequenceNr, 21u);
  EXPECT_EQ(stReceived.Message, QStringLiteral("<WORK>job"));
}

// A missing file is refused, setting the same path again succeeds, and an empty path succeeds and
// ends the watching.
TEST_F(RecordStatusFileTest, SetStatusFileResults)
{
  QCardevoRecordStatus clReader;
  QSignalSpy clSpy(&clReader, &QCardevoRecordStatus::Signal_FileChanged);
  EXPECT_FALSE(clReader.SetStatusFile(m_clDir.filePath(QStringLiteral("missing.ini"))));
  ASSERT_TRUE(WriteLikeTheRecorder(m_clstrPath, 1, 8, 0, QStringLiteral("x")));
  EXPECT_TRUE(clReader.SetStatusFile(m_clstrPath));
  EXPECT_TRUE(clReader.SetStatusFile(m_clstrPath));
  EXPECT_TRUE(clReader.SetStatusFile(QString()));
  // No longer watched: a change goes unnoticed. A reader that watches the
  // file sees it, and by then the first would have.
  QCardevoRecordStatus clWitness;
  ASSERT_TRUE(clWitness.SetStatusFile(m_clstrPath));
  QSignalSpy clWitnessSpy(&clWitness, &QCardevoRecordStatus::Signal_FileChanged);
  ASSERT_TRUE(WriteLikeTheRecorder(m_clstrPath, 2, 8, 0, QStringLiteral("y")));
  QTRY_VERIFY_WITH_TIMEOUT(clWitnessSpy.count() > 0 && LastStatus(clWitnessSpy).SequenceNr == 2u, g_iSignalWait);
  // The witness has received sequence 2 by now, so the event loop has run past the delay and a
  // signal of clReader would have been counted.
  EXPECT_EQ(clSpy.count(), 0);
  // Watched again after being cleared.
  EXPECT_TRUE(clReader.SetStatusFile(m_clstrPath));
  ASSERT_TRUE(WriteLikeTheRecorder(m_clstrPath, 3, 8, 0, QStringLiteral("z")));
  ASSERT_TRUE(clSpy.wait(g_iSignalWait));
  EXPECT_EQ(LastStatus(clSpy).SequenceNr, 3u);
}

// Several changes within the delay must lead to one read, made when the delay is over. The signal
// therefore carries the content of the last write, sequence 4, and not one for each of the
// sequences 2, 3 and 4.
TEST_F(RecordStatusFileTest, ABurstOfWritesGivesOneSignal)
{
  ASSERT_TRUE(WriteLikeTheRecorder(m_clstrPath, 1, 8, 0, QStringLiteral("start")));
  QCardevoRecordStatus clReader;
  ASSERT_TRUE(clReader.SetStatusFile(m_clstrPath));
  QSignalSpy clSpy(&clReader, &QCardevoRecordStatus::Signal_FileChanged);

  ASSERT_TRUE(WriteLikeTheRecorder(m_clstrPath, 2, 6, 0, QStringLiteral("<WORK>a")));
  ASSERT_TRUE(WriteLikeTheRecorder(m_clstrPath, 3, 6, 0, QStringLiteral("<WORK>b")));
  ASSERT_TRUE(WriteLikeTheRecorder(m_clstrPath, 4, 6, -1, QStringLiteral("<ERROR>c")));
  // Lets the change reports arrive and start the delay without waiting for its end.
  QCoreApplication::processEvents();
  EXPECT_EQ(clSpy.count(), 0) << "read before the delay";

  ASSERT_TRUE(clSpy.wait(g_iSignalWait));
  ASSERT_EQ(clSpy.count(), 1);
  const StructCardevoRecordStatus stStatus = LastStatus(clSpy);
  EXPECT_EQ(stStatus.SequenceNr, 4u);
  EXPECT_EQ(stStatus.LastActionResult, -1);
  EXPECT_EQ(stStatus.Message, QStringLiteral("<ERROR>c"));

  // The same path reported twice while the timer runs is read once. Each
  // report below is read after any read still due, so the signal of the
  // last one shows that nothing else came: once for the burst, once for
  // the pair, once for the last report.
  clReader.Slot_fileChanged(m_clstrPath);
  clReader.Slot_fileChanged(m_clstrPath);
  ASSERT_TRUE(clSpy.wait(g_iSignalWait));
  EXPECT_EQ(clSpy.count(), 2);
  clReader.Slot_fileChanged(m_clstrPath);
  ASSERT_TRUE(clSpy.wait(g_iSignalWait));
  EXPECT_EQ(clSpy.count(), 3);
}

// The ways of writing differ in what happens to the watched file: an in-place write keeps it,
// while a rename puts another file under the same path. The reader has to find the path again
// after each of them, or the next write in the loop would go unnoticed.
TEST_F(RecordStatusFileTest, EveryKindOfRewriteIsSeen)
{
  ASSERT_TRUE(WriteInPlace(m_clstrPath, StatusText(1)));
  QCardevoRecordStatus clReader;
  ASSERT_TRUE(clReader.SetStatusFile(m_clstrPath));
  QSignalSpy clSpy(&clReader, &QCardevoRecordStatus::Signal_FileChanged);

  struct Writer
  {
    const char *pszName;
    std::function<bool(const QString &, quint32)> fnWrite;
  };
  // All three write action 6 and the message "<ERROR>Job n", so the same checks serve for each of
  // them.
  const Writer astWriters[] = {
      {"QSettings", [](const QString &p, quint32 n)
       { return WriteLikeTheRecorder(p, n, 6, -1, QStringLiteral("<ERROR>Job %1").arg(n)); }},
      {"rename over", [](const QString &p, quint32 n) { return WriteByRename(p, StatusText(n)); }},
      {"in place", [](const QString &p, quint32 n) { return WriteInPlace(p, StatusText(n)); }},
  };
  quint32 ulSequence = 1;
  // Twice round, so that each kind follows each other kind once.
  for (int iRound = 0; iRound < 2; ++iRound)
    for (const Writer &stWriter : astWriters)
    {
      SCOPED_TRACE(stWriter.pszName);
      ++ulSequence;
      // Taken before the write, so that the wait below needs a new signal and cannot be met by an
      // old one.
      const qsizetype iBefore = clSpy.count();
      ASSERT_TRUE(stWriter.fnWrite(m_clstrPath, ulSequence));
      // An in-place write may report twice (truncate, write): the last
      // signal carries what was written.
      QTRY_VERIFY_WITH_TIMEOUT(clSpy.count() > iBefore && LastStatus(clSpy).SequenceNr == ulSequence,
                               g_iSignalWait);
      const StructCardevoRecordStatus stStatus = LastStatus(clSpy);
      EXPECT_EQ(stStatus.SequenceNr, ulSequence);
      EXPECT_EQ(stStatus.LastAction, 6);
      EXPECT_EQ(stStatus.Message, QStringLiteral("<ERROR>Job %1").arg(ulSequence));
    }

  // Deleted, then created anew: the deletion reads as "no status", the new file
  // is found again.
  qsizetype iSignals = clSpy.count();
  ASSERT_TRUE(QFile::remove(m_clstrPath));
  // Sequence 0 is what ReadStatusFile gives for a missing file, so a deletion is reported through
  // the same signal as a change.
  QTRY_VERIFY_WITH_TIMEOUT(clSpy.count() > iSignals && LastStatus(clSpy).SequenceNr == 0u, g_iSignalWait);
  EXPECT_TRUE(LastStatus(clSpy).Message.isEmpty());
  iSignals = clSpy.count();
  ASSERT_TRUE(WriteInPlace(m_clstrPath, StatusText(100)));
  QTRY_VERIFY_WITH_TIMEOUT(clSpy.count() > iSignals && LastStatus(clSpy).SequenceNr == 100u, g_iSignalWait);
  // And still watched afterwards.
  const qsizetype iBefore = clSpy.count();
  ASSERT_TRUE(WriteByRename(m_clstrPath, StatusText(101)));
  QTRY_VERIFY_WITH_TIMEOUT(clSpy.count() > iBefore && LastStatus(clSpy).SequenceNr == 101u, g_iSignalWait);
}
} // namespace test_record_status_cpp
