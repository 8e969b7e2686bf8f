// Saved search events of the shown job against scripted locations: which
// events are replaced, by which numbers, on which location, and what a
// stored point list must satisfy to be taken.
#include "DocTestSupport.h"
#include "FakeDeviceInstance.h"

#include <cstring>

// This file's own names: test programs compile several test files as one unit.
namespace test_doc_search_events_cpp
{

namespace
{
// Runs the document's replacing and listing of search events against two scripted devices, where
// the shown job lies on one device's location and the tree selection points to the other. The
// fixture builds this state before each test; a test then calls the document and reads back what
// the fakes recorded as deleted, added or restored. The last test needs no device: it feeds single
// stored entries to the conversion that listing results are compared with in form, with limits
// pushed to their edges.
constexpr uint LOCATION_SHOWN = 7;
constexpr uint LOCATION_OTHER = 8;
constexpr uint JOB = 101;
constexpr uint SDR = 3;

// Links the three parts by number: the config number joins event and assignment, the job number
// joins assignment and record. Passing another job therefore gives a complete entry of a foreign
// job on the same location.
StructEventList SearchEvent(uint ulCfgNr, uint ulAssignEventNr, uint ulJob = JOB)
{
  StructEventList stEntry;
  stEntry.stEventCfg.ulVersion = 2;
  stEntry.stEventCfg.EventCfgNr = ulCfgNr;
  stEntry.stEventCfg.EventCfgType = EventCfgType_SpectrumTolerance;
  std::strcpy(stEntry.stEventCfg.szName, "Stored");
  StructEventCfgTolerance &stTol = stEntry.stEventCfg.stTolerance;
  stTol.bUpperActive = 1;
  stTol.fUpperTolLevel = 5.0f;
  stTol.fFftResolution = 1000.0f;
  stTol.usUpperCount = 2;
  stTol.ausUpperPos[0] = 0;
  stTol.ausUpperPos[1] = 99;
  stTol.afUpperLevel[0] = stTol.afUpperLevel[1] = -70.0f;
  stEntry.stAssignEvent.ulVersion = 1;
  stEntry.stAssignEvent.AssignEventNr = ulAssignEventNr;
  stEntry.stAssignEvent.EventCfgNr = ulCfgNr;
  stEntry.stAssignEvent.LocationNr = LOCATION_SHOWN;
  stEntry.stAssignEvent.AssignRecordNr = ulJob;
  stEntry.stAssignRecord.AssignRecordNr = ulJob;
  stEntry.stAssignRecord.LocationNr = LOCATION_SHOWN;
  stEntry.stAssignRecord.SdrNr = SDR;
  return stEntry;
}

// Sets no event numbers; the replacing test later checks that the added event carries numbers
// other than 0.
StructSearchEventData NewSearch(const char *pszName)
{
  StructSearchEventData stRecord;
  stRecord.stEventCfg.EventCfgType = EventCfgType_SpectrumTolerance;
  std::strcpy(stRecord.stSettings.szName, pszName);
  stRecord.stSettings.usUpperCount = 2;
  stRecord.stSettings.asUpperBin[1] = 99;
  stRecord.stSettings.afUpperLevel[0] = stRecord.stSettings.afUpperLevel[1] = -50.0f;
  return stRecord;
}

class DocSearchEvents : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_pDoc = DocTest::NewDoc();
    StructDocData &d = *m_pDoc->Data();
    d.lActiveView = 1;
    StructMonitorAssignRecord &stShown = d.astView[1].stJobCfg.stAssignRecord;
    stShown.AssignRecordNr = JOB;
    stShown.LocationNr = LOCATION_SHOWN;
    stShown.SdrNr = SDR;
    // View 0 gets the same job, so the database test differs from the others only in the active
    // view and cannot pass merely because a job is absent.
    d.astView[0].stJobCfg.stAssignRecord = stShown;
    // The shown job's location, and another one that is selected.
    m_pclShown = AddFake(1, LOCATION_SHOWN);
    m_pclSelected = AddFake(2, LOCATION_OTHER);
    // Device 2 is selected while the job lies on device 1's location. Code that went by the
    // selection would reach the wrong fake and fail the checks on both.
    m_pDoc->m_ulSelectedDevice = 2;
    // Event 5 with assignment 9 belongs to job 101; event 6 with assignment 10 belongs to job 102
    // and must survive a replacement.
    d.clEventList = {SearchEvent(5, 9), SearchEvent(6, 10, JOB + 1)};
  }

  CFakeDeviceInstance *AddFake(uint ulDeviceNr, uint ulLocationNr)
  {
    auto *pclFake = new CFakeDeviceInstance(m_pDoc.get(), ulDeviceNr);
    // The header carries the location number, which differs from the device number (7 against 1),
    // so mixing up the two shows.
    pclFake->m_clCfgItems = {DeviceTest::Header(ulLocationNr)};
    pclFake->m_clstrAddress = QStringLiteral("TCP:127.0.0.1:%1").arg(4000 + ulDeviceNr);
    QMutexLocker clLock(&m_pDoc->m_clMutex);
    m_pDoc->Data()->clDeviceList.append(pclFake);
    return pclFake;
  }

  std::unique_ptr<COndavisDoc> m_pDoc;
  CFakeDeviceInstance *m_pclShown = nullptr;
  CFakeDeviceInstance *m_pclSelected = nullptr;
};

