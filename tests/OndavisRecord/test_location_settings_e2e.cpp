// The real recorder started on location settings it cannot use: a folder or
// a FIFO in place of the file, a file cut before its server group or inside
// the server address, a line the reader refuses. Each start leaves the file
// and the device configuration as they were, listens on no wildcard address
// and stops cleanly; with the file put back the recorder measures again.
#include "CNamedSharedMemory.h"
#include "QSimpleToken.h"
#include "RecordTypes.h"
#include "RecorderE2ESupport.h"
#include "SchedulerTokens.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <sys/types.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_location_settings_e2e_cpp
{

namespace
{
using RecorderE2E::ReadAll;
using RecorderE2E::WriteAll;

// "<hex address>:<hex port>" of every TCP socket the process listens on.
QStringList ListeningSockets(qint64 llPid)
{
  QSet<QByteArray> clInodes;
  const QDir clFds(QStringLiteral("/proc/%1/fd").arg(llPid));
  for (const QString &clstrFd : clFds.entryList(QDir::System | QDir::NoDotAndDotDot))
  {
    const QString clstrTarget = QFile::symLinkTarget(clFds.filePath(clstrFd));
    const qsizetype lAt = clstrTarget.indexOf(QStringLiteral("socket:["));
    if (lAt >= 0)
      clInodes.insert(clstrTarget.mid(lAt + 8).chopped(1).toLatin1());
  }
  QStringList clstrlListening;
  for (const char *pszTable : {"/proc/net/tcp", "/proc/net/tcp6"})
  {
    QFile clTable(QString::fromLatin1(pszTable));
    if (!clTable.open(QIODevice::ReadOnly))
      continue;
    clTable.readLine(); // the heading
    while (!clTable.atEnd())
    {
      const QList<QByteArray> clColumns = clTable.readLine().simplified().split(' ');
      if (clColumns.size() > 9 && clColumns[3] == "0A" && clInodes.contains(clColumns[9]))
        clstrlListening << QString::fromLatin1(clColumns[1]);
    }
  }
  return clstrlListening;
}

bool IsWildcard(const QString &clstrSocket)
{
  return clstrSocket.section(QLatin1Char(':'), 0, 0).count(QLatin1Char('0')) ==
         clstrSocket.section(QLatin1Char(':'), 0, 0).size();
}

// A settings file with the server bound to the loopback interface only.
QByteArray LoopbackSettings(quint16 usPort, const QString &clstrRecordPath)
{
  QTemporaryDir clDir;
  const QString clstrPath = clDir.filePath(QStringLiteral("ondavislocation.ini"));
  CLocalSettings clSettings;
  clSettings.clstrLocationName = QStringLiteral("Roof");
  clSettings.clstrServerAddress = QStringLiteral("TCPSERVER::%1,BIND:127.0.0.1").arg(usPort);
  clSettings.clstrRecordPath = clstrRecordPath;
  {
    QSettings clFile(clstrPath, QSettings::IniFormat);
    QString clstrError;
    EXPECT_TRUE(clSettings.Save(&clFile, clstrError)) << qPrintable(clstrError);
  }
  return ReadAll(clstrPath);
}

enum class EnumPlace
{
  File,
  Folder,
  Fifo
};

struct StructBadSettings
{
  const char *pszName;
  EnumPlace ePlace;
  std::function<QByteArray(const QByteArray &)> fnBytes; // from the good file
  const char *pszReason;                                 // what the recorder says
};

class RecorderLocationSettings : public RecorderE2E::RecorderTest
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(Prepare());
    m_clstrProgram = m_clProgramDir.filePath(QStringLiteral("OndavisRecord"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ONDAVIS_BIN_DIR "/OndavisRecord"), m_clstrProgram));
    ASSERT_TRUE(QFile::setPermissions(m_clstrProgram,
                                      QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"),
                            m_clProgramDir.filePath(QStringLiteral("OndavisDriver_Stub.so"))));
    m_clGood = LoopbackSettings(m_usPort, m_clRecordDir.path());
    ASSERT_TRUE(m_clGood.contains("[Server]"));
    m_clConfig = RecorderE2E::StubJobsConfig({QStringLiteral("Job 1")});
    ASSERT_TRUE(WriteAll(m_clstrConfig, m_clConfig));
    // The recorder's trace ring tells the test how often its watchdog ran.
    ASSERT_TRUE(m_clRing.Raw_CreateToken(QStringLiteral("MemPool_Token_OndavisRecord")));
    ASSERT_TRUE(m_clRingView.Attach(QSimpleToken::RingWaitMs));
  }

  void Start()
  {
    m_clStdErr.clear();
    QProcessEnvironment clEnv = QProcessEnvironment::systemEnvironment();
    clEnv.insert(RecorderE2E::StubEnvironment());
    clEnv.insert(QStringLiteral("ONDAVIS_TEST_SERVER_CHECK_TICKS"), QStringLiteral("1"));
    m_clProcess.setProcessEnvironment(clEnv);
    m_clProcess.setWorkingDirectory(m_clProgramDir.path());
    QObject::disconnect(&m_clProcess, &QProcess::readyReadStandardError, nullptr, nullptr);
    QObject::connect(&m_clProcess, &QProcess::readyReadStandardError,
                     [this]() { m_clStdErr += m_clProcess.readAllStandardError(); });
    m_clProcess.start(m_clstrProgram, {QStringLiteral("--TOKEN")});
    ASSERT_TRUE(m_clProcess.waitForStarted(WaitMs));
  }

  // Ctrl-C ends the recorder in order, with 0, once its event loop runs (one
  // before it ends it with -1): the watchdog is the main thread's timer, so
  // the worker's first watchdog wake-up says the loop has run.
  void Interrupt()
  {
    ASSERT_EQ(m_clProcess.state(), QProcess::Running) << qPrintable(StdErr());
    ASSERT_TRUE(QTest::qWaitFor([&] { return WatchDogTicks() > 0; }, WaitMs)) << qPrintable(StdErr());
    ASSERT_EQ(::kill(pid_t(m_clProcess.processId()), SIGINT), 0);
    ASSERT_TRUE(m_clProcess.waitForFinished(WaitMs));
    EXPECT_EQ(m_clProcess.exitStatus(), QProcess::NormalExit) << qPrintable(StdErr());
    EXPECT_EQ(m_clProcess.exitCode(), 0) << qPrintable(StdErr());
    EXPECT_TRUE(m_clProcess.readAllStandardOutput().contains("OndavisRecord: bye, bye..."));
  }

  // The connected viewer got a measurement within the wait.
  bool WaitForMeasurement()
  {
    return NetComTest::WaitFor(
        [&]
        {
          return std::any_of(m_pClient->m_clRecords.begin(), m_pClient->m_clRecords.end(),
                             [](const NetComTest::RecordPtr &pstRecord)
                             { return pstRecord->eKind == MonitorFileFormat_Measurement; });
        },
        WaitMs);
  }

  // Wake-ups of the worker for its watchdog so far.
  int WatchDogTicks()
  {
    const quint32 ulTick =
        (SchedulerTokens::File << 24) | (SchedulerTokens::Point_WakeUp << 16) | quint32(SchedulerEvent_WatchDog);
    if (!m_clRingView.Lock(QSimpleToken::RingWaitMs))
      return 0;
    const auto *pulWords = static_cast<const quint32 *>(m_clRingView.Data());
    const quint32 ulCount = qMin(pulWords[QSimpleToken::RingWordCount], QSimpleToken::RingCapacity);
    int iTicks = 0;
    for (quint32 i = 0; i < ulCount; ++i)
      iTicks += pulWords[QSimpleToken::RingHeaderWords + int(i)] == ulTick ? 1 : 0;
    m_clRingView.Unlock();
    return iTicks;
  }

  QString m_clstrProgram;
  QByteArray m_clGood;
  QByteArray m_clConfig;
  QSimpleToken m_clRing;
  CNamedSharedMemory m_clRingView{QStringLiteral("MemPool_Token_OndavisRecord")};
};

