// The saver's disk pass and the checks of an uploaded record folder on a
// small real volume (a tmpfs of 8 MiB): real hourly files, the real free
// space, the real saver. A limit deleting cannot reach costs no file, and an
// upload is refused for exactly the limits the disk pass could not meet; a
// new record folder must take a file's first block.
#include "CLocalSettings.h"
#include "COndavisSaveResult.h"
#include "RecordTypes.h"
#include "SmallVolumeSupport.h"
#include "UploadCheck.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QMutex>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace disk_pass_volume_cpp
{

namespace
{
constexpr quint32 RoofNr = 0x1234ABCDu;

struct StructReport
{
  QString clstrMessage;
  int iAction;
  int iResult;
};

class SmallVolumeTest : public testing::Test
{
protected:
  void SetUp() override
  {
    QString clstrWhy;
    m_clstrVolume = SmallVolume::Folder(clstrWhy);
    if (m_clstrVolume.isEmpty())
      GTEST_SKIP() << qPrintable(clstrWhy);
    ASSERT_EQ(OndavisPlatform::VolumeBytes(m_clstrVolume), 8 << 20) << "isolate.sh --volume 8m";
  }
  void TearDown() override
  {
    if (!m_clstrVolume.isEmpty())
      for (const QString &clstrName : QDir(m_clstrVolume).entryList(QDir::AllEntries | QDir::NoDotAndDotDot))
        QFileInfo(QDir(m_clstrVolume).filePath(clstrName)).isDir()
            ? (void)QDir(QDir(m_clstrVolume).filePath(clstrName)).removeRecursively()
            : (void)QFile::remove(QDir(m_clstrVolume).filePath(clstrName));
  }
  QString m_clstrVolume;
};

// Location settings recording into clstrFolder with the limit llMinDiskSpace,
// served on the address the running recorder holds (not tried again).
QByteArray Settings(const QString &clstrFolder, qint64 llMinDiskSpace)
{
  QTemporaryDir clDir;
  const QString clstrPath = clDir.filePath(QStringLiteral("ondavislocation.ini"));
  CLocalSettings clSettings;
  clSettings.clstrLocationName = QStringLiteral("Roof");
  clSettings.clstrServerAddress = QStringLiteral("TCPSERVER::50394,BIND:127.0.0.1");
  clSettings.clstrRecordPath = clstrFolder;
  clSettings.llMinDiskSpace = llMinDiskSpace;
  {
    QSettings clIni(clstrPath, QSettings::IniFormat);
    QString clstrError;
    EXPECT_TRUE(clSettings.Save(&clIni, clstrError)) << qPrintable(clstrError);
  }
  QFile clFile(clstrPath);
  return clFile.open(QIODevice::ReadOnly) ? clFile.readAll() : QByteArray();
}
} // namespace

// Every limit from none to the volume's size, judged by the upload check and
// applied by the real saver to six hourly files of earlier days: the saver
// deletes the fewest oldest files where that reaches the limit and none
// where it cannot (before, it deleted all six), and the upload check takes
// exactly the limits the saver can meet. Another program's file takes a
// part of the volume, so that free space and archive together fall short of
// its size. The files of the last two hours and the open file are no part
// of what the disk pass may delete: a limit only they could meet is refused
// (before, the check counted them and every pass then deleted nothing).
TEST_F(SmallVolumeTest, DiskPassAndUploadOverTheWholeRangeOfLimits)
{
  const QString clstrFolder = QDir(m_clstrVolume).filePath(QStringLiteral("records"));
  const QString clstrForeign = QDir(m_clstrVolume).filePath(QStringLiteral("other program.bin"));
  const qint64 llVolume = OndavisPlatform::VolumeBytes(m_clstrVolume);
  enum EnumLimit
  {
    Limit_None,
    Limit_Half_Free,
    Limit_Between,
    Limit_Above_Archive,
    Limit_Volume_Less_One,
    Limit_Volume,
    Limit_With_Last_Hours, // reachable only with the files of the last two hours
    Limit_With_Open        // reachable only with the open file
  };
  const struct
  {
    const char *pszName;
    EnumLimit eLimit;
    int iDeleted; // the oldest files the saver deletes
    bool bTaken;  // by the upload check
  } astCases[] = {
      {"no limit", Limit_None, 0, true},
      {"below the free space", Limit_Half_Free, 0, true},
      {"between the free space and free space plus the archive", Limit_Between, 3, true},
      {"above free space plus the archive", Limit_Above_Archive, 0, false},
      {"the volume's size less one", Limit_Volume_Less_One, 0, false},
      {"the volume's size", Limit_Volume, 0, false},
      {"reachable only with the last-hour files", Limit_With_Last_Hours, 0, false},
      {"reachable only with the open file", Limit_With_Open, 0, false},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    QDir(clstrFolder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(clstrFolder));
    {
      QFile clForeign(clstrForeign);
      ASSERT_TRUE(clForeign.open(QIODevice::WriteOnly));
      ASSERT_EQ(clForeign.write(QByteArray(1 << 20, 'o')), 1 << 20);
    }
    // Six hours of six days, about 330 KB each.
    QStringList clstrlArchive;
    std::vector<qint64> clFreed;
    for (int iDay = 1; iDay <= 6; ++iDay)
    {
      clstrlArchive << SmallVolume::PlantHourlyFile(
          clstrFolder, QDateTime(QDate(2026, 3, iDay), QTime(6, 0), QTimeZone::utc()), 40, RoofNr);
      clFreed.push_back(OndavisPlatform::FreedByDeleting(clstrlArchive.last()));
      ASSERT_GT(clFreed.back(), 300000);
    }
    qint64 llArchive = 0;
    for (const qint64 llBytes : clFreed)
      llArchive += llBytes;
    // The saver's now is the check's: away from an hour's end, so that both
    // see the same two hours.
    const QDeadlineTimer clHourTurn(120000);
    while (QDateTime::currentDateTimeUtc().time().minute() == 59 && !clHourTurn.hasExpired())
      QThread::msleep(100);
    const QDateTime clNow = QDateTime::currentDateTimeUtc();
    const QDateTime clHour(clNow.date(), QTime(clNow.time().hour(), 0), QTimeZone::utc());
    // Files of the previous and the current hour, or a file the saver still
    // writes (a day old: its hour alone would not spare it).
    qint64 llSpared = 0;
    QStringList clstrlSpared;
    QString clstrOpen;
    if (stCase.eLimit == Limit_With_Last_Hours)
      clstrlSpared << SmallVolume::PlantHourlyFile(clstrFolder, clHour.addSecs(-3600), 40, RoofNr)
                   << SmallVolume::PlantHourlyFile(clstrFolder, clHour, 40, RoofNr);
    if (stCase.eLimit == Limit_With_Open)
      clstrlSpared << (clstrOpen = SmallVolume::PlantHourlyFile(clstrFolder, clHour.addDays(-1), 40, RoofNr));
    for (const QString &clstrPath : std::as_const(clstrlSpared))
      llSpared += OndavisPlatform::FreedByDeleting(clstrPath);
    const qint64 llFree = OndavisPlatform::FreeBytes(clstrFolder);
    ASSERT_GT(llFree, 0);
    ASSERT_LT(llFree + llArchive, llVolume - (1 << 19));
    const qint64 llLimit = std::vector<qint64>{0,
                                               llFree / 2,
                                               llFree + clFreed[0] + clFreed[1] + clFreed[2] / 2,
                                               llFree + llArchive + (1 << 19),
                                               llVolume - 1,
                                               llVolume,
                                               llFree + llArchive + llSpared / 2,
                                               llFree + llArchive + llSpared / 2}[size_t(stCase.eLimit)];

    // The upload of this limit for this folder.
    const QString clstrReason = UploadCheck::Raw_Check_Location_Settings(
        Settings(clstrFolder, llLimit), QStringLiteral("TCPSERVER::50394,BIND:127.0.0.1"), clstrFolder, clstrOpen);
    if (stCase.bTaken)
      EXPECT_EQ(clstrReason.toStdString(), "");
    else
      EXPECT_TRUE(clstrReason.startsWith(QStringLiteral("Error: 'MinDiskSpace' is "))) << clstrReason.toStdString();
    if (stCase.eLimit == Limit_Above_Archive || stCase.eLimit >= Limit_With_Last_Hours)
    {
      EXPECT_TRUE(clstrReason.contains(QStringLiteral(" in deletable files ("))) << qPrintable(clstrReason);
    }

    // The saver with this limit: its first result opens a file, after the
    // clean-up. (It can not hold the planted open file open: it would take it.)
    if (stCase.eLimit == Limit_With_Open)
    {
      QFile::remove(clstrForeign);
      continue;
    }
    COndavisSaveResult clSaver;
    const qint64 tNow = clNow.toMSecsSinceEpoch();
    clSaver.Raw_Set_Clock([tNow] { return tNow; });
    QMutex clMutex;
    std::vector<StructReport> clReports;
    QObject::connect(
        &clSaver, &COndavisSaveResult::Signal_Save_Status, &clSaver,
        [&](const QString &clstrMessage, int iAction, int iResult)
        {
          QMutexLocker clLock(&clMutex);
          clReports.push_back({clstrMessage, iAction, iResult});
        },
        Qt::DirectConnection);
    StructMonitorHeader stHeader{};
    stHeader.ulVersion = 1;
    stHeader.LocationNr = RoofNr;
    std::strcpy(stHeader.LocationName, "Roof");
    StructSaveResultCfg stCfg;
    stCfg.clstrFolder = clstrFolder;
    stCfg.llMinDiskSpace = llLimit;
    stCfg.pstHeader = &stHeader;
    ASSERT_TRUE(clSaver.Raw_Start(stCfg));
    auto pstRecord = std::make_unique<StructMonitorFileFormat>();
    std::memset(static_cast<void *>(pstRecord.get()), 0, sizeof *pstRecord);
    pstRecord->eKind = MonitorFileFormat_Measurement;
    pstRecord->stMeasurement.ulVersion = MEASUREMENT_VERSION;
    pstRecord->stMeasurement.tMeasureTime = tNow;
    pstRecord->stMeasurement.ulAssignRecordNr = 50;
    clSaver.Raw_Append_Record(pstRecord.get(), false);
    const QDeadlineTimer clDeadline(60000);
    while (clSaver.Raw_Handled_Count() < 1 && !clDeadline.hasExpired())
      QThread::msleep(2);
    ASSERT_EQ(clSaver.Raw_Handled_Count(), 1u);
    clSaver.Slot_StopThread();

    for (int i = 0; i < clstrlArchive.size(); ++i)
      EXPECT_EQ(QFileInfo::exists(clstrlArchive[i]), i >= stCase.iDeleted) << qPrintable(clstrlArchive[i]);
    for (const QString &clstrPath : std::as_const(clstrlSpared))
      EXPECT_TRUE(QFileInfo::exists(clstrPath)) << qPrintable(clstrPath);
    // A name of the minute the saver started in; a second file of that
    // minute (the planted one of the current hour) gets "_2".
    const QString clstrStamp = clNow.toString(QStringLiteral("yyyy-MM-dd_hh.mm"));
    QString clstrNew = QDir(clstrFolder).filePath(clstrStamp + QStringLiteral("_Ondavis.mf"));
    if (clstrlSpared.contains(clstrNew))
      clstrNew = QDir(clstrFolder).filePath(clstrStamp + QStringLiteral("_Ondavis_2.mf"));
    EXPECT_TRUE(QFileInfo::exists(clstrNew)) << "the result is written";
    const auto fnReported = [&](const QString &clstrPart)
    {
      QMutexLocker clLock(&clMutex);
      return std::any_of(clReports.cbegin(), clReports.cend(),
                         [&](const StructReport &st)
                         {
                           return st.iAction == RecordAction_CleanUp && st.iResult == RecordResult_Error &&
                                  st.clstrMessage.contains(clstrPart);
                         });
    };
    if (stCase.iDeleted > 0)
    {
      EXPECT_TRUE(fnReported(QStringLiteral("<INFO>Info: Low disk space: deleted files (3): 3 h from "
                                            "2026-03-01_06.00 to 2026-03-03_07.00, ")));
    }
    // Where the saver cannot reach the limit it says what it would have had to delete.
    if (!stCase.bTaken)
    {
      EXPECT_TRUE(fnReported(QStringLiteral(". Deleting every file the clean-up may delete (6, 6 h from "
                                            "2026-03-01_06.00 to 2026-03-06_07.00, ")));
    }
    EXPECT_EQ(fnReported(QStringLiteral("no file is deleted.")), !stCase.bTaken);
    EXPECT_EQ(stCase.eLimit <= Limit_Half_Free, !fnReported(QString()));
    QFile::remove(clstrForeign);
  }
}

// A record folder an upload moves to must take a new file's start and its
// first block, as the writer writes them: a volume with less room is refused
// with its reason (before, an empty file was all the check wrote, and every
// result of the next minute was lost). An upload that keeps the folder the
// recorder writes to is not refused for its room: the operator may be
// raising the limit to make some.
TEST_F(SmallVolumeTest, NewRecordFolderMustTakeTheFirstBlock)
{
  const QString clstrFolder = QDir(m_clstrVolume).filePath(QStringLiteral("records"));
  ASSERT_TRUE(QDir().mkpath(clstrFolder));
  const QString clstrRunning = QDir(m_clstrVolume).filePath(QStringLiteral("running"));
  ASSERT_TRUE(QDir().mkpath(clstrRunning));
  const qint64 llNeeded = UploadCheck::First_File_Bytes();
  ASSERT_GT(llNeeded, qint64(CARDEVO_BUFFER_SIZE));
  // Whole pages of the tmpfs.
  const qint64 llPages = (llNeeded + 4095) / 4096 * 4096;
  const struct
  {
    const char *pszName;
    qint64 llFree;
    bool bMoved;
    bool bTaken;
  } astCases[] = {
      {"full volume", 0, true, false},
      {"8 KiB free", 8192, true, false},
      {"a page short of the first block", llPages - 4096, true, false},
      {"room for the first block", llPages, true, true},
      {"full volume, the folder the recorder writes to", 0, false, true},
  };
  const QString clstrFiller = QDir(m_clstrVolume).filePath(QStringLiteral("filler"));
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    QFile::remove(clstrFiller);
    ASSERT_TRUE(SmallVolume::Fill(clstrFiller, stCase.llFree));
    const QString clstrReason = UploadCheck::Raw_Check_Location_Settings(
        Settings(clstrFolder, 0), QStringLiteral("TCPSERVER::50394,BIND:127.0.0.1"),
        stCase.bMoved ? clstrRunning : clstrFolder);
    if (stCase.bTaken)
      EXPECT_EQ(clstrReason.toStdString(), "");
    else
      EXPECT_TRUE(clstrReason.startsWith(
          QStringLiteral("Error: 'RecordPath' '%1' has no room for a new file (").arg(clstrFolder)))
          << clstrReason.toStdString();
    // A write cut short has no error text of the system: what the volume
    // took says why (it read "Unknown error").
    EXPECT_FALSE(clstrReason.contains(QStringLiteral("Unknown error"))) << clstrReason.toStdString();
    EXPECT_EQ(QDir(clstrFolder).entryList(QDir::Files).size(), 0) << "the trial leaves nothing";
    EXPECT_EQ(OndavisPlatform::FreeBytes(clstrFolder), stCase.llFree) << "nor takes any room";
  }
}
} // namespace disk_pass_volume_cpp
