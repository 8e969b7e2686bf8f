// How the document follows the device tree against scripted locations: a
// change of location brings that location's saved events, the numbers of a
// selection that count as a change, and the job a saved edit added is
// selected once the recorder's next state lists it.
#include "DocTestSupport.h"
#include "FakeDeviceInstance.h"
#include "QtAbstractModel/QModelDevices.h"

#include <QSignalSpy>
#include <QStandardItemModel>

// This file's own names: test programs compile several test files as one unit.
namespace test_doc_select_cpp
{

namespace
{
constexpr uint SDR = 3;
constexpr uint ALL_ONES = 0xFFFFFFFFu;

// A location with one job on receiver SDR and one saved event bound to it.
QList<StructMonitorFileFormat> LocationWithEvent(uint ulLocationNr, uint ulJob, uint ulEventNr)
{
  QList<StructMonitorFileFormat> clItems = {DeviceTest::Header(ulLocationNr), FakeDevice::Sdr(SDR),
                                            FakeDevice::RecordCfg(ulJob, "Band"),
                                            FakeDevice::Assign(ulJob, ulJob, SDR)};
  StructMonitorFileFormat stCfg = DeviceTest::EventCfg(ulEventNr);
  clItems.append(stCfg);
  StructMonitorFileFormat stAssign = DeviceTest::JobEvent(ulEventNr + 1000, ulEventNr, ulJob);
  stAssign.stAssignEvent.LocationNr = ulLocationNr;
  clItems.append(stAssign);
  return clItems;
}

class DocSelect : public ::testing::Test
{
protected:
  void SetUp() override
  {
    m_pDoc = DocTest::NewDoc();
    m_pDoc->Data()->lActiveView = 1;
    m_pclFirst = AddFake(1, LocationWithEvent(7, 101, 11));
    m_pclSecond = AddFake(2, LocationWithEvent(8, 201, 21));
  }

  CFakeDeviceInstance *AddFake(uint ulDeviceNr, const QList<StructMonitorFileFormat> &clItems)
  {
    auto *pclFake = new CFakeDeviceInstance(m_pDoc.get(), ulDeviceNr);
    pclFake->m_clCfgItems = clItems;
    pclFake->m_clstrAddress = QStringLiteral("TCP:127.0.0.1:%1").arg(4000 + ulDeviceNr);
    {
      QMutexLocker clLock(&m_pDoc->m_clMutex);
      m_pDoc->Data()->clDeviceList.append(pclFake);
    }
    QMutexLocker clLock(&m_pDoc->ModelDevices()->Mutex());
    m_pDoc->ModelDevices()->Raw_UpdateDevice(pclFake, false);
    return pclFake;
  }

  // Selects a device-tree row carrying these numbers.
  void Select(uint ulDevice, uint ulSdr, uint ulJob)
  {
    DocTest::SelectDeviceRow(*m_pDoc, m_clTree, ulDevice, ulSdr, ulJob);
  }

  QList<uint> EventNumbers() const
  {
    QList<uint> clNumbers;
    for (const StructEventList &stEntry : std::as_const(m_pDoc->Data()->clEventList))
      clNumbers.append(stEntry.stEventCfg.EventCfgNr);
    return clNumbers;
  }

