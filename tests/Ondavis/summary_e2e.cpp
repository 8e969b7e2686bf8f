// Summaries of stored data: the real recorder with the stub plug-in writes
// its hourly file, the import stores it, and the range tools build a summary
// of a chosen time and frequency range from the database. Every value of the
// three summary kinds is checked against a computation straight from the
// stored rows.
#include "CColorScheme.h"
#include "CDialogSeam.h"
#include "COndavisLoadThread.h"
#include "DocTestSupport.h"
#include "OndavisDocData.h"
#include "OndavisPlatform.h"
#include "QDialog/DlgMeasurementTool_Range.h"
#include "QWidget/WidgetDensityXy.h"
#include "QWidget/WidgetViewToolResult.h"
#include "RecordCodec.h"
#include "SummaryData.h"
#include "ThinkRfRecorderSupport.h"
#include "XyViewTestSupport.h"

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressDialog>
#include <QSet>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimeZone>
#include <QToolBar>
#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <map>
#include <optional>
#include <sys/resource.h>
#include <tuple>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace summary_e2e_cpp
{

namespace
{
constexpr quint32 Job = 101; // the assignment number StubJobsConfig gives the first job

struct StructExpected
{
  QList<StructMonitorMeasurement> clSpectra; // in the range, oldest first
  quint32 ulFirstBin = 0;
  quint32 ulPoints = 0;
};

// The stored spectra of the job with a time in [tFrom, tTo] and the bins from
// the one holding ullLow to the one holding ullHigh, read straight from the
// database.
StructExpected ReadExpected(CSQLget &clReader, quint32 ulLocationNr, qint64 tFrom, qint64 tTo, quint64 ullLow,
                            quint64 ullHigh)
{
  StructExpected stExpected;
  QList<StructSqlMeasureItem> clRows;
  EXPECT_TRUE(clReader.GetList_Measurement(clRows, tFrom, tTo, 0, ulLocationNr, Job, false));
  auto pstRecord = std::make_unique<StructMonitorFileFormat>();
  for (const StructSqlMeasureItem &stRow : std::as_const(clRows))
  {
    std::memset(static_cast<void *>(pstRecord.get()), 0, sizeof(StructMonitorFileFormat));
    const uint32_t ulUsed = Record_Decode_Frame(*pstRecord, reinterpret_cast<const uint8_t *>(stRow.MeasureData.data()),
                                                uint32_t(stRow.MeasureData.size()));
    if (Record_Result_IsOk(ulUsed) && pstRecord->eKind == MonitorFileFormat_Measurement)
      stExpected.clSpectra.append(pstRecord->stMeasurement);
  }
  if (stExpected.clSpectra.isEmpty())
    return stExpected;
  const StructMonitorMeasurement &stFirst = stExpected.clSpectra.first();
  const double dBin = double(stFirst.ullFreqStop - stFirst.ullFreqStart) / stFirst.stSpectrum.ulValueCount;
  const auto Bin = [&](quint64 ullHz)
  {
    const double d = std::floor((double(ullHz) - double(stFirst.ullFreqStart)) / dBin);
    return quint32(std::clamp(d, 0.0, double(stFirst.stSpectrum.ulValueCount - 1)));
  };
  stExpected.ulFirstBin = Bin(ullLow);
  stExpected.ulPoints = Bin(ullHigh) - stExpected.ulFirstBin + 1;
  return stExpected;
}

double Power(float fLevel)
{
  return std::pow(10.0, fLevel / 10.0);
}

void ExpectHold(const StructMeasResult &stResult, const StructExpected &stExpected)
{
  ASSERT_EQ(stResult.lKind, MeasResult_Spectrum);
  const StructMeasResultSpectrum &stHold = stResult.uPayload.stSpectrum;
  ASSERT_EQ(stHold.stMaxHold.stMeasurement.stSpectrum.ulValueCount, stExpected.ulPoints);
  for (quint32 i = 0; i < stExpected.ulPoints; ++i)
  {
    float fMin = FLT_MAX;
    float fMax = -FLT_MAX;
    double dPower = 0;
    for (const StructMonitorMeasurement &stSpectrum : stExpected.clSpectra)
    {
      const float fValue = stSpectrum.stSpectrum.afValues[stExpected.ulFirstBin + i];
      fMin = std::min(fMin, fValue);
      fMax = std::max(fMax, fValue);
      dPower += Power(fValue);
    }
    EXPECT_EQ(stHold.stMinHold.stMeasurement.stSpectrum.afValues[i], fMin) << i;
    EXPECT_EQ(stHold.stMaxHold.stMeasurement.stSpectrum.afValues[i], fMax) << i;
    EXPECT_NEAR(stHold.stShown.stMeasurement.stSpectrum.afValues[i],
                10.0 * std::log10(dPower / stExpected.clSpectra.size()), 1e-3)
        << i;
  }
}

void ExpectLevelOverTime(const StructMeasResult &stResult, const StructExpected &stExpected)
{
  ASSERT_EQ(stResult.lKind, MeasResult_RssiTime);
  const StructRssiTimeSeries &stSeries = stResult.uPayload.stRssiTime;
  // Fewer spectra than the result holds: one entry each.
  ASSERT_EQ(stSeries.lEntries, stExpected.clSpectra.size());
  for (int k = 0; k < stSeries.lEntries; ++k)
  {
    const StructMonitorMeasurement &stSpectrum = stExpected.clSpectra[k];
    const float *pfValues = stSpectrum.stSpectrum.afValues + stExpected.ulFirstBin;
    const float fMax = *std::max_element(pfValues, pfValues + stExpected.ulPoints);
    const float fMin = *std::min_element(pfValues, pfValues + stExpected.ulPoints);
    double dPower = 0;
    for (quint32 i = 0; i < stExpected.ulPoints; ++i)
      dPower += Power(pfValues[i]);
    EXPECT_EQ(stSeries.atTime[k], stSpectrum.tMeasureTime) << k;
    EXPECT_EQ(stSeries.afMaximum[k], fMax) << k;
    EXPECT_EQ(stSeries.afMinimum[k], fMin) << k;
    EXPECT_NEAR(stSeries.afMean[k], 10.0 * std::log10(dPower / stExpected.ulPoints), 1e-3) << k;
  }
}

// Counts per (point, whole-dB level) cell of the density's traces against
// the stored spectra rounded to whole dB.
void ExpectDensity(const StructMeasResult &stResult, const StructExpected &stExpected)
{
  ASSERT_EQ(stResult.lKind, MeasResult_Density);
  const StructMeasResultDensity &stDensity = stResult.uPayload.stDensity;
  ASSERT_EQ(stDensity.ulPoints, stExpected.ulPoints);
  ASSERT_EQ(stDensity.ulTraces, quint32(stExpected.clSpectra.size()));
  std::map<std::pair<quint32, int>, int> clExpected, clGot;
  for (qsizetype k = 0; k < stExpected.clSpectra.size(); ++k)
    for (quint32 i = 0; i < stExpected.ulPoints; ++i)
    {
      const float fValue = stExpected.clSpectra[k].stSpectrum.afValues[stExpected.ulFirstBin + i];
      ++clExpected[{i, int(std::lround(fValue))}];
      ++clGot[{i, int(stDensity.pcLevels[k * stDensity.ulPoints + i]) + stDensity.lLevelBase}];
    }
  EXPECT_EQ(clGot, clExpected);
}

// The nice value of this process's thread named pszName (the class Qt names
// it by); 100 while there is none.
int ThreadNice(const char *pszName)
{
  for (const QString &clstrTid : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
  {
    QFile clComm(QStringLiteral("/proc/self/task/%1/comm").arg(clstrTid));
    if (!clComm.open(QIODevice::ReadOnly) || clComm.readAll().trimmed() != pszName)
      continue;
    errno = 0;
    const int iNice = ::getpriority(PRIO_PROCESS, id_t(clstrTid.toInt()));
    if (errno == 0)
      return iNice;
  }
  return 100;
}

class SummaryTest : public RecorderE2E::ThinkRfRecorderTest
{
protected:
  // The recorder of location "Roof" measures job "FM band" (number Job) into
  // its hourly files: here from the stub plug-in.
  virtual void Record()
  {
    ASSERT_NO_FATAL_FAILURE(Prepare());
    m_clstrlFiles = RecordSite("Roof", {QStringLiteral("FM band")}, 40, {100000000, 2000000, 512, {}});
  }

  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(Record());
    ASSERT_FALSE(m_clstrlFiles.isEmpty());
    m_pDoc = DocTest::NewDoc();
    const QString clstrDb = m_clDbDir.filePath(QStringLiteral("records.mfdb"));
    ASSERT_EQ(m_pDoc->Raw_Sql_Create(clstrDb).toStdString(), "");
    COndavisLoadThread *pclImport = m_pDoc->Raw_Create_LoadThread(1);
    ASSERT_NE(pclImport, nullptr);
    QSignalSpy clMessages(pclImport, &COndavisLoadThread::Signal_LoadThread_Message);
    pclImport->StartThread(m_clstrlFiles);
    // The import's end is handled (its lists refreshed) before a measurement is shown.
    ASSERT_TRUE(DocTest::WaitFor(
        [&]()
        {
          return std::any_of(clMessages.begin(), clMessages.end(),
                             [](const QList<QVariant> &clArgs) { return clArgs[2].toBool(); });
        },
        WaitMs));
    ASSERT_TRUE(pclImport->wait(WaitMs));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    ASSERT_GT(pclImport->Progress().ullMeasurements, 0u) << pclImport->ReportText().toStdString();

    m_ulLocationNr = RecorderE2E::LocationKey("Roof");
    m_pclReader = m_pDoc->Data()->clSql.Reader();
    ASSERT_TRUE(m_pclReader->GetData_Time_MinMax_LocationRecord(m_ulLocationNr, Job, m_tFirst, m_tLast));
    ASSERT_GT(m_tLast, m_tFirst);
    // The database page with the job's last stored measurement shown, as the browser shows it.
    m_pDoc->Data()->lActiveView = 0;
    m_pDoc->Slot_SqlData_Location_NewSelected(m_ulLocationNr);
    m_pDoc->Slot_SqlData_Record_NewSelected(m_ulLocationNr, Job);
    ASSERT_NO_FATAL_FAILURE(Show(m_tLast));
    const StructSqlMeasureItemNoBlob &stShown = m_pDoc->Data()->astView[0].stItem;
    ASSERT_EQ(stShown.AssignRecordNr, Job);
    m_ullLow = stShown.MeasureFreq1;
    m_ullHigh = stShown.MeasureFreq2;
  }

  // Builds a summary through the document and waits for its end; the message
  // it ended with.
  QString Build(quint64 ullLow, quint64 ullHigh, qint64 tFrom, qint64 tTo, qint32 lKind)
  {
    QSignalSpy clEnded(m_pDoc.get(), &COndavisDoc::Signal_Summary_Ended);
    const QString clstrError = m_pDoc->Raw_Start_Summary(ullLow, ullHigh, tFrom, tTo, lKind);
    if (!clstrError.isEmpty())
      return clstrError;
    EXPECT_TRUE(DocTest::WaitFor([&]() { return !clEnded.isEmpty(); }, WaitMs));
    return clEnded.isEmpty() ? QStringLiteral("no end") : clEnded.first().first().toString();
  }

  void Show(qint64 tTime)
  {
    QList<StructSqlMeasureItem> clRows;
    ASSERT_TRUE(m_pclReader->GetList_Measurement(clRows, tTime, tTime, 1, m_ulLocationNr, Job, false));
    ASSERT_EQ(clRows.size(), 1);
    const StructSqlMeasureItemNoBlob stItem = clRows.first();
    m_pDoc->Slot_LocationTime_ViewMeasurement(&stItem, 1);
  }

  // The view with its toolbar above it, in the light and the dark style, to
  // ONDAVIS_SCREENSHOT_DIR when it is set (the guide takes them from there).
  static void Keep(QWidget &clView, QToolBar &clBar, const char *pszName, const char *pszLanguage = "")
  {
    const QString clstrDir = qEnvironmentVariable("ONDAVIS_SCREENSHOT_DIR");
    if (clstrDir.isEmpty())
      return;
    for (const bool bDark : {false, true})
    {
      const QPalette clPalette = bDark ? CColorScheme::DarkPalette() : CColorScheme::LightPalette();
      clView.setPalette(clPalette);
      clBar.setPalette(clPalette);
      QCoreApplication::processEvents();
      // A density counts beside the paint: the picture shows its traces once the count is done.
      if (auto *pclDensity = clView.findChild<CWidgetDensityXy *>(); pclDensity && pclDensity->isVisible())
      {
        pclDensity->repaint();
        EXPECT_TRUE(pclDensity->WaitCounted(WaitMs));
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
      }
      const QImage imgBar = clBar.grab().toImage();
      const QImage imgView = clView.grab().toImage();
      QImage img(qMax(imgBar.width(), imgView.width()), imgBar.height() + imgView.height(), QImage::Format_RGB32);
      img.fill(clPalette.color(QPalette::Window));
      QPainter clOn(&img);
      clOn.drawImage(0, 0, imgBar);
      clOn.drawImage(0, imgBar.height(), imgView);
      clOn.end();
      img.save(QDir(clstrDir).filePath(
          QStringLiteral("summary_%1_%2%3_screen.png")
              .arg(QLatin1String(pszName), bDark ? "dark" : "light", QLatin1String(pszLanguage))));
    }
  }

  // The result view and its toolbar at the size the main window gives them.
  static void ShowAtDefaultSize(CWidgetViewToolResult &clView, QToolBar &clBar)
  {
    clView.FillMainToolBar(&clBar);
    clBar.resize(1180, 32);
    clBar.show();
    clView.resize(1180, 420);
    clView.show();
  }

  const StructMeasResult &Shown() const { return m_pDoc->Data()->astView[0].astResult[VIEW_DATA_TOOL]; }

  QStringList m_clstrlFiles;
  QTemporaryDir m_clDbDir;
  std::unique_ptr<COndavisDoc> m_pDoc;
  CSQLget *m_pclReader = nullptr;
  quint32 m_ulLocationNr = 0;
  qint64 m_tFirst = 0;
  qint64 m_tLast = 0;
  quint64 m_ullLow = 0;
  quint64 m_ullHigh = 0;
};
} // namespace

// Each kind over whole and partial ranges, at the stored data's edges and
// within, matches the stored rows; the density is the same summary's switch.
TEST_F(SummaryTest, EveryKindMatchesTheStoredRowsOfItsRange)
{
  const quint64 ullSpan = m_ullHigh - m_ullLow;
  // The middle stored spectrum's time: a busy machine records unevenly, so
  // the middle of the time range may hold few of them on one side.
  const StructExpected stAll = ReadExpected(*m_pclReader, m_ulLocationNr, m_tFirst, m_tLast, m_ullLow, m_ullHigh);
  ASSERT_GE(stAll.clSpectra.size(), 4);
  const qint64 tMid = qint64(stAll.clSpectra.at(stAll.clSpectra.size() / 2).tMeasureTime);
  const struct
  {
    const char *pszName;
    qint64 tFrom;
    qint64 tTo;
    quint64 ullLow;
    quint64 ullHigh;
  } astCases[] = {
      {"whole record", m_tFirst, m_tLast, m_ullLow, m_ullHigh},
      {"from the first stored time", m_tFirst, tMid, m_ullLow + ullSpan / 4, m_ullLow + ullSpan / 2},
      {"to the last stored time", tMid, m_tLast, m_ullLow, m_ullLow + ullSpan / 10},
      {"before the data up to its middle", m_tFirst - 3600000, tMid, m_ullHigh - ullSpan / 3, m_ullHigh},
      {"one frequency", m_tFirst, m_tLast, m_ullLow + ullSpan / 2, m_ullLow + ullSpan / 2},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    const StructExpected stExpected =
        ReadExpected(*m_pclReader, m_ulLocationNr, stCase.tFrom, stCase.tTo, stCase.ullLow, stCase.ullHigh);
    ASSERT_GE(stExpected.clSpectra.size(), 2);
    ASSERT_EQ(Build(stCase.ullLow, stCase.ullHigh, stCase.tFrom, stCase.tTo, MeasResult_Spectrum).toStdString(), "");
    ASSERT_NO_FATAL_FAILURE(ExpectHold(Shown(), stExpected));
    EXPECT_TRUE(Shown().clText.Text().contains(QStringLiteral("FM band"))) << Shown().clText.Text().toStdString();
    ASSERT_TRUE(m_pDoc->Raw_Show_Summary(MeasResult_Density));
    ASSERT_NO_FATAL_FAILURE(ExpectDensity(Shown(), stExpected));
    ASSERT_EQ(Build(stCase.ullLow, stCase.ullHigh, stCase.tFrom, stCase.tTo, MeasResult_RssiTime).toStdString(), "");
    ASSERT_NO_FATAL_FAILURE(ExpectLevelOverTime(Shown(), stExpected));
  }
}

// A range that holds no stored measurement says so and shows nothing; a
// summary kept is dropped when another display is chosen.
TEST_F(SummaryTest, AnEmptyRangeSaysSoAndAChosenDisplayEndsTheSummary)
{
  const QString clstrEmpty = Build(m_ullLow, m_ullHigh, m_tLast + 3600000, m_tLast + 7200000, MeasResult_Spectrum);
  EXPECT_EQ(clstrEmpty, QStringLiteral("No measurements stored in the chosen range."));
  EXPECT_EQ(m_pDoc->SummaryKind(), 0);

  ASSERT_EQ(Build(m_ullLow, m_ullHigh, m_tFirst, m_tLast, MeasResult_Spectrum).toStdString(), "");
  EXPECT_EQ(m_pDoc->SummaryKind(), MeasResult_Spectrum);
  // Stepping to another stored measurement keeps the summary in view.
  ASSERT_NO_FATAL_FAILURE(Show(m_tFirst));
  EXPECT_EQ(m_pDoc->Data()->astView[0].stItem.MeasureTime, m_tFirst);
  EXPECT_EQ(Shown().lKind, MeasResult_Spectrum);
  m_pDoc->Slot_Device_Tool_Change(0);
  EXPECT_EQ(m_pDoc->SummaryKind(), 0);
  EXPECT_EQ(Shown().lKind, MeasResult_None);
}

// The summary is built below the viewer's other threads (a nice value:
// QThread's low priority alone changes nothing on Linux), and still built:
// held by a write lock on the database, its thread is seen at the low
// priority's nice value; once the lock goes, the summary is the stored rows'.
TEST_F(SummaryTest, TheSummaryIsBuiltAtLowPriority)
{
  const int iLowNice = OndavisPlatform::NiceForPriority(QThread::LowPriority);
  ASSERT_GT(iLowNice, 0);
  const StructExpected stExpected = ReadExpected(*m_pclReader, m_ulLocationNr, m_tFirst, m_tLast, m_ullLow, m_ullHigh);
  ASSERT_GE(stExpected.clSpectra.size(), 2);
  const QString clstrConnection = QStringLiteral("summary_priority_writer");
  QSignalSpy clEnded(m_pDoc.get(), &COndavisDoc::Signal_Summary_Ended);
  int iNice = 100;
  bool bSeen = false;
  {
    QSqlDatabase clWriter = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), clstrConnection);
    clWriter.setDatabaseName(m_clDbDir.filePath(QStringLiteral("records.mfdb")));
    ASSERT_TRUE(clWriter.open()) << clWriter.lastError().text().toStdString();
    QSqlQuery clLock(clWriter);
    ASSERT_TRUE(clLock.exec(QStringLiteral("BEGIN EXCLUSIVE"))) << clLock.lastError().text().toStdString();
    const QString clstrError = m_pDoc->Raw_Start_Summary(m_ullLow, m_ullHigh, m_tFirst, m_tLast, MeasResult_Spectrum);
    // Well within the reader's 30 s wait for a lock.
    if (clstrError.isEmpty())
      bSeen = DocTest::WaitFor(
          [&]()
          {
            iNice = ThreadNice("CSummaryThread");
            return iNice == iLowNice;
          },
          15000);
    const bool bWaited = clEnded.isEmpty();
    EXPECT_TRUE(clLock.exec(QStringLiteral("COMMIT"))) << clLock.lastError().text().toStdString();
    clLock.finish();
    clWriter.close();
    ASSERT_EQ(clstrError.toStdString(), "");
    EXPECT_TRUE(bSeen) << "the summary thread ran at nice " << iNice << ", not " << iLowNice;
    EXPECT_TRUE(bWaited) << "the summary ended while the database was locked";
  }
  QSqlDatabase::removeDatabase(clstrConnection);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return !clEnded.isEmpty(); }, WaitMs));
  EXPECT_EQ(clEnded.first().first().toString().toStdString(), "");
  ASSERT_NO_FATAL_FAILURE(ExpectHold(Shown(), stExpected));
}

