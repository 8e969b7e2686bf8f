#include "LinkClientPolicy.h"

#include <algorithm>
#include <utility>

CLinkClientPolicy::CLinkClientPolicy(Clock fnClock) : m_fnClock(std::move(fnClock))
{
}

void CLinkClientPolicy::Start(const StructSample &stSample)
{
  const qint64 tSilenceLimit = m_tSilenceLimit;
  Clock fnClock = std::move(m_fnClock);
  *this = CLinkClientPolicy(std::move(fnClock));
  m_tSilenceLimit = tSilenceLimit;
  m_tNow = m_fnClock();
  m_ullAcked = stSample.ullAcked;
  m_tLastTaken = m_tNow;
  m_ullAckedAtMark = stSample.ullAcked;
  m_tMark = m_tNow;
  m_ulWindowMax = stSample.bWindowKnown ? stSample.ulWindow : 0;
}

qint64 CLinkClientPolicy::Stalled_Ms() const
{
  return m_tWaitingSince == 0 ? 0 : m_tNow - std::max(m_tWaitingSince, m_tLastTaken);
}

CLinkClientPolicy::EnumVerdict CLinkClientPolicy::Observe(const StructSample &stSample)
{
  m_tNow = m_fnClock();
  m_clstrReason.clear();
  if (stSample.ullAcked > m_ullAcked)
  {
    m_ullAcked = stSample.ullAcked;
    m_tLastTaken = m_tNow;
  }
  if (stSample.bWindowKnown)
    m_ulWindowMax = std::max(m_ulWindowMax, stSample.ulWindow);

  // The stream shows reading when the client took more within one interval
  // than its buffers could hold unread.
  const quint64 ullHoldable = 2 * std::max<quint64>(m_ulWindowMax, quint64(ProbeBytesMax));
  if (m_ullAcked - m_ullAckedAtMark > ullHoldable)
    m_bShownReading = true;
  if (m_tNow - m_tMark >= ProbeIntervalMs)
  {
    m_bShownReading = m_ullAcked - m_ullAckedAtMark > ullHoldable;
    m_ullAckedAtMark = m_ullAcked;
    m_tMark = m_tNow;
  }

  if (stSample.llWaiting <= 0)
    m_tWaitingSince = 0;
  else if (m_tWaitingSince == 0)
    m_tWaitingSince = m_tNow;
  const qint64 tStalled = Stalled_Ms();
  // A client that answers with a closed window is not silent: it holds what
  // it was sent unread, and gives way a little sooner.
  const bool bClosed = stSample.bWindowKnown && stSample.llWaiting > 0 &&
                       qint64(stSample.ulWindow) < std::min<qint64>(stSample.llWaiting, ClosedWindowBytes);
  const qint64 tLimit = bClosed ? m_tSilenceLimit * 5 / 6 : m_tSilenceLimit;
  if (tStalled > tLimit)
  {
    m_clstrReason = bClosed ? tr("Error: the peer took no data for %1 ms while records waited, its window is closed!")
                                  .arg(tStalled)
                            : tr("Error: the peer took no data for %1 ms while records waited!").arg(tStalled);
    return Verdict_Drop;
  }
  if (m_ullProbeEnd != 0 && m_ullAcked >= m_ullProbeEnd)
    m_ullProbeEnd = 0; // the test was taken
  return Verdict_Keep;
}

CLinkClientPolicy::EnumKnock CLinkClientPolicy::Knock(bool bServed, const StructSample &stSample)
{
  if (!bServed)
    return Knock_Admit;
  const bool bProbeUnsent = m_ullProbeEnd != 0;
  const bool bProbeRecent = m_bProbeEver && m_tNow - m_tProbeQueued < ProbeIntervalMs;
  // Bytes that wait judge the client by themselves (the silence rule).
  if (m_bShownReading || bProbeUnsent || bProbeRecent || stSample.llWaiting > 0)
    return Knock_Refuse;
  return Knock_RefuseAndProbe;
}

void CLinkClientPolicy::Probe_Queued(const StructSample &stSample, qint64 llBytes)
{
  m_bProbeEver = true;
  m_tProbeQueued = m_fnClock();
  m_ullProbeEnd = stSample.ullAcked + quint64(std::max<qint64>(stSample.llWaiting, 0)) + quint64(llBytes);
}