TEST_F(DocSearchEvents, OldEventsGoByTheirAssignmentNumbersOnTheShownJobsLocation)
{
  m_pDoc->Raw_Add_Events({NewSearch("New")});
  // Exactly 9 is expected: 5 would be the config number, and 10 the other job's assignment.
  EXPECT_EQ(m_pclShown->m_clDeletedEvents, QList<uint>{9});
  ASSERT_EQ(m_pclShown->m_clAddedEvents.size(), 1);
  const StructMonitorAssignEvent &stAssign = m_pclShown->m_clAddedEvents.first().first;
  const StructMonitorEventCfg &stCfg = m_pclShown->m_clAddedEvents.first().second;
  EXPECT_STREQ(stCfg.szName, "New");
  EXPECT_NE(stCfg.EventCfgNr, 0u);
  // The new assignment must point to the new config, or the recorder would hold two unrelated
  // halves.
  EXPECT_EQ(stAssign.EventCfgNr, stCfg.EventCfgNr);
  EXPECT_EQ(stAssign.AssignRecordNr, JOB);
  EXPECT_EQ(stAssign.LocationNr, LOCATION_SHOWN);
  EXPECT_NE(stAssign.AssignEventNr, 0u);
  EXPECT_EQ(stCfg.stTolerance.usUpperCount, 2);
  EXPECT_EQ(stCfg.stTolerance.ausUpperPos[1], 99);
  EXPECT_TRUE(m_pclSelected->m_clDeletedEvents.isEmpty());
  EXPECT_TRUE(m_pclSelected->m_clAddedEvents.isEmpty());
}

TEST_F(DocSearchEvents, FailedAddRollsTheLocationBack)
{
  m_pclShown->m_bAddEventOk = false;
  const QString clstrResult = m_pDoc->Raw_Add_Events({NewSearch("Mast")});
  // The text is compared letter for letter, so a change of the document's message needs the same
  // change here.
  EXPECT_EQ(clstrResult, QStringLiteral("Can not add evet <Mast>"));
  EXPECT_EQ(m_pclShown->m_iRestores, 1);
}

TEST_F(DocSearchEvents, DatabaseViewReachesNoRecorder)
{
  m_pDoc->Data()->lActiveView = 0;
  EXPECT_EQ(m_pDoc->Raw_Add_Events({NewSearch("New")}), QStringLiteral("Can not add events to SQL database..."));
  EXPECT_TRUE(m_pclShown->m_clDeletedEvents.isEmpty());
  EXPECT_TRUE(m_pclShown->m_clAddedEvents.isEmpty());
}

TEST_F(DocSearchEvents, ListingTakesOnlyTheShownJobsSearchEvents)
{
  // Same job but another type, while stored event 6 has the right type but another job. Each
  // filter thus has one entry to drop, and only event 5 is left.
  StructEventList stLevel = SearchEvent(7, 11);
  stLevel.stEventCfg.EventCfgType = EventCfgType_Power;
  m_pDoc->Data()->clEventList.append(stLevel);
  QList<StructSearchEventData> clListed;
  m_pDoc->Raw_Get_SearchLimits(&clListed);
  ASSERT_EQ(clListed.size(), 1);
  EXPECT_EQ(clListed.first().stEventCfg.EventCfgNr, 5u);
  EXPECT_EQ(clListed.first().stAssignEvent.AssignEventNr, 9u);
  EXPECT_STREQ(clListed.first().stSettings.szName, "Stored");
  EXPECT_EQ(clListed.first().stSettings.UpperLine_ToleranceY, 5.0f);
  EXPECT_EQ(clListed.first().stSettings.usUpperCount, 2);
  EXPECT_EQ(clListed.first().stSettings.ulLineJobNr, JOB);
}

TEST_F(DocSearchEvents, StoredPointListsMustFitASpectrum)
{
  const struct
  {
    const char *pszName;
    quint16 usUpperCount;
    // Goes to position index 1, the last point of a two-point list. With a count of 0 it lies
    // outside the list and is not judged.
    quint16 usLastPos;
    quint16 usLowerCount;
    bool bTaken;
  } astCases[] = {
      {"two points", 2, 99, 0, true},
      {"last bin of the largest spectrum", 2, 4095, 0, true},
      {"a bin beyond it", 2, 4096, 0, false},
      {"more points than a list holds", 385, 99, 0, false},
      {"lower list too long", 2, 99, 400, false},
      {"no points", 0, 99, 0, true},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    StructEventList stEntry = SearchEvent(5, 9);
    stEntry.stEventCfg.stTolerance.usUpperCount = stCase.usUpperCount;
    stEntry.stEventCfg.stTolerance.ausUpperPos[1] = stCase.usLastPos;
    stEntry.stEventCfg.stTolerance.usLowerCount = stCase.usLowerCount;
    StructSearchEventData stRecord;
    EXPECT_EQ(COndavisDoc::Raw_Take_SearchEvent(stEntry, stRecord), stCase.bTaken);
    // The tolerance arrives even when the point lists are refused.
    EXPECT_EQ(stRecord.stSettings.UpperLine_ToleranceY, 5.0f);
    // A refusal empties both lists: the row with 400 lower points has two valid upper points and
    // still ends with 0 of each.
    EXPECT_EQ(stRecord.stSettings.usUpperCount, stCase.bTaken ? stCase.usUpperCount : 0);
    EXPECT_EQ(stRecord.stSettings.usLowerCount, stCase.bTaken ? stCase.usLowerCount : 0);
    // The job number marks a line that was really taken: the row without points is accepted, yet
    // its job number stays 0.
    EXPECT_EQ(stRecord.stSettings.ulLineJobNr, stCase.bTaken && stCase.usUpperCount != 0 ? JOB : 0u);
  }
}
} // namespace
} // namespace test_doc_search_events_cpp
