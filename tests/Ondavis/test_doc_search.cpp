// The measurement search from the document: comparing a measurement with the
// tolerance lines, stepping through the live cache, the hit text, and the
// search thread on a database the real import filled.
#include "AnalysisTestSupport.h"
#include "CCardevoFileFormat.h"
#include "COndavisLoadThread.h"
#include "SqlStoreTestSupport.h"

#include <QSignalSpy>
#include <cfloat>

// This file's own names: test programs compile several test files as one unit.
namespace test_doc_search_cpp
{

using namespace AnalysisTest;

namespace
{
constexpr quint64 F100 = 100000000;
// The cast fixes the signature, so the spy and the connect both get one exact signal: argument 0
// is the text, argument 1 an int.
const auto StatusMessage = static_cast<void (COndavisDoc::*)(QString, int)>(&COndavisDoc::Signal_StatusBar_showMessage);

// Each test starts on a new document with the upper line in use and the lower one off. The lines
// come about in two ways: SetLine writes them directly for Raw_Compare_Lines, or Slot_Search_Start
// makes them from the shown measurement or a saved search. The comparison leaves its result in
// stSearchHit, which the hit text, the stepping and the search thread share, so most checks end
// there.
class DocSearch : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_pDoc = DocTest::NewDoc();
    StructSettingsData &s = m_pDoc->Settings();
    s.bMinMaxHold = 0;
    s.bAvgMinMax = 0;
    s.lActiveTool = 0;
    s.lPeakFinder = 0;
    StructSearchSettingsData &stSearch = Search();
    stSearch.UpperLine_Active = 1;
    // Added to the level the line is made from: a flat spectrum at -90 gives a line at -87.
    stSearch.UpperLine_ToleranceY = 3.0f;
    stSearch.UpperLine_ToleranceX = 5000.0f;
    stSearch.UpperLine_Misalign = 2500.0f;
    stSearch.LowerLine_Active = 0;
    // Matches the live spectra of these tests: 1 MHz over 2000 values is 500 Hz per bin.
    stSearch.FftResolution = 500.0f;
  }
  StructDocData &D() { return *m_pDoc->Data(); }
  StructSearchSettingsData &Search() { return m_pDoc->Settings().stSearch.stSettings; }

  // A constant line over ulBins bins, compared over [lFirst, lEnd).
  void SetLine(int iLine, float fLevel, quint32 ulBins, qint32 lFirst = -1, qint32 lEnd = -1)
  {
    StructSearchLimitLine &stLine = D().astToleranceLine[iLine];
    // FLT_MAX stands for "no line at this bin". Filling the whole array first keeps levels of an
    // earlier, longer line from surviving behind ulBins.
    std::fill(std::begin(stLine.afValues), std::end(stLine.afValues), FLT_MAX);
    std::fill(stLine.afValues, stLine.afValues + ulBins, fLevel);
    stLine.ucActive = 1;
    stLine.ulBinCount = ulBins;
    stLine.lFirstBin = lFirst;
    stLine.lLastBin = lEnd;
    stLine.ulViolations = 0;
  }

  std::unique_ptr<COndavisDoc> m_pDoc;
};

