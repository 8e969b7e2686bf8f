// QOndavisNetCom, server side: watching the served client and deciding what
// happens to a second one that knocks. A client holds the recorder's only
// slot, so one that has left, stopped reading or vanished must give it up
// within seconds, whatever the recorder has to send.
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
// KeepAliveIdleS + KeepAliveCount * KeepAliveIntervalS seconds of silence.
constexpr int KeepAliveIdleS = 2;
constexpr int KeepAliveIntervalS = 1;
constexpr int KeepAliveCount = 4;

// Bytes that a viewer ignores (a file segment of no known type) and that no
// compression shrinks, so each one reaches the client's socket in full.
void FillProbeSegment(StructMonitorFileFormat &stRecord, uint32_t &ulSeed)
{
  std::memset(&stRecord, 0, sizeof(stRecord));
  stRecord.eKind = MonitorFileFormat_File;
  StructMonitorFile &stFile = stRecord.stFile;
  stFile.ulVersion = 1;
  stFile.usSegmentCount = 1;
  stFile.usDataSize = MONITOR_FILE_SEGMENT_SIZE;
  for (size_t i = 0; i < MONITOR_FILE_SEGMENT_SIZE; ++i)
  {
    ulSeed ^= ulSeed << 13;
    ulSeed ^= ulSeed >> 17;
    ulSeed ^= ulSeed << 5;
    stFile.aucData[i] = uint8_t(ulSeed);
  }
}
} // namespace

void QOndavisNetCom::Raw_Set_KeepAlive(qintptr iSocket)
{
  if (!OndavisPlatform::TcpKeepAlive(iSocket, KeepAliveIdleS, KeepAliveIntervalS, KeepAliveCount))
    qWarning("TCP link: keep-alive probes cannot be switched on: a vanished client is noticed late");
}

qint64 QOndavisNetCom::Raw_Client_Stalled_Ms(qint64 tNow)
{
  StructNetComPrivate &stPrivate = *m_pPrivate;
  QAbstractSocket *pclSocket = stPrivate.pclSocket;
  if (!pclSocket || stPrivate.bDropRequested)
    return 0;
  // What the client's end acknowledged, not what our socket took: the
  // kernel's buffers on both sides take in megabytes before a writer sees
  // anything of a client that does not read.
  quint64 ullAcked = 0;
  qint64 llKernelQueued = 0;
  if (!OndavisPlatform::TcpSendProgress(pclSocket->socketDescriptor(), ullAcked, llKernelQueued))
    return 0;
  if (ullAcked > stPrivate.ullAcked)
  {
    stPrivate.ullAcked = ullAcked;
    stPrivate.tLastAck = tNow;
  }
  const bool bWaiting = stPrivate.stSend.Size() > 0 || pclSocket->bytesToWrite() > 0 || llKernelQueued > 0;
  if (!bWaiting)
  {
    stPrivate.tWaitingSince = 0;
    return 0;
  }
  if (stPrivate.tWaitingSince == 0)
    stPrivate.tWaitingSince = tNow;
  return tNow - std::max(stPrivate.tWaitingSince, stPrivate.tLastAck);
}

bool QOndavisNetCom::Raw_Drop_Stalled_Client()
{
  StructNetComPrivate &stPrivate = *m_pPrivate;
  QString clstrPeer;
  qint64 tStalled = 0;
  {
    NETCOM_BUFFER_LOCK(m_pPrivate);
    if (!stPrivate.pclSocket || stPrivate.iMode != NETCOM_MODE_SERVER)
      return false;
    tStalled = Raw_Client_Stalled_Ms(QDateTime::currentMSecsSinceEpoch());
    if (tStalled <= stPrivate.tSendStallLimit)
      return false;
    clstrPeer = NetCom_PeerText(stPrivate.pclSocket);
  }
  const QString clstrReason = tr("Error: the peer took no data for %1 ms while records waited!").arg(tStalled);
  qWarning("TCP link: peer %s dropped: %s", qPrintable(clstrPeer), qPrintable(clstrReason));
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
  // A client dropped here may have a successor waiting already.
  if (Raw_Drop_Stalled_Client())
    Raw_Tcp_Server_pendingConnectionAvailable();
}

bool QOndavisNetCom::Raw_Start_Probe()
{
  StructNetComPrivate &stPrivate = *m_pPrivate;
  NETCOM_STATE_LOCK(m_pPrivate);
  // While the recorder rewrites its state nothing goes out; the knocking
  // client is turned away as before.
  if (stPrivate.bHold || !m_stWriteState.bOpen || !Raw_Is_Open(1))
    return false;
  NetComRecord pSegment(new (std::nothrow) StructMonitorFileFormat);
  if (!pSegment)
    return false;
  uint32_t ulSeed = uint32_t(QDateTime::currentMSecsSinceEpoch()) | 1u;
  QString clstrError;
  for (qint64 llSent = 0; llSent < ProbeBytes; llSent += MONITOR_FILE_SEGMENT_SIZE)
  {
    FillProbeSegment(*pSegment, ulSeed);
    if (CCardevoFileFormat::Write_Object(*pSegment, &clstrError) != MONITOR_STREAM_OK)
      return false;
  }
  if (Raw_Flush(m_stWriteState, &clstrError, true) != MONITOR_STREAM_OK)
    return false;
  NETCOM_BUFFER_LOCK(m_pPrivate);
  QAbstractSocket *pclSocket = stPrivate.pclSocket;
  quint64 ullAcked = 0;
  qint64 llKernelQueued = 0;
  if (!pclSocket || !OndavisPlatform::TcpSendProgress(pclSocket->socketDescriptor(), ullAcked, llKernelQueued))
    return false;
  // Passed once everything queued so far, the test included, is taken.
  stPrivate.ullProbeTarget =
      ullAcked + quint64(llKernelQueued) + quint64(pclSocket->bytesToWrite()) + quint64(stPrivate.stSend.Size());
  stPrivate.tProbeStart = QDateTime::currentMSecsSinceEpoch();
  return true;
}

// A knocking client waits while the served one may be on its way out: its
// socket still has unread input (its end among it, perhaps; a viewer that
// closes its link and opens a new one at once knocks before its first
// socket's end has been read here), or it is being tested for reading. It is
// turned away once the served client stays.
bool QOndavisNetCom::Raw_Defer_Accept()
{
  constexpr int MaxDeferrals = 25;
  constexpr int DeferralMs = 20;
  constexpr int ProbeCheckMs = 100;
  StructNetComPrivate &stPrivate = *m_pPrivate;
  const qint64 tNow = QDateTime::currentMSecsSinceEpoch();
  {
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
    if (stPrivate.tProvenUntil > tNow)
      return false;
    if (stPrivate.ullProbeTarget != 0)
    {
      Raw_Client_Stalled_Ms(tNow);
      const bool bPassed = stPrivate.ullAcked >= stPrivate.ullProbeTarget;
      if (bPassed || tNow - stPrivate.tProbeStart > stPrivate.tSendStallLimit + 2 * WatchIntervalMs)
      {
        stPrivate.ullProbeTarget = 0;
        if (bPassed)
          stPrivate.tProvenUntil = tNow + ProbeValidMs;
        return false;
      }
      QTimer::singleShot(ProbeCheckMs, this, &QOndavisNetCom::Raw_Tcp_Server_pendingConnectionAvailable);
      return true;
    }
  }
  if (!Raw_Start_Probe())
    return false;
  QTimer::singleShot(ProbeCheckMs, this, &QOndavisNetCom::Raw_Tcp_Server_pendingConnectionAvailable);
  return true;
}
