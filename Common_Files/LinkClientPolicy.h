// Which client the link server keeps, drops or admits. Fed with what the
// kernel reports of the served client's connection (bytes its end
// acknowledged, bytes still waiting for it, the window it advertised) and
// with the clock given at construction; knows nothing of sockets.
//
// The rules, in the order they are asked:
//  - A client is judged by what it takes, not by what waits: a quiet link
//    with nothing to send is kept however long it lasts.
//  - Bytes wait and the client's end acknowledges none of them for the
//    silence limit: dropped. Shorter pauses (a mobile link, a busy viewer)
//    are waited out.
//  - The same with the client's window closed (it answers, but holds what
//    it got unread): dropped at five sixths of the silence limit.
//  - A second client is never admitted while one is served; it is refused
//    at once. The served client is tested for reading only when the stream
//    itself has not shown it within the probe interval (it took more than
//    twice its window), and only while nothing waits for it: at most once
//    per interval, never while the previous test is still unsent. A client
//    that does not read cannot take a second test in; the rules above end
//    it.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>
#include <functional>

class CLinkClientPolicy
{
  Q_DECLARE_TR_FUNCTIONS(CLinkClientPolicy)

public:
  using Clock = std::function<qint64()>; // ms on a clock that never goes back

  // Silence from a client with bytes waiting that is waited out.
  static constexpr qint64 SilenceLimitMs = 30000;
  // How often a client may be tested for reading at most.
  static constexpr qint64 ProbeIntervalMs = 60000;
  // Largest reading test, in bytes on the wire.
  static constexpr qint64 ProbeBytesMax = 64 * 1024;
  // A window below this (or below what waits) takes nothing worth sending.
  static constexpr qint64 ClosedWindowBytes = 16 * 1024;

  // What the kernel tells of the served client's connection.
  struct StructSample
  {
    quint64 ullAcked = 0;     // bytes its end acknowledged since it was served
    qint64 llWaiting = 0;     // bytes not yet acknowledged, here or in the kernel
    quint32 ulWindow = 0;     // the receive window it advertised last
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

private:
  Clock m_fnClock;
  qint64 m_tSilenceLimit = SilenceLimitMs;
  QString m_clstrReason;

  quint64 m_ullAcked = 0;
  qint64 m_tLastTaken = 0;     // when the acknowledged count last grew
  qint64 m_tWaitingSince = 0;  // 0: nothing waits
  qint64 m_tNow = 0;
  // Shown to read: acknowledged bytes at the start of the current interval.
  quint64 m_ullAckedAtMark = 0;
  qint64 m_tMark = 0;
  quint32 m_ulWindowMax = 0;
  bool m_bShownReading = false; // within the current or the last interval
  // The reading test: the acknowledged count that means it was taken (0:
  // none unsent), and when it was queued.
  quint64 m_ullProbeEnd = 0;
  qint64 m_tProbeQueued = 0;
  bool m_bProbeEver = false;
};
