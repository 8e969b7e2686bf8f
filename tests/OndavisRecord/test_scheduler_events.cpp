// Event assignments of the device configuration: entries built from the
// configuration records, their hand-over to the jobs' evaluators across
// reloads, and the log description of an entry.
#include "CCardevoEvent.h"
#include "SchedulerEvents.h"
#include "ZynDriver.h"

#include <QString>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

// This file's own names: test programs compile several test files as one unit.
namespace test_scheduler_events_cpp
{

namespace
{
using namespace SchedulerEvents;

// Builds a configuration record in which everything not passed in is zero. The type is stored as
// the character's code: '1' comes out as a power level, '!' as GPS lost and a blank as a
// temperature in the descriptions tested below.
StructMonitorEventCfg EventCfg(quint32 ulNr, char cType, const char *pszName, quint8 ucSubType = 0)
{
  StructMonitorEventCfg stCfg;
  std::memset(&stCfg, 0, sizeof(stCfg));
  stCfg.ulVersion = 2;
  stCfg.EventCfgNr = ulNr;
  stCfg.EventCfgType = quint8(cType);
  // Copies at most one byte less than the field holds. strncpy adds no terminator to a name that
  // fills this length, so the last byte relies on the memset above.
  std::strncpy(stCfg.szName, pszName, sizeof(stCfg.szName) - 1);
  // Decides whether a temperature needs a receiver: with 5 ("Hot") an assignment without one is
  // refused, with 0 ("Room") it is accepted.
  stCfg.stTemperature.ucOpen = ucSubType; // the sub-type byte of every type
  return stCfg;
}

// A number of 0 means that nothing is named: Assign(11, 2, 5, 0) ties configuration 2 to receiver
// 5 and to no job. Mode 0 needs no trigger values and is described as "Every time".
StructMonitorAssignEvent Assign(quint32 ulNr, quint32 ulCfg, quint32 ulSdr, quint32 ulJob, quint8 ucMode = 0)
{
  StructMonitorAssignEvent stAssign;
  std::memset(&stAssign, 0, sizeof(stAssign));
  stAssign.ulVersion = 1;
  stAssign.AssignEventNr = ulNr;
  stAssign.EventCfgNr = ulCfg;
  stAssign.SdrNr = ulSdr;
  stAssign.AssignRecordNr = ulJob;
  stAssign.ucTriggerMode = ucMode;
  // Three events within 60000 ms, which the description shows as ">= 3x/60000[ms]". Both trigger
  // modes need a length above 0 to be accepted by the build.
  if (ucMode == AssignTrigger_Window)
  {
    stAssign.uTrigger.stWindow.ulWindow = 60000;
    stAssign.uTrigger.stWindow.ulCount = 3;
  }
  if (ucMode == AssignTrigger_Periodic)
  {
    stAssign.uTrigger.stPeriodic.ulPeriod = 3600;
    // A count of 0 is valid here and is described as 1: ">= 1x/periodic 3600[s]".
    stAssign.uTrigger.stPeriodic.ulCount = 0;
  }
  return stAssign;
}

// One receiver (5) with two jobs (30 and 31) on it, each job with its own evaluator. Tests call
// Build to fill m_clNew, then Raw_Events_Merge to hand the entries that name a job over to
// m_clActive and the evaluators.
class SchedulerEventsTest : public ::testing::Test
{
protected:
  SchedulerEventsTest()
  {
    std::memset(&m_stSdr, 0, sizeof(m_stSdr));
    m_stSdr.SdrNr = 5;
    std::strcpy(m_stSdr.SdrHw, "R5500-408");
    std::strcpy(m_stSdr.SdrSer, "SN77");
    // The vector takes a copy, while the jobs below point to m_stSdr itself. A flag set in
    // m_clSdrs therefore does not show in the jobs' receiver.
    m_clSdrs.push_back(m_stSdr);
    for (int i = 0; i < 2; ++i)
    {
      std::memset(&m_astRecordCfg[i], 0, sizeof(m_astRecordCfg[i]));
      std::memset(&m_astAssignRecord[i], 0, sizeof(m_astAssignRecord[i]));
      m_astRecordCfg[i].RecordCfgNr = quint32(20 + i);
      std::strcpy(m_astRecordCfg[i].szName, i == 0 ? "FM band" : "Air band");
      m_astAssignRecord[i].AssignRecordNr = quint32(30 + i);
      m_astAssignRecord[i].SdrNr = 5;
      m_aclEvents[i] = std::make_unique<CCardevoEvent>();
      // The jobs hold plain pointers into the fixture's arrays and to its evaluators, so those
      // must neither move nor be replaced while m_clJobs is in use.
      m_clJobs.push_back({&m_astRecordCfg[i], &m_astAssignRecord[i], &m_stSdr, m_aclEvents[i].get()});
    }
    m_clCfgs = {EventCfg(1, '1', "Power high"), EventCfg(2, '!', "GPS"), EventCfg(3, ' ', "Hot", 5),
                EventCfg(4, ' ', "Room"), EventCfg(5, '3', "Peaks")};
  }

