// The scheduler in this process: status reports, start and stop of the
// worker, the command queue and the named signals that reach it.
#include "CNamedSemaphore.h"
#include "COndavisScheduler.h"
#include "QtPrint.h"
#include "RecordStatusFile.h"
#include "RecordTypes.h"
#include "SchedulerCommands.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_scheduler_cpp
{

namespace
{
struct StatusKeys
{
  bool bRead = false;
  quint32 ulSequenceNr = 0;
  bool bHasAction = false;
  int iAction = 8;
  int iResult = 0;
  QString clstrMessage;
};

StatusKeys ReadStatus()
{
  StatusKeys stKeys;
  QTemporaryDir clCopyDir;
  const QString clstrCopy = clCopyDir.path() + QStringLiteral("/copy.ini");
  if (!QFile::copy(CRecordStatusFile::Raw_Path(), clstrCopy))
    return stKeys;
  QSettings clSettings(clstrCopy, QSettings::IniFormat);
  stKeys.bRead = clSettings.contains(QStringLiteral("SequenceNr"));
  stKeys.ulSequenceNr = clSettings.value(QStringLiteral("SequenceNr")).toUInt();
  stKeys.bHasAction = clSettings.contains(QStringLiteral("LastAction"));
  stKeys.iAction = clSettings.value(QStringLiteral("LastAction"), 8).toInt();
  stKeys.iResult = clSettings.value(QStringLiteral("LastActionResult"), 0).toInt();
  stKeys.clstrMessage = clSettings.value(QStringLiteral("Message")).toString();
  return stKeys;
}

// "yyyy-MM-dd hh:mm:ss: " in front of a standing error or the summary.
QString WithoutTime(const QString &clstrLine)
{
  static const QRegularExpression s_clTime(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d: "));
  QString clstrText = clstrLine;
  const QRegularExpressionMatch clMatch = s_clTime.match(clstrText);
  return clMatch.hasMatch() ? clstrText.mid(clMatch.capturedLength()) : QStringLiteral("(no time) ") + clstrText;
}

QStringList Lines(const StatusKeys &stKeys)
{
  QStringList clstrlLines;
  for (const QString &clstrLine : stKeys.clstrMessage.split(QLatin1Char('\n')))
    clstrlLines.append(WithoutTime(clstrLine));
  return clstrlLines;
}

const QString Summary = QStringLiteral("<INFO>No job is defined");
// The driver file list of a recorder that finds the stub driver.
const QStringList DriverFiles = {QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so")};

// The stub finds no receiver in these tests, so no receiver report follows
// the reload (read by the stub at ZynDriver_Init): the test's ctest entry sets
// ONDAVIS_STUB_DEVICES=0 (recorder_process.cmake), as the program holds other
// files' tests too.

// The reload reports the configuration (action 3) and the job status (6);
// the first reload also queues opening the TCP server, whose slot (on this
// thread) reports on action 3 when its port is taken and queues the whole
// state for the viewers (reported without an action, 8). A command queued
// behind all of that shows the worker is quiet once it is handled: the
// clear-error command, seen by a standing error of its own that it withdraws
// (the reports after it keep the errors as they are). One marker after the
// reload, whose wait delivers the opening, then one after what the opening
// queued. Returns the status the reload reported (bRead false on a time-out).
StatusKeys WaitForReload(COndavisScheduler &clScheduler)
{
  StatusKeys stReloaded;
  if (!QTest::qWaitFor(
          [&]
          {
            stReloaded = ReadStatus();
            const int iAction = stReloaded.iAction;
            return iAction == RecordAction_Job || iAction == RecordAction_Configuration || iAction == RecordAction_None;
          },
          10000))
    return StatusKeys();
  const QString clstrMarker = QStringLiteral("reload marker");
  for (int iMarker = 0; iMarker < 2; ++iMarker)
  {
    // Nothing but the program's end reports on that action.
    clScheduler.Slot_Save_Status(QStringLiteral("<ERROR>") + clstrMarker, RecordAction_Exit, RecordResult_Error);
    clScheduler.Raw_Queue_Command(SchedulerCommand_ClearError, false);
    if (!QTest::qWaitFor(
            [&]
            {
              const StatusKeys stKeys = ReadStatus();
              return stKeys.bRead && !stKeys.clstrMessage.contains(clstrMarker);
            },
            30000))
      return StatusKeys();
    // A slot the worker asked for before the marker has been posted by now.
    QCoreApplication::sendPostedEvents();
  }
  return stReloaded;
}

TEST(SchedulerStatus, ErrorTextsStandPerActionUntilWithdrawn)
{
  QFile::remove(CRecordStatusFile::Raw_Path());
  COndavisScheduler clScheduler;
  EXPECT_EQ(clScheduler.Raw_Status_File(), CRecordStatusFile::Raw_Path());

  clScheduler.Slot_Save_Status(QStringLiteral("<ERROR>job failed"), RecordAction_Job, RecordResult_Error);
  StatusKeys stKeys = ReadStatus();
  ASSERT_TRUE(stKeys.bRead);
  EXPECT_EQ(stKeys.ulSequenceNr, 1u);
  EXPECT_EQ(stKeys.iAction, RecordAction_Job);
  EXPECT_EQ(stKeys.iResult, RecordResult_Error);
  EXPECT_EQ(Lines(stKeys), QStringList({Summary, QStringLiteral("<ERROR>job failed")}));

  // Errors are listed by action, not by arrival.
  clScheduler.Slot_Save_Status(QStringLiteral("binding failed"), RecordAction_Internal, RecordResult_Error);
  stKeys = ReadStatus();
  EXPECT_EQ(stKeys.ulSequenceNr, 2u);
  EXPECT_EQ(Lines(stKeys),
            QStringList({Summary, QStringLiteral("binding failed"), QStringLiteral("<ERROR>job failed")}));

  // An empty message with an error result withdraws like result 0 does.
  clScheduler.Slot_Save_Status(QString(), RecordAction_Internal, RecordResult_Error);
  EXPECT_EQ(Lines(ReadStatus()), QStringList({Summary, QStringLiteral("<ERROR>job failed")}));

  // A message without an action leaves the standing errors and the action keys out.
  clScheduler.Slot_Save_Status(QStringLiteral("note"), RecordAction_None, RecordResult_Error);
  stKeys = ReadStatus();
  EXPECT_FALSE(stKeys.bHasAction);
  EXPECT_EQ(Lines(stKeys), QStringList({Summary, QStringLiteral("<ERROR>job failed")}));

  clScheduler.Slot_Save_Status(QStringLiteral("job started"), RecordAction_Job, RecordResult_Ok);
  stKeys = ReadStatus();
  EXPECT_EQ(stKeys.iAction, RecordAction_Job);
  EXPECT_EQ(stKeys.iResult, RecordResult_Ok);
  EXPECT_EQ(Lines(stKeys), QStringList({Summary}));
  EXPECT_EQ(stKeys.ulSequenceNr, 5u);
}

TEST(SchedulerStatus, FinalReportStartsWithTheFixedLineAndKeepsAllErrors)
{
  COndavisScheduler clScheduler;
  clScheduler.Slot_Save_Status(QStringLiteral("config broken"), RecordAction_Configuration, RecordResult_Error);
  clScheduler.Slot_Save_Status(QStringLiteral("OndavisRecord: Error can not start scheduler..."), RecordAction_Exit,
                               RecordResult_Error);
  const StatusKeys stKeys = ReadStatus();
  EXPECT_EQ(stKeys.iAction, RecordAction_Exit);
  EXPECT_EQ(stKeys.ulSequenceNr, 2u); // counted per scheduler object
  const QStringList clstrlLines = stKeys.clstrMessage.split(QLatin1Char('\n'));
  ASSERT_EQ(clstrlLines.size(), 3);
  EXPECT_EQ(clstrlLines[0], QStringLiteral("Teststring"));
  EXPECT_EQ(WithoutTime(clstrlLines[1]), QStringLiteral("config broken"));
  EXPECT_EQ(WithoutTime(clstrlLines[2]), QStringLiteral("OndavisRecord: Error can not start scheduler..."));
}

TEST(SchedulerStart, WithoutDriverFilesNoWorkerRuns)
{
  COndavisScheduler clScheduler;
  EXPECT_TRUE(clScheduler.Raw_Start(0x190C010E, QCoreApplication::instance(), {}));
  EXPECT_FALSE(clScheduler.isRunning());
  const StatusKeys stKeys = ReadStatus();
  EXPECT_EQ(stKeys.iAction, RecordAction_Internal);
  EXPECT_EQ(stKeys.iResult, RecordResult_Error);
  EXPECT_EQ(Lines(stKeys), QStringList({Summary, QStringLiteral("<ERROR>Error: No SDR driver found!")}));
}

TEST(SchedulerStart, WorkerRunsAndStopsInOrder)
{
  COndavisScheduler clScheduler;
  ASSERT_TRUE(clScheduler.Raw_Start(0x190C010E, QCoreApplication::instance(), DriverFiles));
  EXPECT_TRUE(clScheduler.isRunning());
  // The start withdraws the internal error; the worker's first act is the
  // configuration reload.
  const StatusKeys stKeys = WaitForReload(clScheduler);
  EXPECT_TRUE(stKeys.bRead);
  EXPECT_TRUE(stKeys.iAction == RecordAction_Configuration || stKeys.iAction == RecordAction_Job ||
              stKeys.iAction == RecordAction_None)
      << stKeys.iAction;
  EXPECT_FALSE(stKeys.clstrMessage.contains(QStringLiteral("No SDR driver"))) << qPrintable(stKeys.clstrMessage);
  clScheduler.Slot_StopThread();
  EXPECT_FALSE(clScheduler.isRunning());
  // A stopped scheduler starts again from scratch.
  ASSERT_TRUE(clScheduler.Raw_Start(0x190C010E, QCoreApplication::instance(), DriverFiles));
  EXPECT_TRUE(clScheduler.isRunning());
}

TEST(SchedulerCommandsTest, ClearErrorSignalClearsEveryStandingError)
{
  COndavisScheduler clScheduler;
  ASSERT_TRUE(clScheduler.Raw_Start(0x190C010E, QCoreApplication::instance(), DriverFiles));
  ASSERT_TRUE(WaitForReload(clScheduler).bRead);
  clScheduler.Slot_Save_Status(QStringLiteral("search failed"), RecordAction_DriverSearch, RecordResult_Error);
  clScheduler.Slot_Save_Status(QStringLiteral("job failed"), RecordAction_Job, RecordResult_Error);
  const quint32 ulBefore = ReadStatus().ulSequenceNr;

  ASSERT_TRUE(CNamedSemaphore::Release(QStringLiteral("CardevoRecord_ClearError")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return ReadStatus().ulSequenceNr > ulBefore; }, 10000));
  StatusKeys stKeys = ReadStatus();
  EXPECT_EQ(stKeys.ulSequenceNr, ulBefore + 1);
  EXPECT_TRUE(stKeys.bHasAction);
  EXPECT_EQ(stKeys.iAction, RecordAction_DriverSearch);
  EXPECT_EQ(stKeys.iResult, RecordResult_Ok);
  EXPECT_EQ(stKeys.clstrMessage, QString());

  // The errors are gone for good, not just from that one file.
  clScheduler.Slot_Save_Status(QString(), RecordAction_Internal, RecordResult_Ok);
  EXPECT_EQ(Lines(ReadStatus()), QStringList({Summary}));
}

TEST(SchedulerCommandsTest, EveryQueuedCommandIsHandled)
{
  COndavisScheduler clScheduler;
  ASSERT_TRUE(clScheduler.Raw_Start(0x190C010E, QCoreApplication::instance(), DriverFiles));
  ASSERT_TRUE(WaitForReload(clScheduler).bRead);
  const quint32 ulBefore = ReadStatus().ulSequenceNr;
  // More than one wake-up handles: the worker must come back for the rest.
  for (int i = 0; i < 100; ++i)
    clScheduler.Raw_Queue_Command(SchedulerCommand_ClearError, false);
  clScheduler.Raw_Queue_Command(99, false); // unknown: taken and ignored
  // The state for the viewers, reported without an action, comes after all of
  // them: by its report each was handled, and none twice.
  clScheduler.Raw_Queue_Command(SchedulerCommand_SendState, false);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ReadStatus().iAction == RecordAction_None; }, 30000))
      << ReadStatus().ulSequenceNr - ulBefore;
  EXPECT_EQ(ReadStatus().ulSequenceNr, ulBefore + 101);
}

