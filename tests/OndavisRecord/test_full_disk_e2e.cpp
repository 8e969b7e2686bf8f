// The real recorder stopped while its disk has no room: what the saver still
// held is lost, and the recorder's last status says how much, where before
// its queued report died with the event loop. The "disk" is a file size
// limit on the recorder process (writes beyond it fail as on a full disk).
#include "CLocalSettings.h"
#include "NetComTestSupport.h"
#include "OndavisPlatform.h"
#include "RecorderE2ESupport.h"

#include <QDir>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_full_disk_e2e_cpp
{

namespace
{
constexpr rlim_t FileSizeLimit = 8192; // a file's header and configuration fit, its measurements do not

class RecorderFullDisk : public RecorderE2E::RecorderTest
{
};

TEST_F(RecorderFullDisk, StopWhileTheDiskIsFullSaysWhatWasLost)
{
  ASSERT_NO_FATAL_FAILURE(Prepare());
  m_clProcess.setChildProcessModifier(
      []
      {
        const rlimit stLimit{FileSizeLimit, FileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &stLimit);
        ::signal(SIGXFSZ, SIG_IGN); // a write beyond the limit fails instead of ending the process
      });
  Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"),
         RecorderE2E::StubJobsConfig({QStringLiteral("Job A")}),
         RecorderE2E::UncompressedLocationSettings(m_usPort, m_clRecordDir.path()), RecorderE2E::StubEnvironment());
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  const auto fnMeasurements = [this]
  {
    int iCount = 0;
    for (const NetComTest::RecordPtr &pRecord : m_pClient->m_clRecords)
      iCount += pRecord->eKind == MonitorFileFormat_Measurement;
    return iCount;
  };
  // Far more than the limit leaves room for, all still held by the saver.
  ASSERT_TRUE(NetComTest::WaitFor([&] { return fnMeasurements() >= 30; }, WaitMs)) << qPrintable(StdErr());
  m_pClient.reset();
  RecorderE2E::StopRecorder(m_clProcess, WaitMs);
  ASSERT_EQ(m_clProcess.state(), QProcess::NotRunning);
  EXPECT_EQ(m_clProcess.exitCode(), 0) << qPrintable(StdErr());

  QSettings clStatus(OndavisPlatform::UserTempFolder() + QStringLiteral("/qelrecordstatus.ini"), QSettings::IniFormat);
  const QString clstrMessage = clStatus.value(QStringLiteral("Message")).toString();
  const QRegularExpressionMatch clMatch =
      QRegularExpression(QStringLiteral("<ERROR>Records not saved \\((\\d+)\\): writing still failed when the "
                                        "recorder stopped"))
          .match(clstrMessage);
  ASSERT_TRUE(clMatch.hasMatch()) << qPrintable(clstrMessage) << "\n" << qPrintable(StdErr());
  EXPECT_GE(clMatch.captured(1).toInt(), 30);
  // Nothing of the file reached the disk but its header: it is not left behind.
  for (const QString &clstrName : QDir(m_clRecordDir.path()).entryList(QDir::Files))
    EXPECT_GT(QFileInfo(m_clRecordDir.filePath(clstrName)).size(), 400) << qPrintable(clstrName);
}
} // namespace
} // namespace test_full_disk_e2e_cpp
