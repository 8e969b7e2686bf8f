// An operator's day with the real recorder (stub plug-in) on loopback: the
// demo job is edited, a second job is added and deleted, a job under another
// name is created and gets the deleted one's numbers, and the location is
// renamed. The hourly files are imported as the viewer imports them; every
// stored measurement must keep the name and the settings of the job that was
// running when it was measured, with the counts the files hold, and the
// replay of every stored job must show its measurements.
#include "CCardevoFileFormat.h"
#include "CDialogSeam.h"
#include "DeviceTestSupport.h"
#include "DocTestSupport.h"
#include "ImportTestSupport.h"
#include "JobTestSupport.h"
#include "OndavisDocData.h"
#include "QDeviceInstanceSql.h"
#include "QDialog/DlgLocationSettings.h"
#include "QVirtualDeviceInstance.h"
#include "QtPrint.h"
#include "RecorderE2ESupport.h"
#include "SQLget.h"

#include <QDir>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <cstring>
#include <limits>
#include <memory>

// This file's own names: test programs compile several test files as one unit.
namespace stored_job_names_e2e_cpp
{

namespace
{
using JobTest::Find;
using JobTest::Items;

constexpr uint DemoJob = 101;
constexpr qint64 MHz = 1000000;
constexpr quint64 Span = 1000000;

QString Text(const char *pszField, size_t nSize)
{
  return QString::fromUtf8(pszField, qsizetype(qstrnlen(pszField, uint(nSize))));
}

// What a stored or recorded measurement was measured with: its location, the
// name of its job and the centre the job tuned to.
QString JobKey(const QString &clstrLocation, const StructMonitorRecordCfg &stCfg)
{
  return QStringLiteral("%1 | %2 | %3 MHz")
      .arg(clstrLocation, Text(stCfg.szName, sizeof stCfg.szName))
      .arg(double(stCfg.stCentre.llFreqCentre) / MHz);
}

// The recorder's hourly files read as the import reads them: each
// measurement under the job configuration the file gave its number last.
struct StructRecorded
{
  QMap<QString, int> clCount; // measurements per JobKey
  int iMismatched = 0;        // measurements whose range is not their job's
  QStringList clstrlFiles;
};

StructRecorded ScanFiles(const QString &clstrFolder)
{
  StructRecorded stScan;
  const QDir clDir(clstrFolder);
  auto pstRecord = std::make_unique<StructMonitorFileFormat>();
  for (const QString &clstrName : clDir.entryList({QStringLiteral("*.mf")}, QDir::Files, QDir::Name))
  {
    const QString clstrPath = clDir.filePath(clstrName);
    stScan.clstrlFiles << clstrPath;
    CCardevoFileFormat clReader;
    StructMonitorHeader stHeader{};
    if (!clReader.Open_Read(clstrPath, &stHeader, 0).isEmpty())
      continue;
    const QString clstrLocation = Text(stHeader.LocationName, sizeof stHeader.LocationName);
    QMap<quint32, StructMonitorRecordCfg> clCfgs;
    while (clReader.Read_Next(*pstRecord) == MONITOR_STREAM_OK)
    {
      if (pstRecord->eKind == MonitorFileFormat_RecordCfg)
        clCfgs.insert(pstRecord->stRecordCfg.RecordCfgNr, pstRecord->stRecordCfg);
      if (pstRecord->eKind != MonitorFileFormat_Measurement)
        continue;
      const StructMonitorMeasurement &stMeasure = pstRecord->stMeasurement;
      const StructMonitorRecordCfg stCfg = clCfgs.value(stMeasure.ulRecordCfgNr);
      ++stScan.clCount[JobKey(clstrLocation, stCfg)];
      if (stMeasure.ullFreqStart != quint64(stCfg.stCentre.llFreqCentre) - stCfg.stCentre.ullSpan / 2)
        ++stScan.iMismatched;
    }
  }
  return stScan;
}

class StoredJobNames : public RecorderE2E::RecorderTest
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(Prepare());
    RecorderE2E::StructJobTuning stTuning;
    stTuning.llCentreStep = 100 * MHz;
    stTuning.ullSpan = Span;
    Launch(QStringLiteral(ONDAVIS_FIXTURE_DIR "/OndavisDriver_Stub.so"),
           RecorderE2E::StubJobsConfig({QStringLiteral("Demo job")}, AssignRunType_Loop,
                                       RecorderE2E::LocationKey("Demo"), stTuning),
           RecorderE2E::LocationSettings(QStringLiteral("Demo"), m_usPort, m_clRecordDir.path()),
           RecorderE2E::StubEnvironment());
    ASSERT_TRUE(Connect()) << qPrintable(StdErr());
    m_pClient.reset();