TEST_F(RecorderLocationSettings, UnusableSettingsChangeNothingServeNoWildcardAndTheRestoredFileMeasuresAgain)
{
  const auto fnSame = [](const QByteArray &clGood) { return clGood; };
  const StructBadSettings astCases[] = {
      {"a folder", EnumPlace::Folder, fnSame, "is a folder"},
      {"a FIFO", EnumPlace::Fifo, fnSame, "is not a regular file"},
      {"cut before [Server]", EnumPlace::File,
       [](const QByteArray &clGood) { return clGood.left(clGood.indexOf("[Server]")); },
       "'ServerAddress' not defined or wrong! No viewer is served."},
      {"cut inside the bind address", EnumPlace::File,
       [](const QByteArray &clGood) { return clGood.left(clGood.indexOf("BIND:") + 5); },
       "'ServerAddress' can not be used"},
      {"a broken first line", EnumPlace::File, [](const QByteArray &clGood) { return "[Broken\n" + clGood; },
       "Line 1 can not be read: '[Broken'"},
  };
  for (const StructBadSettings &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    QFile::remove(m_clstrLocation);
    const QByteArray clBytes = stCase.fnBytes(m_clGood);
    if (stCase.ePlace == EnumPlace::Folder)
      ASSERT_TRUE(QDir().mkpath(m_clstrLocation));
    else if (stCase.ePlace == EnumPlace::Fifo)
      ASSERT_EQ(::mkfifo(qPrintable(m_clstrLocation), 0600), 0);
    else
      ASSERT_TRUE(WriteAll(m_clstrLocation, clBytes));

    ASSERT_NO_FATAL_FAILURE(Start());
    ASSERT_TRUE(QTest::qWaitFor([&] { return StdErr().contains(QLatin1String(stCase.pszReason)); }, WaitMs))
        << qPrintable(StdErr());
    // A server would be opened with the next watchdog tick: a few of them on,
    // none may listen on every interface.
    const int iTicks = WatchDogTicks();
    ASSERT_TRUE(QTest::qWaitFor([&] { return WatchDogTicks() >= iTicks + 3; }, WaitMs));
    for (const QString &clstrSocket : ListeningSockets(m_clProcess.processId()))
      EXPECT_FALSE(IsWildcard(clstrSocket)) << qPrintable(clstrSocket);
    ASSERT_NO_FATAL_FAILURE(Interrupt());

    const QFileInfo clInfo(m_clstrLocation);
    if (stCase.ePlace == EnumPlace::Folder)
    {
      EXPECT_TRUE(clInfo.isDir());
    }
    else if (stCase.ePlace == EnumPlace::Fifo)
    {
      EXPECT_FALSE(clInfo.isFile() || clInfo.isDir());
    }
    else
    {
      EXPECT_EQ(ReadAll(m_clstrLocation), clBytes);
    }
    EXPECT_EQ(ReadAll(m_clstrConfig), m_clConfig);
    EXPECT_FALSE(QFileInfo::exists(m_clstrConfig + QStringLiteral(".bak")));
    if (stCase.ePlace == EnumPlace::Folder)
    {
      ASSERT_TRUE(QDir(m_clstrLocation).removeRecursively());
    }
  }

  // The file put back as it was: the jobs measure, served on loopback only.
  QFile::remove(m_clstrLocation);
  ASSERT_TRUE(WriteAll(m_clstrLocation, m_clGood));
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  EXPECT_TRUE(WaitForMeasurement()) << qPrintable(StdErr());
  const QStringList clstrlSockets = ListeningSockets(m_clProcess.processId());
  EXPECT_EQ(clstrlSockets,
            QStringList({QStringLiteral("0100007F:%1").arg(m_usPort, 4, 16, QLatin1Char('0')).toUpper()}));
  m_pClient.reset();
  ASSERT_NO_FATAL_FAILURE(Interrupt());
  EXPECT_EQ(ReadAll(m_clstrConfig), m_clConfig);
  EXPECT_EQ(ReadAll(m_clstrLocation), m_clGood);
}
} // namespace

