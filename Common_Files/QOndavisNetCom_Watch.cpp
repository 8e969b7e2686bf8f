// QOndavisNetCom, server side: watching the served client and answering a
// second one that knocks. The decisions are CLinkClientPolicy's; this file
// gathers what the kernel tells of the connection and carries them out. The
// served client notices nothing of a knock: it is judged by what it takes of
// the records it is sent anyway, and only a link whose stream shows nothing
// (idle, or too slow to fill a buffer) gets a small reading test made of a
// record it already holds.
#include "OndavisPlatform.h"
#include "QOndavisNetComPrivate.h"

#include <QDateTime>
#include <QTimer>
#include <algorithm>
#include <cstring>
#include <new>
#include <poll.h>

namespace
{
// A vanished host answers no keep-alive probe: noticed after about
// KeepAliveIdleS + KeepAliveCount * KeepAliveIntervalS seconds of silence,
// longer than the policy's silence limit, so that a short outage is waited
// out. The replies to the probes also carry the client's current window:
// while the policy waits for a window after its reading test, the first
// probe goes out after KeepAliveQuickIdleS (a client that has read the test
// need not say so at once).
constexpr int KeepAliveIdleS = 10;
constexpr int KeepAliveQuickIdleS = 1;
constexpr int KeepAliveIntervalS = 5;
constexpr int KeepAliveCount = 6;
static_assert(KeepAliveQuickIdleS + KeepAliveIntervalS * KeepAliveCount >= CLinkClientPolicy::SilenceLimitMs / 1000,
              "keep-alive must not drop a peer before the silence limit");
} // namespace

void QOndavisNetCom::Raw_Set_KeepAlive(qintptr iSocket, bool bQuick)
{
  if (!OndavisPlatform::TcpKeepAlive(iSocket, bQuick ? KeepAliveQuickIdleS : KeepAliveIdleS, KeepAliveIntervalS,
                                     KeepAliveCount))
    qWarning("TCP link: keep-alive probes cannot be switched on: a vanished client is noticed late");
}

bool QOndavisNetCom::Raw_Client_Sample(CLinkClientPolicy::StructSample &stSample)
{
  StructNetComPrivate &stPrivate = *m_pPrivate;
  QAbstractSocket *pclSocket = stPrivate.pclSocket;
  if (!pclSocket || stPrivate.bDropRequested)
    return false;
  // What the client's end acknowledged, not what our socket took: the
  // kernel's buffers on both sides take in megabytes before a writer sees
  // anything of a client that does not read.
  qint64 llKernelQueued = 0;
  if (!OndavisPlatform::TcpSendProgress(pclSocket->socketDescriptor(), stSample.ullAcked, llKernelQueued,
                                        stSample.ulWindow, stSample.bWindowKnown))
    return false;
  stSample.llWaiting = qint64(stPrivate.stSend.Size()) + pclSocket->bytesToWrite() + llKernelQueued;
  return true;
}

bool QOndavisNetCom::Raw_Judge_Client()
{
  StructNetComPrivate &stPrivate = *m_pPrivate;
  QString clstrPeer;
  QString clstrReason;
  {
    NETCOM_BUFFER_LOCK(m_pPrivate);
    CLinkClientPolicy::StructSample stSample;
    if (stPrivate.iMode != NETCOM_MODE_SERVER || !Raw_Client_Sample(stSample))
      return false;
    const CLinkClientPolicy::EnumVerdict eVerdict = stPrivate.clPolicy.Observe(stSample);
    const bool bQuick = stPrivate.clPolicy.Window_Wanted();
    if (eVerdict == CLinkClientPolicy::Verdict_Keep)
    {
      if (bQuick != stPrivate.bQuickKeepAlive)
      {
        stPrivate.bQuickKeepAlive = bQuick;
        Raw_Set_KeepAlive(stPrivate.pclSocket->socketDescriptor(), bQuick);
      }
      return false;
    }
    clstrReason = stPrivate.clPolicy.Reason();
    clstrPeer = NetCom_PeerText(stPrivate.pclSocket);
  }
  qWarning("TCP link: peer %s dropped: %s", qPrintable(clstrPeer), qPrintable(CLinkLog::Reason(clstrReason)));
  {
    NETCOM_STATE_LOCK(m_pPrivate);
    Raw_CloseSocket();
    m_stWriteState.clstrError = clstrReason;
  }
  emit Signal_Error_Occured(true, clstrReason);
  return true;
}

