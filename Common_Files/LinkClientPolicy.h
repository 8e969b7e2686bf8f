// Which client the link server keeps, drops or admits. Fed with what the
// kernel reports of the served client's connection (bytes its end
// acknowledged, bytes still waiting for it, the window it advertised) and
// with the clock given at construction; knows nothing of sockets.
//
// What the kernel shows: a client's end acknowledges what fits into its
// receive buffer whether its program reads or not, and Linux grows the
// buffer of a client that never reads as long as records arrive slowly (at
// roughly 15 kB/s of small records it takes them in without end; faster, its
// window closes after some 100 to 400 kB). So acknowledged bytes alone show
// reading only when they come faster than such a buffer can grow; a slow
// stream needs the reading test below.
//
// The rules, in the order they are asked:
//  - A client is judged by what it takes, not by what waits: a quiet link
//    with nothing to send is kept however long it lasts.
//  - Bytes wait and the client's end acknowledges none of them for the
//    silence limit: dropped (whether its window is closed or it answers
//    nothing at all). Shorter pauses (a mobile link, a busy viewer) are
//    waited out.
//  - The stream shows reading: the client took more within StreamSpanMs
//    than any buffer takes in without reading (StreamEvidenceBytes, and
//    twice the largest window it advertised).
//  - A second client is never admitted while one is served; it is refused
//    at once. The served client gets a reading test with the refusal only
//    when the stream has not shown reading within the silence limit, little
//    waits for it, no test ran within the probe interval and none is still
//    being judged. The test is a burst of at most ProbeBytesMax: a client
//    that reads takes it and its window comes back to where it was; one
//    that does not either cannot take it all (the silence rule ends it) or
//    holds it with its window shrunk: dropped once it has held it for the
//    silence limit.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>
#include <deque>
#include <functional>

class CLinkClientPolicy
{
  Q_DECLARE_TR_FUNCTIONS(CLinkClientPolicy)

public:
  using Clock = std::function<qint64()>; // ms on a clock that never goes back

  // Silence from a client that is waited out.
  static constexpr qint64 SilenceLimitMs = 30000;
  // How often a client may be tested for reading at most.
  static constexpr qint64 ProbeIntervalMs = 60000;
  // Largest reading test, in bytes on the wire.
  static constexpr qint64 ProbeBytesMax = 64 * 1024;
  // The test goes out only while less than this waits for the client.
  static constexpr qint64 ProbeBacklogBytes = 16 * 1024;
  // What the client must take within StreamSpanMs to show reading by the
  // stream alone: well above what a growing buffer takes in.
  static constexpr qint64 StreamSpanMs = 10000;
  static constexpr quint64 StreamEvidenceBytes = 256 * 1024;
  // A reader's window after the test is at least the window before it less
  // this part of it.
  static constexpr quint32 ProbeWindowSlackDivisor = 64;
  // A window below this (or below what waits) takes nothing worth sending.
  static constexpr qint64 ClosedWindowBytes = 16 * 1024;

  // What the kernel tells of the served client's connection.
  struct StructSample
  {
    quint64 ullAcked = 0; // bytes its end acknowledged since it was served
    qint64 llWaiting = 0; // bytes not yet acknowledged, here or in the kernel
    quint32 ulWindow = 0; // the receive window it advertised last
    bool bWindowKnown = false;
  };

  enum EnumVerdict
  {
    Verdict_Keep,
    Verdict_Drop,
  };
  enum EnumKnock
  {
    Knock_Admit,          // the slot is free
    Knock_Refuse,         // another client is served
    Knock_RefuseAndProbe, // refused; the served client gets a reading test now
  };

  explicit CLinkClientPolicy(Clock fnClock);

  // A client is served from now on; everything known of the last one goes.
  void Start(const StructSample &stSample);
  // Another silence limit than SilenceLimitMs (tests of the link).
  void Set_Silence_Limit(qint64 tMs) { m_tSilenceLimit = tMs; }
  qint64 Silence_Limit() const { return m_tSilenceLimit; }

  // Looks at the served client; after Verdict_Drop, Reason() tells why.
  EnumVerdict Observe(const StructSample &stSample);
  QString Reason() const { return m_clstrReason; }

  // A second client knocks. bServed: a client holds the slot. Observe the
  // served client first: a client it drops frees the slot.
  EnumKnock Knock(bool bServed, const StructSample &stSample);
  // The reading test Knock asked for has been queued: llBytes on the wire,
  // behind everything that waited already (stSample taken before it).
  void Probe_Queued(const StructSample &stSample, qint64 llBytes);

  // How long bytes have waited without any being taken (0 while none wait).
  qint64 Stalled_Ms() const;
  // Whether the client has shown within the silence limit that it reads.
  bool Shown_Reading() const;
  // Whether the reading test was taken and the client's window is awaited:
  // a client that read it need not advertise its window again unasked.
  bool Window_Wanted() const { return m_ullProbeEnd != 0 && m_tProbeTaken != 0; }

private:
  Clock m_fnClock;
  qint64 m_tSilenceLimit = SilenceLimitMs;
  QString m_clstrReason;

  quint64 m_ullAcked = 0;
  qint64 m_tLastTaken = 0;    // when the acknowledged count last grew
  qint64 m_tWaitingSince = 0; // 0: nothing waits
  qint64 m_tNow = 0;
  quint32 m_ulWindowMax = 0;
  // Acknowledged counts of the last StreamSpanMs (time, count), oldest first;
  // the first one is at or before the start of the span.
  std::deque<std::pair<qint64, quint64>> m_clTaken;
  qint64 m_tShownReading = -1; // last time reading was shown; -1: never
  // The reading test: the acknowledged count that means it was taken (0:
  // none being judged), when it was queued, when it was taken (0: not yet)
  // and the window that passes it.
  quint64 m_ullProbeEnd = 0;
  qint64 m_tProbeQueued = 0;
  qint64 m_tProbeTaken = 0;
  quint32 m_ulProbePassWindow = 0;
  bool m_bProbeWindowKnown = false;
  bool m_bProbeEver = false;
};
