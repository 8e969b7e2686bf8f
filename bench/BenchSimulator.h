// The receiver simulator as a program of its own, as the recorder meets a
// network receiver: started on a free port pair, its HiSLIP port read from
// what it prints first.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

// Model 408 with the extra arguments; the HiSLIP port, 0 on failure.
inline quint16 StartThinkRfSimulator(QProcess &clSim, const QStringList &clstrlExtra)
{
  clSim.setProgram(QStringLiteral(ONDAVIS_THINKRF_SIMULATOR));
  clSim.setArguments(
      QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--model"), QStringLiteral("408")} +
      clstrlExtra);
  clSim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  clSim.start();
  if (!clSim.waitForStarted(5000))
    return 0;
  QByteArray clOutput;
  QElapsedTimer clTimer;
  clTimer.start();
  while (clTimer.elapsed() < 10000 && clSim.waitForReadyRead(1000))
  {
    clOutput += clSim.readAll();
    const qsizetype iAt = clOutput.indexOf("hislip-port ");
    const qsizetype iEnd = iAt < 0 ? -1 : clOutput.indexOf('\n', iAt);
    if (iEnd > 0)
      return quint16(clOutput.mid(iAt + 12, iEnd - iAt - 12).trimmed().toUInt());
  }
  return 0;
}