// Both lines are set by hand here, so the counts depend on Raw_Compare_Lines alone and not on how
// a search start builds its lines.
TEST_F(DocSearch, CompareCountsBinsOutsideTheLines)
{
  const struct
  {
    const char *pszName;
    quint32 ulLineBins;
    qint32 lFirst;
    qint32 lEnd;
    bool bLower;
    quint32 ulAbove;
    quint32 ulBelow;
  } astCases[] = {
      {"one bin above, one exactly on the line", 2000, -1, -1, false, 1, 0},
      {"line of another bin count", 1500, -1, -1, false, 0, 0},
      {"only the compare range counts", 2000, 100, 200, false, 0, 0},
      {"compare range holding the bins", 2000, 5, 200, false, 1, 0},
      {"lower line", 2000, -1, -1, true, 1, 1},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    // Upper line -60: bin 10 at -59.9 is above, bin 11 at -60.0 is not.
    StructMonitorFileFormat stM = Spectrum(T0, F100, F100 + 1000000, 2000, -70.0f);
    SetLevels(stM, 10, 11, -59.9f);
    SetLevels(stM, 11, 12, -60.0f);
    // Below the lower line of -80, but counted only in the last case, where that line is active.
    SetLevels(stM, 300, 301, -90.0f);
    SetLine(0, -60.0f, stCase.ulLineBins, stCase.lFirst, stCase.lEnd);
    SetLine(1, -80.0f, stCase.ulLineBins, stCase.lFirst, stCase.lEnd);
    StructSearchLimitLine &stLower = D().astToleranceLine[1];
    // The line keeps its levels even when switched off, so a count of 0 below shows that ucActive
    // is respected and not that the line was empty.
    stLower.ucActive = stCase.bLower ? 1 : 0;
    stLower.afValues[301] = FLT_MAX; // no line here: never violated
    // Without the FLT_MAX above, this bin would raise the count below from 1 to 2.
    SetLevels(stM, 301, 302, -150.0f);
    QList<qint64> clHits;
    const bool bHit = m_pDoc->Raw_Compare_Lines(stM.stMeasurement, &clHits);
    // The sum is taken before the comparison with 0: one broken line, upper or lower, is enough
    // for a hit.
    EXPECT_EQ(bHit, stCase.ulAbove + stCase.ulBelow != 0);
    EXPECT_EQ(D().astToleranceLine[0].ulViolations, stCase.ulAbove);
    EXPECT_EQ(D().astToleranceLine[1].ulViolations, stCase.ulBelow);
    const StructSearchHit &stHit = D().stSearchHit;
    EXPECT_EQ(stHit.lFound, bHit ? 1 : 0);
    if (!bHit)
    {
      EXPECT_TRUE(clHits.isEmpty());
      continue;
    }
    EXPECT_EQ(clHits, QList<qint64>{T0});
    EXPECT_EQ(stHit.tTime, T0);
    EXPECT_EQ(stHit.ulUpperViolations, stCase.ulAbove);
    // The hit keeps the lower of the two levels at a violated bin. Above the upper line that is
    // the line itself, -60.0 and not the measured -59.9; below the lower line it is the measured
    // -90.0 and not -80.0. Bins without a violation hold FLT_MAX.
    EXPECT_EQ(stHit.afUpperValues[10], -60.0f);
    EXPECT_EQ(stHit.afUpperValues[11], FLT_MAX);
    EXPECT_EQ(D().astToleranceLine[0].aucViolation[10], 1);
    // The bin just before the range must stay unmarked. Cases with -1 are skipped, as the index
    // would be -2.
    if (stCase.lFirst > 0)
    {
      EXPECT_EQ(D().astToleranceLine[0].aucViolation[stCase.lFirst - 1], 0);
    }
    EXPECT_EQ(stHit.ulLowerViolations, stCase.ulBelow);
    EXPECT_EQ(stHit.afLowerValues[300], stCase.bLower ? -90.0f : FLT_MAX);
    EXPECT_EQ(stHit.afLowerValues[301], FLT_MAX);
  }
  // Not a spectrum: not compared, nothing changed.
  StructMonitorFileFormat stCarrier = Spectrum(T0 + 5, F100, F100 + 1000000, 2000, 0.0f, MeasurementSubKind_Carrier);
  EXPECT_FALSE(m_pDoc->Raw_Compare_Lines(stCarrier.stMeasurement, nullptr));
  EXPECT_EQ(D().stSearchHit.tTime, T0);
}