  // Returns the error text, empty on success. The list is cleared first, so entries that an
  // earlier merge left unassigned do not carry over into the next build.
  QString Build(const std::vector<StructMonitorAssignEvent> &clAssignments, std::vector<size_t> *pclChanged = nullptr)
  {
    m_clNew.clear();
    return Raw_Build_Events(clAssignments, m_clCfgs, m_clSdrs, m_clJobs, m_clNew, pclChanged);
  }

  // Reads the count under the evaluator's lock, which is released on return. Callers take their
  // own lock on the same evaluator only before or after this call, not around it.
  size_t Items(int iJob) const
  {
    CCardevoEvent::CLock clLock(*m_aclEvents[iJob]);
    return m_aclEvents[iJob]->Watches().size();
  }

  StructMonitorSdrInfo m_stSdr;
  std::vector<StructMonitorSdrInfo> m_clSdrs;
  StructMonitorRecordCfg m_astRecordCfg[2];
  StructMonitorAssignRecord m_astAssignRecord[2];
  // Owns the evaluators. m_clJobs is declared later and thus destroyed earlier, so its pointers
  // never outlive them.
  std::unique_ptr<CCardevoEvent> m_aclEvents[2];
  std::vector<StructEventJob> m_clJobs;
  std::vector<StructMonitorEventCfg> m_clCfgs;
  std::vector<StructEventList> m_clNew;
  std::vector<StructEventList> m_clActive;
};

// Each case breaks a single rule, so the text identifies the check that failed. The number in
// brackets is the faulty reference (77, 6 or 99) when a lookup fails, otherwise the assignment's
// own number 9.
TEST_F(SchedulerEventsTest, FaultyAssignmentsFailTheLoadWithTheirText)
{
  struct Case
  {
    const char *pszName;
    std::vector<StructMonitorAssignEvent> clAssignments;
    QString clstrError;
  } const aCases[] = {
      {"double", {Assign(9, 1, 0, 30), Assign(9, 1, 0, 31)}, QStringLiteral("Error: Double event assignment (9)!")},
      {"unknown configuration",
       {Assign(9, 77, 0, 30)},
       QStringLiteral("Error: Event assign to unknown Event configuration (77)!")},
      {"unknown receiver", {Assign(9, 2, 6, 0)}, QStringLiteral("Error: Event assign to unknown SDR (6)!")},
      {"unknown job",
       {Assign(9, 1, 0, 99)},
       QStringLiteral("Error: Event assign to unknown assigned job assignment (99)!")},
      {"power level on a receiver only",
       {Assign(9, 1, 5, 0)},
       QStringLiteral("Error: Event does not assign assign record (9)!")},
      {"GPS without receiver", {Assign(9, 2, 0, 30)}, QStringLiteral("Error: Event does not assign SDR (9)!")},
      {"receiver temperature without receiver",
       {Assign(9, 3, 0, 0)},
       QStringLiteral("Error: Event does not assign SDR (9)!")},
      {"window of 0 ms",
       {[]
        {
          // Starts from a complete window assignment and clears only the length, so nothing else
          // can cause the error.
          StructMonitorAssignEvent stAssign = Assign(9, 1, 0, 30, AssignTrigger_Window);
          stAssign.uTrigger.stWindow.ulWindow = 0;
          return stAssign;
        }()},
       QStringLiteral("Error: Event assignment without a trigger window (9)!")},
      {"period of 0 s",
       {[]
        {
          StructMonitorAssignEvent stAssign = Assign(9, 1, 0, 30, AssignTrigger_Periodic);
          stAssign.uTrigger.stPeriodic.ulPeriod = 0;
          return stAssign;
        }()},
       QStringLiteral("Error: Event assignment without a trigger period (9)!")},
  };
  for (const Case &stCase : aCases)
  {
    SCOPED_TRACE(stCase.pszName);
    EXPECT_EQ(Build(stCase.clAssignments), stCase.clstrError);
  }
}

// Entry 10 names only job 30, yet it also carries a receiver, because the job brings its own.
// Entry 11 names receiver 5 directly and gets no job content.
TEST_F(SchedulerEventsTest, EntriesCarryTheirReceiverOrJob)
{
  std::vector<size_t> clChanged;
  ASSERT_EQ(Build({Assign(10, 1, 0, 30), Assign(11, 2, 5, 0), Assign(12, 4, 0, 0)}, &clChanged), QString());
  ASSERT_EQ(m_clNew.size(), 3u);
  EXPECT_EQ(m_clNew[0].ucContent, EVENT_CONTENT_SDR | EVENT_CONTENT_RECORD);
  EXPECT_EQ(m_clNew[0].stRecordCfg.RecordCfgNr, 20u);
  EXPECT_EQ(m_clNew[0].stAssignRecord.AssignRecordNr, 30u);
  EXPECT_EQ(m_clNew[1].ucContent, EVENT_CONTENT_SDR);
  EXPECT_EQ(m_clNew[1].stSdrInfo.SdrNr, 5u);
  EXPECT_EQ(m_clNew[2].ucContent, 0) << "a room temperature names nothing";
  // Entries 10 and 11 both concern receiver 5, but the change is reported once.
  EXPECT_EQ(clChanged, std::vector<size_t>{0});
  EXPECT_EQ(m_clSdrs[0].ucPresenceFlags & 0x40, 0x40) << "the receiver is marked as watched";
}

// Two loads in a row: the first hands over events 10 and 11 to job 30 and 12 to job 31, the second
// repeats 10 and 11 only. Kept events must retain their items, and event 12 must leave its
// evaluator.
TEST_F(SchedulerEventsTest, ReloadKeepsRunningItemsAndRemovesDroppedOnes)
{
  ASSERT_EQ(Build({Assign(10, 1, 0, 30), Assign(11, 5, 0, 30, AssignTrigger_Window), Assign(12, 1, 0, 31),
                   Assign(13, 4, 0, 0)}),
            QString());
  Raw_Events_Merge(m_clNew, m_clActive, m_clJobs, nullptr, this);
  EXPECT_EQ(Items(0), 2u);
  EXPECT_EQ(Items(1), 1u);
  ASSERT_EQ(m_clActive.size(), 3u);
  EXPECT_EQ(m_clActive[0].ulStatus, EVENT_STATUS_ASSIGNED | EVENT_STATUS_NEW);
  ASSERT_EQ(m_clNew.size(), 1u) << "the entry that names no job stays unassigned";
  EXPECT_EQ(m_clNew[0].stAssignEvent.AssignEventNr, 13u);

  // Evaluation state of a kept item survives the reload.
  {
    CCardevoEvent::CLock clLock(*m_aclEvents[0]);
    // Index 1 is event 11, as items stand in the order of the assignments. The value is a marker:
    // finding it after the second merge shows that the item was kept and not built anew.
    static_cast<StructEventItem &>(*m_aclEvents[0]->Watches()[1]).ulDurationSum = 4321;
    // Started while the evaluator still has its item, so that the final check sees the merge stop
    // it.
    m_aclEvents[1]->Raw_StartTimer();
  }
  ASSERT_EQ(Build({Assign(10, 1, 0, 30), Assign(11, 5, 0, 30, AssignTrigger_Window)}), QString());
  Raw_Events_Merge(m_clNew, m_clActive, m_clJobs, nullptr, this);
  ASSERT_EQ(m_clActive.size(), 2u);
  // The same assignment is NEW on its first merge and KNOWN once it was found among the active
  // entries.
  EXPECT_EQ(m_clActive[0].ulStatus, EVENT_STATUS_ASSIGNED | EVENT_STATUS_KNOWN);
  ASSERT_EQ(Items(0), 2u);
  {
    CCardevoEvent::CLock clLock(*m_aclEvents[0]);
    const auto &stItem = static_cast<const StructEventItem &>(*m_aclEvents[0]->Watches()[1]);
    EXPECT_EQ(stItem.ulDurationSum, 4321u);
    EXPECT_EQ(stItem.stAssignEvent.AssignEventNr, 11u);
    EXPECT_EQ(stItem.ucMode, AssignTrigger_Window);
  }
  EXPECT_EQ(Items(1), 0u) << "the dropped event left its evaluator";
  // Taken after Items(1), which locks this evaluator itself.
  CCardevoEvent::CLock clLock(*m_aclEvents[1]);
  EXPECT_FALSE(m_aclEvents[1]->TimerWanted()) << "an evaluator without items stops its checks";
}

// Known type labels are padded to 14 columns so that the names line up. The target is the job's
// configuration name, or hardware and serial for a receiver alone, or "is assigned" when the entry
// names neither.
TEST_F(SchedulerEventsTest, DescriptionOfAnEntry)
{
  ASSERT_EQ(Build({Assign(10, 1, 0, 30), Assign(11, 2, 5, 0, AssignTrigger_Window),
                   Assign(12, 4, 0, 0, AssignTrigger_Periodic)}),
            QString());
  // Set on the built entry, as the configurations have no minimum duration. The part in brackets
  // is left out for the entries where it is 0.
  m_clNew[0].stEventCfg.stLevel.ulMinDuration = 1500;
  EXPECT_EQ(Raw_Event_Description(m_clNew[0]),
            QStringLiteral("<Power level> 'Power high' -> 'FM band', Trigger: Every time, (1500[ms])"));
  EXPECT_EQ(Raw_Event_Description(m_clNew[1]),
            QStringLiteral("<GPS lost>    'GPS' -> 'R5500-408: SN77', Trigger: >= 3x/60000[ms]"));
  EXPECT_EQ(Raw_Event_Description(m_clNew[2]),
            QStringLiteral("<Temperature> 'Room' is assigned, Trigger: >= 1x/periodic 3600[s]."));
  // Works on a copy. An unknown type is printed as its number ('x' is 120) without padding, and an
  // unknown trigger mode drops the trigger part.
  StructEventList stOdd = m_clNew[2];
  stOdd.stEventCfg.EventCfgType = 'x';
  stOdd.stAssignEvent.ucTriggerMode = 7;
  EXPECT_EQ(Raw_Event_Description(stOdd), QStringLiteral("<Unknown:120>'Room' is assigned"));
}
// Tenths of a degree are cut towards zero, so 655 gives 65 and -75 gives -7, not -8. Both "no
// temperature" inputs map to one output value instead of being divided. The GPS state is the upper
// byte of usReserved: 0x0200 gives 2, and 0x0001 gives 0.
TEST(SchedulerEventInput, TemperatureInDegreesAndTheGpsByte)
{
  struct Case
  {
    qint16 sTenths;
    quint16 usReserved;
    qint16 sDegrees;
    quint8 ucGps;
  } const aCases[] = {{655, 0x0200, 65, 2},
                      {-75, 0x0001, -7, 0},
                      {ZYN_TEMPERATURE_NONE, 0xFF00, EVENT_TEMPERATURE_NONE, 255},
                      {ZYN_TEMPERATURE_NONE_ALT, 0x0100, EVENT_TEMPERATURE_NONE, 1}};
  for (const Case &stCase : aCases)
  {
    SCOPED_TRACE(stCase.sTenths);
    StructZynRecordResult stResult;
    std::memset(&stResult, 0, sizeof(stResult));
    stResult.sTemperature = stCase.sTenths;
    stResult.usReserved = stCase.usReserved;
    stResult.uiDurationMs = 250;
    const StructEventInput stInput = Raw_Event_Input(stResult);
    EXPECT_EQ(stInput.sTemperature, stCase.sDegrees);
    EXPECT_EQ(stInput.ucGpsState, stCase.ucGps);
    EXPECT_EQ(stInput.ulDurationMs, 250u);
  }
}
} // namespace
} // namespace test_scheduler_events_cpp