void QOndavisNetCom::Raw_Watch_Tick()
{
  QStringList clstrlLines;
  {
    NETCOM_BUFFER_LOCK(m_pPrivate);
    clstrlLines = m_pPrivate->clLog.Flush();
  }
  for (const QString &clstrLine : clstrlLines)
    qInfo("%s", qPrintable(clstrLine));
  // A client dropped here may have a successor waiting already.
  if (Raw_Judge_Client())
    Raw_Tcp_Server_pendingConnectionAvailable();
}

void QOndavisNetCom::Raw_Refuse_Knocks(QTcpServerEx *pclServer)
{
  StructNetComPrivate &stPrivate = *m_pPrivate;
  bool bProbe = false;
  {
    NETCOM_BUFFER_LOCK(m_pPrivate);
    CLinkClientPolicy::StructSample stSample;
    if (Raw_Client_Sample(stSample))
      bProbe = stPrivate.clPolicy.Knock(true, stSample) == CLinkClientPolicy::Knock_RefuseAndProbe;
  }
  // One client at a time: a second one is turned away at once.
  while (QTcpSocket *pclExtra = pclServer->nextPendingConnection())
  {
    QStringList clstrlLines;
    {
      NETCOM_BUFFER_LOCK(m_pPrivate);
      clstrlLines = stPrivate.clLog.Refused(pclExtra->peerAddress().toString(), pclExtra->peerPort());
    }
    for (const QString &clstrLine : clstrlLines)
      qInfo("%s", qPrintable(clstrLine));
    pclExtra->abort();
    pclExtra->deleteLater();
  }
  if (bProbe)
    Raw_Send_Probe();
}

void QOndavisNetCom::Raw_Send_Probe()
{
  StructNetComPrivate &stPrivate = *m_pPrivate;
  NETCOM_STATE_LOCK(m_pPrivate);
  // While the recorder rewrites its state nothing goes out.
  if (stPrivate.bHold || !m_stWriteState.bOpen || !Raw_Is_Open(1) || stPrivate.clRetained.empty() ||
      stPrivate.clRetained.front()->eKind != MonitorFileFormat_Header)
    return;
  // The header the client holds already, again and again as plain frames: a
  // viewer takes each in place of the one it has, and no compression shrinks
  // the test below what the client's window shows.
  std::vector<uint8_t> clFrame(4096);
  const uint32_t ulLength =
      Record_Encode_ByKind(*stPrivate.clRetained.front(), clFrame.data(), uint32_t(clFrame.size()));
  if (!Record_Result_IsOk(ulLength) || ulLength == 0)
    return;
  QString clstrError;
  if (Raw_Flush(m_stWriteState, &clstrError, true) != MONITOR_STREAM_OK)
    return; // what was staged goes first
  const qint64 llCount = std::max<qint64>(1, CLinkClientPolicy::ProbeBytesMax / qint64(ulLength));
  bool bSignal = false;
  {
    NETCOM_BUFFER_LOCK(m_pPrivate);
    CLinkClientPolicy::StructSample stSample;
    if (!Raw_Connected_Locked() || !Raw_Client_Sample(stSample))
      return;
    for (qint64 i = 0; i < llCount; ++i)
      stPrivate.stSend.Append(reinterpret_cast<const char *>(clFrame.data()), qsizetype(ulLength));
    stPrivate.clPolicy.Probe_Queued(stSample, llCount * qint64(ulLength));
    bSignal = !stPrivate.bSendQueued;
    stPrivate.bSendQueued = true;
  }
  if (bSignal)
    emit Raw_Send_TcpData(0);
}

// A knocking client waits a moment while the served one may be on its way
// out: its socket still has unread input, its end among it perhaps (a viewer
// that closes its link and opens a new one at once knocks before its first
// socket's end has been read here). It is turned away once the served client
// stays.
bool QOndavisNetCom::Raw_Defer_Accept()
{
  constexpr int MaxDeferrals = 25;
  constexpr int DeferralMs = 20;
  StructNetComPrivate &stPrivate = *m_pPrivate;
  NETCOM_BUFFER_LOCK(m_pPrivate);
  if (!stPrivate.pclSocket)
  {
    stPrivate.iAcceptDeferrals = 0;
    return false;
  }
  pollfd stPoll{};
  stPoll.fd = int(stPrivate.pclSocket->socketDescriptor());
  stPoll.events = POLLIN | POLLRDHUP;
  if (stPoll.fd >= 0 && ::poll(&stPoll, 1, 0) > 0 && stPrivate.iAcceptDeferrals < MaxDeferrals)
  {
    ++stPrivate.iAcceptDeferrals;
    QTimer::singleShot(DeferralMs, this, &QOndavisNetCom::Raw_Tcp_Server_pendingConnectionAvailable);
    return true;
  }
  stPrivate.iAcceptDeferrals = 0;
  return false;
}