    CDialogSeam::StructHandlers stHandlers;
    stHandlers.fnExec = [this](QDialog &clDialog)
    {
      auto *pclLocation = qobject_cast<QDlgLocationSettings *>(&clDialog);
      if (!pclLocation)
        return int(QDialog::Rejected);
      pclLocation->Data()->clLocalSettings.clstrLocationName = m_clstrNewName;
      return int(QDialog::Accepted);
    };
    stHandlers.fnMessage = [](QWidget *, QMessageBox::Icon, const QString &, const QString &,
                              QMessageBox::StandardButtons) { return QMessageBox::Yes; };
    m_stPrevious = CDialogSeam::Set_Handlers(stHandlers);

    DocTest::SaveDeviceList({DocTest::RecorderAddress(m_usPort)});
    m_pDoc = std::make_unique<COndavisDoc>();
    ASSERT_EQ(m_pDoc->DeviceList().size(), 1);
    m_pclInstance = m_pDoc->DeviceList().first();
    m_ulDeviceNr = m_pclInstance->Get_DeviceNr();
    m_pDoc->m_ulSelectedDevice = m_ulDeviceNr;
    m_pDoc->m_ulSelectedSdr = RecorderE2E::StubSdrNr();
    ASSERT_TRUE(DocTest::WaitFor(
        [&]()
        {
          if (m_pclInstance->Get_State() == QVirtualDeviceInstance::State_Idle && !m_pclInstance->Is_Connected())
            m_pDoc->Raw_Select_DeviceJob(m_ulDeviceNr, true);
          return Find(Cfg(), MonitorFileFormat_AssignRecord, DemoJob) != nullptr && Connected();
        },
        WaitMs))
        << qPrintable(StdErr()) << qPrintable(m_pclInstance->Get_StatusText());
  }

  void TearDown() override
  {
    m_pDoc.reset();
    CDialogSeam::Set_Handlers(m_stPrevious);
    RecorderE2E::RecorderTest::TearDown();
  }

  Items Cfg() const
  {
    Items clItems;
    m_pclInstance->Get_CfgItems(clItems);
    return clItems;
  }

  bool Connected() const
  {
    return m_pclInstance->Get_State() == QVirtualDeviceInstance::State_connected &&
           m_pclInstance->Get_RequestFlags() == QVirtualDeviceInstance::Request_KeepConnection;
  }

  // Until the location showed iMore further measurements of a job with the
  // centre llCentre (the recorder writes its files later), and it is ready
  // for the next command.
  bool WaitMeasured(uint ulJob, qint64 llCentre, int iMore = 4)
  {
    const quint64 ullStart = quint64(llCentre) - Span / 2;
    QSet<qint64> clSeen;
    return DocTest::WaitFor(
        [&]()
        {
          QList<StructMonitorFileFormat> clJob;
          m_pclInstance->Get_JobData(ulJob, clJob);
          for (qsizetype i = 4; i < clJob.size(); ++i)
            if (clJob[i].eKind == MonitorFileFormat_Measurement && clJob[i].stMeasurement.ullFreqStart == ullStart)
              clSeen.insert(clJob[i].stMeasurement.tMeasureTime);
          return clSeen.size() >= iMore && Connected();
        },
        WaitMs);
  }

