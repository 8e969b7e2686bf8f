#include "LinkLog.h"

#include <utility>

CLinkLog::CLinkLog(Clock fnClock) : m_fnClock(std::move(fnClock))
{
}

QString CLinkLog::Line(const QString &clstrText) const
{
  return m_fnClock().toString(QStringLiteral("hh:mm:ss")) + QStringLiteral(": TCP link: ") + clstrText;
}

QString CLinkLog::Peer(const QString &clstrAddress, quint16 usPort)
{
  if (clstrAddress.isEmpty())
    return QStringLiteral("(address unknown, gone before it was answered)");
  return QStringLiteral("%1:%2").arg(clstrAddress).arg(usPort);
}

QString CLinkLog::Reason(const QString &clstrReason)
{
  return clstrReason.trimmed().isEmpty() ? QStringLiteral("no reason given by the system") : clstrReason;
}

QString CLinkLog::Summary(const QString &clstrAddress, const StructRefusals &stEntry) const
{
  const QString clstrWho =
      clstrAddress.isEmpty() ? QStringLiteral("clients whose address is unknown") : QStringLiteral("client %1").arg(clstrAddress);
  return Line(QStringLiteral("%1 refused %2 more times within %3 s, another one is served")
                  .arg(clstrWho)
                  .arg(stEntry.iMore)
                  .arg(RefusalSumMs / 1000));
}

QStringList CLinkLog::Refused(const QString &clstrAddress, quint16 usPort)
{
  QStringList clstrlLines = Flush();
  const qint64 tNow = m_fnClock().toMSecsSinceEpoch();
  auto it = m_clRefusals.find(clstrAddress);
  if (it == m_clRefusals.end())
  {
    m_clRefusals.insert(clstrAddress, StructRefusals{tNow, 0});
    clstrlLines << Line(QStringLiteral("client %1 refused, another one is served").arg(Peer(clstrAddress, usPort)));
  }
  else
    ++it->iMore;
  return clstrlLines;
}

QStringList CLinkLog::Flush()
{
  QStringList clstrlLines;
  const qint64 tNow = m_fnClock().toMSecsSinceEpoch();
  QStringList clstrlAddresses = m_clRefusals.keys();
  clstrlAddresses.sort(); // the same order every time
  for (const QString &clstrAddress : clstrlAddresses)
  {
    StructRefusals &stEntry = m_clRefusals[clstrAddress];
    // A clock set back ends the minute as well.
    if (tNow - stEntry.tStart < RefusalSumMs && tNow >= stEntry.tStart)
      continue;
    if (stEntry.iMore == 0)
    {
      m_clRefusals.remove(clstrAddress); // quiet for a minute: the next refusal is a line of its own
      continue;
    }
    clstrlLines << Summary(clstrAddress, stEntry);
    stEntry.tStart = tNow;
    stEntry.iMore = 0;
  }
  return clstrlLines;
}
