// The document's job commands without a recorder: new numbers and time
// stamps, the failure texts and what each failure undoes, the device
// configuration file the commands write, and the temporary job's records
// and restart rule. Scripted data sources answer most cases; the backup
// cases run on the real live data source fed by a scripted recorder.
#include "DevicePeerSupport.h"
#include "DocTestSupport.h"
#include "FakeDeviceInstance.h"
#include "JobTestSupport.h"
#include "platform/OndavisPlatform.h"

#include <QDateTime>
#include <QDir>
#include <QGuiApplication>
#include <QSignalSpy>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

// This file's own names: test programs compile several test files as one unit.
namespace test_doc_jobs_cpp
{

namespace
{
using DeviceTest::Items;
using JobTest::Find;

// Two receiver numbers, so a test can tell the receiver a job belongs to from another one. The
// standard location holds just the first; a test that uses the second either adds it or wants it
// to be unknown there.
constexpr uint SDR = 3;
constexpr uint OTHER_SDR = 4;
constexpr uint TEMP = MONITOR_NR_TEMPORARY;

// A scripted data source that records the edits and uploads it is given and
// answers each with what the test sets.
class CJobFake : public CFakeDeviceInstance
{
public:
  using CFakeDeviceInstance::CFakeDeviceInstance;

  // The answers start as success, so a case clears the one flag whose failure it wants to see and
  // the steps before it still pass.
  bool m_bAddResult = true;
  bool m_bChangeResult = true;
  bool m_bDeleteSdrResult = true;
  bool m_bUploadResult = true;
  bool m_bPollResult = true;
  bool m_bTempResult = true;
  // Counters show which steps a command reached. Together with the upload list they tell a failure
  // before the edit from one after it.
  int m_iAdds = 0;
  int m_iChanges = 0;
  int m_iRestores = 0;
  int m_iEndTempJobs = 0;
  // Temporary starts are kept as lists, not as the last pair, because the restart tests compare
  // how many there were and look at the last one.
  QList<StructMonitorAssignRecord> m_clTempAssigns;
  QList<StructMonitorRecordCfg> m_clTempCfgs;
  // The pair last given to Add_Job or Change_Job. A later call overwrites it, so a test reads it
  // before it issues the next command.
  StructMonitorAssignRecord m_stAssign{};
  StructMonitorRecordCfg m_stCfg{};
  QList<QByteArray> m_clUploads;

  // Keeps what it is given but does not put it into m_clCfgItems. A file written after an add on
  // this fake therefore lacks the new job, and the tests check the numbers in m_stAssign and
  // m_stCfg instead of in the upload.
  bool Add_Job(const StructMonitorAssignRecord &stAssign, const StructMonitorRecordCfg &stCfg) override
  {
    ++m_iAdds;
    m_stAssign = stAssign;
    m_stCfg = stCfg;
    return m_bAddResult;
  }
  bool Change_Job(const StructMonitorAssignRecord &stAssign, const StructMonitorRecordCfg &stCfg) override
  {
    ++m_iChanges;
    m_stAssign = stAssign;
    m_stCfg = stCfg;
    return m_bChangeResult;
  }
  // Unlike Add_Job this one changes the item list too, so a job dropped while a file is written is
  // really gone for the steps that follow.
  bool Delete_Job(uint ulAssignNr) override
  {
    m_clDeletedJobs.append(ulAssignNr);
    RemoveJob(ulAssignNr);
    return true; // as a live location: also when there was no such job
  }
  bool Delete_Sdr(uint ulSdrNr) override
  {
    m_clDeletedSdrs.append(ulSdrNr);
    return m_bDeleteSdrResult;
  }
  // Counts the request and puts nothing back. Whether the items really return is checked on the
  // live data source at the end, where the lists before and after are compared.
  bool Restore_Backup() override
  {
    ++m_iRestores;
    return true;
  }
  // The bytes are stored before the answer is given, so a refused upload still counts as one in
  // m_clUploads. The failure table relies on this: "upload refused" expects 1 there, while a
  // command that failed earlier expects 0.
  bool Queue_Upload(uchar ucType, const QByteArray &clData) override
  {
    EXPECT_EQ(ucType, QVirtualDeviceInstance::State_sendRecordCfg);
    m_clUploads.append(clData);
    return m_bUploadResult;
  }
  bool Raw_Poll() override { return m_bPollResult; }
  // Records the pair whatever the answer is. An empty list thus proves that the document refused
  // before it asked the location to start anything.
  bool Start_TempJob(const StructMonitorAssignRecord &stAssign, const StructMonitorRecordCfg &stCfg) override
  {
    m_clTempAssigns.append(stAssign);
    m_clTempCfgs.append(stCfg);
    return m_bTempResult;
  }
  // The expectation sits here so that every call that reaches the fake is checked, whichever
  // command led to it.
  bool End_TempJob(bool bKeep) override
  {
    EXPECT_TRUE(bKeep);
    ++m_iEndTempJobs;
    return true;
  }
};

StructMonitorFileFormat Header()
{
  return DeviceTest::Header();
}

// A location with a found receiver SDR, configuration 7 and job 3 on it.
Items Location()
{
  // The order matters to the tests that edit this list by index: the header is item 0, so
  // removeFirst() takes it away, and an insert at 2 lands between configuration 7 and the
  // receiver.
  return {Header(), FakeDevice::RecordCfg(7, "Band"), FakeDevice::Sdr(SDR), FakeDevice::Assign(3, 7, SDR)};
}

// The editor's new job: both numbers 0, a centre spectrum on receiver SDR.
void NewJob(StructMonitorAssignRecord &stAssign, StructMonitorRecordCfg &stCfg, uint ulSdrNr = SDR)
{
  // The numbers stay 0 to ask the document for new ones. The records are taken out of whole file
  // items, so the remaining fields have the helpers' defaults and not stack contents.
  stAssign = FakeDevice::Assign(0, 0, ulSdrNr).stAssignRecord;
  stCfg = DeviceTest::CentreCfg(0, 100000000, 1000000, 0x31, 512).stRecordCfg;
  DeviceTest::SetText(stCfg.szName, sizeof stCfg.szName, "New job");
}

// Gives an empty array for a file that can't be opened as well as for an empty one, so compare the
// result with text that is not empty.
QByteArray ReadFile(const QString &clstrPath)
{
  QFile clFile(clstrPath);
  return clFile.open(QIODevice::ReadOnly) ? clFile.readAll() : QByteArray();
}

class DocJobs : public ::testing::Test
{
protected:
  void SetUp() override { m_pDoc = DocTest::NewDoc(); }

  // Refers into the current document. Several tests replace m_pDoc inside a loop, so call this
  // anew after that and don't keep the reference.
  StructDocData &Data() { return *m_pDoc->Data(); }

  // A scripted location, owned by the document from here on.
  CJobFake *AddFake(uint ulDeviceNr, const Items &clItems = Location())
  {
    // The returned pointer is good as long as the document it was added to. A loop that makes a
    // new document has to add its locations again and drop the old pointers.
    auto *pclFake = new CJobFake(m_pDoc.get(), ulDeviceNr);
    pclFake->m_clCfgItems = clItems;
    // The port follows from the device number, which gives locations in one document different
    // addresses: number 5 gets 4005 and number 6 gets 4006.
    pclFake->m_clstrAddress = QStringLiteral("TCP:127.0.0.1:%1").arg(4000 + ulDeviceNr);
    // The device list is changed under the document's mutex. The lock ends with the return, so
    // commands called afterwards don't find it held by the test.
    QMutexLocker clLock(&m_pDoc->m_clMutex);
    Data().clDeviceList.append(pclFake);
    return pclFake;
  }

