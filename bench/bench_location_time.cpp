// The stored-measurement tree on a year of hourly files (one small
// measurement a minute; ONDAVIS_BENCH_DAYS shortens the year on a shared
// machine): the time from selecting a date node to its hours shown, and one
// Down step with "ExtendedKeyUpDown" across an hour and a date boundary.
#include "BenchQtMain.h"
#include "CCardevoFileFormat.h"
#include "COndavisLoadThread.h"
#include "OndavisDoc.h"
#include "OndavisDocData.h"
#include "QView/CTreeViewLocationTime.h"
#include "QWidget/WidgetLocationTime.h"
#include "QtAbstractModel/QModelSqlData.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>

namespace
{
constexpr quint32 kLocation = 7;
constexpr quint32 kAssign = 12;
constexpr qint64 kYearStart = Q_INT64_C(1704067200000); // 2024-01-01 00:00 UTC
constexpr qint64 kHour = 3600000;
constexpr qint64 kDay = 24 * kHour;

int Days()
{
  // An unset or non-numeric variable reads as 0, so it falls back to the full 365 days, as 1 and
  // negative values do.
  const int iDays = qEnvironmentVariableIntValue("ONDAVIS_BENCH_DAYS");
  return iDays > 1 ? iDays : 365;
}

std::unique_ptr<StructMonitorFileFormat> NewRecord(EnumMonitorFileFormat eKind)
{
  auto pRecord = std::make_unique<StructMonitorFileFormat>();
  // Zeroed as a whole, so callers set only the fields that matter to them and the rest reaches the
  // file as zeros, not as leftover heap bytes.
  std::memset(pRecord.get(), 0, sizeof(StructMonitorFileFormat));
  pRecord->eKind = eKind;
  return pRecord;
}

// One hour: a small level measurement at the start of every minute.
bool WriteHour(const QString &clstrPath, qint64 tHour)
{
  auto pHeader = NewRecord(MonitorFileFormat_Header);
  StructMonitorHeader &stHeader = pHeader->stHeader;
  stHeader.ulVersion = 1;
  // The hour count since the epoch makes the number differ from file to file: the first hour adds
  // 473352, the next 473353.
  stHeader.FileMagic = 0xB540000 + quint64(tHour / kHour);
  stHeader.LocationNr = kLocation;
  std::strcpy(stHeader.LocationName, "Roof");
  stHeader.DeviceNr = 0x5000;
  std::strcpy(stHeader.DeviceSer, "SER-0054");
  stHeader.tCreateTime = tHour;
  CCardevoFileFormat clWriter;
  // Open_Write hands back an error text, empty on success. From here on bOk is only ever narrowed
  // with &=, which still runs each write after a failure but keeps the first false to the end.
  bool bOk = clWriter.Open_Write(clstrPath, &stHeader, CARDEVO_FLAG_BLOCKS).isEmpty();
  auto pCfg = NewRecord(MonitorFileFormat_RecordCfg);
  pCfg->stRecordCfg.ulVersion = 1;
  pCfg->stRecordCfg.RecordCfgNr = 5;
  std::strcpy(pCfg->stRecordCfg.szName, "Level");
  pCfg->stRecordCfg.RecordCfgType = RecordCfgType_Spectrum;
  pCfg->stRecordCfg.stRange.llFreqStart = 100000000;
  pCfg->stRecordCfg.stRange.llFreqStop = 100200000;
  pCfg->stRecordCfg.stRange.ulDuration = 100;
  pCfg->stRecordCfg.stRange.usPoints = 16;
  pCfg->stRecordCfg.stRange.ucDetector = RECORD_DETECTOR_AVG;
  pCfg->stRecordCfg.stRange.ucBinsPerPoint = 1;
  // Configuration, SDR and assignment go in ahead of the measurements, which refer to them by
  // number: 5, 0x77 and kAssign. Every hour's file repeats the same three, so each can be read on
  // its own and all hours belong to one assignment.
  bOk &= clWriter.Write_Object(*pCfg) == MONITOR_STREAM_OK;
  auto pSdr = NewRecord(MonitorFileFormat_SdrInfo);
  pSdr->stSdrInfo.ulVersion = 2;
  pSdr->stSdrInfo.SdrNr = 0x77;
  std::strcpy(pSdr->stSdrInfo.SdrHw, "Airspy R2");
  std::strcpy(pSdr->stSdrInfo.SdrSer, "AS-1");
  bOk &= clWriter.Write_Object(*pSdr) == MONITOR_STREAM_OK;
  auto pAssign = NewRecord(MonitorFileFormat_AssignRecord);
  StructMonitorAssignRecord &stAssign = pAssign->stAssignRecord;
  stAssign.ulVersion = 1;
  stAssign.AssignRecordNr = kAssign;
  stAssign.AddTime = kYearStart - 1000;
  stAssign.LocationNr = kLocation;
  stAssign.RecordCfgNr = 5;
  stAssign.SdrNr = 0x77;
  stAssign.SdrGain = -32768;
  stAssign.ucRunType = AssignRunType_Loop;
  bOk &= clWriter.Write_Object(*pAssign) == MONITOR_STREAM_OK;
  auto pMeasurement = NewRecord(MonitorFileFormat_Measurement);
  StructMonitorMeasurement &st = pMeasurement->stMeasurement;
  st.ulVersion = MEASUREMENT_VERSION;
  st.ulDuration = 100;
  st.ulRecordCfgNr = 5;
  st.ulSdrNr = 0x77;
  st.ulAssignRecordNr = kAssign;
  st.sSdrGain = -32768;
  st.cTemperature = 31;
  st.ullFreqStart = 100000000;
  st.ullFreqStop = 100200000;
  st.ulRecordCfgType = RecordCfgType_Spectrum;
  st.fExtraLevel = MONITOR_LEVEL_MISSING;
  st.sAttenuator = -32768;
  st.ucSubKind = MeasurementSubKind_SpectrumAvg;
  StructMeasurementSpectrum &stPart = st.stSpectrum;
  stPart.usSegmentCount = 1;
  stPart.ullSegmentStart = st.ullFreqStart;
  stPart.ullSegmentStop = st.ullFreqStop;
  stPart.ulFlags = MEASUREMENT_FLAG_DBM;
  stPart.fNoiseLevel = -95.0f;
  stPart.ulValueCount = 16;
  for (int i = 0; i < 16; ++i)
    stPart.afValues[i] = -95.0f + float(i);
  // One record is reused and only its time changes. The last minute lies at tHour + 59 * 60000,
  // exactly 60000 ms before the next file's first, so the spacing stays even over hour and date
  // borders. BM_DownAcrossBoundary counts on that.
  for (int m = 0; m < 60; ++m)
  {
    st.tMeasureTime = tHour + qint64(m) * 60000;
    bOk &= clWriter.Write_Object(*pMeasurement) == MONITOR_STREAM_OK;
  }
  // Closing can fail too, so its result counts towards the file being good.
  bOk &= clWriter.Close_Write() == MONITOR_STREAM_OK;
  return bOk;
}

// The document with the imported year, the panel shown over it.
struct Year
{
  Year()
  {
    QStringList clFiles;
    // One file per hour without gaps, 365 * 24 = 8760 for the full year. BM_DateToHours relies on
    // each date having all 24.
    for (qint64 h = 0; h < qint64(Days()) * 24; ++h)
    {
      const qint64 tHour = kYearStart + h * kHour;
      const QString clstrPath =
          clDir.filePath(QDateTime::fromMSecsSinceEpoch(tHour, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd_HH.mm")) +
                         QStringLiteral("_Roof.mf"));
      if (!WriteHour(clstrPath, tHour))
        qFatal("bench_location_time: file not written");
      clFiles.append(clstrPath);
    }
    if (!clDoc.Raw_Sql_Create(clDir.filePath(QStringLiteral("year.mfdb"))).isEmpty())
      qFatal("bench_location_time: database not created");
    {
      COndavisLoadThread clThread(nullptr, &clDoc.Data()->clSql, 1);
      clThread.StartThread(clFiles);
      // wait() blocks this thread without running its event loop, so whatever the import queued
      // for it meanwhile is delivered by the processEvents that follows, before the document reads
      // the locations.
      clThread.wait();
      QCoreApplication::processEvents();
    }
    clDoc.Raw_Update_SqlLocations();
    clDoc.Data()->stSettings.bExtendedKeyUpDown = 1;
    clDoc.Data()->stSettings.lListSelectFromResultTool = 1;
    clDoc.Slot_ToolBox_Changed(1);
    pclPanel = std::make_unique<CWidgetLocationTime>(nullptr, Qt::WindowFlags(), &clDoc);
    pclPanel->resize(420, 900);
    pclPanel->show();
    // Both benchmarks work on kAssign, so a setup that did not end with it selected stops the run
    // here instead of giving figures for something else.
    if (clDoc.m_ulSelectedSqlRecord != kAssign)
      qFatal("bench_location_time: stored record not selected");
  }

  // Members are destroyed in reverse order: the panel before the document it points to, and the
  // document before the directory that holds its database file.
  QTemporaryDir clDir;
  COndavisDoc clDoc;
  std::unique_ptr<CWidgetLocationTime> pclPanel;
};

// Built on first use, torn down by main while the application still lives.
std::unique_ptr<Year> s_pYear;

Year &Shared()
{
  if (!s_pYear)
    s_pYear = std::make_unique<Year>();
  return *s_pYear;
}

// Selecting a date node (alternating between two, so that the hour cache is
// never the one asked for) until its hour nodes stand below it.
void BM_DateToHours(benchmark::State &state)
{
  Year &clYear = Shared();
  QModelSqlData *pclModel = clYear.clDoc.ModelSqlData();
  CTreeViewLocationTime *pclTree = clYear.pclPanel->TreeView();
  // With 365 days these are days 121 and 243 after the start, 1 May and 31 August.
  const qint64 atDays[2] = {kYearStart + qint64(Days() / 3) * kDay, kYearStart + qint64(2 * Days() / 3) * kDay};
  int i = 0;
  for (auto _ : state)
  {
    const qint64 tDay = atDays[i++ % 2];
    QStandardItem *pclDate =
        pclModel->Raw_FindItem(kLocation, kAssign, QDateTime::fromMSecsSinceEpoch(tDay, Qt::UTC), SqlKind_Date);
    if (!pclDate)
    {
      state.SkipWithError("date node missing");
      break;
    }
    pclTree->SelectItem(pclDate->index(), 0, true);
    QCoreApplication::processEvents();
    // Each date has 24 hourly files, so any other count means the hours were not in place when the
    // events had been handled, and the time would be worthless.
    if (pclDate->rowCount() != 24)
    {
      state.SkipWithError("hours not shown");
      break;
    }
  }
}
BENCHMARK(BM_DateToHours)->Unit(benchmark::kMillisecond);

// Down on the last measurement of an hour (state.range(0) 0) or of a date
// (1): the next stored one is shown and selected. Showing the start point is
// not timed.
void BM_DownAcrossBoundary(benchmark::State &state)
{
  Year &clYear = Shared();
  COndavisDoc &clDoc = clYear.clDoc;
  CTreeViewLocationTime *pclTree = clYear.pclPanel->TreeView();
  const bool bDate = state.range(0) != 0;
  int i = 0;
  for (auto _ : state)
  {
    state.PauseTiming();
    // With 365 days this walks days 1 to 363, so there is always a stored day on either side. For
    // a date the start is 23:59 of the day before and Down must reach 00:00; for an hour it is
    // 11:59 and Down must reach 12:00.
    const qint64 tDay = kYearStart + qint64(1 + i++ % (Days() - 2)) * kDay;
    const qint64 tFrom = bDate ? tDay - 60000 : tDay + 12 * kHour - 60000;
    // No stored measurement has the time -1, so the selection left by the previous pass does not
    // carry over into this one.
    clDoc.m_tSelectedSqlTime = -1;
    clDoc.Raw_Show_SqlMeasurement(kLocation, kAssign, tFrom, true);
    QCoreApplication::processEvents();
    state.ResumeTiming();
    QKeyEvent clDown(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    // sendEvent calls the tree's handler directly and returns when it is done; the processEvents
    // after it brings work the key press only queued into the timed span as well.
    QCoreApplication::sendEvent(pclTree, &clDown);
    QCoreApplication::processEvents();
    state.PauseTiming();
    // Measurements are one minute apart, so the next stored one is at tFrom + 60000. The timer is
    // resumed before the result is acted on, so that the loop is left with it running on either
    // path.
    const bool bMoved = clDoc.Data()->astView[0].stItem.MeasureTime == tFrom + 60000;
    state.ResumeTiming();
    if (!bMoved)
    {
      state.SkipWithError("Down did not reach the next stored measurement");
      break;
    }
  }
}
BENCHMARK(BM_DownAcrossBoundary)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
} // namespace

// The application outlives every widget and the document.
int main(int argc, char **argv)
{
  // If a filter ran neither benchmark, s_pYear is still null and the reset does nothing.
  return RunQtBenchmarks<QApplication>(argc, argv, [] { s_pYear.reset(); });
}
