// The search of stored measurements against tolerance lines: planted
// violations are found forward and backward, none is reported where there is
// none, and windows that end inside a millisecond lose no row.
#include "CCardevoFileFormat.h"
#include "COndavisLoadThread.h"
#include "QSqlSearchThread.h"
#include "SqlStoreTestSupport.h"

#include <QElapsedTimer>
#include <QProcess>
#include <functional>

// This file's own names: test programs compile several test files as one unit.
namespace test_search_thread_cpp
{

using namespace SqlStoreTest;

namespace
{
constexpr qint64 tStart = Q_INT64_C(1718884800000); // 2024-06-20 12:00:00 UTC
constexpr quint32 ulBins = 64;

struct StructOutcome
{
  qint64 tResult = -2;
  QString clstrMessage;
  bool bEnded = false;
  int iLastProgress = 0;
  StructSearchHit stHit{};
  QStringList clstrlSaid; // what it said while searching
};

// A spectrum of 64 values around -95 dB; pfShape may change them.
Record Spectrum(qint64 tTime, const std::function<void(float *)> &pfShape = {}, quint32 ulCount = ulBins)
{
  Record pRecord = Measurement(tTime, 12);
  StructMeasurementSpectrum &st = pRecord->stMeasurement.stSpectrum;
  st.ulValueCount = ulCount;
  for (quint32 i = 0; i < ulCount; ++i)
    st.afValues[i] = -95.0f + float(i % 5) * 0.25f;
  if (pfShape)
    pfShape(st.afValues);
  return pRecord;
}

// An upper line at a constant level over all 64 bins, optionally a lower one.
StructSearchSettingsData Lines(float fUpper, bool bUpper = true, float fLower = -200.0f, bool bLower = false,
                               quint32 ulLineBins = ulBins)
{
  StructSearchSettingsData st;
  st.ulLineJobNr = 12;
  st.UpperLine_Active = bUpper;
  st.LowerLine_Active = bLower;
  st.usUpperCount = 2;
  st.asUpperBin[0] = 0;
  st.asUpperBin[1] = qint16(ulLineBins - 1);
  st.afUpperLevel[0] = st.afUpperLevel[1] = fUpper;
  st.usLowerCount = 2;
  st.asLowerBin[0] = 0;
  st.asLowerBin[1] = qint16(ulLineBins - 1);
  st.afLowerLevel[0] = st.afLowerLevel[1] = fLower;
  return st;
}

class SearchThread : public SqlStore
{
protected:
  void Store(const File &clMeasurements)
  {
    File clFile = {Header(0x51 + m_ullFiles++, 7, tStart), RecordCfg(5), SdrInfo(0x77), AssignRecord(12, 7, 5, 0x77)};
    clFile.insert(clFile.end(), clMeasurements.begin(), clMeasurements.end());
    ASSERT_EQ(Import(clFile), "");
  }

  // One quiet measurement a second for iCount seconds from tStart.
  static File Quiet(int iCount, qint64 tFrom = tStart)
  {
    File clOut;
    for (int i = 0; i < iCount; ++i)
      clOut.push_back(Spectrum(tFrom + i * 1000));
    return clOut;
  }