  std::unique_ptr<COndavisDoc> m_pDoc;
};
} // namespace

// ---- numbers, time stamps and selection ---------------------------------------------

TEST_F(DocJobs, NewJobNumbersAndTimeStamps)
{
  // The expected numbers follow from the ones held. With configurations 1 and 7 the new one is 8.
  // With 0xFFFFFFFE, 1 and 2 held there is no going above the highest, so the lowest gap is taken:
  // 3 for the configuration, and 1 for the assignment, where just 0xFFFFFFFE and 2 are held.
  const struct
  {
    const char *pszName;
    QList<uint> clCfgNrs;    // record configurations the location holds
    QList<uint> clAssignNrs; // assignments it holds
    uint ulCfgNr;            // given
    uint ulAssignNr;         // given
    uint ulLinkedCfgNr;      // the assignment's RecordCfgNr as given
    uint ulExpectedCfg;
    uint ulExpectedAssign;
  } astCases[] = {
      {"both new: one above the highest", {1, 7}, {3}, 0, 0, 0, 8, 4},
      {"both new on an empty location", {}, {}, 0, 0, 0, 1, 1},
      {"configuration kept, assignment linked to it", {7}, {3}, 7, 0, 99, 7, 4},
      {"assignment kept, new configuration linked", {7}, {3}, 0, 3, 7, 8, 3},
      {"the highest number taken: the lowest free", {0xFFFFFFFEu, 1, 2}, {0xFFFFFFFEu, 2}, 0, 0, 0, 3, 1},
      {"temporary items do not count", {TEMP}, {TEMP}, 0, 0, 0, 1, 1},
  };
  // All cases share one document, and a growing device number gives each its own location. Earlier
  // locations stay listed, so the command must find its location by number.
  uint ulDeviceNr = 0;
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    // The header is needed although the case is about numbers: the command goes on to write the
    // configuration file, which is refused when the list doesn't begin with one.
    Items clItems{Header(), FakeDevice::Sdr(SDR)};
    for (const uint ulNr : stCase.clCfgNrs)
      clItems.append(FakeDevice::RecordCfg(ulNr, "Old"));
    // Held assignments link to the first held configuration, or to 0 when the case lists none.
    for (const uint ulNr : stCase.clAssignNrs)
      clItems.append(FakeDevice::Assign(ulNr, stCase.clCfgNrs.value(0), SDR));
    CJobFake *pclFake = AddFake(++ulDeviceNr, clItems);

    StructMonitorAssignRecord stAssign;
    StructMonitorRecordCfg stCfg;
    NewJob(stAssign, stCfg);
    stCfg.RecordCfgNr = stCase.ulCfgNr;
    // 1234 and 5678 are far below any current time in milliseconds, so a stamp that was kept can't
    // be mistaken for a fresh one. They differ from each other to show up a mix-up of the two
    // fields.
    stCfg.tCfgTime = 1234;
    stAssign.AssignRecordNr = stCase.ulAssignNr;
    stAssign.AddTime = 5678;
    stAssign.RecordCfgNr = stCase.ulLinkedCfgNr;
    // The clock is read on both sides of the call, and a new stamp has to lie between the two
    // readings. This avoids comparing with one exact time.
    const qint64 tBefore = QDateTime::currentMSecsSinceEpoch();
    EXPECT_EQ(m_pDoc->Raw_New_Job(ulDeviceNr, stAssign, stCfg, 0), QString());
    const qint64 tAfter = QDateTime::currentMSecsSinceEpoch();

    ASSERT_EQ(pclFake->m_iAdds, 1);
    EXPECT_EQ(pclFake->m_stCfg.RecordCfgNr, stCase.ulExpectedCfg);
    EXPECT_EQ(pclFake->m_stAssign.AssignRecordNr, stCase.ulExpectedAssign);
    // The link must follow the configuration's final number, whatever was given: 99 becomes 7
    // where configuration 7 is kept, and 7 becomes 8 where a new one is made.
    EXPECT_EQ(pclFake->m_stAssign.RecordCfgNr, stCase.ulExpectedCfg);
    // A number given stays with its own time; a new one takes the one instant.
    if (stCase.ulCfgNr != 0)
      EXPECT_EQ(pclFake->m_stCfg.tCfgTime, 1234);
    else
    {
      EXPECT_GE(pclFake->m_stCfg.tCfgTime, tBefore);
      EXPECT_LE(pclFake->m_stCfg.tCfgTime, tAfter);
    }
    if (stCase.ulAssignNr != 0)
      EXPECT_EQ(pclFake->m_stAssign.AddTime, 5678);
    else
    {
      EXPECT_GE(pclFake->m_stAssign.AddTime, tBefore);
      EXPECT_LE(pclFake->m_stAssign.AddTime, tAfter);
    }
    if (stCase.ulCfgNr == 0 && stCase.ulAssignNr == 0)
    {
      // Equality is asked for here because two separate clock readings could differ by a
      // millisecond and still pass the range checks above.
      EXPECT_EQ(pclFake->m_stCfg.tCfgTime, pclFake->m_stAssign.AddTime);
    }
    // A successful command sends one file, ends the temporary job once and leaves the backup
    // alone.
    EXPECT_EQ(pclFake->m_clUploads.size(), 1);
    EXPECT_EQ(pclFake->m_iEndTempJobs, 1);
    EXPECT_EQ(pclFake->m_iRestores, 0);
  }
}

TEST_F(DocJobs, ChangeJobKeepsTimesAndSelection)
{
  CJobFake *pclFake = AddFake(1);
  m_pDoc->m_ulSelectedDevice = 1;
  m_pDoc->m_ulSelectedSdr = SDR;
  m_pDoc->m_ulSelectedJob = 3;
  // Counts the signal that a new job sends. A change must not send it, as the count of 0 at the
  // end checks.
  QSignalSpy clHelp(m_pDoc.get(), &COndavisDoc::Signal_Help_MeasurementWidget);
  StructMonitorAssignRecord stAssign = FakeDevice::Assign(3, 7, SDR).stAssignRecord;
  StructMonitorRecordCfg stCfg = FakeDevice::RecordCfg(7, "Renamed").stRecordCfg;
  // Small marker times: a change has to pass both through, where a new job with number 0 would get
  // the current time.
  stAssign.AddTime = 111;
  stCfg.tCfgTime = 222;
  stAssign.RecordCfgNr = 0; // linked to its configuration again

  EXPECT_EQ(m_pDoc->Raw_Change_Job(1, stAssign, stCfg), QString());
  ASSERT_EQ(pclFake->m_iChanges, 1);
  EXPECT_EQ(pclFake->m_stAssign.AddTime, 111);
  EXPECT_EQ(pclFake->m_stCfg.tCfgTime, 222);
  EXPECT_EQ(pclFake->m_stAssign.RecordCfgNr, 7u);
  EXPECT_EQ(pclFake->m_clUploads.size(), 1);
  EXPECT_EQ(m_pDoc->m_ulSelectedJob, 3u);
  EXPECT_EQ(clHelp.count(), 0);
}

