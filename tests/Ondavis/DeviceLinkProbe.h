// What a user feels of the viewer while a link misbehaves: how long the GUI
// thread did not answer, how much memory grew, and what the device tree says.
#pragma once

#include "OndavisDoc.h"
#include "QtAbstractModel/QModelDevices.h"

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QStandardItem>
#include <QTimer>
#include <algorithm>
#include <ctime>

namespace DeviceLinkTest
{
// A timer in the GUI thread that should tick every PeriodMs; the longest
// gap between two ticks beyond that period is the worst answer time. That
// figure follows the machine (a loaded one leaves the thread waiting for a
// processor); the processor time the GUI thread itself spent between two
// ticks does not: it is the work the viewer did in one go.
class CGuiProbe : public QObject
{
public:
  static constexpr int PeriodMs = 10;

  CGuiProbe()
  {
    m_clTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_clTimer, &QTimer::timeout, this,
                     [this]()
                     {
                       m_llWorstMs = std::max(m_llWorstMs, m_clSince.restart() - PeriodMs);
                       const qint64 llCpuNs = ThreadCpuNs();
                       m_llWorstBusyMs = std::max(m_llWorstBusyMs, (llCpuNs - m_llCpuNs) / 1000000);
                       m_llCpuNs = llCpuNs;
                       ++m_iTicks;
                     });
    m_clSince.start();
    m_llCpuNs = ThreadCpuNs();
    m_clTimer.start(PeriodMs);
  }
  // Forgets the gaps so far (a phase the probe must not judge, such as a
  // child program's start).
  void Restart()
  {
    m_clSince.restart();
    m_llCpuNs = ThreadCpuNs();
    m_llWorstMs = 0;
    m_llWorstBusyMs = 0;
  }
  // Wall-clock time: a figure to print.
  qint64 WorstMs() const { return m_llWorstMs; }
  // Processor time of the GUI thread between two ticks.
  qint64 WorstBusyMs() const { return m_llWorstBusyMs; }
  int Ticks() const { return m_iTicks; }

private:
  static qint64 ThreadCpuNs()
  {
    timespec stNow{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &stNow);
    return qint64(stNow.tv_sec) * 1000000000 + stNow.tv_nsec;
  }

  QTimer m_clTimer;
  QElapsedTimer m_clSince;
  qint64 m_llWorstMs = 0;
  qint64 m_llCpuNs = 0;
  qint64 m_llWorstBusyMs = 0;
  int m_iTicks = 0;
};

// Resident memory of this process in kB, 0 when it cannot be read.
inline qint64 RssKb()
{
  QFile clStatus(QStringLiteral("/proc/self/status"));
  if (!clStatus.open(QIODevice::ReadOnly))
    return 0;
  for (const QByteArray &clLine : clStatus.readAll().split('\n'))
    if (clLine.startsWith("VmRSS:"))
      return clLine.mid(6).trimmed().split(' ').value(0).toLongLong();
  return 0;
}

// The status and message cells of a location's row in the device tree.
struct StructLocationRow
{
  bool bFound = false;
  QString clstrStatus;
  QString clstrMessage;
  QBrush clNameBackground;
};

inline StructLocationRow LocationRow(COndavisDoc &clDoc, uint ulDeviceNr)
{
  StructLocationRow stRow;
  QModelDevices *pclModel = clDoc.ModelDevices();
  for (int iRow = 0; pclModel && iRow < pclModel->rowCount(); ++iRow)
  {
    QStandardItem *pclName = pclModel->item(iRow, 0);
    if (!pclName || pclName->data(DeviceRole_DeviceNr).toUInt() != ulDeviceNr)
      continue;
    stRow.bFound = true;
    stRow.clstrStatus = pclModel->item(iRow, 1)->text();
    stRow.clstrMessage = pclModel->item(iRow, 2)->text();
    stRow.clNameBackground = pclName->background();
  }
  return stRow;
}
} // namespace DeviceLinkTest