  StructOutcome Search(const StructSearchSettingsData &stSettings, qint64 tFrom, bool bForward,
                       const std::function<void(QSqlSearchThread &)> &pfAfterStart = {})
  {
    StructOutcome stOut;
    QSqlSearchThread clThread(&m_clSession, 4096);
    QObject::connect(&clThread, &QSqlSearchThread::Signal_SearchThread_Message,
                     [&](uint ulHandle, const QString &clstrMsg, bool bThreadEnd)
                     {
                       EXPECT_EQ(ulHandle, 4096u);
                       if (bThreadEnd)
                         stOut.clstrMessage = clstrMsg;
                       else
                         stOut.clstrlSaid.append(clstrMsg);
                     });
    QObject::connect(&clThread, &QSqlSearchThread::Signal_StatusBar_progressBar,
                     [&](uint, int iValue) { stOut.iLastProgress = iValue; });
    QObject::connect(&clThread, &QSqlSearchThread::Signal_SearchThread_Result,
                     [&](qlonglong tTime)
                     {
                       stOut.tResult = tTime;
                       stOut.bEnded = true;
                       stOut.stHit = clThread.Hit();
                     });
    // Through a queued call, as the document's panel starts it.
    QMetaObject::invokeMethod(&clThread, "StartThread", Qt::QueuedConnection,
                              Q_ARG(StructSearchSettingsData, stSettings), Q_ARG(uint, 7u), Q_ARG(qlonglong, tFrom),
                              Q_ARG(bool, bForward));
    QCoreApplication::processEvents();
    if (pfAfterStart)
      pfAfterStart(clThread);
    QElapsedTimer clTimer;
    clTimer.start();
    while (!stOut.bEnded && clTimer.elapsed() < 120000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(stOut.bEnded);
    QCoreApplication::processEvents();
    EXPECT_FALSE(clThread.isRunning());
    return stOut;
  }

  quint64 m_ullFiles = 0;
};

TEST_F(SearchThread, FindsAPlantedViolationForwardAndBackward)
{
  File clData = Quiet(600);
  const qint64 tViolation = tStart + 437 * 1000;
  clData[437] = Spectrum(tViolation, [](float *pf) { pf[20] = -49.5f; });
  Store(clData);

  for (const bool bForward : {true, false})
  {
    const StructOutcome stOut = Search(Lines(-50.0f), bForward ? tStart : tStart + 600000, bForward);
    EXPECT_EQ(stOut.tResult, tViolation) << bForward;
    EXPECT_EQ(stOut.clstrMessage, "");
    EXPECT_EQ(stOut.iLastProgress, -1);
    const StructSearchHit &stHit = stOut.stHit;
    EXPECT_EQ(stHit.lFound, 1);
    EXPECT_EQ(stHit.ulAssignRecordNr, 12u);
    EXPECT_EQ(stHit.tTime, tViolation);
    EXPECT_EQ(stHit.ulUpperViolations, 1u);
    EXPECT_EQ(stHit.ulUpperCount, ulBins);
    EXPECT_EQ(stHit.afUpperValues[20], -50.0f);
    EXPECT_EQ(stHit.afUpperValues[19], FLT_MAX);
    EXPECT_EQ(stHit.ulLowerCount, 0u);
    EXPECT_EQ(stHit.stSettings.ulLineJobNr, 12u);
  }

  // Past the violation there is none; the one on show is not found again.
  StructOutcome stOut = Search(Lines(-50.0f), tViolation + 1, true);
  EXPECT_EQ(stOut.tResult, -1);
  EXPECT_EQ(stOut.clstrMessage, "I cannot find any further measurements...");
  EXPECT_EQ(stOut.stHit.lFound, 0);
  stOut = Search(Lines(-49.0f), tStart, true);
  EXPECT_EQ(stOut.tResult, -1) << "a line above every value";
  stOut = Search(Lines(-50.0f, false), tStart, true);
  EXPECT_EQ(stOut.tResult, -1) << "both lines off";
  stOut = Search(Lines(-50.0f, true, -200.0f, false, 32), tStart, true);
  EXPECT_EQ(stOut.tResult, -1) << "a line of another bin count";
}

TEST_F(SearchThread, LowerLineRangeAndSingleValue)
{
  File clData = Quiet(100);
  clData[10] = Spectrum(tStart + 10000, [](float *pf) { pf[40] = -101.0f; });
  clData[50] = Spectrum(tStart + 50000, [](float *pf) { pf[5] = -101.0f; });
  Store(clData);

  StructOutcome stOut = Search(Lines(0.0f, false, -100.0f, true), tStart, true);
  EXPECT_EQ(stOut.tResult, tStart + 10000);
  EXPECT_EQ(stOut.stHit.ulLowerViolations, 1u);
  EXPECT_EQ(stOut.stHit.ulLowerCount, ulBins);
  EXPECT_EQ(stOut.stHit.afLowerValues[40], -101.0f);
  EXPECT_EQ(stOut.stHit.ulUpperCount, 0u);

  // Only bins 0 to 9 compared: the dip at bin 40 is outside.
  StructSearchSettingsData stRange = Lines(0.0f, false, -100.0f, true);
  stRange.ulCompareFirstBin = 1;
  stRange.ulCompareEndBin = 10;
  stOut = Search(stRange, tStart, true);
  EXPECT_EQ(stOut.tResult, tStart + 50000);

  // Bins where the lower line has no value (FLT_MAX) are never broken: the
  // dip at bin 5 lies before the line's first point.
  StructSearchSettingsData stHole = Lines(0.0f, false, -100.0f, true);
  stHole.asLowerBin[0] = 30;
  EXPECT_EQ(Search(stHole, tStart + 11000, true).tResult, -1);
  EXPECT_EQ(Search(stHole, tStart, true).tResult, tStart + 10000);

  Store({Spectrum(tStart + 200000, {}, 1)});
  StructSearchSettingsData stOne = Lines(0.0f, true, 0.0f, false, 1);
  stOut = Search(stOne, tStart, true);
  EXPECT_EQ(stOut.tResult, tStart + 200000) << "one value against a one-bin line";
  EXPECT_EQ(stOut.stHit.ulUpperViolations, 0u);
  EXPECT_EQ(stOut.stHit.ulUpperCount, 0u);
}

// Forward: 997 rows, then five that share one millisecond; the window of
// 1000 rows ends after the third of them, and the fifth breaks the line.
TEST_F(SearchThread, FullWindowContinuesInsideItsLastMillisecondForward)
{
  File clData;
  for (int i = 0; i < 997; ++i)
    clData.push_back(Spectrum(tStart + i));
  for (int i = 0; i < 5; ++i)
    clData.push_back(Spectrum(tStart + 997, [i](float *pf) { pf[3] = i == 4 ? -10.0f : pf[3]; }));
  Store(clData);
  EXPECT_EQ(Search(Lines(-50.0f), tStart, true).tResult, tStart + 997);
}

// Backward the same at the oldest millisecond: the first stored of the five
// breaks the line and is the last one reached.
TEST_F(SearchThread, FullWindowContinuesInsideItsLastMillisecondBackward)
{
  File clData;
  for (int i = 0; i < 5; ++i)
    clData.push_back(Spectrum(tStart, [i](float *pf) { pf[3] = i == 0 ? -10.0f : pf[3]; }));
  for (int i = 1; i <= 997; ++i)
    clData.push_back(Spectrum(tStart + i));
  Store(clData);
  EXPECT_EQ(Search(Lines(-50.0f), tStart + 5000, false).tResult, tStart);
}

TEST_F(SearchThread, HoursOfGapAreCrossedAndTheEdgesSearched)
{
  File clData = Quiet(10);
  clData.push_back(Spectrum(tStart + 6 * SqlHour_MSecs, [](float *pf) { pf[0] = 0.0f; }));
  Store(clData);
  StructOutcome stOut = Search(Lines(-50.0f), tStart + 1, true);
  EXPECT_EQ(stOut.tResult, tStart + 6 * SqlHour_MSecs);
  // A start exactly at the last stored time still tests that measurement;
  // beyond it there is nothing.
  stOut = Search(Lines(-50.0f), tStart + 6 * SqlHour_MSecs, true);
  EXPECT_EQ(stOut.tResult, tStart + 6 * SqlHour_MSecs);
  stOut = Search(Lines(-50.0f), tStart + 6 * SqlHour_MSecs + 1, true);
  EXPECT_EQ(stOut.tResult, -1);
  EXPECT_EQ(stOut.clstrMessage, "I cannot find any further measurements...");
  stOut = Search(Lines(-50.0f), tStart + 6 * SqlHour_MSecs - 1, false);
  EXPECT_EQ(stOut.tResult, -1);
  stOut = Search(Lines(-50.0f), tStart - 1, false);
  EXPECT_EQ(stOut.clstrMessage, "I cannot find any further measurements...");
}

TEST_F(SearchThread, UnknownAssignmentCorruptRowsAndStop)
{
  Store(Quiet(3000));
  StructSearchSettingsData stSettings = Lines(-50.0f);
  stSettings.ulLineJobNr = 99;
  StructOutcome stOut = Search(stSettings, tStart, true);
  EXPECT_EQ(stOut.tResult, -1);
  EXPECT_EQ(stOut.clstrMessage, "Error while searching: ");

  // A frame that does not decode is skipped; the search goes on past it.
  Exec(QStringLiteral("UPDATE Measurement_7_Table SET MeasureData = x'00000014290000000000AABBCCDDEEFF0011'"
                      " WHERE MeasureTime = %1;")
           .arg(tStart + 5000));
  stOut = Search(Lines(-50.0f), tStart, true);
  EXPECT_EQ(stOut.tResult, -1);
  EXPECT_EQ(stOut.clstrMessage, "I cannot find any further measurements...");

  stOut = Search(Lines(-50.0f), tStart, true, [](QSqlSearchThread &clThread) { clThread.StopThread(); });
  EXPECT_EQ(stOut.tResult, -1);
  EXPECT_EQ(stOut.iLastProgress, -1);

  QSqlSearchThread clNoSession(nullptr, 1);
  clNoSession.StartThread(Lines(-50.0f), 7, tStart, true);
  EXPECT_FALSE(clNoSession.isRunning());
  EXPECT_EQ(clNoSession.MessageText(), "Error: Can not create internal resources'!");
}

TEST(SearchToleranceLine, PolylineOntoBins)
{
  auto pLine = std::make_unique<StructSearchLimitLine>();
  StructSearchSettingsData st;
  st.ulLineJobNr = 12;
  st.usUpperCount = 4;
  const qint16 asBins[] = {10, 20, 30, 40};
  const float afLevels[] = {-60.0f, -40.0f, -70.0f, -70.0f};
  for (int i = 0; i < 4; ++i)
  {
    st.asUpperBin[i] = asBins[i];
    st.afUpperLevel[i] = afLevels[i];
  }
  ASSERT_EQ(Raw_Build_ToleranceLine(pLine.get(), &st, true), 1);
  EXPECT_EQ(pLine->ulBinCount, 41u);
  EXPECT_EQ(pLine->ulAssignRecordNr, 12u);
  EXPECT_EQ(pLine->afValues[9], FLT_MAX);
  for (int i = 10; i < 20; ++i)
    EXPECT_NEAR(pLine->afValues[i], -60.0f + 2.0f * float(i - 10), 1e-4f) << i;
  EXPECT_EQ(pLine->afValues[20], -40.0f);
  EXPECT_NEAR(pLine->afValues[25], -55.0f, 1e-4f);
  for (int i = 30; i <= 40; ++i)
    EXPECT_EQ(pLine->afValues[i], -70.0f) << i;
  EXPECT_EQ(pLine->afValues[41], FLT_MAX);

  st.usUpperCount = 1;
  EXPECT_EQ(Raw_Build_ToleranceLine(pLine.get(), &st, true), 0);
  EXPECT_EQ(pLine->ulBinCount, 0u);
  st.usUpperCount = 2;
  st.asUpperBin[1] = 4096;
  EXPECT_EQ(Raw_Build_ToleranceLine(pLine.get(), &st, true), 0);
  EXPECT_EQ(pLine->afValues[10], FLT_MAX);
  EXPECT_EQ(Raw_Build_ToleranceLine(pLine.get(), &st, false), 0) << "no lower points";
}
} // namespace

namespace
{
// Searching while an import writes to the same database: both finish, and the
// search sees what was there.
TEST_F(SearchThread, SearchWhileImporting)
{
  File clData = Quiet(2000);
  clData[1500] = Spectrum(tStart + 1500000, [](float *pf) { pf[7] = -20.0f; });
  Store(clData);

  const QString clstrPath = m_clDir.filePath(QStringLiteral("later.mf"));
  {
    File clFile = {Header(0x99, 7, tStart + 3000000), RecordCfg(5), SdrInfo(0x77), AssignRecord(12, 7, 5, 0x77)};
    const File clLater = Quiet(8000, tStart + 3000000);
    clFile.insert(clFile.end(), clLater.begin(), clLater.end());
    CCardevoFileFormat clWriter;
    ASSERT_EQ(clWriter.Open_Write(clstrPath, &clFile.front()->stHeader, CARDEVO_FLAG_BLOCKS).toStdString(), "");
    for (size_t i = 1; i < clFile.size(); ++i)
      ASSERT_EQ(clWriter.Write_Object(*clFile[i]), MONITOR_STREAM_OK);
    ASSERT_EQ(clWriter.Close_Write(), MONITOR_STREAM_OK);
  }
  COndavisLoadThread clImport(nullptr, &m_clSession, 1);
  bool bImported = false;
  QObject::connect(&clImport, &COndavisLoadThread::Signal_LoadThread_Message,
                   [&](uint, const QString &clstrMsg, bool bThreadEnd)
                   {
                     EXPECT_EQ(clstrMsg, "");
                     bImported |= bThreadEnd;
                   });
  const StructOutcome stOut =
      Search(Lines(-50.0f), tStart, true, [&](QSqlSearchThread &) { clImport.StartThread({clstrPath}); });
  EXPECT_EQ(stOut.tResult, tStart + 1500000);
  QElapsedTimer clTimer;
  clTimer.start();
  while (!bImported && clTimer.elapsed() < 120000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  EXPECT_TRUE(bImported);
  EXPECT_EQ(Count("Measurement_7_Table"), "10000");
}
} // namespace

namespace
{
// Another program holds the database locked (a commit of its own) when the
// search starts: the search says it waits, waits the lock out and finds its
// hit once the other program has committed, however long that took.
TEST_F(SearchThread, WaitsOutAnotherProgramsLock)
{
  File clData = Quiet(600);
  const qint64 tViolation = tStart + 437000;
  clData[437] = Spectrum(tViolation, [](float *pf) { pf[20] = -49.5f; });
  Store(clData);

  for (const bool bForward : {true, false})
  {
    SCOPED_TRACE(bForward ? "forward" : "backward");
    CSqlite3LockHolder clLock(m_clstrFile);
    ASSERT_TRUE(clLock.Hold(QStringLiteral("Other_Program_%1").arg(int(bForward))));
    QProcess &clHolder = clLock.Process();
    QElapsedTimer clTimer;

    // The other program commits once the search has said that it waits.
    bool bCommitted = false;
    QSqlSearchThread clThread(&m_clSession, 4096);
    QStringList clstrlSaid;
    QString clstrEnd;
    qint64 tResult = -2;
    // Queued to this thread, where the other program's pipe lives.
    QObject::connect(&clThread, &QSqlSearchThread::Signal_SearchThread_Message, &clHolder,
                     [&](uint, const QString &clstrMsg, bool bThreadEnd)
                     {
                       if (bThreadEnd)
                         clstrEnd = clstrMsg;
                       else
                         clstrlSaid.append(clstrMsg);
                       if (!bThreadEnd && !bCommitted)
                       {
                         clLock.Commit();
                         bCommitted = true;
                       }
                     });
    QObject::connect(&clThread, &QSqlSearchThread::Signal_SearchThread_Result, &clHolder,
                     [&](qlonglong tTime) { tResult = tTime; });
    QMetaObject::invokeMethod(&clThread, "StartThread", Qt::QueuedConnection,
                              Q_ARG(StructSearchSettingsData, Lines(-50.0f)), Q_ARG(uint, 7u),
                              Q_ARG(qlonglong, bForward ? tStart : tStart + 600000), Q_ARG(bool, bForward));
    clTimer.start();
    while (tResult == -2 && clTimer.elapsed() < 120000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(bCommitted) << "the search never found the database locked";
    EXPECT_EQ(clstrEnd, "");
    EXPECT_EQ(tResult, tViolation);
    EXPECT_EQ(clstrlSaid, QStringList{QStringLiteral("SQL-DB is busy (locked by another program), waiting")});
    if (!bCommitted)
      continue; // the holder rolls back
    clLock.ExpectCommitted();
    EXPECT_EQ(Count(QStringLiteral("Other_Program_%1").arg(int(bForward))), "0") << "the other program's commit";
  }
}
} // namespace
} // namespace test_search_thread_cpp