TEST_F(DocJobs, NewJobOnTheSelectedReceiverBecomesTheSelectedJob)
{
  // The location already holds job 3, so the new job gets number 4. An expected 4 means that the
  // selection moved to it, an expected 3 that it stayed where it was.
  const struct
  {
    const char *pszName;
    uint ulSelectedDevice;
    uint ulSelectedSdr;
    uint ulExpectedJob;
  } astCases[] = {
      {"selected location and receiver", 1, SDR, 4},
      {"another receiver", 1, OTHER_SDR, 3},
      {"another location", 2, SDR, 3},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    // A fresh document per case, because the previous case has already changed the selection and
    // used up the locations' counters.
    m_pDoc = DocTest::NewDoc();
    AddFake(1);
    AddFake(2);
    m_pDoc->m_ulSelectedDevice = stCase.ulSelectedDevice;
    m_pDoc->m_ulSelectedSdr = stCase.ulSelectedSdr;
    m_pDoc->m_ulSelectedJob = 3;
    QSignalSpy clHelp(m_pDoc.get(), &COndavisDoc::Signal_Help_MeasurementWidget);
    StructMonitorAssignRecord stAssign;
    StructMonitorRecordCfg stCfg;
    NewJob(stAssign, stCfg);
    EXPECT_EQ(m_pDoc->Raw_New_Job(1, stAssign, stCfg, 0), QString());
    EXPECT_EQ(m_pDoc->m_ulSelectedJob, stCase.ulExpectedJob);
    // The signal comes once in all three cases, so it doesn't depend on whether the selection
    // moved.
    EXPECT_EQ(clHelp.count(), 1);
  }
}

// ---- failures ---------------------------------------------------------------------

TEST_F(DocJobs, FailuresNameTheCauseAndUndoTheEdit)
{
  // New and Replace both go through Raw_New_Job. They differ in the last argument, 0 for no
  // replaced job and 3 for job 3.
  enum EnumCommand
  {
    New,
    Replace,
    Change,
    DeleteJob,
    DeleteSdr,
  };
  const struct
  {
    const char *pszName;
    EnumCommand eCommand;
    // Without a location there is no fake to script or to count on, so such cases check just the
    // text, the selection and the signal.
    bool bNoLocation;
    std::function<void(CJobFake &)> fnScript;
    QString clstrText;
    // A restore is expected once something has been changed. A plain add or change that the
    // location refuses leaves nothing to undo and expects 0, but a refused add that replaces job 3
    // expects 1, since that job was already taken out. Failures later on, in writing the file,
    // uploading or starting the requests, expect 1 as well.
    int iRestores;
    // Uploads offered, not uploads accepted: the refused one counts, and so does the one whose
    // requests could not be started.
    int iUploads;
  } astCases[] = {
      {"new job, no location", New, true, nullptr, QStringLiteral("Can not add Job, no device!"), 0, 0},
      {"change, no location", Change, true, nullptr, QStringLiteral("Can not change Job, no device!"), 0, 0},
      {"delete job, no location", DeleteJob, true, nullptr, QStringLiteral("Can not delete SDR!"), 0, 0},
      {"delete receiver, no location", DeleteSdr, true, nullptr, QStringLiteral("Can not delete SDR!"), 0, 0},
      {"add refused", New, false, [](CJobFake &f) { f.m_bAddResult = false; }, QStringLiteral("Failed to add Job!"), 0,
       0},
      {"replacing add refused: the replaced job comes back", Replace, false,
       [](CJobFake &f) { f.m_bAddResult = false; }, QStringLiteral("Failed to add Job!"), 1, 0},
      {"change refused", Change, false, [](CJobFake &f) { f.m_bChangeResult = false; },
       QStringLiteral("Failed to edit Job!"), 0, 0},
      {"found receiver not deleted", DeleteSdr, false, [](CJobFake &f) { f.m_bDeleteSdrResult = false; },
       QStringLiteral("Can not delete SDR!"), 0, 0},
      {"configuration not loaded", New, false, [](CJobFake &f) { f.m_clCfgItems.removeFirst(); },
       QStringLiteral("Load device data before generate new configuration!"), 1, 0},
      {"configuration not loaded, delete", DeleteJob, false, [](CJobFake &f) { f.m_clCfgItems.clear(); },
       QStringLiteral("Load device data before generate new configuration!"), 1, 0},
      {"upload refused", Change, false, [](CJobFake &f) { f.m_bUploadResult = false; },
       QStringLiteral("File data not accepted for sending!"), 1, 1},
      {"requests not started: the queued bytes stay", New, false, [](CJobFake &f) { f.m_bPollResult = false; },
       QStringLiteral("Error failed to send!"), 1, 1},
      {"requests not started, delete", DeleteSdr, false, [](CJobFake &f) { f.m_bPollResult = false; },
       QStringLiteral("Error failed to send!"), 1, 1},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    m_pDoc = DocTest::NewDoc();
    CJobFake *pclFake = stCase.bNoLocation ? nullptr : AddFake(1);
    // A case without a script holds an empty std::function, and calling that would throw, so it is
    // tested first.
    if (pclFake && stCase.fnScript)
      stCase.fnScript(*pclFake);
    // Location, receiver and job are selected so that a successful new job would move the
    // selection to job 4. That makes the unchanged 3 below a real check.
    m_pDoc->m_ulSelectedDevice = 1;
    m_pDoc->m_ulSelectedSdr = SDR;
    m_pDoc->m_ulSelectedJob = 3;
    QSignalSpy clHelp(m_pDoc.get(), &COndavisDoc::Signal_Help_MeasurementWidget);
    StructMonitorAssignRecord stAssign;
    StructMonitorRecordCfg stCfg;
    NewJob(stAssign, stCfg);
    QString clstrResult;
    switch (stCase.eCommand)
    {
    case New:
      // Number 0 stands for the first listed location, here the single one. With an empty list it
      // leads to the "no device" texts.
      clstrResult = m_pDoc->Raw_New_Job(0, stAssign, stCfg, 0);
      break;
    case Replace:
      clstrResult = m_pDoc->Raw_New_Job(0, stAssign, stCfg, 3);
      break;
    case Change:
      clstrResult = m_pDoc->Raw_Change_Job(0, FakeDevice::Assign(3, 7, SDR).stAssignRecord,
                                           FakeDevice::RecordCfg(7, "Renamed").stRecordCfg);
      break;
    case DeleteJob:
      clstrResult = m_pDoc->Raw_Delete_Job(0, 3);
      break;
    case DeleteSdr:
      // Location() has no receiver 4. The fake answers by its flag without looking, so the case
      // depends on the scripted result alone.
      clstrResult = m_pDoc->Raw_Delete_Sdr(0, OTHER_SDR);
      break;
    }
    EXPECT_EQ(clstrResult, stCase.clstrText);
    EXPECT_EQ(m_pDoc->m_ulSelectedJob, 3u);
    EXPECT_EQ(clHelp.count(), 0);
    if (!pclFake)
      continue;
    EXPECT_EQ(pclFake->m_iRestores, stCase.iRestores);
    EXPECT_EQ(pclFake->m_clUploads.size(), stCase.iUploads);
  }
}

TEST_F(DocJobs, DeviceNumberZeroIsTheFirstListedLocation)
{
  CJobFake *pclFirst = AddFake(5);
  CJobFake *pclSecond = AddFake(6);
  // The second location is the selected one, which tells "first listed" from "selected": the four
  // commands must still go to number 5.
  m_pDoc->m_ulSelectedDevice = 6;
  StructMonitorAssignRecord stAssign;
  StructMonitorRecordCfg stCfg;
  NewJob(stAssign, stCfg);

  EXPECT_EQ(m_pDoc->Raw_New_Job(0, stAssign, stCfg, 0), QString());
  EXPECT_EQ(m_pDoc->Raw_Change_Job(0, FakeDevice::Assign(3, 7, SDR).stAssignRecord,
                                   FakeDevice::RecordCfg(7, "Renamed").stRecordCfg),
            QString());
  EXPECT_EQ(m_pDoc->Raw_Delete_Job(0, 3), QString());
  EXPECT_EQ(m_pDoc->Raw_Delete_Sdr(0, OTHER_SDR), QString());
  EXPECT_EQ(pclFirst->m_iAdds, 1);
  EXPECT_EQ(pclFirst->m_iChanges, 1);
  EXPECT_EQ(pclFirst->m_clDeletedJobs, QList<uint>{3});
  EXPECT_EQ(pclFirst->m_clDeletedSdrs, QList<uint>{OTHER_SDR});
  EXPECT_EQ(pclFirst->m_clUploads.size(), 4);
  // Neither counter can be negative, so a sum of 0 means that both are 0.
  EXPECT_EQ(pclSecond->m_iAdds + pclSecond->m_iChanges, 0);
  EXPECT_TRUE(pclSecond->m_clUploads.isEmpty());

  // The upload itself takes the selected location for number 0.
  m_pDoc->m_ulSelectedDevice = 0;
  // With nothing selected, number 0 finds no location here, although two are listed. The fallback
  // to the first listed one belongs to the job commands and not to this call.
  EXPECT_EQ(m_pDoc->Raw_Send_Device_Cfg(0), QStringLiteral("Can not get device!"));
}