namespace
{
// The server address as an operator types it into the file: without quotes.
QByteArray Unquoted(const QByteArray &clGood)
{
  const qsizetype lFrom = clGood.indexOf("ServerAddress=\"");
  const qsizetype lTo = clGood.indexOf('"', lFrom + 15);
  if (lFrom < 0 || lTo < 0)
    return QByteArray();
  return QByteArray(clGood).remove(lTo, 1).remove(lFrom + 14, 1);
}

TEST_F(RecorderLocationSettings, HandWrittenFilesRecordAndNeverWidenTheBind)
{
  const QByteArray clUnquoted = Unquoted(m_clGood);
  ASSERT_TRUE(
      clUnquoted.contains(QStringLiteral("ServerAddress=TCPSERVER::%1,BIND:127.0.0.1\n").arg(m_usPort).toUtf8()))
      << clUnquoted.toStdString();
  const QByteArray clBom = "\xEF\xBB\xBF";
  const QString clstrLoopback = QStringLiteral("0100007F:%1").arg(m_usPort, 4, 16, QLatin1Char('0')).toUpper();
  const struct
  {
    const char *pszName;
    QByteArray clBytes;
    bool bServed; // else: no server, with the reason in the log
  } astCases[] = {
      {"unquoted bind", clUnquoted, true},
      {"unquoted bind after a byte-order mark", clBom + clUnquoted, true},
      {"server key no server can use",
       QByteArray(m_clGood).replace(QStringLiteral("TCPSERVER::%1,BIND:127.0.0.1").arg(m_usPort).toUtf8(),
                                    "TCP:127.0.0.1:1"),
       false},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    const QDir clRecords(m_clRecordDir.path());
    for (const QString &clstrName : clRecords.entryList(QDir::Files))
      ASSERT_TRUE(QFile::remove(clRecords.filePath(clstrName)));
    QFile::remove(m_clstrLocation);
    ASSERT_TRUE(WriteAll(m_clstrLocation, stCase.clBytes));
    ASSERT_NO_FATAL_FAILURE(Start());
    if (stCase.bServed)
    {
      ASSERT_TRUE(Connect()) << qPrintable(StdErr());
      EXPECT_TRUE(WaitForMeasurement()) << qPrintable(StdErr());
      EXPECT_EQ(ListeningSockets(m_clProcess.processId()), QStringList({clstrLoopback}));
      m_pClient.reset();
    }
    else
    {
      ASSERT_TRUE(QTest::qWaitFor(
          [&]
          {
            return StdErr().contains(QLatin1String("'ServerAddress' can not be used")) &&
                   StdErr().contains(QLatin1String("No viewer is served."));
          },
          WaitMs))
          << qPrintable(StdErr());
      // The first measurement opens the hour's file.
      ASSERT_TRUE(QTest::qWaitFor([&] { return !clRecords.entryList({QStringLiteral("*.mf")}, QDir::Files).isEmpty(); },
                                  WaitMs))
          << qPrintable(StdErr());
      EXPECT_EQ(ListeningSockets(m_clProcess.processId()), QStringList());
    }
    ASSERT_NO_FATAL_FAILURE(Interrupt());
    const auto clRecorded = RecorderE2E::ReadRecordFiles(m_clRecordDir.path(), "Roof");
    EXPECT_TRUE(std::any_of(clRecorded.begin(), clRecorded.end(),
                            [](const std::unique_ptr<StructMonitorFileFormat> &pstRecord)
                            { return pstRecord->eKind == MonitorFileFormat_Measurement; }));
    EXPECT_EQ(ReadAll(m_clstrLocation), stCase.clBytes);
  }
}
} // namespace
} // namespace test_location_settings_e2e_cpp
