// The real recorder with the stub plug-in recording into a small real volume
// (a tmpfs of 8 MiB) that holds six hours of earlier days: a disk-space limit
// the clean-up cannot meet, read at start or uploaded, and an upload that
// moves the record folder to a full volume. The recorder says why at each
// step and keeps every file.
#include "FileTransfer.h"
#include "NetComTestSupport.h"
#include "RecorderE2ESupport.h"
#include "SmallVolumeSupport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// This file's own names: test programs compile several test files as one unit.
namespace disk_limit_e2e_cpp
{

namespace
{
using RecorderE2E::ReadAll;

void SendFile(NetComTest::CLinkClient &clClient, quint8 ucType, const QByteArray &clData)
{
  auto clSegments = Raw_Build_File_Segments(ucType, clData);
  ASSERT_FALSE(clSegments.empty());
  for (auto &pstSegment : clSegments)
  {
    QString clstrError;
    ASSERT_EQ(clClient.m_clLink.Write_To_Peer(*pstSegment, &clstrError), MONITOR_STREAM_OK) << qPrintable(clstrError);
  }
}

class RecorderSmallVolume : public RecorderE2E::RecorderTest
{
protected:
  void SetUp() override
  {
    QString clstrWhy;
    m_clstrVolume = SmallVolume::Folder(clstrWhy);
    if (m_clstrVolume.isEmpty())
      GTEST_SKIP() << qPrintable(clstrWhy);
    ASSERT_NO_FATAL_FAILURE(Prepare());
  }

  // Location "Roof" recording into clstrFolder with the limit llMinDiskSpace
  // and no age limit.
  QByteArray Settings(const QString &clstrFolder, qint64 llMinDiskSpace)
  {
    return RecorderE2E::LimitedLocationSettings(m_usPort, clstrFolder, 0, llMinDiskSpace);
  }

  // Lines of the recorder's log and of the status the viewer got that hold
  // every part.
  bool Told(const QStringList &clstrlParts, bool bStatus)
  {
    const QString clstrText = bStatus ? QString::fromUtf8(RecorderE2E::StatusTexts(*m_pClient)) : StdErr();
    for (const QString &clstrLine : clstrText.split(QLatin1Char('\n')))
      if (std::all_of(clstrlParts.cbegin(), clstrlParts.cend(),
                      [&](const QString &clstrPart) { return clstrLine.contains(clstrPart); }))
        return true;
    return false;
  }
  bool WaitTold(const QStringList &clstrlParts, bool bStatus)
  {
    return NetComTest::WaitFor([&]() { return Told(clstrlParts, bStatus); }, WaitMs);
  }

  QString m_clstrVolume;
};
} // namespace

TEST_F(RecorderSmallVolume, LimitsTheCleanUpCannotMeetAndAFullNewFolderCostNoFile)
{
  const QString clstrFolder = QDir(m_clstrVolume).filePath(QStringLiteral("records"));
  ASSERT_TRUE(QDir().mkpath(clstrFolder));
  {
    QFile clForeign(QDir(m_clstrVolume).filePath(QStringLiteral("other program.bin")));
    ASSERT_TRUE(clForeign.open(QIODevice::WriteOnly));
    ASSERT_EQ(clForeign.write(QByteArray(2 << 20, 'o')), 2 << 20);
  }
  // Six hours of the last six days.
  const QDateTime clToday(QDateTime::currentDateTimeUtc().date(), QTime(6, 0), QTimeZone::utc());
  QStringList clstrlArchive;
  for (int iDaysAgo = 6; iDaysAgo >= 1; --iDaysAgo)
    clstrlArchive << SmallVolume::PlantHourlyFile(clstrFolder, clToday.addDays(-iDaysAgo), 40, RecorderE2E::RoofNr());
  QList<QByteArray> clArchive;
  for (const QString &clstrPath : std::as_const(clstrlArchive))
    clArchive << ReadAll(clstrPath);
  const auto fnArchiveKept = [&]()
  {
    for (int i = 0; i < clstrlArchive.size(); ++i)
      EXPECT_EQ(ReadAll(clstrlArchive[i]), clArchive[i]) << qPrintable(clstrlArchive[i]);
  };
  const qint64 llVolume = OndavisPlatform::VolumeBytes(m_clstrVolume);

  // Started on a limit of the volume's size less one byte: the log says at
  // once that the clean-up cannot meet it, and the first file's clean-up
  // deletes nothing and says what it would have had to delete.
  Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"),
         RecorderE2E::StubJobsConfig({QStringLiteral("Job 1")}), Settings(clstrFolder, llVolume - 1),
         RecorderE2E::StubEnvironment());
  ASSERT_TRUE(Connect()) << qPrintable(StdErr());
  EXPECT_TRUE(
      WaitTold({QStringLiteral("The clean-up deletes no file for disk space while it can not reach it.")}, false))
      << qPrintable(StdErr());
  EXPECT_TRUE(WaitTold({QStringLiteral("Warning: Low disk space: "),
                        QStringLiteral("Deleting every file the clean-up may delete (6, 6 h from "),
                        QStringLiteral("no file is deleted.")},
                       false))
      << qPrintable(StdErr());
  ASSERT_TRUE(
      NetComTest::WaitFor([&]() { return RecorderE2E::DistinctMeasurements(m_pClient->m_clRecords) >= 3; }, WaitMs))
      << qPrintable(StdErr());
  fnArchiveKept();
  const QByteArray clLocation = ReadAll(m_clstrLocation);