// ---- the device configuration file ------------------------------------------------

TEST_F(DocJobs, ConfigurationFileHoldsTheRunnableJobsOnly)
{
  StructMonitorFileFormat stHeader = Header();
  // Magic and program text are filled with values the written file must not repeat, while customer
  // and serial number have to come through. The header checks below can thus tell fields that are
  // copied from fields that are made new.
  stHeader.stHeader.FileMagic = 0x1234;
  stHeader.stHeader.DeviceCustomer = 77;
  DeviceTest::SetText(stHeader.stHeader.DeviceSer, sizeof stHeader.stHeader.DeviceSer, "BOX-9");
  DeviceTest::SetText(stHeader.stHeader.szProgram, sizeof stHeader.stHeader.szProgram, "OndavisRecord 1");
  StructMonitorFileFormat stFound = FakeDevice::Sdr(SDR);
  // Set so that the check below means something: presence is a state of the moment, and the
  // written receivers must have these flags cleared.
  stFound.stSdrInfo.ucPresenceFlags = SDRINFO_PRESENT_IDENTIFIED | SDRINFO_PRESENT_LISTED;
  StructMonitorFileFormat stTempCfg = FakeDevice::RecordCfg(TEMP, "Edit Job...");
  StructMonitorFileFormat stTempAssign = FakeDevice::Assign(TEMP, TEMP, SDR);
  // Deliberately not in the order of the file, so the expected list also proves the sorting. Job 5
  // lacks its configuration, configuration 8 has no job, and event assignment 12 hangs on the
  // temporary job; none of these may be written.
  const Items clItems{stHeader,
                      FakeDevice::RecordCfg(7, "Used"),
                      FakeDevice::RecordCfg(8, "Unused"),
                      stTempCfg,
                      DeviceTest::EventCfg(1),
                      stFound,
                      FakeDevice::Sdr(OTHER_SDR, "R5550-408", "Configured only"),
                      FakeDevice::Assign(3, 7, SDR),
                      FakeDevice::Assign(5, 99, SDR), // its configuration is missing
                      FakeDevice::Assign(6, 7, OTHER_SDR),
                      stTempAssign,
                      DeviceTest::JobEvent(11, 1, 3),
                      DeviceTest::JobEvent(12, 1, TEMP)};
  CJobFake *pclFake = AddFake(1, clItems);
  // Item 6 is receiver OTHER_SDR. Without presence flags it counts as configured but not found,
  // and both it and its job 6 must still be in the file. Adding an item before it in the list
  // above moves this index.
  pclFake->m_clCfgItems[6].stSdrInfo.ucPresenceFlags = 0;

  QTemporaryDir clDir;
  const QString clstrPath = clDir.filePath(QStringLiteral("1.zyncfg"));
  const qint64 tBefore = QDateTime::currentMSecsSinceEpoch();
  ASSERT_EQ(m_pDoc->Raw_Write_Device_Cfg(1, clstrPath), QString());
  const qint64 tAfter = QDateTime::currentMSecsSinceEpoch();

  StructMonitorHeader stRead;
  Items clRead;
  ASSERT_TRUE(JobTest::ReadConfigFile(clstrPath, stRead, clRead));
  // Receivers first, then configurations, jobs, event configurations and
  // event assignments; nothing temporary, nothing broken, nothing unused.
  const std::vector<std::pair<int, uint>> clExpected{
      {MonitorFileFormat_SdrInfo, SDR},    {MonitorFileFormat_SdrInfo, OTHER_SDR}, {MonitorFileFormat_RecordCfg, 7},
      {MonitorFileFormat_AssignRecord, 3}, {MonitorFileFormat_AssignRecord, 6},    {MonitorFileFormat_EventCfg, 1},
      {MonitorFileFormat_AssignEvent, 11}};
  // Compares kind and number of every item in order, so a missing, an extra or a misplaced item
  // fails in one check.
  EXPECT_EQ(DeviceTest::Keys(clRead), clExpected);
  for (const StructMonitorFileFormat &stItem : clRead)
  {
    if (stItem.eKind == MonitorFileFormat_SdrInfo)
    {
      EXPECT_EQ(stItem.stSdrInfo.ucPresenceFlags, 0) << stItem.stSdrInfo.SdrNr;
    }
  }
  // Writing the file has a side effect on the location: job 5 is removed there too. A command that
  // fails after this point therefore has something to restore even if its own edit was small.
  EXPECT_EQ(pclFake->m_clDeletedJobs, QList<uint>{5}) << "the broken job goes on the location too";

  // The header: the location's identity, this program and now.
  EXPECT_EQ(stRead.ulVersion, 1u);
  EXPECT_EQ(stRead.LocationNr, DeviceTest::LOCATION_NR);
  EXPECT_STREQ(stRead.LocationName, "Rooftop");
  EXPECT_EQ(stRead.DeviceNr, stHeader.stHeader.DeviceNr);
  EXPECT_STREQ(stRead.DeviceSer, "BOX-9");
  EXPECT_EQ(stRead.DeviceCustomer, 77u);
  // Qt gives the application name as the display name when no display name was set, so this holds
  // whether or not the test program sets one.
  EXPECT_EQ(QString::fromUtf8(stRead.szProgram), QStringLiteral("%1 %2").arg(QGuiApplication::applicationDisplayName(),
                                                                             QCoreApplication::applicationVersion()));
  EXPECT_GE(stRead.tCreateTime, tBefore);
  EXPECT_LE(stRead.tCreateTime, tAfter);
  // The upper half is the location number. The lower half is the creation time cut to 32 bits
  // first and then rounded down to a multiple of 86400, so a low part of 200000 gives 2 * 86400 =
  // 172800. The top bit is cleared last. The time counts milliseconds, so the lower half changes
  // every 86.4 seconds. Keep the order: rounding before the cut gives other values.
  const quint64 ullMagic =
      ((quint64(DeviceTest::LOCATION_NR) << 32) | (quint64(quint32(stRead.tCreateTime)) / 86400 * 86400)) &
      ~(quint64(1) << 63);
  EXPECT_EQ(stRead.FileMagic, ullMagic);
}