// The operator's road: the result view's menu opens the tool on the shown
// job, the dialog's range is taken, progress shows while the worker reads,
// and the view shows the summary with its title.
TEST_F(SummaryTest, TheToolFromTheResultViewBuildsTheSummaryOfTheChosenRange)
{
  CWidgetViewToolResult clView(nullptr, Qt::WindowFlags(), m_pDoc.get());
  QToolBar clBar;
  ShowAtDefaultSize(clView, clBar);
  EXPECT_EQ(clView.RangeToolBlocked().toStdString(), "");

  const quint64 ullHigh = m_ullLow + (m_ullHigh - m_ullLow) / 2;
  int iDialogs = 0;
  CDialogSeam::StructHandlers stHandlers;
  stHandlers.fnExec = [&](QDialog &clDialog)
  {
    ++iDialogs;
    auto &clRange = dynamic_cast<CDlgMeasurementTool_Range &>(clDialog);
    EXPECT_EQ(clRange.ullFrequencyMin, m_ullLow);
    EXPECT_EQ(clRange.ullFrequencyMax, m_ullHigh);
    EXPECT_EQ(clRange.clDataStart.toMSecsSinceEpoch(), m_tFirst);
    EXPECT_EQ(clRange.clDataEnd.toMSecsSinceEpoch(), m_tLast);
    clRange.clStartTime = QDateTime::fromMSecsSinceEpoch(m_tFirst, QTimeZone::utc());
    clRange.clTimeRange = QTime(0, 0).addMSecs(int(m_tLast - m_tFirst + 1000));
    clRange.ullFrequencyStart = m_ullLow;
    clRange.ullFrequencyStop = ullHigh;
    return int(QDialog::Accepted);
  };
  const CDialogSeam::StructHandlers stOld = CDialogSeam::Set_Handlers(stHandlers);
  QSignalSpy clEnded(m_pDoc.get(), &COndavisDoc::Signal_Summary_Ended);
  clView.Raw_Tool_Range();
  CDialogSeam::Set_Handlers(stOld);
  ASSERT_EQ(iDialogs, 1);
  ASSERT_NE(clView.SummaryProgress(), nullptr);
  EXPECT_FALSE(clView.RangeToolBlocked().isEmpty()); // one summary at a time
  ASSERT_TRUE(DocTest::WaitFor([&]() { return !clEnded.isEmpty(); }, WaitMs));
  EXPECT_EQ(clEnded.first().first().toString().toStdString(), "");
  ASSERT_TRUE(DocTest::WaitFor([&]() { return clView.Result().lKind == MeasResult_Spectrum; }, WaitMs));
  EXPECT_EQ(clView.SummaryProgress(), nullptr);
  EXPECT_TRUE(clView.Child(ToolResultChild_Spectrum)->isVisible());
  const StructExpected stExpected =
      ReadExpected(*m_pclReader, m_ulLocationNr, m_tFirst, m_tLast + 1000, m_ullLow, ullHigh);
  ASSERT_NO_FATAL_FAILURE(ExpectHold(clView.Result(), stExpected));
  EXPECT_TRUE(clView.Result().clText.Text().contains(QStringLiteral("FM band")));
  EXPECT_EQ(clView.Request().ullFreqLast, ullHigh);

  m_pDoc->Raw_Show_Summary(MeasResult_RssiTime);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return clView.Result().lKind == MeasResult_RssiTime; }, WaitMs));
  EXPECT_TRUE(clView.Child(ToolResultChild_Xy)->isVisible());

  // The density of the same summary, with its size and dynamic controls.
  m_pDoc->Raw_Show_Summary(MeasResult_Density);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return clView.Result().lKind == MeasResult_Density; }, WaitMs));
  EXPECT_TRUE(clView.Child(ToolResultChild_Density)->isVisible());
  ASSERT_NE(clView.ToolBarItem(ToolResultItem_Start), nullptr);
  EXPECT_TRUE(clView.ToolBarItem(ToolResultItem_Start)->isVisible());
  EXPECT_TRUE(clView.ToolBarItem(ToolResultItem_Range)->isVisible());
}