TEST_F(DocSearch, HitTextNamesTheBrokenLines)
{
  // 2024-03-05 07:08:09.010 UTC
  const qint64 tHit = QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 10), Qt::UTC).toMSecsSinceEpoch();
  const struct
  {
    qint32 lFound;
    quint32 ulAbove;
    quint32 ulBelow;
    QString clstrText;
  } astCases[] = {
      {1, 3, 0, "Found measurement at 2024-03-05 07:08:09.010, 3 tabs are above the upper tolerance limit."},
      {1, 0, 2, "Found measurement at 2024-03-05 07:08:09.010, 2 tabs are below the lower tolerance limit."},
      {1, 4, 1,
       "Found measurement at 2024-03-05 07:08:09.010, 4 tabs are above the upper tolerance limit, 1 tabs are below "
       "the lower tolerance limit."},
      {0, 3, 0, "Found measurement at 2024-03-05 07:08:09.010"},
  };
  for (const auto &stCase : astCases)
  {
    QSignalSpy clSpy(m_pDoc.get(), StatusMessage);
    // With lFound at 0 the text stops after the time, even though the last case still carries a
    // count of 3.
    D().stSearchHit.lFound = stCase.lFound;
    D().stSearchHit.ulUpperViolations = stCase.ulAbove;
    D().stSearchHit.ulLowerViolations = stCase.ulBelow;
    m_pDoc->Raw_Show_SearchHit(tHit);
    ASSERT_EQ(clSpy.count(), 1);
    EXPECT_EQ(clSpy.at(0).at(0).toString(), stCase.clstrText);
    EXPECT_EQ(clSpy.at(0).at(1).toInt(), 0);
  }
}