TEST_F(DocJobs, ProgramTextIsCutAtACharacterBoundary)
{
  // Name and version belong to the whole process. They are put back before the first assertion,
  // because a failed ASSERT leaves the function and later tests would run under the changed name.
  const QString clstrName = QCoreApplication::applicationName();
  const QString clstrVersion = QCoreApplication::applicationVersion();
  // One byte, then three-byte characters: the cut at 63 bytes falls inside one.
  QCoreApplication::setApplicationName(QLatin1Char('A') + QString(25, QChar(0x20AC)));
  QCoreApplication::setApplicationVersion(QStringLiteral("1.0"));
  AddFake(1);
  QTemporaryDir clDir;
  const QString clstrPath = clDir.filePath(QStringLiteral("1.zyncfg"));
  const QString clstrResult = m_pDoc->Raw_Write_Device_Cfg(1, clstrPath);
  QCoreApplication::setApplicationName(clstrName);
  QCoreApplication::setApplicationVersion(clstrVersion);
  ASSERT_EQ(clstrResult, QString());
  StructMonitorHeader stRead;
  Items clRead;
  ASSERT_TRUE(JobTest::ReadConfigFile(clstrPath, stRead, clRead));
  const QByteArray clProgram(stRead.szProgram);
  // 1 byte plus 20 characters of 3 bytes make 61. The next character would end at byte 64, past
  // the limit of 63, so it is left out whole instead of leaving two stray bytes.
  EXPECT_EQ(clProgram.size(), 61);
  EXPECT_EQ(QString::fromUtf8(clProgram), QLatin1Char('A') + QString(20, QChar(0x20AC)));
}

TEST_F(DocJobs, ConfigurationFileFailures)
{
  AddFake(1);
  AddFake(2, {});
  // This list does contain a header, but not as its first item, and that is treated as not loaded,
  // just like the empty list of location 2.
  AddFake(3, {FakeDevice::Sdr(SDR), Header()});
  QTemporaryDir clDir;
  const QString clstrPath = clDir.filePath(QStringLiteral("x.zyncfg"));
  EXPECT_EQ(m_pDoc->Raw_Write_Device_Cfg(9, clstrPath), QStringLiteral("Can not get device!"));
  EXPECT_EQ(m_pDoc->Raw_Write_Device_Cfg(2, clstrPath),
            QStringLiteral("Load device data before generate new configuration!"));
  EXPECT_EQ(m_pDoc->Raw_Write_Device_Cfg(3, clstrPath),
            QStringLiteral("Load device data before generate new configuration!"));
  // Both refusals come before the file is created, so a rejected call leaves no empty file behind.
  EXPECT_FALSE(QFile::exists(clstrPath));
  // Opening a file doesn't create missing folders, so this path fails at the open. Just the start
  // of the text is compared, since the rest may depend on the system.
  const QString clstrOpen = m_pDoc->Raw_Write_Device_Cfg(1, clDir.filePath(QStringLiteral("no/such/x.zyncfg")));
  EXPECT_TRUE(clstrOpen.startsWith(QStringLiteral("Can not open File"))) << qPrintable(clstrOpen);
}

TEST_F(DocJobs, UploadIsPreparedPrivatelyAndLeavesNoFile)
{
  CJobFake *pclFake = AddFake(1);
  // Has no header, so preparing its file fails. It serves the check that a failed preparation
  // cleans up as well.
  AddFake(2, {FakeDevice::Sdr(SDR)});
  const QString clstrFolder = OndavisPlatform::UserTempFolder();
  ASSERT_FALSE(clstrFolder.isEmpty());
  // A link planted where the file would go under a predictable name: writing
  // through it would overwrite what it points to.
  QTemporaryDir clOther;
  const QString clstrVictim = clOther.filePath(QStringLiteral("victim"));
  QFile clVictim(clstrVictim);
  ASSERT_TRUE(clVictim.open(QIODevice::WriteOnly));
  clVictim.write("keep me");
  clVictim.close();
  ASSERT_TRUE(QFile::link(clstrVictim, clstrFolder + QStringLiteral("/1.zyncfg")));
  // Taken after the link is planted, so the link itself is part of the expected listing. The
  // entries come sorted by name, which lets the two listings be compared directly.
  const QStringList clstrlBefore = QDir(clstrFolder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

  // The upload resolves number 0 to the selected location, so this must be set before the call.
  m_pDoc->m_ulSelectedDevice = 1;
  ASSERT_EQ(m_pDoc->Raw_Send_Device_Cfg(0), QString());
  ASSERT_EQ(pclFake->m_clUploads.size(), 1);
  StructMonitorHeader stRead;
  Items clRead;
  ASSERT_TRUE(JobTest::ReadConfigBytes(pclFake->m_clUploads.first(), stRead, clRead));
  // Job 3 in the uploaded bytes shows that the file was filled before it was read back, and is not
  // just a header.
  EXPECT_NE(Find(clRead, MonitorFileFormat_AssignRecord, 3), nullptr);
  EXPECT_EQ(pclFake->m_iEndTempJobs, 1);
  EXPECT_EQ(ReadFile(clstrVictim), QByteArray("keep me"));

  // Neither a sent nor a failed preparation leaves a file behind.
  EXPECT_EQ(m_pDoc->Raw_Send_Device_Cfg(2), QStringLiteral("Load device data before generate new configuration!"));
  EXPECT_EQ(QDir(clstrFolder).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), clstrlBefore);
  // Removes the link, not the file it points to. The temporary folder outlives this test, so the
  // link must not stay there.
  QFile::remove(clstrFolder + QStringLiteral("/1.zyncfg"));
}

TEST_F(DocJobs, AFileThatCannotBeCompletedIsNeitherWrittenAsDoneNorSent)
{
  // The records stay in the writer's buffer until the file is closed: a full
  // disk shows only there.
  Items clItems = Location();
  // Numbers 10 to 39 add 30 configurations and 30 jobs that use them. With the 4 items of
  // Location() that makes 64, and all of them belong in the file.
  for (uint ulNr = 10; ulNr < 40; ++ulNr)
  {
    clItems.append(FakeDevice::RecordCfg(ulNr, "Band"));
    clItems.append(FakeDevice::Assign(ulNr, ulNr, SDR));
  }
  CJobFake *pclFake = AddFake(1, clItems);
  QTemporaryDir clDir;
  const QString clstrPath = clDir.filePath(QStringLiteral("1.zyncfg"));

  // Room for the file's start only; the process is told, not killed.
  struct rlimit stBefore
  {
  };
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &stBefore), 0);
  struct rlimit stSmall = stBefore;
  // Only the soft limit is lowered. The hard limit stays as it was, which is what allows an
  // unprivileged process to raise the soft one again afterwards.
  stSmall.rlim_cur = 2048;
  // Writing past the limit raises SIGXFSZ, which ends the process by default. When it is ignored,
  // the write fails with an error instead, and that is what the document has to notice.
  const auto pfnBefore = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &stSmall), 0);
  const QString clstrWrite = m_pDoc->Raw_Write_Device_Cfg(1, clstrPath);
  m_pDoc->m_ulSelectedDevice = 1;
  // The upload goes through a file of its own, so the same limit strikes there. Both calls run
  // before anything is checked, because the limit holds for the whole process, including a log
  // file the test output may go to.
  const QString clstrSend = m_pDoc->Raw_Send_Device_Cfg(1);
  setrlimit(RLIMIT_FSIZE, &stBefore);
  std::signal(SIGXFSZ, pfnBefore);

  EXPECT_FALSE(clstrWrite.isEmpty());
  EXPECT_FALSE(clstrSend.isEmpty());
  // A file cut short must not be offered to the location, not even its intact beginning.
  EXPECT_TRUE(pclFake->m_clUploads.isEmpty());
  // With room the same file is written whole.
  ASSERT_EQ(m_pDoc->Raw_Write_Device_Cfg(1, clstrPath), QString());
  StructMonitorHeader stRead;
  Items clRead;
  ASSERT_TRUE(JobTest::ReadConfigFile(clstrPath, stRead, clRead));
  // One less than the 64 items, because the header is returned separately: 63.
  EXPECT_EQ(clRead.size(), clItems.size() - 1);
}