// The recorder stops, stays down for many periods of its job, and starts
// again into the same folder: the stored data have an outage.
class SummaryOverAnOutageTest : public SummaryTest
{
protected:
  void Record() override
  {
    ASSERT_NO_FATAL_FAILURE(Prepare());
    const RecorderE2E::StructJobTuning stTuning{100000000, 2000000, 512, {}};
    m_clstrlFiles = RecordSite("Roof", {QStringLiteral("FM band")}, 40, stTuning);
    // The outage is real time: the recorder stamps its data with its clock.
    QElapsedTimer clDown;
    clDown.start();
    ASSERT_TRUE(DocTest::WaitFor([&]() { return clDown.elapsed() > OutageMs; }, WaitMs));
    for (const QString &clstrFile : RecordSite("Roof", {QStringLiteral("FM band")}, 40, stTuning))
      if (!m_clstrlFiles.contains(clstrFile))
        m_clstrlFiles << clstrFile;
  }

  static constexpr qint64 OutageMs = 8000;
};

// Level over time across the outage: nothing is drawn where nothing was
// measured, the curve goes on at the first measurement after it, and the
// read-out inside the outage names no level.
TEST_F(SummaryOverAnOutageTest, LevelOverTimeShowsTheOutageAsAGap)
{
  const StructExpected stExpected = ReadExpected(*m_pclReader, m_ulLocationNr, m_tFirst, m_tLast, m_ullLow, m_ullHigh);
  ASSERT_GE(stExpected.clSpectra.size(), 40);
  qint64 tGapFrom = 0, tGapTo = 0;
  for (qsizetype k = 1; k < stExpected.clSpectra.size(); ++k)
  {
    const qint64 tBefore = stExpected.clSpectra[k - 1].tMeasureTime;
    const qint64 tAfter = stExpected.clSpectra[k].tMeasureTime;
    if (tAfter - tBefore > tGapTo - tGapFrom)
      std::tie(tGapFrom, tGapTo) = std::make_pair(tBefore, tAfter);
  }
  ASSERT_GE(tGapTo - tGapFrom, OutageMs);

  ASSERT_EQ(Build(m_ullLow, m_ullHigh, m_tFirst, m_tLast, MeasResult_RssiTime).toStdString(), "");
  ASSERT_NO_FATAL_FAILURE(ExpectLevelOverTime(Shown(), stExpected));
  XyTest::CXyProbe clProbe(m_pDoc.get());
  clProbe.Raw_Set_Data(&Shown());
  for (const int iWidth : {300, 1180})
  {
    SCOPED_TRACE(iWidth);
    QImage clImage(iWidth, 420, QImage::Format_RGB32);
    {
      QPainter clPainter(&clImage);
      clProbe.Raw_Paint(&clPainter, clImage.rect());
    }
    const qint64 tOrigin = Shown().uPayload.stRssiTime.stHead.tFirst;
    const qint32 iFrom = qint32(tGapFrom - tOrigin);
    const qint32 iTo = qint32(tGapTo - tOrigin);
    for (int i = 0; i < 3; ++i)
    {
      SCOPED_TRACE(i);
      const StructDrawXyPoint *pCurve = clProbe.pPoints[i];
      ASSERT_GT(clProbe.ulPoints[i], 2u);
      int iBreaks = 0;
      for (quint32 n = 0; n < clProbe.ulPoints[i]; ++n)
      {
        if (pCurve[n].iY == DRAWXY_NONE)
          ++iBreaks;
        else
          EXPECT_TRUE(pCurve[n].iX <= iFrom || pCurve[n].iX >= iTo) << n << ": " << pCurve[n].iX;
      }
      EXPECT_GE(iBreaks, 1);
    }
    for (const qint32 iAt : {iFrom + (iTo - iFrom) / 4, iFrom + (iTo - iFrom) / 2, iTo - 1000})
    {
      const QString clstrText = clProbe.Raw_Marker_Text(iAt);
      EXPECT_FALSE(clstrText.contains(QLatin1Char('\n'))) << clstrText.toStdString();
    }
    // Just after the outage the levels read again.
    EXPECT_TRUE(clProbe.Raw_Marker_Text(iTo).contains(QStringLiteral("Max:")));
  }

  // The picture: the result view at a common window size.
  CWidgetViewToolResult clView(nullptr, Qt::WindowFlags(), m_pDoc.get());
  QToolBar clBar;
  clView.FillMainToolBar(&clBar);
  clBar.resize(1280, 32);
  clBar.show();
  clView.resize(1280, 688);
  clView.show();
  m_pDoc->Raw_Show_Summary(MeasResult_RssiTime);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return clView.Result().lKind == MeasResult_RssiTime; }, WaitMs));
  Keep(clView, clBar, "level_over_time_outage");
}

