#include "RecordStatusText.h"

#include "RecordTypes.h"

#include <QCoreApplication>

namespace
{
constexpr quint32 TemporaryJob = 0xFFFFFFFFu;
const QString TagInfo = QStringLiteral("<INFO>");
const QString TagWarning = QStringLiteral("<WARNING>");
const QString TagError = QStringLiteral("<ERROR>");
const QString TagWork = QStringLiteral("<WORK>");

QString Tr(const char *pszText)
{
  return QCoreApplication::translate("COndavisScheduler", pszText);
}

// " a, b, c"
QString Raw_NameList(const QStringList &clstrlNames)
{
  QString clstrText;
  for (int i = 0; i < clstrlNames.size(); ++i)
    clstrText += (i == 0 ? QStringLiteral(" %1") : QStringLiteral(", %1")).arg(clstrlNames[i]);
  return clstrText;
}

void Raw_NewLine(QString &clstrText)
{
  if (!clstrText.isEmpty())
    clstrText += QLatin1Char('\n');
}
} // namespace

QString Raw_Build_Status_Text(const StructStatusSnapshot &stSnapshot)
{
  const QList<StructStatusJob> &clJobs = stSnapshot.clJobs;

  int iTemporary = -1;
  for (int i = 0; i < clJobs.size(); ++i)
    if ((clJobs[i].eState == JobState_Ready || clJobs[i].eState == JobState_Running) &&
        clJobs[i].ulAssignRecordNr == TemporaryJob)
    {
      iTemporary = i;
      break;
    }

  QStringList clstrlJobReceivers;
  QStringList clstrlNoSdrReceivers; // group order: first appearance
  QList<QStringList> clNoSdrGroups;
  QStringList clstrlFailed;
  QStringList clstrlSilent;
  QStringList clstrlWaiting;
  int iCounted = 0, iRunning = 0, iSleeping = 0;
  for (int i = 0; i < clJobs.size(); ++i)
  {
    const StructStatusJob &stJob = clJobs[i];
    if (!clstrlJobReceivers.contains(stJob.clstrReceiver))
      clstrlJobReceivers.append(stJob.clstrReceiver);
    if (i == iTemporary)
      continue; // the temporary job has its own line and counts nowhere else
    ++iCounted;
    switch (stJob.eState)
    {
    case JobState_NoSdr:
    {
      int iGroup = clstrlNoSdrReceivers.indexOf(stJob.clstrReceiver);
      if (iGroup < 0)
      {
        clstrlNoSdrReceivers.append(stJob.clstrReceiver);
        clNoSdrGroups.append(QStringList());
        iGroup = int(clNoSdrGroups.size()) - 1;
      }
      clNoSdrGroups[iGroup].append(stJob.clstrName);
      break;
    }
    case JobState_Loaded:
      break;
    case JobState_Ready:
    case JobState_Running:
      if (iTemporary >= 0 && stJob.ulSdrNr == clJobs[iTemporary].ulSdrNr)
        ++iSleeping; // paused for the temporary job, whatever it delivered before
      else if (stJob.bWaiting)
        clstrlWaiting.append(
            Tr(QT_TRANSLATE_NOOP("COndavisScheduler", "%1 (for %2)")).arg(stJob.clstrName, stJob.clstrHolder));
      else if (stJob.bSilent)
        clstrlSilent.append(stJob.clstrName); // not running in any sense a user cares for
      else
        ++iRunning;
      break;
    default:
      clstrlFailed.append(stJob.clstrName);
      break;
    }
  }

  QStringList clstrlWithoutJob;
  for (const QString &clstrDevice : stSnapshot.clstrlPresentDevices)
    if (!clstrlJobReceivers.contains(clstrDevice))
      clstrlWithoutJob.append(clstrDevice);

  // What stays are receivers whose jobs all wait for them.
  QStringList clstrlMissing = clstrlJobReceivers;
  for (const StructStatusJob &stJob : clJobs)
    if (stJob.eState != JobState_NoSdr)
      clstrlMissing.removeOne(stJob.clstrReceiver);

  QString clstrText;
  if (iTemporary >= 0)
  {
    clstrText += Tr(QT_TRANSLATE_NOOP("COndavisScheduler", "%1The Temporary job is running.")).arg(TagInfo);
    if (iSleeping == 1)
    {
      Raw_NewLine(clstrText);
      clstrText += Tr(QT_TRANSLATE_NOOP("COndavisScheduler", "The defined job on SDR is sleeping, "));
    }
    else if (iSleeping > 1)
    {
      Raw_NewLine(clstrText);
      clstrText += Tr(QT_TRANSLATE_NOOP("COndavisScheduler", "%1 jobs on SDR are sleeping.")).arg(iSleeping);
    }
  }
  if (iCounted > 0)
  {
    if (iRunning + iSleeping != iCounted)
    {
      Raw_NewLine(clstrText);
      if (iRunning + iSleeping != 0)
        clstrText += Tr(QT_TRANSLATE_NOOP("COndavisScheduler", "%1Jobs: Run: %2")).arg(TagWarning).arg(iRunning);
      else
        clstrText += Tr(QT_TRANSLATE_NOOP("COndavisScheduler", "%1Jobs: Run: -")).arg(TagError);
      if (!clNoSdrGroups.isEmpty())
      {
        QStringList clstrlNames;
        for (const QStringList &clGroup : clNoSdrGroups)
          clstrlNames += clGroup;
        clstrText += Tr(QT_TRANSLATE_NOOP("COndavisScheduler", "; No SDR:")) + Raw_NameList(clstrlNames);
      }
      if (!clstrlFailed.isEmpty())
        clstrText += Tr(QT_TRANSLATE_NOOP("COndavisScheduler", "; Failed:")) + Raw_NameList(clstrlFailed);
      if (!clstrlWaiting.isEmpty())
        clstrText += Tr(QT_TRANSLATE_NOOP("COndavisScheduler", "; Waiting:")) + Raw_NameList(clstrlWaiting);
      if (!clstrlSilent.isEmpty())
        clstrText += Tr(QT_TRANSLATE_NOOP("COndavisScheduler", "; No results:")) + Raw_NameList(clstrlSilent);
    }
    else if (iRunning == 1)
    {
      Raw_NewLine(clstrText);
      clstrText += Tr(QT_TRANSLATE_NOOP("COndavisScheduler", "%1The defined job is running.")).arg(TagWork);
    }
    else if (iRunning > 1)
    {
      Raw_NewLine(clstrText);
      clstrText += Tr(QT_TRANSLATE_NOOP("COndavisScheduler", "%1All %2 jobs are running.")).arg(TagWork).arg(iRunning);
    }
  }
  else
  {
    Raw_NewLine(clstrText);
    clstrText += Tr(QT_TRANSLATE_NOOP("COndavisScheduler", "%1No job is defined")).arg(TagInfo);
  }
  if (!clstrlMissing.isEmpty())
  {
    Raw_NewLine(clstrText);
    clstrText += Tr(QT_TRANSLATE_NOOP("COndavisScheduler", "(Status: Missing SDR:")) + Raw_NameList(clstrlMissing) +
                 QLatin1Char(')');
  }
  if (!clstrlWithoutJob.isEmpty())
  {
    Raw_NewLine(clstrText);
    clstrText += Tr(QT_TRANSLATE_NOOP("COndavisScheduler", "(Status: Without job:")) + Raw_NameList(clstrlWithoutJob) +
                 QLatin1Char(')');
  }
  if (stSnapshot.ullResultsLost > 0)
  {
    Raw_NewLine(clstrText);
    clstrText += Tr(QT_TRANSLATE_NOOP("COndavisScheduler", "%1Results late or dropped since the start: %2"))
                     .arg(TagWarning)
                     .arg(stSnapshot.ullResultsLost);
  }
  return clstrText;
}