// ---- the temporary job ------------------------------------------------------------

TEST_F(DocJobs, TemporaryJobRecordsAndRefusals)
{
  // The same receiver number serves two cases: listed without presence flags it is "not present",
  // and absent from the list it is "Unknown SDR".
  StructMonitorFileFormat stAbsent = FakeDevice::Sdr(OTHER_SDR);
  stAbsent.stSdrInfo.ucPresenceFlags = 0;
  const struct
  {
    const char *pszName;
    // An empty list and a list without a header are told apart here: the first gives "No data!",
    // the second the numbering error.
    Items clItems;
    uint ulDevice;
    quint8 ucType;
    uint ulSdrNr;
    // Also separates the refusals below: true together with an error text means that the document
    // refused by itself, false that the location was asked and declined.
    bool bStartResult;
    QString clstrText;
  } astCases[] = {
      {"no location", Location(), 9, RecordCfgType_SpectrumCentre, SDR, true, QStringLiteral("Device not found!")},
      {"nothing loaded", {}, 1, RecordCfgType_SpectrumCentre, SDR, true, QStringLiteral("No data!")},
      {"a range spectrum", Location(), 1, RecordCfgType_Spectrum, SDR, true,
       QStringLiteral("Not supported record type")},
      {"receiver not found", Location() << stAbsent, 1, RecordCfgType_SpectrumCentre, OTHER_SDR, true,
       QStringLiteral("SDR is not present")},
      {"no header",
       {FakeDevice::Sdr(SDR)},
       1,
       RecordCfgType_SpectrumCentre,
       SDR,
       true,
       QStringLiteral("Location numbering error!")},
      {"unknown receiver", Location(), 1, RecordCfgType_SpectrumCentre, OTHER_SDR, true, QStringLiteral("Unknown SDR")},
      {"not started", Location(), 1, RecordCfgType_SpectrumCentre, SDR, false,
       QStringLiteral("Can not start tempoary Job")},
      {"started", Location(), 1, RecordCfgType_SpectrumCentre, SDR, true, QString()},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    m_pDoc = DocTest::NewDoc();
    CJobFake *pclFake = AddFake(1, stCase.clItems);
    pclFake->m_bTempResult = stCase.bStartResult;
    m_pDoc->m_ulEditedDevice = 2; // a temporary job elsewhere stays until one starts here
    QSignalSpy clSet(m_pDoc.get(), &COndavisDoc::Signal_SetEditJob);

    StructMonitorAssignRecord stAssign;
    StructMonitorRecordCfg stCfg;
    NewJob(stAssign, stCfg, stCase.ulSdrNr);
    stCfg.RecordCfgType = stCase.ucType;
    stCfg.RecordCfgNr = 7;
    // The values differ from each other so that swapped fields show. Period and priority are set
    // to values that the temporary job must not take over.
    stAssign.SdrGain = 12;
    stAssign.sAttenuator = 10;
    stAssign.sLevelOffset = -250;
    stAssign.SdrReceiver = 1;
    stAssign.SdrStream = 2;
    stAssign.tPeriod = 60000;
    stAssign.ucPriority = 4;
    stAssign.ullVisibleStatus = 5;
    const qint64 tBefore = QDateTime::currentMSecsSinceEpoch();
    EXPECT_EQ(m_pDoc->Raw_Edit_Job(stCase.ulDevice, stAssign, stCfg, 3), stCase.clstrText);

    // The old entry, location 2, is given up before the start is tried. After a failed start no
    // location is noted as having a temporary job, hence 0.
    if (stCase.clstrText == QStringLiteral("Can not start tempoary Job"))
    {
      EXPECT_EQ(m_pDoc->m_ulEditedDevice, 0u);
    }
    if (!stCase.clstrText.isEmpty())
    {
      EXPECT_EQ(clSet.count(), 0);
      // Refused before any start: nothing reached the location, and the temporary job noted for
      // location 2 stays noted.
      if (stCase.bStartResult)
      {
        EXPECT_TRUE(pclFake->m_clTempCfgs.isEmpty());
        EXPECT_EQ(m_pDoc->m_ulEditedDevice, 2u);
      }
      continue;
    }
    ASSERT_EQ(pclFake->m_clTempCfgs.size(), 1);
    const StructMonitorRecordCfg &stTempCfg = pclFake->m_clTempCfgs.first();
    const StructMonitorAssignRecord &stTemp = pclFake->m_clTempAssigns.first();
    EXPECT_EQ(stTempCfg.ulVersion, 1u);
    EXPECT_EQ(stTempCfg.RecordCfgNr, TEMP);
    EXPECT_STREQ(stTempCfg.szName, "Edit Job...");
    EXPECT_GE(stTempCfg.tCfgTime, tBefore);
    EXPECT_EQ(stTempCfg.RecordCfgType, RecordCfgType_SpectrumCentre);
    // The whole centre block is compared at once, so a field added to it later is covered without
    // a change here.
    EXPECT_EQ(std::memcmp(&stTempCfg.stCentre, &stCfg.stCentre, sizeof stCfg.stCentre), 0);
    EXPECT_EQ(stTemp.ulVersion, 1u);
    EXPECT_EQ(stTemp.AssignRecordNr, TEMP);
    EXPECT_EQ(stTemp.RecordCfgNr, TEMP);
    // Both records take the same instant, as with a new permanent job.
    EXPECT_EQ(stTemp.AddTime, stTempCfg.tCfgTime);
    EXPECT_EQ(stTemp.LocationNr, DeviceTest::LOCATION_NR);
    EXPECT_EQ(stTemp.SdrNr, SDR);
    EXPECT_EQ(stTemp.SdrReceiver, 1);
    EXPECT_EQ(stTemp.SdrStream, 2);
    EXPECT_EQ(stTemp.SdrGain, 12);
    EXPECT_EQ(stTemp.sAttenuator, 10);
    EXPECT_EQ(stTemp.sLevelOffset, -250);
    EXPECT_EQ(stTemp.ullVisibleStatus, 5u);
    // The editor's schedule is replaced: the job loops without a period at priority 0xFF, although
    // 60000 and 4 were given.
    EXPECT_EQ(stTemp.ucRunType, AssignRunType_Loop);
    EXPECT_EQ(stTemp.ucPriority, 0xFF);
    EXPECT_EQ(stTemp.tPeriod, 0);
    EXPECT_EQ(m_pDoc->m_ulEditedDevice, 1u);
    // The last argument of Raw_Edit_Job, 3 in this test, is kept with the document.
    EXPECT_EQ(Data().ulTempJobOptions, 3u);
    ASSERT_EQ(clSet.count(), 1);
    // The signal carries location, receiver and job in this order, and the job is the temporary
    // number, not the 7 that was passed in.
    EXPECT_EQ(clSet.first(), (QList<QVariant>{1u, SDR, TEMP}));
  }
}

