// The road of a saved job edit on a real recorder (stub plug-in) on loopback,
// with the device panel: the operator selects a job, edits, saves it as a
// new job, and once the recorder's next state lists that job its row is the
// tree's selected one and the document shows it.
#include "../DevicePanelSupport.h"
#include "../DocTestSupport.h"
#include "QVirtualDeviceInstance.h"
#include "QueuedMarker.h"
#include "RecorderE2ESupport.h"

#include <QSignalSpy>

// This file's own names: test programs compile several test files as one unit.
namespace edit_end_selection_e2e_cpp
{

namespace
{
using namespace PanelTest;

class EditEndSelection : public RecorderE2E::RecorderTest
{
protected:
  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(StartStubRecorder(RecorderE2E::StubJobsConfig({QStringLiteral("Job A")})));
    DocTest::SaveDeviceList({DocTest::RecorderAddress(m_usPort)});
    m_pDoc = std::make_unique<COndavisDoc>();
    m_pHost = std::make_unique<StructHost>(m_pDoc.get());
    m_pHost->clWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_pHost->clWindow));
  }

  void TearDown() override
  {
    m_pHost.reset();
    m_pDoc.reset();
    RecorderTest::TearDown();
  }

  // The numbers of the tree's current row.
  QList<uint> CurrentRow() const
  {
    const QModelIndex clIndex = m_pHost->Tree()->currentIndex();
    return {clIndex.data(257).toUInt(), clIndex.data(258).toUInt(), clIndex.data(259).toUInt()};
  }

  bool Settled(QVirtualDeviceInstance *pclInstance) const
  {
    return pclInstance->Get_State() == QVirtualDeviceInstance::State_connected &&
           pclInstance->Get_RequestFlags() == QVirtualDeviceInstance::Request_KeepConnection;
  }

  std::unique_ptr<COndavisDoc> m_pDoc;
  std::unique_ptr<StructHost> m_pHost;
};

TEST_F(EditEndSelection, SavedNewJobIsSelectedOnceTheRecorderListsIt)
{
  CPromptRecorder clPrompts;
  ASSERT_EQ(m_pDoc->DeviceList().size(), 1);
  QVirtualDeviceInstance *pclInstance = m_pDoc->DeviceList().first();
  QModelDevices *pclModel = m_pDoc->ModelDevices();
  const uint ulDevice = pclInstance->Get_DeviceNr();
  const uint ulSdr = RecorderE2E::StubSdrNr();
  ASSERT_TRUE(DocTest::WaitFor([&]() { return pclModel->Get_Job(ulDevice, ulSdr, 101) != nullptr; }, WaitMs))
      << qPrintable(StdErr()) << qPrintable(pclInstance->Get_StatusText());

  // The operator selects the job; a second later its location keeps the link.
  m_pHost->Tree()->Slot_SetSelection(ulDevice, ulSdr, 101);
  EXPECT_EQ(m_pDoc->m_ulSelectedJob, 101u);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return Settled(pclInstance); }, WaitMs))
      << qPrintable(StdErr()) << qPrintable(pclInstance->Get_StatusText());

  // The job editor's road: a temporary job runs while the panel is locked.
  QList<StructMonitorFileFormat> clItems;
  pclInstance->Get_CfgItems(clItems);
  ASSERT_FALSE(clItems.isEmpty());
  StructMonitorRecordCfg stCfg = DeviceTest::CentreCfg(0, 200000000, 1000000, 0, 256).stRecordCfg;
  DeviceTest::SetText(stCfg.szName, sizeof stCfg.szName, "Added");
  stCfg.stCentre.ulDuration = 600000;
  stCfg.stCentre.ulMeasureTime = 100;
  stCfg.stCentre.ucDetector = RECORD_DETECTOR_AVG;
  StructMonitorAssignRecord stAssign = DeviceTest::Job(0, 0, ulSdr).stAssignRecord;
  stAssign.LocationNr = clItems.first().stHeader.LocationNr;
  stAssign.SdrGain = -32768;
  stAssign.sAttenuator = -32768;
  stAssign.sLevelOffset = -32768;
  ASSERT_EQ(m_pDoc->Raw_Edit_Job(ulDevice, stAssign, stCfg, 0), QString());
  ASSERT_TRUE(DocTest::WaitFor(
      [&]()
      {
        return !m_pHost->Tree()->isEnabled() && pclModel->Get_Job(ulDevice, ulSdr, MONITOR_NR_TEMPORARY) != nullptr &&
               Settled(pclInstance);
      },
      WaitMs))
      << qPrintable(StdErr()) << qPrintable(pclInstance->Get_StatusText());

  // Saved as a new job: the edit ends and the new job waits to be selected.
  ASSERT_EQ(m_pDoc->Raw_New_Job(ulDevice, stAssign, stCfg, 0), QString());
  const uint ulNew = m_pDoc->m_ulSelectedJob;
  ASSERT_NE(ulNew, 101u);
  ASSERT_NE(ulNew, 0u);
  m_pDoc->Slot_EditJob_End(true);
  EXPECT_TRUE(m_pDoc->Data()->bRestoreSelection);
  QSignalSpy clSelect(m_pDoc.get(), &COndavisDoc::Signal_SetSelection);

  // Once the recorder's state lists it, the document selects its row (the
  // rows of the local edit may be swept while that state is read), and the
  // tree and the document show it.
  const QList<uint> clNewRow = {ulDevice, ulSdr, ulNew};
  const auto fnSelected = [&]()
  {
    for (const QList<QVariant> &clArgs : std::as_const(clSelect))
      if (QList<uint>{clArgs.at(0).toUInt(), clArgs.at(1).toUInt(), clArgs.at(2).toUInt()} == clNewRow)
        return true;
    return false;
  };
  ASSERT_TRUE(DocTest::WaitFor(
      [&]()
      { return fnSelected() && Settled(pclInstance) && m_pHost->Tree()->isEnabled() && CurrentRow() == clNewRow; },
      WaitMs))
      << qPrintable(StdErr()) << qPrintable(pclInstance->Get_StatusText()) << CurrentRow().value(2);
  EXPECT_FALSE(m_pDoc->Data()->bRestoreSelection);
  EXPECT_EQ(clSelect.count(), 1);
  EXPECT_EQ(m_pDoc->m_ulSelectedDevice, ulDevice);
  EXPECT_EQ(m_pDoc->m_ulSelectedJob, ulNew);
  EXPECT_EQ(pclModel->Get_Job(ulDevice, ulSdr, MONITOR_NR_TEMPORARY), nullptr);
  EXPECT_TRUE(m_pHost->Tree()->selectionModel()->isSelected(m_pHost->Tree()->currentIndex()));

  // Its results arrive and the row stays selected, also once the document
  // and the tree have handled what was queued behind them (a state read may
  // sweep rows and the selection with them). The recorder sends no further
  // state of its own while the job runs steadily: none is waited for.
  ASSERT_TRUE(DocTest::WaitFor(
      [&]()
      {
        CJobRecords clJob;
        pclInstance->Get_JobData(ulNew, clJob);
        return clJob.size() > 5;
      },
      WaitMs))
      << qPrintable(StdErr());
  ASSERT_TRUE(QueuedMarker::AfterQueuedTo({m_pDoc.get(), m_pHost->Tree()}, WaitMs));
  EXPECT_EQ(CurrentRow(), clNewRow);
  EXPECT_EQ(m_pDoc->m_ulSelectedJob, ulNew);
}
} // namespace
} // namespace edit_end_selection_e2e_cpp