TEST(SchedulerCommandsTest, QuitSignalStopsTheWorker)
{
  COndavisScheduler clScheduler;
  ASSERT_TRUE(clScheduler.Raw_Start(0x190C010E, QCoreApplication::instance(), DriverFiles));
  ASSERT_TRUE(clScheduler.isRunning());
  ASSERT_TRUE(CNamedSemaphore::Release(QStringLiteral("OndavisRecord_Quit")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !clScheduler.isRunning(); }, 10000));
}

TEST(SchedulerCommandsTest, OpeningTheServerKeepsWaitingCommands)
{
  const struct
  {
    QList<int> clBefore;
    QList<int> clAfter;
  } astCases[] = {
      {{}, {SchedulerCommand_SendState}},
      {{SchedulerCommand_OpenStream}, {SchedulerCommand_SendState}},
      {{SchedulerCommand_ClearError, SchedulerCommand_OpenStream, SchedulerCommand_ClearError},
       {SchedulerCommand_ClearError, SchedulerCommand_ClearError, SchedulerCommand_SendState}},
      {{SchedulerCommand_SendState, SchedulerCommand_ClearError},
       {SchedulerCommand_ClearError, SchedulerCommand_SendState}},
  };
  for (const auto &stCase : astCases)
  {
    QList<int> clQueue = stCase.clBefore;
    SchedulerCommands::Raw_ServerOpened(clQueue);
    EXPECT_EQ(clQueue, stCase.clAfter);
  }
}

TEST(SchedulerCommandsTest, UniqueCommandsAreQueuedOnce)
{
  QList<int> clQueue;
  EXPECT_TRUE(SchedulerCommands::Raw_Push(clQueue, SchedulerCommand_OpenStream, true));
  EXPECT_FALSE(SchedulerCommands::Raw_Push(clQueue, SchedulerCommand_OpenStream, true));
  EXPECT_TRUE(SchedulerCommands::Raw_Push(clQueue, SchedulerCommand_ClearError, false));
  EXPECT_TRUE(SchedulerCommands::Raw_Push(clQueue, SchedulerCommand_ClearError, false));
  EXPECT_EQ(clQueue,
            QList<int>({SchedulerCommand_OpenStream, SchedulerCommand_ClearError, SchedulerCommand_ClearError}));
}
} // namespace
} // namespace test_scheduler_cpp