  std::unique_ptr<COndavisDoc> m_pDoc;
  CFakeDeviceInstance *m_pclFirst = nullptr;
  CFakeDeviceInstance *m_pclSecond = nullptr;
  QStandardItemModel m_clTree;
};

TEST_F(DocSelect, AnotherLocationBringsItsOwnSavedEvents)
{
  Select(1, SDR, 101);
  EXPECT_EQ(EventNumbers(), QList<uint>{11});
  Select(2, SDR, 201);
  EXPECT_EQ(EventNumbers(), QList<uint>{21});
  // Another job of the same location keeps the list as it is.
  m_pDoc->Data()->clEventList.clear();
  Select(2, SDR, 202);
  EXPECT_TRUE(EventNumbers().isEmpty());
}

TEST_F(DocSelect, TheDatabasePageKeepsItsStoredLocationsEvents)
{
  m_pDoc->Data()->lActiveView = 0;
  StructEventList stStored;
  stStored.stEventCfg.EventCfgNr = 99;
  m_pDoc->Data()->clEventList = {stStored};
  Select(1, SDR, 101);
  EXPECT_EQ(m_pDoc->m_ulSelectedDevice, 1u);
  EXPECT_EQ(EventNumbers(), QList<uint>{99});
  // Back on the live page the selected location's events are loaded.
  m_pDoc->Slot_ToolBox_Changed(0);
  EXPECT_EQ(EventNumbers(), QList<uint>{11});
}

// Which numbers count as a change: a job of all ones keeps the job before it,
// and the same numbers again change nothing.
TEST_F(DocSelect, AllOnesKeepsTheJobAndTheSameRowChangesNothing)
{
  struct StructRow
  {
    uint ulDevice, ulSdr, ulJob;
    bool bChange;
    uint ulSelectedJob;
  };
  const StructRow astRows[] = {
      {1, SDR, 101, true, 101},           {1, SDR, 101, false, 101}, {1, SDR + 1, ALL_ONES, true, 101},
      {1, SDR + 1, ALL_ONES, false, 101}, {1, SDR, 0, true, 0},      {2, SDR, 201, true, 201},
  };
  QSignalSpy clOptions(m_pDoc.get(), &COndavisDoc::Signal_OptionChanged);
  for (const StructRow &stRow : astRows)
  {
    SCOPED_TRACE(testing::Message() << stRow.ulDevice << "/" << stRow.ulSdr << "/" << stRow.ulJob);
    clOptions.clear();
    Select(stRow.ulDevice, stRow.ulSdr, stRow.ulJob);
    EXPECT_EQ(clOptions.count(), stRow.bChange ? 1 : 0);
    EXPECT_EQ(m_pDoc->m_ulSelectedDevice, stRow.ulDevice);
    EXPECT_EQ(m_pDoc->m_ulSelectedSdr, stRow.ulSdr);
    EXPECT_EQ(m_pDoc->m_ulSelectedJob, stRow.ulSelectedJob);
  }
}

// A saved edit leaves its new job as the selection to restore. It is applied
// only when the location's rows show the recorder's state after the upload,
// once, and not at all when the recorder did not take the job.
TEST_F(DocSelect, SavedJobIsSelectedWhenTheRecordersNextStateListsIt)
{
  StructDocData &d = *m_pDoc->Data();
  Select(1, SDR, 101);
  m_pDoc->m_ulSelectedJob = 102; // as the save of a new job leaves it
  m_pDoc->Slot_EditJob_End(true);
  ASSERT_TRUE(d.bRestoreSelection);
  QSignalSpy clSelect(m_pDoc.get(), &COndavisDoc::Signal_SetSelection);
  const QString clstrAddress = m_pclFirst->Get_IpAddress();
  const QList<uint> clApplied = {1u, SDR, 102u};
  const auto fnApplied = [&]()
  {
    return clSelect.count() == 1 && QList<uint>{clSelect.first().at(0).toUInt(), clSelect.first().at(1).toUInt(),
                                                clSelect.first().at(2).toUInt()} == clApplied;
  };

  struct StructStep
  {
    const char *pszWhat;
    QVirtualDeviceInstance::EnumDeviceState eState;
    quint16 usFlags;
    bool bItems;
    bool bApplied;
  };
  const quint16 usKeep = QVirtualDeviceInstance::Request_KeepConnection;
  const StructStep astSteps[] = {
      {"uploading", QVirtualDeviceInstance::State_sendRecordCfg, usKeep, true, false},
      {"sent, state asked", QVirtualDeviceInstance::State_connected,
       quint16(usKeep | QVirtualDeviceInstance::Request_GetCfg), true, false},
      {"reading the state", QVirtualDeviceInstance::State_getCfg, usKeep, false, false},
      {"state read", QVirtualDeviceInstance::State_connected, usKeep, true, true},
      {"a later state", QVirtualDeviceInstance::State_connected, usKeep, true, true},
  };
  const QList<StructMonitorFileFormat> clFull = [&]()
  {
    QList<StructMonitorFileFormat> clItems = m_pclFirst->m_clCfgItems;
    clItems.append(FakeDevice::RecordCfg(102, "New"));
    clItems.append(FakeDevice::Assign(102, 102, SDR));
    return clItems;
  }();
  for (const StructStep &stStep : astSteps)
  {
    SCOPED_TRACE(stStep.pszWhat);
    m_pclFirst->m_eState = stStep.eState;
    m_pclFirst->m_usRequestFlags = stStep.usFlags;
    m_pclFirst->m_clCfgItems = stStep.bItems ? clFull : QList<StructMonitorFileFormat>{};
    // Another location's news do not apply it.
    const qsizetype nBefore = clSelect.count();
    m_pDoc->Slot_NewState(m_pclSecond->Get_IpAddress(), QVirtualDeviceInstance::State_connected);
    EXPECT_EQ(clSelect.count(), nBefore);
    m_pDoc->Slot_NewState(clstrAddress, uchar(stStep.eState));
    EXPECT_EQ(fnApplied(), stStep.bApplied) << clSelect.count();
    EXPECT_EQ(d.bRestoreSelection, !stStep.bApplied);
  }

  // Refused by the recorder: no row, nothing selected, nothing left pending.
  clSelect.clear();
  m_pDoc->m_ulSelectedJob = 103;
  m_pDoc->Slot_EditJob_End(true);
  clSelect.clear();
  m_pDoc->Slot_NewState(clstrAddress, QVirtualDeviceInstance::State_connected);
  EXPECT_EQ(clSelect.count(), 0);
  EXPECT_FALSE(d.bRestoreSelection);
}
} // namespace

// A location back at idle frees a place: the waiting locations whose rows
// already say they wait are not read again (with hundreds of them each freed
// place re-read every row, and the viewer stalled).
TEST_F(DocSelect, AFreedPlaceLeavesTheRowsOfWaitingLocationsAlone)
{
  m_pDoc->Data()->lMaxClientRequest = 1;
  m_pclFirst->m_eState = QVirtualDeviceInstance::State_connecting;
  m_pclFirst->m_usRequestFlags = 1;
  QList<CFakeDeviceInstance *> clWaiting;
  for (uint ulDevice = 3; ulDevice < 43; ++ulDevice)
  {
    CFakeDeviceInstance *pclFake = AddFake(ulDevice, {});
    pclFake->m_usRequestFlags = 1;
    clWaiting.append(pclFake);
  }
  // The first poll tells each waiting location so, once.
  m_pDoc->Raw_Poll_Devices(0);
  for (CFakeDeviceInstance *pclFake : std::as_const(clWaiting))
    ASSERT_TRUE(pclFake->Get_StatusText().contains(QStringLiteral("In queue, waiting...")));
  const auto fnReads = [&]()
  {
    int iReads = 0;
    for (const CFakeDeviceInstance *pclFake : std::as_const(clWaiting))
      iReads += pclFake->m_iCfgReads;
    return iReads;
  };
  const int iBefore = fnReads();
  // Three more state changes of the working location.
  for (int i = 0; i < 3; ++i)
    m_pDoc->Slot_NewState(m_pclFirst->m_clstrAddress, QVirtualDeviceInstance::State_Idle);
  EXPECT_LE(fnReads() - iBefore, 3);
  for (CFakeDeviceInstance *pclFake : std::as_const(clWaiting))
    EXPECT_TRUE(pclFake->Get_StatusText().contains(QStringLiteral("In queue, waiting...")));
}
} // namespace test_doc_select_cpp