TEST_F(DocSearch, LiveCacheStepsToTheNextViolation)
{
  // Five spectra a second apart; the one at T0 + 2000 rises 3 bins above the
  // line made of the newest.
  QList<StructMonitorFileFormat> clMeasurements;
  for (int i = 0; i < 5; ++i)
    clMeasurements.append(Spectrum(T0 + i * 1000, F100, F100 + 1000000, 2000, -90.0f));
  // The end bin is exclusive: 500, 501 and 502 are raised, which gives the 3 in the hit text.
  SetLevels(clMeasurements[2], 500, 503, -50.0f);
  // Needed before the start: without a selected job a live search does not begin.
  m_pDoc->m_ulSelectedJob = AssignNr;
  Show(*m_pDoc, 1, clMeasurements);
  QSignalSpy clStatus(m_pDoc.get(), StatusMessage);
  QSignalSpy clToolBar(m_pDoc.get(), &COndavisDoc::Signal_ToolBar_Visible_Search);
  m_pDoc->Slot_Search_Start();
  ASSERT_TRUE(D().bSearchActive);
  ASSERT_EQ(clToolBar.count(), 1);
  EXPECT_TRUE(clToolBar.at(0).at(0).toBool());
  EXPECT_EQ(Search().ulLineJobNr, AssignNr);
  EXPECT_EQ(clStatus.count(), 0); // the newest itself keeps to the line

  const QString clstrHit =
      QStringLiteral("Found measurement at %1, 3 tabs are above the upper tolerance limit.")
          .arg(QDateTime::fromMSecsSinceEpoch(T0 + 2000, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")));
  const QString clstrNone = QStringLiteral("No further measurements were found.");
  const struct
  {
    bool bForward;
    qint64 tShownAfter;
    // The steps build on each other. The first goes back from T0 + 4000 past T0 + 3000 to the hit.
    // The second finds nothing at T0 + 1000 and T0, the third nothing at T0 + 3000 and T0 + 4000,
    // and both leave the view on the hit.
    QString clstrText;
  } astSteps[] = {
      {false, T0 + 2000, clstrHit},
      {false, T0 + 2000, clstrNone},
      {true, T0 + 2000, clstrNone},
  };
  for (const auto &stStep : astSteps)
  {
    clStatus.clear();
    if (stStep.bForward)
      m_pDoc->Slot_Search_Next();
    else
      m_pDoc->Slot_Search_Previous();
    // Exactly one message per step: a hit must not be named by the step and again by the
    // preparation of the view.
    ASSERT_EQ(clStatus.count(), 1);
    EXPECT_EQ(clStatus.at(0).at(0).toString(), stStep.clstrText);
    EXPECT_EQ(D().astView[1].stItem.MeasureTime, stStep.tShownAfter);
  }
  // From the oldest backward there is nothing.
  m_pDoc->Raw_Update_Views(T0, true, 0);
  // Cleared after the move, because preparing a view during a search can send a message of its
  // own.
  clStatus.clear();
  m_pDoc->Slot_Search_Previous();
  ASSERT_EQ(clStatus.count(), 1);
  EXPECT_EQ(clStatus.at(0).at(0).toString(), clstrNone);
}

// While a search runs, every measurement the view comes to is compared with
// the lines; a violation is named once, after the document mutex is free.
// Without a search the hit mark goes.
TEST_F(DocSearch, EveryPreparationComparesWhileASearchRuns)
{
  QList<StructMonitorFileFormat> clMeasurements;
  for (int i = 0; i < 5; ++i)
    clMeasurements.append(Spectrum(T0 + i * 1000, F100, F100 + 1000000, 2000, -90.0f));
  // The two violations differ in size, 2 and 5 bins, so the text tells which measurement was
  // compared.
  SetLevels(clMeasurements[1], 500, 502, -50.0f);   // 2 bins above
  SetLevels(clMeasurements[3], 1500, 1505, -50.0f); // 5 bins above
  m_pDoc->m_ulSelectedJob = AssignNr;
  Show(*m_pDoc, 1, clMeasurements);
  m_pDoc->Slot_Search_Start();
  ASSERT_TRUE(D().bSearchActive);

  QStringList clstrlMessages;
  QList<bool> clMutexFree;
  QObject::connect(m_pDoc.get(), StatusMessage,
                   [&](const QString &clstrText, int)
                   {
                     clstrlMessages.append(clstrText);
                     // tryLock does not wait: a message sent while the mutex is held is recorded
                     // as false instead of blocking the test. A lock gained here must be given
                     // back, or the next preparation could not take it.
                     const bool bFree = m_pDoc->m_clMutex.tryLock();
                     if (bFree)
                       m_pDoc->m_clMutex.unlock();
                     clMutexFree.append(bFree);
                   });
  const auto HitText = [](qint64 tTime, int iAbove)
  {
    return QStringLiteral("Found measurement at %1, %2 tabs are above the upper tolerance limit.")
        .arg(QDateTime::fromMSecsSinceEpoch(tTime, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz")))
        .arg(iAbove);
  };
  const struct
  {
    const char *pszName;
    bool bSearching;
    qint64 tShow;
    QStringList clstrlExpected;
    int iFound;
  } astSteps[] = {
      {"a violating measurement", true, T0 + 1000, {HitText(T0 + 1000, 2)}, 1},
      {"one within the lines", true, T0 + 2000, {}, 0},
      {"another violating one", true, T0 + 3000, {HitText(T0 + 3000, 5)}, 1},
      {"no search: nothing compared, the mark goes", false, T0 + 3000, {}, 0},
  };
  for (const auto &stStep : astSteps)
  {
    SCOPED_TRACE(stStep.pszName);
    // The last step shows the same violating measurement as the one before it, so the missing
    // message and the cleared mark come from this flag alone.
    D().bSearchActive = stStep.bSearching;
    clstrlMessages.clear();
    clMutexFree.clear();
    m_pDoc->Raw_Update_Views(stStep.tShow, true, 0);
    EXPECT_EQ(D().astView[1].stItem.MeasureTime, stStep.tShow);
    EXPECT_EQ(clstrlMessages, stStep.clstrlExpected);
    EXPECT_EQ(clMutexFree, QList<bool>(stStep.clstrlExpected.size(), true));
    EXPECT_EQ(D().stSearchHit.lFound, stStep.iFound);
    if (stStep.iFound)
    {
      EXPECT_EQ(D().stSearchHit.tTime, stStep.tShow);
    }
  }

  // A range selected on the violating measurement: compared once with the
  // lines over that range, named once. Outside the violating bins: no hit.
  D().bSearchActive = true;
  m_pDoc->Raw_Update_Views(T0 + 3000, true, 0);
  const struct
  {
    // At 500 Hz per bin the first centre is bin 1502, the middle of the raised bins; the second is
    // bin 400, far below them.
    quint64 ullCenter;
    QStringList clstrlExpected;
  } astRanges[] = {
      {F100 + 751000, {HitText(T0 + 3000, 5)}}, // bins 1500..1504 at 500 Hz: 100.750 MHz up
      {F100 + 200000, {}},
  };
  for (const auto &stRange : astRanges)
  {
    SCOPED_TRACE(stRange.ullCenter);
    clstrlMessages.clear();
    m_pDoc->Slot_Spectrum_SelectRangeNew(stRange.ullCenter, 20000);
    EXPECT_EQ(clstrlMessages, stRange.clstrlExpected);
  }
}

TEST_F(DocSearch, StartTakesTheSavedSearchOfTheShownJob)
{
  const struct
  {
    const char *pszName;
    quint16 usLastPos;
    float fLineAt5;
  } astCases[] = {
      {"saved lines", 1999, -50.0f},
      {"saved lines beyond any spectrum are refused", 5000, -87.0f},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    // Drops the lines and job number of the case before, so each start has to find its search
    // anew.
    m_pDoc->Settings().stSearch = StructSearchEventData();
    StructEventList stEntry;
    stEntry.stEventCfg.EventCfgType = EventCfgType_SpectrumTolerance;
    // This number links the configuration to its assignment below, and AssignRecordNr links the
    // assignment to the shown job.
    stEntry.stEventCfg.EventCfgNr = 4;
    StructEventCfgTolerance &stTol = stEntry.stEventCfg.stTolerance;
    stTol.bUpperActive = 1;
    stTol.fUpperTolLevel = 3.0f;
    stTol.fUpperTolFreq = 5000.0f;
    stTol.fFftResolution = 500.0f;
    stTol.usUpperCount = 2;
    // 1999 is the last bin of the 2000 shown. With 5000 the saved line is refused and one is made
    // from the measurement instead: -90 plus 3 gives -87 at bin 5, where the saved line has -50.
    stTol.ausUpperPos[1] = stCase.usLastPos;
    stTol.afUpperLevel[0] = stTol.afUpperLevel[1] = -50.0f;
    stEntry.stAssignEvent.EventCfgNr = 4;
    stEntry.stAssignEvent.AssignRecordNr = AssignNr;
    D().clEventList = {stEntry};
    m_pDoc->m_ulSelectedJob = AssignNr;
    // The case before left the search running; without this the check after the start would pass
    // even if the start did nothing.
    D().bSearchActive = false;
    Show(*m_pDoc, 1, {Spectrum(T0, F100, F100 + 1000000, 2000, -90.0f)});
    m_pDoc->Slot_Search_Start();
    ASSERT_TRUE(D().bSearchActive);
    EXPECT_EQ(Search().ulLineJobNr, AssignNr);
    EXPECT_EQ(D().astToleranceLine[0].afValues[5], stCase.fLineAt5);
  }
}

TEST_F(DocSearch, LiveSearchNeedsASelectedJob)
{
  // A spectrum is shown, so the job number, which is not set here, is all that is lacking for a
  // start.
  Show(*m_pDoc, 1, {Spectrum(T0, F100, F100 + 1000000, 2000, -90.0f)});
  QSignalSpy clToolBar(m_pDoc.get(), &COndavisDoc::Signal_ToolBar_Visible_Search);
  m_pDoc->Slot_Search_Start();
  EXPECT_FALSE(D().bSearchActive);
  EXPECT_EQ(clToolBar.count(), 0);
}

// Runs the whole path: a file is written and imported by the load thread, a line is made from its
// first measurement, and the search thread has to find the one record that breaks it.
TEST_F(DocSearch, DatabaseSearchFindsAPlantedViolationInAnImportedFile)
{
  using namespace SqlStoreTest;
  QTemporaryDir clDir;
  ASSERT_TRUE(clDir.isValid());
  ASSERT_TRUE(m_pDoc->Raw_Sql_IsOpen());
  constexpr quint32 ulJob = 12;
  constexpr quint32 ulBins = 64;
  const auto Quiet = [](qint64 tTime)
  {
    Record pRecord = Measurement(tTime, ulJob);
    StructMeasurementSpectrum &st = pRecord->stMeasurement.stSpectrum;
    st.ulValueCount = ulBins;
    // A small ripple from -95 to -94, the same in each record, so the quiet records stay within a
    // line made from the first.
    for (quint32 i = 0; i < ulBins; ++i)
      st.afValues[i] = -95.0f + float(i % 5) * 0.25f;
    return pRecord;
  };
  // The numbers must agree for the records to belong together: the assignment names 7 from the
  // header, 5 from the record configuration and 0x77 from the receiver. These four entries come
  // first, so measurement i is at index 4 + i.
  File clFile = {Header(0xA1, 7, tJune), RecordCfg(5), SdrInfo(0x77), AssignRecord(ulJob, 7, 5, 0x77)};
  for (int i = 0; i < 20; ++i)
    clFile.push_back(Quiet(tJune + i * 1000));
  // Measurement 12, at index 16; bins 30 to 33 are raised, hence the 4 violations expected at the
  // end.
  const qint64 tPlanted = tJune + 12000;
  for (quint32 i = 30; i < 34; ++i)
    clFile[4 + 12]->stMeasurement.stSpectrum.afValues[i] = -40.0f;
  const QString clstrPath = clDir.filePath(QStringLiteral("2024-06-20_10.00_Roof.mf"));
  CCardevoFileFormat clWriter;
  ASSERT_EQ(clWriter.Open_Write(clstrPath, &clFile.front()->stHeader, CARDEVO_FLAG_BLOCKS), QString());
  // Starts at 1, because the header was already handed to Open_Write.
  for (size_t i = 1; i < clFile.size(); ++i)
    ASSERT_EQ(clWriter.Write_Object(*clFile[i]), MONITOR_STREAM_OK);
  ASSERT_EQ(clWriter.Close_Write(), MONITOR_STREAM_OK);
  // Set up before the thread starts, so that its signal cannot be missed. The signal serves as the
  // sign that the import is through.
  QSignalSpy clToolBox(m_pDoc.get(), &COndavisDoc::Signal_ToolBox_Set);
  m_pDoc->Raw_Create_LoadThread(1)->StartThread({clstrPath});
  ASSERT_TRUE(DocTest::WaitFor([&]() { return clToolBox.count() > 0; }, 120000));

  // The database view shows the first stored measurement.
  Show(*m_pDoc, 0, {*Quiet(tJune)}, ulJob);
  m_pDoc->Slot_Search_Start();
  ASSERT_TRUE(D().bSearchActive);
  ASSERT_EQ(Search().ulLineJobNr, ulJob);
  QSignalSpy clSearching(m_pDoc.get(), &COndavisDoc::Signal_SearchThread_Status);
  m_pDoc->Slot_Search_Next();
  // Checked without waiting: the search must report its start before Slot_Search_Next returns. The
  // second report, false, marks its end, and only then is the hit read.
  ASSERT_GE(clSearching.count(), 1);
  ASSERT_TRUE(clSearching.at(0).at(0).toBool()) << D().clSearchThread.MessageText().toStdString();
  ASSERT_TRUE(DocTest::WaitFor([&]() { return clSearching.count() >= 2; }, 120000));
  EXPECT_FALSE(clSearching.last().at(0).toBool());
  const StructSearchHit &stHit = D().stSearchHit;
  EXPECT_EQ(stHit.lFound, 1);
  EXPECT_EQ(stHit.tTime, tPlanted);
  EXPECT_EQ(stHit.ulAssignRecordNr, ulJob);
  EXPECT_EQ(stHit.ulUpperViolations, 4u);
}
} // namespace
} // namespace test_doc_search_cpp