// The same from a simulated receiver: a tone over noise at real levels, as
// the demo's (densities far below -128 dBm/Hz); these are the guide's pictures.
class SummaryOfTheSimulatorTest : public SummaryTest
{
protected:
  void Record() override
  {
    ASSERT_NO_FATAL_FAILURE(StartThinkRf(RecorderE2E::SpectrumJobConfig(RecorderE2E::ThinkRfJob),
                                         QString::fromLatin1(RecorderE2E::ThinkRfJob.pszSerial),
                                         RecorderE2E::ThinkRfToneHz, m_stSim));
    m_clstrlFiles = RecordUntil(60, m_clRecordDir.path());
  }

  // The demo's tone over the noise of a good receiver.
  static StructThinkRfSimOptions Levels()
  {
    StructThinkRfSimOptions st;
    st.fToneDbm = -65.0f;
    st.fNoiseDbmPerHz = -140.0f;
    return st;
  }
  const StructThinkRfSimOptions m_stSim = Levels();
  // Every kind of summary of the recorded tone, pictures named with the suffix.
  void ToneInEveryKind(const char *pszLanguage);
};

TEST_F(SummaryOfTheSimulatorTest, TheToneStandsOutOfTheNoiseInEveryKind)
{
  // In English, then as a German desktop shows it (the guide's pictures).
  for (const char *pszLanguage : {"", "_de"})
  {
    SCOPED_TRACE(pszLanguage);
    std::optional<DocTest::CGermanDesk> clGerman;
    if (*pszLanguage != 0)
      clGerman.emplace();
    ToneInEveryKind(pszLanguage);
  }
}