  // The records of a job as the job editor hands them over: numbers 0.
  void NewJob(const char *pszName, qint64 llCentre, StructMonitorAssignRecord &stAssign, StructMonitorRecordCfg &stCfg)
  {
    StructMonitorFileFormat stItem = DeviceTest::CentreCfg(0, llCentre, Span, 0, 256);
    DeviceTest::SetText(stItem.stRecordCfg.szName, sizeof stItem.stRecordCfg.szName, pszName);
    stItem.stRecordCfg.stCentre.ucDetector = RECORD_DETECTOR_AVG;
    stCfg = stItem.stRecordCfg;
    stItem = DeviceTest::Job(0, 0, RecorderE2E::StubSdrNr());
    stAssign = stItem.stAssignRecord;
    stAssign.LocationNr = RecorderE2E::LocationKey("Demo");
    stAssign.SdrGain = -32768;
    stAssign.sAttenuator = -32768;
    stAssign.sLevelOffset = -32768;
  }

  static StructMonitorRecordCfg Centred(const char *pszName, qint64 llCentre)
  {
    StructMonitorRecordCfg stCfg{};
    DeviceTest::SetText(stCfg.szName, sizeof stCfg.szName, pszName);
    stCfg.stCentre.llFreqCentre = llCentre;
    return stCfg;
  }

  std::unique_ptr<COndavisDoc> m_pDoc;
  QVirtualDeviceInstance *m_pclInstance = nullptr;
  uint m_ulDeviceNr = 0;
  QString m_clstrNewName;
  CDialogSeam::StructHandlers m_stPrevious;
};