  // An upload of a limit above what free space and archive give together,
  // below the volume's size: refused with its reason, every file kept.
  const qint64 llArchive = [&]()
  {
    qint64 llBytes = 0;
    for (const QString &clstrPath : std::as_const(clstrlArchive))
      llBytes += OndavisPlatform::FreedByDeleting(clstrPath);
    return llBytes;
  }();
  const qint64 llAbove = OndavisPlatform::FreeBytes(clstrFolder) + llArchive + (1 << 20);
  ASSERT_LT(llAbove, llVolume);
  SendFile(*m_pClient, MonitorFileType_LocationSettings, Settings(clstrFolder, llAbove));
  const QStringList clstrlRefusedLimit = {
      QStringLiteral("Error: Uploaded location settings refused, the recorder keeps its own: "),
      QStringLiteral("Error: 'MinDiskSpace' is "), QStringLiteral(" in deletable files ("),
      QStringLiteral("): not enough!")};
  EXPECT_TRUE(WaitTold(clstrlRefusedLimit, false)) << qPrintable(StdErr());
  EXPECT_TRUE(WaitTold(clstrlRefusedLimit, true)) << RecorderE2E::StatusTexts(*m_pClient).toStdString();
  EXPECT_EQ(ReadAll(m_clstrLocation), clLocation);
  fnArchiveKept();

  // The volume fills up; an upload that moves the record folder to another
  // folder of it is refused: no file could be begun there.
  const QString clstrElsewhere = QDir(m_clstrVolume).filePath(QStringLiteral("elsewhere"));
  ASSERT_TRUE(QDir().mkpath(clstrElsewhere));
  ASSERT_TRUE(SmallVolume::Fill(QDir(m_clstrVolume).filePath(QStringLiteral("filler"))));
  SendFile(*m_pClient, MonitorFileType_LocationSettings, Settings(clstrElsewhere, 0));
  const QStringList clstrlRefusedFolder = {
      QStringLiteral("Error: Uploaded location settings refused, the recorder keeps its own: "),
      QStringLiteral("Error: 'RecordPath' '%1' has no room for a new file (").arg(clstrElsewhere)};
  EXPECT_TRUE(WaitTold(clstrlRefusedFolder, false)) << qPrintable(StdErr());
  EXPECT_TRUE(WaitTold(clstrlRefusedFolder, true)) << RecorderE2E::StatusTexts(*m_pClient).toStdString();
  EXPECT_EQ(ReadAll(m_clstrLocation), clLocation);
  EXPECT_TRUE(QDir(clstrElsewhere).entryList(QDir::Files).isEmpty());

  m_pClient.reset();
  RecorderE2E::StopRecorder(m_clProcess, WaitMs);
  EXPECT_EQ(m_clProcess.exitStatus(), QProcess::NormalExit) << qPrintable(StdErr());
  fnArchiveKept();
}
} // namespace disk_limit_e2e_cpp