TEST_F(DocJobs, TemporaryJobRestartsOnlyWhenWhatItMeasuresChanges)
{
  const struct
  {
    const char *pszName;
    std::function<void(StructMonitorAssignRecord &, StructMonitorRecordCfg &)> fnChange;
    bool bRestart;
    const char *pszRunningName = nullptr; // the name the recorder runs it under; null: as sent
  } astCases[] = {
      {"the same settings", nullptr, false},
      // Started before a language change: sent again under this language's name.
      {"running under another language's name", nullptr, true, "Job bearbeiten..."},
      {"only the name",
       [](StructMonitorAssignRecord &, StructMonitorRecordCfg &c)
       { DeviceTest::SetText(c.szName, sizeof c.szName, "Other"); },
       false},
      {"only the schedule",
       [](StructMonitorAssignRecord &a, StructMonitorRecordCfg &)
       {
         a.ucRunType = AssignRunType_Periodic;
         a.tPeriod = 5000;
       },
       false},
      {"the gain", [](StructMonitorAssignRecord &a, StructMonitorRecordCfg &) { a.SdrGain = 20; }, true},
      {"the attenuator", [](StructMonitorAssignRecord &a, StructMonitorRecordCfg &) { a.sAttenuator = 0; }, true},
      {"the insertion loss", [](StructMonitorAssignRecord &a, StructMonitorRecordCfg &) { a.sLevelOffset = 100; },
       true},
      {"the stream", [](StructMonitorAssignRecord &a, StructMonitorRecordCfg &) { a.SdrStream = 1; }, true},
      {"the centre", [](StructMonitorAssignRecord &, StructMonitorRecordCfg &c) { c.stCentre.llFreqCentre += 1; },
       true},
      {"the points", [](StructMonitorAssignRecord &, StructMonitorRecordCfg &c) { c.stCentre.usPoints = 1024; }, true},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    m_pDoc = DocTest::NewDoc();
    CJobFake *pclFake = AddFake(1);
    StructMonitorAssignRecord stAssign;
    StructMonitorRecordCfg stCfg;
    NewJob(stAssign, stCfg);
    ASSERT_EQ(m_pDoc->Raw_Edit_Job(1, stAssign, stCfg, 0), QString());
    ASSERT_EQ(pclFake->m_clTempCfgs.size(), 1);
    // The recorder's answer: the pair joins the configuration with its own
    // run type, priority and time.
    StructMonitorFileFormat stRunningCfg = DeviceItems::Raw_Make_Item(MonitorFileFormat_RecordCfg);
    stRunningCfg.stRecordCfg = pclFake->m_clTempCfgs.first();
    // The time differs from the one sent. So does the visible status below; neither may count as a
    // change, or every edit would restart the job.
    stRunningCfg.stRecordCfg.tCfgTime += 5;
    if (stCase.pszRunningName)
      DeviceTest::SetText(stRunningCfg.stRecordCfg.szName, sizeof stRunningCfg.stRecordCfg.szName,
                          stCase.pszRunningName);
    StructMonitorFileFormat stRunning = DeviceItems::Raw_Make_Item(MonitorFileFormat_AssignRecord);
    stRunning.stAssignRecord = pclFake->m_clTempAssigns.first();
    stRunning.stAssignRecord.ucPriority = 255;
    stRunning.stAssignRecord.ullVisibleStatus = 9;
    // Index 2 puts the temporary configuration right after configuration 7, and the assignment
    // goes to the end, so the list keeps its grouping of configurations, receiver and job.
    pclFake->m_clCfgItems.insert(2, stRunningCfg);
    pclFake->m_clCfgItems.append(stRunning);

    QSignalSpy clSet(m_pDoc.get(), &COndavisDoc::Signal_SetEditJob);
    // Changes the editor's records, not the running ones. The second call then has to find the
    // difference by comparing the two.
    if (stCase.fnChange)
      stCase.fnChange(stAssign, stCfg);
    EXPECT_EQ(m_pDoc->Raw_Edit_Job(1, stAssign, stCfg, 1), QString());
    // The first start is always in the list, so 1 means that the running job was left alone and 2
    // that it was sent again.
    EXPECT_EQ(pclFake->m_clTempCfgs.size(), stCase.bRestart ? 2 : 1);
    EXPECT_STREQ(pclFake->m_clTempCfgs.last().szName, "Edit Job...");
    // The spy was made after the first start and sees the second call alone. The signal is
    // expected with and without a restart.
    EXPECT_EQ(clSet.count(), 1);
    // The first call passed 0 and the second 1, so the options are taken over even when the job
    // keeps running.
    EXPECT_EQ(Data().ulTempJobOptions, 1u);
  }
}

TEST_F(DocJobs, PendingShiftMovesTheTemporaryJob)
{
  const struct
  {
    const char *pszName;
    quint8 ucType;
    qint64 llShift;
    // The running centre plus the shift: 100000000 + 25000 = 100025000, and 100000000 - 1000000 =
    // 99000000.
    qint64 llExpectedCentre; // of the restarted job; 0: not restarted
    QString clstrMessage;
  } astCases[] = {
      {"centre spectrum", RecordCfgType_SpectrumCentre, 25000, 100025000, QString()},
      {"downwards", RecordCfgType_SpectrumCentre, -1000000, 99000000, QString()},
      {"no shift pending", RecordCfgType_SpectrumCentre, 0, 0, QString()},
      {"a range spectrum is refused", RecordCfgType_Spectrum, 25000, 0, QStringLiteral("Not supported record type")},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    m_pDoc = DocTest::NewDoc();
    StructMonitorFileFormat stCfg = DeviceTest::CentreCfg(TEMP, 100000000, 1000000, 0x31, 512);
    stCfg.stRecordCfg.RecordCfgType = stCase.ucType;
    // The range case gets valid limits, so its refusal comes from the type and not from an empty
    // range.
    if (stCase.ucType == RecordCfgType_Spectrum)
    {
      stCfg.stRecordCfg.stRange.llFreqStart = 99000000;
      stCfg.stRecordCfg.stRange.llFreqStop = 101000000;
    }
    Items clItems = Location();
    clItems.insert(2, stCfg);
    clItems.append(FakeDevice::Assign(TEMP, TEMP, SDR));
    CJobFake *pclFake = AddFake(1, clItems);
    // Names the location whose temporary job is to be moved. It is set by hand because no
    // Raw_Edit_Job ran in this test.
    m_pDoc->m_ulEditedDevice = 1;
    Data().ulTempJobOptions = 3;
    Data().llTempJobShift = stCase.llShift;
    QSignalSpy clStatus(m_pDoc.get(), qOverload<QString, int>(&COndavisDoc::Signal_StatusBar_showMessage));

    // Called directly in place of the timer. It takes the pending shift from the document's data
    // and has no arguments.
    m_pDoc->Slot_TempJob_Shift();
    // The shift is used up in all cases, the refused one included; left in place, it would be
    // applied again by the next call.
    EXPECT_EQ(Data().llTempJobShift, 0);
    if (stCase.llExpectedCentre == 0)
      EXPECT_TRUE(pclFake->m_clTempCfgs.isEmpty());
    else
    {
      ASSERT_EQ(pclFake->m_clTempCfgs.size(), 1);
      EXPECT_EQ(pclFake->m_clTempCfgs.first().stCentre.llFreqCentre, stCase.llExpectedCentre);
      EXPECT_EQ(pclFake->m_clTempCfgs.first().stCentre.ullSpan, 1000000u);
      // Options 3 are binary 11, and what is left after the restart is 1.
      EXPECT_EQ(Data().ulTempJobOptions, 1u) << "only bit 0 goes on";
    }
    if (stCase.clstrMessage.isEmpty())
      EXPECT_EQ(clStatus.count(), 0);
    else
    {
      ASSERT_EQ(clStatus.count(), 1);
      EXPECT_EQ(clStatus.first(), (QList<QVariant>{stCase.clstrMessage, 0}));
    }
  }
  // The timer that would run it is never started by the document.
  EXPECT_FALSE(Data().clTimerTempJobShift.isActive());
}

// ---- backups on the live data source ------------------------------------------------

