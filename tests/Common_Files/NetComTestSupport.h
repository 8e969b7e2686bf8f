// Helpers of the TCP link tests: a server on a free port, a client that
// collects what it reads, raw sockets that misbehave, and event-loop waits.
#pragma once

#include "FileTestSupport.h"
#include "QOndavisNetCom.h"
#include "TcpTestPort.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTcpSocket>
#include <QTest>
#include <arpa/inet.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace NetComTest
{
using FileTest::RecordPtr;
using RecordTest::Bytes;

constexpr uint32_t SERVER_FLAGS = 29; // as the recorder opens its server: zstd blocks
constexpr uint32_t CLIENT_FLAGS = 21; // as the viewer opens its links
constexpr int WAIT_MS = 30000;        // generous: a busy machine must pass

// Runs the event loop until fnDone() holds or the time is up.
inline bool WaitFor(const std::function<bool()> &fnDone, int iTimeoutMs = WAIT_MS)
{
  QElapsedTimer clTimer;
  clTimer.start();
  while (!fnDone())
  {
    if (clTimer.elapsed() > iTimeoutMs)
      return false;
    QTest::qWait(2);
  }
  return true;
}

inline QString ClientAddress(quint16 usPort)
{
  return QStringLiteral("TCP:127.0.0.1:%1").arg(usPort);
}

// Opens the server on a free port; 0 when that failed.
inline quint16 OpenServer(QOndavisNetCom &clServer, uint32_t ulFlags = SERVER_FLAGS)
{
  const StructMonitorHeader stHeader = FileTest::MakeHeader();
  QString clstrError;
  const quint16 usPort = ListenOnFreePort(
      [&](quint16 usCandidate)
      {
        clServer.Set_Address(QStringLiteral("TCPSERVER::%1").arg(usCandidate));
        return clServer.Open_Write(QString(), &stHeader, ulFlags);
      },
      &clstrError);
  EXPECT_NE(usPort, 0) << clstrError.toStdString();
  return usPort;
}

// A plain socket that never reads, as a viewer that hangs would be; with
// iReceiveBuffer above 0 its receive buffer is that small, else the
// system's own. -1 when it cannot connect.
inline int ConnectNonReader(quint16 usPort, int iReceiveBuffer = 0)
{
  const int iSocket = ::socket(AF_INET, SOCK_STREAM, 0);
  if (iSocket < 0)
    return -1;
  if (iReceiveBuffer > 0)
    ::setsockopt(iSocket, SOL_SOCKET, SO_RCVBUF, &iReceiveBuffer, sizeof(iReceiveBuffer));
  sockaddr_in stAddress{};
  stAddress.sin_family = AF_INET;
  stAddress.sin_port = htons(usPort);
  stAddress.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(iSocket, reinterpret_cast<const sockaddr *>(&stAddress), sizeof(stAddress)) != 0)
  {
    ::close(iSocket);
    return -1;
  }
  return iSocket;
}

// A viewer-like client: reads every record as soon as it is announced.
class CLinkClient
{
public:
  CLinkClient()
  {
    QObject::connect(&m_clLink, &CVirtualMonitorFileFormat::Signal_Read_NewData, &m_clLink, [this]() { Drain(); });
    QObject::connect(&m_clLink, &CVirtualMonitorFileFormat::Signal_Status, &m_clLink,
                     [this](bool, uint ulStatus) { m_clStatus.push_back(ulStatus); });
    QObject::connect(&m_clLink, &CVirtualMonitorFileFormat::Signal_Error_Occured, &m_clLink,
                     [this](bool, const QString &clstrError) { m_clErrors.push_back(clstrError); });
    m_clLink.Set_Read_Control(QOndavisNetCom::ControlNotify, 1);
  }

  QString Open(quint16 usPort)
  {
    m_clLink.Set_Address(ClientAddress(usPort));
    return m_clLink.Open_Read(QString(), nullptr, CLIENT_FLAGS);
  }

  bool WaitConnected() { return WaitFor([this]() { return HasStatus(0); }); }

  void Drain()
  {
    for (;;)
    {
      RecordPtr pRecord = RecordTest::NewRecord();
      if (m_clLink.Read_Next(*pRecord) != MONITOR_STREAM_OK)
        return;
      m_clRecords.push_back(std::move(pRecord));
    }
  }

  bool HasStatus(uint ulStatus) const
  {
    return std::find(m_clStatus.begin(), m_clStatus.end(), ulStatus) != m_clStatus.end();
  }

  // Index of the first closing block marker, -1 while none has arrived.
  int ClosingMarker() const
  {
    for (size_t i = 0; i < m_clRecords.size(); ++i)
      if (m_clRecords[i]->eKind == MonitorFileFormat_Block && m_clRecords[i]->stBlock.ucStart == 0)
        return int(i);
    return -1;
  }