void SummaryOfTheSimulatorTest::ToneInEveryKind(const char *pszLanguage)
{
  // The operator's level axis for the job reaches below the noise.
  StructPowerJobCfg *pstAxis = m_pDoc->Raw_Get_PowerJobCfg(Job);
  ASSERT_NE(pstAxis, nullptr);
  pstAxis->lLevelMin = -150;
  pstAxis->lLevelMax = -80;
  CWidgetViewToolResult clView(nullptr, Qt::WindowFlags(), m_pDoc.get());
  QToolBar clBar;
  ShowAtDefaultSize(clView, clBar);

  const StructExpected stExpected = ReadExpected(*m_pclReader, m_ulLocationNr, m_tFirst, m_tLast, m_ullLow, m_ullHigh);
  ASSERT_GE(stExpected.clSpectra.size(), 20);
  ASSERT_EQ(Build(m_ullLow, m_ullHigh, m_tFirst, m_tLast, MeasResult_Spectrum).toStdString(), "");
  ASSERT_NO_FATAL_FAILURE(ExpectHold(Shown(), stExpected));
  // The tone's bin holds the highest maximum, far above the noise's median.
  const StructMeasResultSpectrum &stHold = Shown().uPayload.stSpectrum;
  const float *pfMax = stHold.stMaxHold.stMeasurement.stSpectrum.afValues;
  std::vector<float> clMax(pfMax, pfMax + stExpected.ulPoints);
  const quint32 ulTone = quint32(std::max_element(clMax.begin(), clMax.end()) - clMax.begin());
  const double dToneAt = double(m_ullLow) + (double(m_ullHigh - m_ullLow) * (ulTone + 0.5)) / stExpected.ulPoints;
  EXPECT_NEAR(dToneAt, RecorderE2E::ThinkRfToneHz, 2.0 * double(m_ullHigh - m_ullLow) / stExpected.ulPoints);
  std::nth_element(clMax.begin(), clMax.begin() + clMax.size() / 2, clMax.end());
  EXPECT_GT(pfMax[ulTone] - clMax[clMax.size() / 2], 30.0f);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return clView.Result().lKind == MeasResult_Spectrum; }, WaitMs));
  Keep(clView, clBar, "hold", pszLanguage);

  ASSERT_EQ(Build(m_ullLow, m_ullHigh, m_tFirst, m_tLast, MeasResult_RssiTime).toStdString(), "");
  ASSERT_NO_FATAL_FAILURE(ExpectLevelOverTime(Shown(), stExpected));
  ASSERT_TRUE(DocTest::WaitFor([&]() { return clView.Result().lKind == MeasResult_RssiTime; }, WaitMs));
  Keep(clView, clBar, "level_over_time", pszLanguage);

  ASSERT_EQ(Build(m_ullLow, m_ullHigh, m_tFirst, m_tLast, MeasResult_Spectrum).toStdString(), "");
  ASSERT_TRUE(m_pDoc->Raw_Show_Summary(MeasResult_Density));
  ASSERT_NO_FATAL_FAILURE(ExpectDensity(Shown(), stExpected));
  // Noise points read the simulator's noise density, far below the -128 dB
  // that eight bits of whole dB would hold; the tone stands above them.
  const StructMeasResultDensity &stDensity = Shown().uPayload.stDensity;
  const StructThinkRfSimOptions &stSim = m_stSim;
  const quint32 ulNoise = ulTone > stExpected.ulPoints / 2 ? ulTone / 2 : (ulTone + stExpected.ulPoints) / 2;
  for (quint32 k = 0; k < stDensity.ulTraces; ++k)
  {
    const int iNoise = int(stDensity.pcLevels[k * stDensity.ulPoints + ulNoise]) + stDensity.lLevelBase;
    const int iTone = int(stDensity.pcLevels[k * stDensity.ulPoints + ulTone]) + stDensity.lLevelBase;
    EXPECT_NEAR(iNoise, stSim.fNoiseDbmPerHz, 3.0) << k;
    EXPECT_GT(iTone - iNoise, 30) << k;
  }
  ASSERT_TRUE(DocTest::WaitFor([&]() { return clView.Result().lKind == MeasResult_Density; }, WaitMs));
  // In both styles the plot shows the traces in the scale's colours, and the
  // read-out names the level axis drawn.
  auto *pclDensity = clView.findChild<CWidgetDensityXy *>();
  ASSERT_NE(pclDensity, nullptr);
  EXPECT_EQ(pclDensity->LevelMin(), -150);
  EXPECT_EQ(pclDensity->LevelMax(), -80);
  auto *pclReadOut = clBar.findChild<QLabel *>(QStringLiteral("WaterFall_Dynamic_Label"));
  ASSERT_NE(pclReadOut, nullptr);
  EXPECT_EQ(pclReadOut->text().toStdString(), *pszLanguage ? "Dynamik:-150 bis -80 dB" : "Dynamic:-150 to -80 dB");
  for (const bool bDark : {false, true})
  {
    SCOPED_TRACE(bDark ? "dark" : "light");
    clView.setPalette(bDark ? CColorScheme::DarkPalette() : CColorScheme::LightPalette());
    QCoreApplication::processEvents();
    pclDensity->repaint();
    ASSERT_TRUE(pclDensity->WaitCounted(WaitMs));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const QImage clShot = pclDensity->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QRect rectPlot = pclDensity->Layout().rectPlot.adjusted(2, 2, -2, -2);
    ASSERT_FALSE(rectPlot.isEmpty());
    const QSet<QRgb> clScale = [&]()
    {
      QSet<QRgb> cl;
      for (int i = 1; i < DRAWDENSITY_PALETTE; ++i)
        cl.insert(0xFF000000u | pclDensity->Palette()[i]);
      return cl;
    }();
    int iTraced = 0;
    for (int y = rectPlot.top(); y <= rectPlot.bottom(); ++y)
      for (int x = rectPlot.left(); x <= rectPlot.right(); ++x)
        iTraced += clScale.contains(clShot.pixel(x, y)) ? 1 : 0;
    EXPECT_GT(iTraced, rectPlot.width()) << "traced pixels in the plot";
  }
  Keep(clView, clBar, "density", pszLanguage);
}