TEST_F(StoredJobNames, EveryMeasurementKeepsTheJobThatMeasuredIt)
{
  ASSERT_TRUE(WaitMeasured(DemoJob, 100 * MHz)) << qPrintable(StdErr());

  // The demo job edited: another name and another centre, the same numbers.
  {
    const Items clItems = Cfg();
    const StructMonitorFileFormat *pstAssign = Find(clItems, MonitorFileFormat_AssignRecord, DemoJob);
    ASSERT_NE(pstAssign, nullptr);
    const StructMonitorFileFormat *pstCfg =
        Find(clItems, MonitorFileFormat_RecordCfg, pstAssign->stAssignRecord.RecordCfgNr);
    ASSERT_NE(pstCfg, nullptr);
    StructMonitorRecordCfg stEdited = pstCfg->stRecordCfg;
    DeviceTest::SetText(stEdited.szName, sizeof stEdited.szName, "Demo edited");
    stEdited.stCentre.llFreqCentre = 110 * MHz;
    ASSERT_EQ(m_pDoc->Raw_Change_Job(m_ulDeviceNr, pstAssign->stAssignRecord, stEdited), QString());
  }
  ASSERT_TRUE(WaitMeasured(DemoJob, 110 * MHz)) << qPrintable(StdErr());

  // A second job added, and deleted again.
  StructMonitorAssignRecord stAssign{};
  StructMonitorRecordCfg stCfg{};
  NewJob("Second", 200 * MHz, stAssign, stCfg);
  ASSERT_EQ(m_pDoc->Raw_New_Job(m_ulDeviceNr, stAssign, stCfg, 0), QString());
  const uint ulSecond = m_pDoc->m_ulSelectedJob;
  ASSERT_NE(ulSecond, 0u);
  const StructMonitorFileFormat *pstSecond = Find(Cfg(), MonitorFileFormat_AssignRecord, ulSecond);
  ASSERT_NE(pstSecond, nullptr);
  const uint ulSecondCfg = pstSecond->stAssignRecord.RecordCfgNr;
  ASSERT_TRUE(WaitMeasured(ulSecond, 200 * MHz)) << qPrintable(StdErr());
  ASSERT_EQ(m_pDoc->Raw_Delete_Job(m_ulDeviceNr, ulSecond), QString());
  ASSERT_TRUE(
      DocTest::WaitFor([&]() { return Find(Cfg(), MonitorFileFormat_AssignRecord, ulSecond) == nullptr; }, WaitMs));
  ASSERT_TRUE(WaitMeasured(DemoJob, 110 * MHz)) << qPrintable(StdErr());

  // A job under another name: it gets the deleted job's numbers.
  NewJob("Recreated", 300 * MHz, stAssign, stCfg);
  ASSERT_EQ(m_pDoc->Raw_New_Job(m_ulDeviceNr, stAssign, stCfg, 0), QString());
  ASSERT_EQ(m_pDoc->m_ulSelectedJob, ulSecond);
  const StructMonitorFileFormat *pstRecreated = Find(Cfg(), MonitorFileFormat_AssignRecord, ulSecond);
  ASSERT_NE(pstRecreated, nullptr);
  ASSERT_EQ(pstRecreated->stAssignRecord.RecordCfgNr, ulSecondCfg);
  ASSERT_TRUE(WaitMeasured(ulSecond, 300 * MHz)) << qPrintable(StdErr());

  // The location renamed while both jobs measure.
  m_clstrNewName = QStringLiteral("Moved");
  ASSERT_EQ(m_pDoc->Raw_Edit_LocationCfg(m_ulDeviceNr), QString());
  ASSERT_TRUE(DocTest::WaitFor(
      [&]() { return Cfg().value(0).stHeader.LocationNr == RecorderE2E::LocationKey("Moved"); }, WaitMs));
  ASSERT_TRUE(WaitMeasured(ulSecond, 300 * MHz)) << qPrintable(StdErr());
  ASSERT_TRUE(WaitMeasured(DemoJob, 110 * MHz)) << qPrintable(StdErr());
  m_pDoc.reset();
  RecorderE2E::StopRecorder(m_clProcess, WaitMs);

  // What the files hold: each measurement under the job it names.
  const StructRecorded stRecorded = ScanFiles(m_clRecordDir.path());
  EXPECT_EQ(stRecorded.iMismatched, 0);
  QStringList clstrlExpected = {
      JobKey(QStringLiteral("Demo"), Centred("Demo job", 100 * MHz)),
      JobKey(QStringLiteral("Demo"), Centred("Demo edited", 110 * MHz)),
      JobKey(QStringLiteral("Demo"), Centred("Recreated", 300 * MHz)),
      JobKey(QStringLiteral("Demo"), Centred("Second", 200 * MHz)),
      JobKey(QStringLiteral("Moved"), Centred("Demo edited", 110 * MHz)),
      JobKey(QStringLiteral("Moved"), Centred("Recreated", 300 * MHz)),
  };
  clstrlExpected.sort();
  ASSERT_EQ(stRecorded.clCount.keys().join('\n'), clstrlExpected.join('\n'));

  // Imported as the viewer imports: the files' measurements, each under the
  // name and the settings of its own job.
  QTemporaryDir clDbDir;
  const QString clstrDb = clDbDir.filePath(QStringLiteral("day.mfdb"));
  const ImportTest::StructImport stImport = ImportTest::ImportFiles(clstrDb, stRecorded.clstrlFiles, 2 * WaitMs);
  ASSERT_TRUE(stImport.bEnded);
  EXPECT_TRUE(stImport.clstrlMessages.isEmpty()) << qPrintable(stImport.clstrlMessages.join('\n'));

  auto pDoc = DocTest::NewDoc();
  ASSERT_EQ(pDoc->Raw_Sql_Open(clstrDb), QString());
  CSQLget *pclGet = pDoc->Data()->clSql.Reader();
  ASSERT_NE(pclGet, nullptr);
  QList<StructSqlLocationItem> clLocations;
  ASSERT_TRUE(pclGet->GetList_Location(clLocations));
  QMap<QString, int> clStored;
  QMap<QString, QString> clShown; // JobKey: what the replay showed wrong, empty when right
  uint ulInstanceNr = 900;
  for (const StructSqlLocationItem &stLocation : std::as_const(clLocations))
  {
    QList<StructSqlAssignRecordItem> clJobs;
    ASSERT_TRUE(pclGet->GetList_AssignRecord(clJobs, SqlNoBound, 0, stLocation.LocationNr));
    QDeviceInstanceSql clReplay(++ulInstanceNr, clstrDb, QString(), pDoc.get());
    clReplay.Set_Database(pclGet, stLocation.LocationNr);
    for (const StructSqlAssignRecordItem &stJob : std::as_const(clJobs))
    {
      StructSqlCfgItem stCfgRow;
      ASSERT_TRUE(pclGet->GetList_RecordCfg(stLocation.LocationNr, stJob.RecordCfgNr, stCfgRow));
      auto pstDecoded = std::make_unique<StructMonitorFileFormat>();
      ASSERT_TRUE(Record_Result_IsOk(
          Record_Decode_Frame(*pstDecoded, reinterpret_cast<const uint8_t *>(stCfgRow.clSettings.constData()),
                              uint32_t(stCfgRow.clSettings.size()))));
      const StructMonitorRecordCfg stJobCfg = pstDecoded->stRecordCfg;
      const QString clstrKey = JobKey(stLocation.LocationName, stJobCfg);
      SCOPED_TRACE(qPrintable(clstrKey));
      EXPECT_EQ(stCfgRow.clstrName, Text(stJobCfg.szName, sizeof stJobCfg.szName));

      QList<StructSqlMeasureItem> clRows;
      ASSERT_TRUE(pclGet->GetList_Measurement(clRows, SqlNoBound, SqlNoBound, 0, stLocation.LocationNr,
                                              stJob.AssignRecordNr, false));
      if (clRows.isEmpty())
        continue;
      clStored[clstrKey] += int(clRows.size());
      int iWrongRange = 0;
      for (const StructSqlMeasureItem &stRow : std::as_const(clRows))
      {
        ASSERT_TRUE(Record_Result_IsOk(
            Record_Decode_Frame(*pstDecoded, reinterpret_cast<const uint8_t *>(stRow.MeasureData.constData()),
                                uint32_t(stRow.MeasureData.size()))));
        const quint64 ullStart = quint64(stJobCfg.stCentre.llFreqCentre) - stJobCfg.stCentre.ullSpan / 2;
        iWrongRange += pstDecoded->stMeasurement.ullFreqStart == ullStart ? 0 : 1;
      }
      EXPECT_EQ(iWrongRange, 0) << "measurements of other settings";

      // The replay finds the job with its first measurement and plays on
      // through every one stored for it.
      QList<StructMonitorFileFormat> clShownItems;
      clReplay.Get_JobData(stJob.AssignRecordNr, clShownItems);
      QString &clstrShown = clShown[clstrKey];
      if (clShownItems.size() <= 4)
        clstrShown += QStringLiteral("no first measurement; ");
      if (!clReplay.Raw_Play_Start(stJob.AssignRecordNr, std::numeric_limits<qint64>::min(), true) && clRows.size() > 1)
        clstrShown += QStringLiteral("does not play; ");
      EXPECT_TRUE(DocTest::WaitFor([&]() { return !clReplay.Is_Playing(); }, WaitMs));
      clReplay.Raw_Play_Stop();
      clReplay.Get_JobData(stJob.AssignRecordNr, clShownItems);
      const qsizetype nShown = std::max<qsizetype>(clShownItems.size() - 4, 0);
      if (clRows.last().MeasureTime - clRows.first().MeasureTime < 55000 && nShown != clRows.size())
        clstrShown += QStringLiteral("shows %1 of %2").arg(nShown).arg(clRows.size());
    }
  }
  const auto fnText = [](const QMap<QString, int> &clMap)
  {
    QStringList clstrl;
    for (auto it = clMap.cbegin(); it != clMap.cend(); ++it)
      clstrl << QStringLiteral("%1: %2").arg(it.key()).arg(it.value());
    return clstrl.join('\n');
  };
  EXPECT_EQ(fnText(clStored), fnText(stRecorded.clCount));
  for (auto it = clShown.cbegin(); it != clShown.cend(); ++it)
    EXPECT_EQ(it.value(), QString()) << qPrintable(it.key());
  EXPECT_EQ(clShown.keys().join('\n'), clstrlExpected.join('\n'));
}
} // namespace
} // namespace stored_job_names_e2e_cpp
