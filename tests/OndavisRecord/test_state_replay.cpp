// The whole state as the scheduler's worker hands it to the viewer link: one
// held block that starts with the identity header and ends with the status.
#include "CCardevoFileFormat.h"
#include "COndavisScheduler.h"
#include "RecordCodec.h"
#include "RecordTypes.h"

#include <QCoreApplication>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_state_replay_cpp
{

namespace
{
// Records what the worker writes and which link controls it uses, in order.
class CRecordingLink : public CCardevoFileFormat
{
public:
  uint8_t Write_Object(const StructMonitorFileFormat &stRecord, QString * = nullptr) override
  {
    // Records and link controls go into one list, so the tests can check their order against each
    // other. A write is entered as -1 with its record kind, which keeps it apart from the
    // controls, entered under their own numbers.
    clSent.push_back(stRecord);
    clSteps.emplace_back(-1, stRecord.eKind);
    return 0;
  }
  QString Set_Write_Control(int iControl, uint64_t ullValue) override
  {
    clSteps.emplace_back(iControl, ullValue);
    return QString();
  }
  std::vector<StructMonitorFileFormat> clSent;
  std::vector<std::pair<int, uint64_t>> clSteps;
};

class StateReplay : public testing::Test
{
protected:
  void SetUp() override { m_clScheduler.Raw_Attach_Link(&m_clLink); }
  void TearDown() override { m_clScheduler.Raw_Attach_Link(nullptr); }

  // Declared before the scheduler and so destroyed after it: the scheduler holds a plain pointer
  // to this link.
  CRecordingLink m_clLink;
  COndavisScheduler m_clScheduler{false};
};

TEST_F(StateReplay, ClearedHeldHeaderFirstStatusLastThenReleased)
{
  // Queuing alone is not enough. The checks follow without any waiting, so the command has to be
  // finished when Raw_Process_Commands returns.
  m_clScheduler.Raw_Queue_Command(SchedulerCommand_SendState, false);
  m_clScheduler.Raw_Process_Commands();

  using Steps = std::vector<std::pair<int, uint64_t>>;
  // Three opening and two closing steps are compared below; with fewer than five the two ranges
  // would overlap or leave the list.
  ASSERT_GE(m_clLink.clSteps.size(), 5u);
  // Control 1 with 0 clears, control 5 with 1 holds, and only then comes the header. At the end
  // control 5 with 0 releases the block after the status.
  EXPECT_EQ(Steps(m_clLink.clSteps.begin(), m_clLink.clSteps.begin() + 3),
            (Steps{{1, 0}, {5, 1}, {-1, MonitorFileFormat_Header}}));
  EXPECT_EQ(Steps(m_clLink.clSteps.end() - 2, m_clLink.clSteps.end()), (Steps{{-1, MonitorFileFormat_File}, {5, 0}}));

  const StructMonitorHeader &stHeader = m_clLink.clSent.front().stHeader;
  EXPECT_EQ(stHeader.ulVersion, 1u);
  // The location number is derived from the name: the CRC-32 of its bytes without the terminating
  // zero.
  EXPECT_EQ(stHeader.LocationNr, Record_Crc32(stHeader.LocationName, std::strlen(stHeader.LocationName)));
  EXPECT_EQ(QByteArray(stHeader.szProgram),
            QStringLiteral("%1 %2")
                .arg(QCoreApplication::applicationName(), QCoreApplication::applicationVersion())
                .toUtf8());
  // Only the lower 32 bits of the magic are tied to the creation time; the upper half is left open
  // here.
  EXPECT_EQ(stHeader.FileMagic & 0xFFFFFFFFull, quint64(stHeader.tCreateTime) & 0xFFFFFFFFull);

  const StructMonitorFile &stStatus = m_clLink.clSent.back().stFile;
  EXPECT_EQ(stStatus.ucFileType, MonitorFileType_StatusText);
  const QString clstrStatus = QString::fromUtf8(reinterpret_cast<const char *>(stStatus.aucData), stStatus.usDataSize);
  EXPECT_TRUE(clstrStatus.contains(QStringLiteral("<INFO>No job is defined"))) << qPrintable(clstrStatus);
}

TEST_F(StateReplay, FilesGoOutInSegmentsAndNotWithoutALink)
{
  // One byte more than a segment holds: 4097 bytes go out as 4096 and 1, and the last segment
  // carries the total of 2.
  m_clScheduler.Raw_Send_File(MonitorFileType_StatusText, QByteArray(4097, 's'));
  ASSERT_EQ(m_clLink.clSent.size(), 2u);
  EXPECT_EQ(m_clLink.clSent[0].stFile.usDataSize, 4096);
  EXPECT_EQ(m_clLink.clSent[1].stFile.usDataSize, 1);
  EXPECT_EQ(m_clLink.clSent[1].stFile.usSegmentCount, 2);

  m_clScheduler.Raw_Attach_Link(nullptr);
  m_clScheduler.Raw_Send_File(MonitorFileType_StatusText, QByteArray(10, 's'));
  m_clScheduler.Raw_Queue_Command(SchedulerCommand_SendState, false);
  m_clScheduler.Raw_Process_Commands();
  // Still the two segments from above: neither the direct file nor the queued state reached the
  // detached link.
  EXPECT_EQ(m_clLink.clSent.size(), 2u);
}
} // namespace
} // namespace test_state_replay_cpp
