// The link server's log lines: each carries its time stamp, names its peer
// and, for a failure, its reason. A viewer that retries every few seconds
// against a busy slot would fill the log, so the refusals of one address
// make its first line at once and then at most one line a minute with their
// count.
#pragma once

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

class CLinkLog
{
public:
  using Clock = std::function<QDateTime()>;
  static constexpr qint64 RefusalSumMs = 60000;

  explicit CLinkLog(Clock fnClock);

  // "hh:mm:ss: TCP link: <text>".
  QString Line(const QString &clstrText) const;
  // A peer for a line: "address:port", or a stand-in when the socket no
  // longer knows it (a knocker that gave up before it was answered).
  static QString Peer(const QString &clstrAddress, quint16 usPort);
  // A reason for a line: the text, or a stand-in when it is empty.
  static QString Reason(const QString &clstrReason);

  // A knock from clstrAddress was refused: the lines to write now.
  QStringList Refused(const QString &clstrAddress, quint16 usPort);
  // The sums whose minute has passed (call about once a second).
  QStringList Flush();

private:
  struct StructRefusals
  {
    qint64 tStart = 0; // first refusal of the current minute
    int iMore = 0;     // refusals since its line
  };
  QString Summary(const QString &clstrAddress, const StructRefusals &stEntry) const;

  Clock m_fnClock;
  QHash<QString, StructRefusals> m_clRefusals;
};
