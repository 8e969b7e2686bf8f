// A scripted recorder for the live data source tests: a server-mode link
// that sends only what the test tells it to and collects what the viewer
// sends back; and an instance with its signals recorded.
#pragma once

#include "DeviceTestSupport.h"
#include "NetComTestSupport.h"
#include "QDeviceInstance.h"
#include "QOndavisNetCom.h"

#include <QObject>
#include <QTcpServer>
#include <gtest/gtest.h>
#include <vector>

namespace DeviceTest
{
using NetComTest::WaitFor;

class CScriptedPeer
{
public:
  CScriptedPeer()
  {
    QObject::connect(&m_clServer, &CVirtualMonitorFileFormat::Signal_Write_Received_Data, &m_clServer,
                     [this]() { Drain(); });
    QObject::connect(&m_clServer, &CVirtualMonitorFileFormat::Signal_Status, &m_clServer,
                     [this](bool, uint ulStatus)
                     {
                       if (ulStatus == 0)
                         ++m_iConnections;
                     });
  }

  // Listens on a free port (or on usPort again) without a state block of its own.
  quint16 Open(quint16 usPort = 0)
  {
    if (usPort == 0)
      m_usPort = NetComTest::OpenServer(m_clServer);
    else
    {
      const StructMonitorHeader stHeader = FileTest::MakeHeader();
      m_clServer.Set_Address(QStringLiteral("TCPSERVER::%1").arg(usPort));
      EXPECT_EQ(m_clServer.Open_Write(QString(), &stHeader, NetComTest::SERVER_FLAGS), QString());
      m_usPort = usPort;
    }
    // The link's own server object accepts first; then a client is counted.
    const QList<QTcpServer *> clServers = m_clServer.findChildren<QTcpServer *>();
    EXPECT_FALSE(clServers.isEmpty());
    if (!clServers.isEmpty())
      QObject::connect(clServers.last(), &QTcpServer::pendingConnectionAvailable, &m_clServer,
                       [this]() { ++m_iConnections; });
    m_clServer.Set_Read_Control(QOndavisNetCom::ControlNotify, 1);
    m_clServer.Set_Write_Control(QOndavisNetCom::ControlHold, 1);
    m_clServer.Set_Write_Control(QOndavisNetCom::ControlClearRetained, 0);
    return m_usPort;
  }

  void Close() { m_clServer.Close_Write(); }
  QString Address() const { return NetComTest::ClientAddress(m_usPort); }

  bool WaitConnections(int iCount)
  {
    // Counted at the knock; served once the link has taken it (it may let a
    // newcomer wait while the last client's end is still being read).
    return WaitFor(
        [&]()
        {
          const QList<QTcpServer *> clServers = m_clServer.findChildren<QTcpServer *>();
          return m_iConnections >= iCount && !clServers.isEmpty() && !clServers.last()->hasPendingConnections();
        });
  }

  void Send(const StructMonitorFileFormat &stItem)
  {
    QString clstrError;
    EXPECT_EQ(m_clServer.Write_To_Peer(stItem, &clstrError), MONITOR_STREAM_OK) << qPrintable(clstrError);
  }

  void SendBlock(bool bStart, quint16 usSets = 0) { Send(StateBlockMark(bStart, usSets)); }

  // The recorder's whole state as one block.
  void SendState(const Items &clItems)
  {
    SendBlock(true);
    for (const StructMonitorFileFormat &stItem : clItems)
      Send(stItem);
    SendBlock(false, quint16(clItems.size()));
  }

  // The bytes of the last complete file of ucType the viewer sent.
  QByteArray ReceivedFile(uint8_t ucType) const
  {
    QByteArray clData;
    QByteArray clLast;
    for (const StructMonitorFileFormat &stItem : m_clReceived)
    {
      if (stItem.eKind != MonitorFileFormat_File || stItem.stFile.ucFileType != ucType)
        continue;
      if (stItem.stFile.usSegmentIndex == 0)
        clData.clear();
      clData.append(reinterpret_cast<const char *>(stItem.stFile.aucData), stItem.stFile.usDataSize);
      if (stItem.stFile.usSegmentIndex + 1 == stItem.stFile.usSegmentCount)
        clLast = clData;
    }
    return clLast;
  }

  int Count(EnumMonitorFileFormat eKind) const
  {
    int iCount = 0;
    for (const StructMonitorFileFormat &stItem : m_clReceived)
      iCount += stItem.eKind == eKind ? 1 : 0;
    return iCount;
  }

  QOndavisNetCom m_clServer;
  std::vector<StructMonitorFileFormat> m_clReceived;
  int m_iConnections = 0;
  quint16 m_usPort = 0;

private:
  void Drain()
  {
    for (;;)
    {
      StructMonitorFileFormat stItem = DeviceItems::Blank();
      if (m_clServer.Read_From_Peer(stItem) != MONITOR_STREAM_OK)
        return;
      m_clReceived.push_back(stItem);
    }
  }
};

// An instance that lets tests reach its internal steps, with its signals recorded.
class CTestInstance : public QDeviceInstance
{
public:
  static constexpr uint DEVICE_NR = 7;

  explicit CTestInstance(const QString &clstrAddress)
      : QDeviceInstance(DEVICE_NR, clstrAddress, QStringLiteral("Edit location"), nullptr)
  {
    QObject::connect(this, &QVirtualDeviceInstance::Signal_NewState, this,
                     [this](const QString &, unsigned char eState) { m_clStates.push_back(eState); });
    QObject::connect(this, &QVirtualDeviceInstance::Signal_ViewMeasurement_Update, this,
                     [this](unsigned int ulDeviceNr, unsigned int ulJob)
                     {
                       EXPECT_EQ(ulDeviceNr, DEVICE_NR);
                       m_clUpdates.push_back(ulJob);
                     });
  }

  // Answers an idle state with pending requests by polling, as the document does.
  void ActAsDocument()
  {
    QObject::connect(
        this, &QVirtualDeviceInstance::Signal_NewState, this,
        [this](const QString &, unsigned char eState)
        {
          if (eState == State_Idle && Get_RequestFlags() != 0)
            Raw_Poll();
        },
        Qt::QueuedConnection);
  }

  using QDeviceInstance::Raw_Set_RequestFlags;
  using QDeviceInstance::Raw_Set_State;

  // The states signalled, repeats of one state in a row counted once.
  std::vector<int> States() const
  {
    std::vector<int> clStates;
    for (const unsigned char eState : m_clStates)
      if (clStates.empty() || clStates.back() != eState)
        clStates.push_back(eState);
    return clStates;
  }

  bool WaitState(EnumDeviceState eState)
  {
    return WaitFor([&]() { return Get_State() == eState; });
  }

  // Waits for the signalled state sequence to reach clExpected.
  bool WaitStates(const std::vector<int> &clExpected)
  {
    return WaitFor([&]() { return States() == clExpected; });
  }

  std::vector<unsigned char> m_clStates;
  std::vector<uint> m_clUpdates;
};
} // namespace DeviceTest