// Without a stored spectrum in view the tools say why they show no dialog.
TEST(SummaryTools, AreBlockedWithAReasonWhereNoDialogWouldShow)
{
  auto pDoc = DocTest::NewDoc();
  CWidgetViewToolResult clView(nullptr, Qt::WindowFlags(), pDoc.get());
  QToolBar clBar;
  clView.FillMainToolBar(&clBar);
  EXPECT_EQ(clView.RangeToolBlocked(), QStringLiteral("No stored measurement is shown."));
  pDoc->Data()->astView[0].stItem.LocationNr = 7;
  pDoc->Data()->astView[0].stItem.AssignRecordNr = 3;
  pDoc->Data()->astView[0].stItem.RecordCfgType = 7;
  EXPECT_EQ(clView.RangeToolBlocked(), QStringLiteral("The shown measurement holds no spectrum."));
  clView.Slot_SetType(1);
  EXPECT_TRUE(clView.RangeToolBlocked().startsWith(QStringLiteral("Summaries are built from stored measurements")));
  int iDialogs = 0;
  CDialogSeam::StructHandlers stHandlers;
  stHandlers.fnExec = [&](QDialog &) { return ++iDialogs, int(QDialog::Rejected); };
  const CDialogSeam::StructHandlers stOld = CDialogSeam::Set_Handlers(stHandlers);
  clView.Raw_Tool_Range();
  clView.Raw_Tool_ToXy();
  CDialogSeam::Set_Handlers(stOld);
  EXPECT_EQ(iDialogs, 0);
}
} // namespace summary_e2e_cpp