  bool WaitBlock() { return WaitFor([this]() { return ClosingMarker() >= 0; }); }
  bool WaitRecords(size_t nCount) { return WaitFor([this, nCount]() { return m_clRecords.size() >= nCount; }); }

  QOndavisNetCom m_clLink;
  std::vector<RecordPtr> m_clRecords;
  std::vector<uint> m_clStatus;
  std::vector<QString> m_clErrors;
};

inline bool SameFrame(const StructMonitorFileFormat &stA, const StructMonitorFileFormat &stB)
{
  const Bytes clA = FileTest::Frame(stA);
  return !clA.empty() && clA == FileTest::Frame(stB);
}

// The records of the first block, markers excluded; checks the markers.
inline std::vector<const StructMonitorFileFormat *> BlockContent(const CLinkClient &clClient)
{
  std::vector<const StructMonitorFileFormat *> clContent;
  const int iClose = clClient.ClosingMarker();
  EXPECT_GE(iClose, 1);
  if (iClose < 1)
    return clContent;
  const StructMonitorFileFormat &stOpen = *clClient.m_clRecords[0];
  const StructMonitorFileFormat &stClose = *clClient.m_clRecords[size_t(iClose)];
  EXPECT_EQ(stOpen.eKind, MonitorFileFormat_Block);
  EXPECT_EQ(stOpen.stBlock.ucStart, 1);
  EXPECT_EQ(stOpen.stBlock.ucBlockType, 1);
  EXPECT_EQ(stOpen.stBlock.usSets, 0);
  EXPECT_EQ(stClose.stBlock.ucBlockType, 1);
  EXPECT_EQ(stClose.stBlock.usSets, uint16_t(iClose - 1));
  EXPECT_EQ(stClose.stBlock.ulTime, stOpen.stBlock.ulTime);
  for (int i = 1; i < iClose; ++i)
    clContent.push_back(clClient.m_clRecords[size_t(i)].get());
  return clContent;
}

inline RecordPtr MakeSdrInfo(uint32_t ulSdrNr, uint8_t ucPresence)
{
  RecordPtr pRecord = RecordTest::NewRecord();
  pRecord->eKind = MonitorFileFormat_SdrInfo;
  pRecord->stSdrInfo.ulVersion = 2;
  pRecord->stSdrInfo.SdrNr = ulSdrNr;
  RecordTest::SetText(pRecord->stSdrInfo.SdrHw, "R5550-408");
  pRecord->stSdrInfo.ucPresenceFlags = ucPresence;
  return pRecord;
}

inline RecordPtr MakeRecordCfg(uint32_t ulNr)
{
  return FileTest::MakeRecordCfg(ulNr, FileTest::HEADER_TIME + ulNr);
}

inline RecordPtr MakeStopCfg(uint32_t ulNr, uint32_t ulStopped)
{
  RecordPtr pRecord = FileTest::MakeRecordCfg(ulNr, FileTest::HEADER_TIME);
  pRecord->stRecordCfg.RecordCfgType = RecordCfgType_Stop;
  std::memset(&pRecord->stRecordCfg.stStop, 0, sizeof(pRecord->stRecordCfg.stStop));
  pRecord->stRecordCfg.stStop.ulStopRecordCfgNr = ulStopped;
  return pRecord;
}

inline RecordPtr MakeJob(uint32_t ulJob, uint32_t ulRecordCfgNr)
{
  RecordPtr pRecord = FileTest::MakeAssignRecord(ulJob, FileTest::HEADER_TIME + ulJob);
  pRecord->stAssignRecord.RecordCfgNr = ulRecordCfgNr;
  return pRecord;
}

inline RecordPtr MakeJobEvent(uint32_t ulNr, uint32_t ulJob)
{
  RecordPtr pRecord = FileTest::MakeAssignEvent(ulNr, FileTest::HEADER_TIME + ulNr);
  pRecord->stAssignEvent.AssignRecordNr = ulJob;
  return pRecord;
}

inline RecordPtr MakeJobMeasurement(uint32_t ulJob, uint32_t ulRecordCfgNr, int64_t tTime, uint32_t ulValues = 4096)
{
  RecordPtr pRecord = FileTest::MakeMeasurement(MeasurementSubKind_SpectrumAvg, tTime, ulValues, uint32_t(tTime));
  pRecord->stMeasurement.ulAssignRecordNr = ulJob;
  pRecord->stMeasurement.ulRecordCfgNr = ulRecordCfgNr;
  return pRecord;
}

inline RecordPtr MakeFile(uint8_t ucType, uint16_t usIndex, uint16_t usSize)
{
  RecordPtr pRecord = FileTest::MakeFileSegment(usIndex, usSize, FileTest::EnumData::Text, usIndex);
  pRecord->stFile.ucFileType = ucType;
  pRecord->stFile.usSegmentCount = 3;
  return pRecord;
}
} // namespace NetComTest
