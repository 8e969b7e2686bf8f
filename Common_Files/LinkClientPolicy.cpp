#include "LinkClientPolicy.h"

#include <algorithm>
#include <utility>

CLinkClientPolicy::CLinkClientPolicy(Clock fnClock) : m_fnClock(std::move(fnClock)) {}

void CLinkClientPolicy::Start(const StructSample &stSample)
{
  const qint64 tSilenceLimit = m_tSilenceLimit;
  Clock fnClock = std::move(m_fnClock);
  *this = CLinkClientPolicy(std::move(fnClock));
  m_tSilenceLimit = tSilenceLimit;
  m_tNow = m_fnClock();
  m_ullAcked = stSample.ullAcked;
  m_tLastTaken = m_tNow;
  m_ulWindowMax = stSample.bWindowKnown ? stSample.ulWindow : 0;
  m_clTaken.emplace_back(m_tNow, m_ullAcked);
}

qint64 CLinkClientPolicy::Stalled_Ms() const
{
  return m_tWaitingSince == 0 ? 0 : m_tNow - std::max(m_tWaitingSince, m_tLastTaken);
}

bool CLinkClientPolicy::Shown_Reading() const
{
  return m_tShownReading >= 0 && m_tNow - m_tShownReading < m_tSilenceLimit;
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

  // Reading shown by the stream: more taken within the span than a buffer
  // holds unread. The first entry stays at or before the span's start.
  m_clTaken.emplace_back(m_tNow, m_ullAcked);
  while (m_clTaken.size() > 2 && m_clTaken[1].first <= m_tNow - StreamSpanMs)
    m_clTaken.pop_front();
  const quint64 ullHoldable = std::max(StreamEvidenceBytes, 2 * quint64(m_ulWindowMax));
  if (m_ullAcked - m_clTaken.front().second > ullHoldable)
    m_tShownReading = m_tNow;

  if (stSample.llWaiting <= 0)
    m_tWaitingSince = 0;
  else if (m_tWaitingSince == 0)
    m_tWaitingSince = m_tNow;
  const qint64 tStalled = Stalled_Ms();
  if (tStalled > m_tSilenceLimit)
  {
    // A client that answers with a closed window is not gone: it holds what
    // it was sent unread.
    const bool bClosed =
        stSample.bWindowKnown && qint64(stSample.ulWindow) < std::min<qint64>(stSample.llWaiting, ClosedWindowBytes);
    m_clstrReason =
        bClosed ? tr("Error: the peer took no data for %1 ms while records waited, its window is closed!").arg(tStalled)
                : tr("Error: the peer took no data for %1 ms while records waited!").arg(tStalled);
    return Verdict_Drop;
  }

  // The reading test: taken, and the window back where it was (a reader
  // has read it), or held with the window shrunk by it.
  if (m_ullProbeEnd != 0)
  {
    if (m_tProbeTaken == 0 && m_ullAcked >= m_ullProbeEnd)
      m_tProbeTaken = m_tNow;
    if (m_tProbeTaken != 0)
    {
      if (!m_bProbeWindowKnown || !stSample.bWindowKnown || stSample.ulWindow >= m_ulProbePassWindow)
      {
        m_ullProbeEnd = 0;
        m_tShownReading = m_tNow;
      }
      else if (m_tNow - m_tProbeTaken > m_tSilenceLimit)
      {
        m_clstrReason = tr("Error: the peer held the reading test unread for %1 ms, its window stayed at %2 of %3 "
                           "bytes!")
                            .arg(m_tNow - m_tProbeTaken)
                            .arg(stSample.ulWindow)
                            .arg(m_ulWindowMax);
        return Verdict_Drop;
      }
    }
  }
  return Verdict_Keep;
}

CLinkClientPolicy::EnumKnock CLinkClientPolicy::Knock(bool bServed, const StructSample &stSample)
{
  if (!bServed)
    return Knock_Admit;
  const bool bProbeJudged = m_ullProbeEnd != 0;
  const bool bProbeRecent = m_bProbeEver && m_tNow - m_tProbeQueued < ProbeIntervalMs;
  // A backlog judges the client by itself (the silence rule), and a test
  // behind it would come late.
  if (Shown_Reading() || bProbeJudged || bProbeRecent || stSample.llWaiting >= ProbeBacklogBytes)
    return Knock_Refuse;
  return Knock_RefuseAndProbe;
}

void CLinkClientPolicy::Probe_Queued(const StructSample &stSample, qint64 llBytes)
{
  m_bProbeEver = true;
  m_tProbeQueued = m_fnClock();
  m_tProbeTaken = 0;
  m_ullProbeEnd = stSample.ullAcked + quint64(std::max<qint64>(stSample.llWaiting, 0)) + quint64(llBytes);
  // A reader's window comes back to where it was once it has read the test
  // (a little is left for rounding). One that does not read holds the test:
  // its window stays below, even where its kernel grows the buffer, as it
  // does on a young connection (measured: 64 kB then 61 kB with a test held,
  // 93 kB with a test read).
  const quint32 ulBefore = stSample.ulWindow;
  m_bProbeWindowKnown = stSample.bWindowKnown;
  m_ulProbePassWindow = ulBefore - ulBefore / ProbeWindowSlackDivisor;
}