namespace
{
// The live data source with a refusal of its upload on demand.
class CRefusingInstance : public DeviceTest::CTestInstance
{
public:
  using CTestInstance::CTestInstance;
  bool m_bRefuseUpload = false;
  bool Queue_Upload(uchar ucType, const QByteArray &clData) override
  {
    // The refusal comes first, so the live queue isn't touched at all. That is why no send request
    // may be flagged after a refused upload.
    return !m_bRefuseUpload && CTestInstance::Queue_Upload(ucType, clData);
  }
};

// Items of two jobs on found receiver 3, one of them (6) broken: its
// configuration is missing.
Items PeerState()
{
  using namespace DeviceTest;
  // Configuration 18 is used by no job but still counts when a new number is chosen, which makes
  // the next one 19. In the same way broken job 6 makes the next job 7.
  return {DeviceTest::Header(), RangeCfg(17), RangeCfg(18), Sdr(3), Job(5, 17, 3), Job(6, 99, 3)};
}

class DocJobsLive : public DocJobs
{
protected:
  void SetUp() override
  {
    // The order is fixed: the document must exist to take the instance, and the peer must be open
    // before its address is handed out. The configuration is sent once the instance has reached
    // the state that waits for it, and the tests start after it is connected.
    DocJobs::SetUp();
    m_clPeer.Open();
    m_pclInstance = new CRefusingInstance(m_clPeer.Address());
    {
      // The block ends the lock before the waits below, so the document's mutex isn't held while
      // the connection is being made.
      QMutexLocker clLock(&m_pDoc->m_clMutex);
      Data().clDeviceList.append(m_pclInstance);
    }
    ASSERT_TRUE(m_pclInstance->Set_PermanentConnection(true));
    ASSERT_TRUE(m_clPeer.WaitConnections(1));
    ASSERT_TRUE(m_pclInstance->WaitState(QVirtualDeviceInstance::State_getCfg));
    m_clPeer.SendState(PeerState());
    ASSERT_TRUE(m_pclInstance->WaitState(QVirtualDeviceInstance::State_connected));
  }

  // Without this the order would be the other way round: m_clPeer belongs to the derived fixture
  // and is destroyed before the base's m_pDoc.
  void TearDown() override { m_pDoc.reset(); } // the instance goes before its peer

  // Fills a list of the test's own, which serves as a snapshot to compare before and after a
  // command.
  Items CfgItems()
  {
    Items clItems;
    m_pclInstance->Get_CfgItems(clItems);
    return clItems;
  }

  DeviceTest::CScriptedPeer m_clPeer;
  CRefusingInstance *m_pclInstance = nullptr; // owned by the document
};
} // namespace

TEST_F(DocJobsLive, FailedSendLeavesTheLocationAsItWas)
{
  // A constant expression, which is why the lambdas in the table can use it without a capture.
  // With a value known at run time they would not compile.
  const uint ulDevice = DeviceTest::CTestInstance::DEVICE_NR;
  // The one reference for all four cases. They run one after the other on the same instance, so a
  // case that leaves something behind also makes the following ones fail.
  const Items clBefore = CfgItems();
  ASSERT_EQ(clBefore.size(), PeerState().size());
  const struct
  {
    const char *pszName;
    std::function<QString(COndavisDoc &)> fnCommand;
    QString clstrText;
  } astCases[] = {
      {"a job replaced by one the location refuses",
       [](COndavisDoc &clDoc)
       {
         StructMonitorAssignRecord stAssign;
         StructMonitorRecordCfg stCfg;
         NewJob(stAssign, stCfg, OTHER_SDR);
         return clDoc.Raw_New_Job(ulDevice, stAssign, stCfg, 5);
       },
       QStringLiteral("Failed to add Job!")},
      {"a job replaced, then the upload refused",
       [](COndavisDoc &clDoc)
       {
         StructMonitorAssignRecord stAssign;
         StructMonitorRecordCfg stCfg;
         NewJob(stAssign, stCfg, 3);
         return clDoc.Raw_New_Job(ulDevice, stAssign, stCfg, 5);
       },
       QStringLiteral("File data not accepted for sending!")},
      {"a changed job whose upload is refused after the broken job went",
       [](COndavisDoc &clDoc)
       {
         StructMonitorFileFormat stCfg = DeviceTest::RangeCfg(17);
         DeviceTest::SetText(stCfg.stRecordCfg.szName, sizeof stCfg.stRecordCfg.szName, "Renamed");
         return clDoc.Raw_Change_Job(ulDevice, DeviceTest::Job(5, 17, 3).stAssignRecord, stCfg.stRecordCfg);
       },
       QStringLiteral("File data not accepted for sending!")},
      {"a deleted job whose upload is refused", [](COndavisDoc &clDoc) { return clDoc.Raw_Delete_Job(ulDevice, 5); },
       QStringLiteral("File data not accepted for sending!")},
  };
  // Set for the whole loop. The first case doesn't get that far: its job names receiver 4, which
  // the location lacks, so the add itself fails after job 5 was taken out.
  m_pclInstance->m_bRefuseUpload = true;
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszName);
    EXPECT_EQ(stCase.fnCommand(*m_pDoc), stCase.clstrText);
    const Items clAfter = CfgItems();
    // Kinds and numbers first, since a difference there is easier to read than differing bytes.
    // The size check after it guards the indexing in the loop.
    EXPECT_EQ(DeviceTest::Keys(clAfter), DeviceTest::Keys(clBefore));
    ASSERT_EQ(clAfter.size(), clBefore.size());
    // Compares whole items byte by byte, so a restored item must also have its old name, times and
    // unused bytes. In the third case this shows that configuration 17 lost the name "Renamed" and
    // that broken job 6 is back.
    for (qsizetype i = 0; i < clAfter.size(); ++i)
      EXPECT_EQ(std::memcmp(&clAfter[i], &clBefore[i], sizeof clAfter[i]), 0) << i;
    // A leftover request would make the instance send a file that the command has already reported
    // as failed.
    EXPECT_FALSE(m_pclInstance->Get_RequestFlags() & QVirtualDeviceInstance::Request_SendRecordCfg);
  }

  // Sent: the scripted recorder gets the file, the broken job is gone from
  // it and from the location, and the recorder is asked for its new state.
  m_pclInstance->m_bRefuseUpload = false;
  StructMonitorAssignRecord stAssign;
  StructMonitorRecordCfg stCfg;
  NewJob(stAssign, stCfg, 3);
  ASSERT_EQ(m_pDoc->Raw_New_Job(ulDevice, stAssign, stCfg, 5), QString());
  QByteArray clFile;
  // The peer gets the file over a connection some time after the command returns, so the test
  // polls until the content is there.
  ASSERT_TRUE(DeviceTest::WaitFor(
      [&]()
      {
        clFile = m_clPeer.ReceivedFile(MonitorFileType_DeviceConfig);
        return !clFile.isEmpty();
      }));
  StructMonitorHeader stHeader;
  Items clSent;
  ASSERT_TRUE(JobTest::ReadConfigBytes(clFile, stHeader, clSent));
  // The new pair is numbered 19 and 7, one above 18 and 6. Configuration 17 lost its last working
  // job when job 5 was replaced, and 18 had none, so neither is in the file.
  const std::vector<std::pair<int, uint>> clExpected{
      {MonitorFileFormat_SdrInfo, 3}, {MonitorFileFormat_RecordCfg, 19}, {MonitorFileFormat_AssignRecord, 7}};
  EXPECT_EQ(DeviceTest::Keys(clSent), clExpected);
  const Items clNow = CfgItems();
  EXPECT_EQ(Find(clNow, MonitorFileFormat_AssignRecord, 5), nullptr);
  EXPECT_EQ(Find(clNow, MonitorFileFormat_AssignRecord, 6), nullptr);
  EXPECT_NE(Find(clNow, MonitorFileFormat_AssignRecord, 7), nullptr);
}
} // namespace test_doc_jobs_cpp
