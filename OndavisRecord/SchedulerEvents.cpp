#include "SchedulerEvents.h"

#include "CCardevoEvent.h"
#include "ZynDriver.h"

#include <QCoreApplication>
#include <cstddef>
#include <cstring>

namespace
{
// Bit 6 of a receiver description's flags byte: an event watches the receiver.
constexpr quint8 SdrFlagUsedByEvent = 0x40;

QString Text(const char *pszField, size_t nSize)
{
  return QString::fromUtf8(pszField, qsizetype(strnlen(pszField, nSize)));
}

void DoNothing(void *, const StructMonitorFileFormat &, const StructMonitorFileFormat *) {}

// The duration threshold of an event type; bShown false for types whose
// label shows none.
quint32 Duration(const StructMonitorEventCfg &stCfg, bool &bShown)
{
  bShown = true;
  switch (stCfg.EventCfgType)
  {
  case EventCfgType_Temperature:
    return stCfg.stTemperature.ulMinDuration;
  case EventCfgType_GpsLost:
    return stCfg.stGps.ulMinDuration;
  case EventCfgType_Noise:
  case EventCfgType_Power:
  case EventCfgType_Peaks:
    return stCfg.stLevel.ulMinDuration;
  case EventCfgType_Snr:
    return stCfg.stSnr.ulMinDuration;
  case EventCfgType_AmplitudeError:
  case EventCfgType_RmsError:
    return stCfg.stError.ulValue;
  case EventCfgType_PhaseError:
    return stCfg.stPhase.ulOpen1;
  default:
    bShown = false;
    return 0;
  }
}

QString Label(quint8 ucType)
{
  switch (ucType)
  {
  case EventCfgType_Temperature:
    return QStringLiteral("<Temperature> ");
  case EventCfgType_GpsLost:
    return QStringLiteral("<GPS lost>    ");
  case EventCfgType_Noise:
    return QStringLiteral("<noise level> ");
  case EventCfgType_Power:
    return QStringLiteral("<Power level> ");
  case EventCfgType_Snr:
    return QStringLiteral("<SNR level>   ");
  case EventCfgType_Peaks:
    return QStringLiteral("<Detect peaks>");
  case EventCfgType_AmplitudeError:
    return QStringLiteral("<ampli. error>");
  case EventCfgType_PhaseError:
    return QStringLiteral("<phase error> ");
  case EventCfgType_RmsError:
    return QStringLiteral("<RMS error>   ");
  case EventCfgType_BitError:
    return QStringLiteral("<Bit error>   ");
  case EventCfgType_BlockError:
    return QStringLiteral("<Block error> ");
  case EventCfgType_SpectrumTolerance:
    return QStringLiteral("<Spectrum tolerance> ");
  default:
    return QStringLiteral("<Unknown:%1>").arg(ucType);
  }
}

StructEventList *FindByAssignEventNr(std::vector<StructEventList> &clList, quint32 ulNr)
{
  for (StructEventList &stEntry : clList)
    if (stEntry.stAssignEvent.AssignEventNr == ulNr)
      return &stEntry;
  return nullptr;
}
} // namespace

namespace SchedulerEvents
{
QString Raw_Build_Events(const std::vector<StructMonitorAssignEvent> &clAssignments,
                         const std::vector<StructMonitorEventCfg> &clEventCfgs,
                         std::vector<StructMonitorSdrInfo> &clSdrInfos, const std::vector<StructEventJob> &clJobs,
                         std::vector<StructEventList> &clNewEvents, std::vector<size_t> *pclChanged)
{
  for (const StructMonitorAssignEvent &stAssign : clAssignments)
  {
    auto pstEntry = std::make_unique<StructEventList>();
    std::memset(pstEntry.get(), 0, sizeof(StructEventList));
    StructEventList &stEntry = *pstEntry;
    if (FindByAssignEventNr(clNewEvents, stAssign.AssignEventNr))
      return QCoreApplication::translate("COndavisScheduler", "Error: Double event assignment (%1)!")
          .arg(stAssign.AssignEventNr);

    const StructMonitorEventCfg *pstCfg = nullptr;
    for (const StructMonitorEventCfg &stCfg : clEventCfgs)
      if (stCfg.EventCfgNr == stAssign.EventCfgNr)
      {
        pstCfg = &stCfg;
        break;
      }
    if (!pstCfg)
      return QCoreApplication::translate("COndavisScheduler",
                                         "Error: Event assign to unknown Event configuration (%1)!")
          .arg(stAssign.EventCfgNr);

    size_t nSdr = clSdrInfos.size();
    if (stAssign.SdrNr != 0)
    {
      for (size_t i = 0; i < clSdrInfos.size() && nSdr == clSdrInfos.size(); ++i)
        if (clSdrInfos[i].SdrNr == stAssign.SdrNr)
          nSdr = i;
      if (nSdr == clSdrInfos.size())
        return QCoreApplication::translate("COndavisScheduler", "Error: Event assign to unknown SDR (%1)!")
            .arg(stAssign.SdrNr);
    }
    const StructEventJob *pstJob = nullptr;
    if (stAssign.AssignRecordNr != 0)
    {
      for (const StructEventJob &stJob : clJobs)
        if (stJob.pstAssignRecord && stJob.pstAssignRecord->AssignRecordNr == stAssign.AssignRecordNr)
        {
          pstJob = &stJob;
          break;
        }
      if (!pstJob)
        return QCoreApplication::translate("COndavisScheduler",
                                           "Error: Event assign to unknown assigned job assignment (%1)!")
            .arg(stAssign.AssignRecordNr);
    }
    // Windows and periods need a length to count in.
    if (stAssign.ucTriggerMode == AssignTrigger_Window && stAssign.uTrigger.stWindow.ulWindow == 0)
      return QCoreApplication::translate("COndavisScheduler", "Error: Event assignment without a trigger window (%1)!")
          .arg(stAssign.AssignEventNr);
    if (stAssign.ucTriggerMode == AssignTrigger_Periodic && stAssign.uTrigger.stPeriodic.ulPeriod == 0)
      return QCoreApplication::translate("COndavisScheduler", "Error: Event assignment without a trigger period (%1)!")
          .arg(stAssign.AssignEventNr);

    stEntry.stEventCfg = *pstCfg;
    stEntry.stAssignEvent = stAssign;
    const quint8 ucType = pstCfg->EventCfgType;
    const bool bReceiverEvent =
        ucType == EventCfgType_GpsLost ||
        (ucType == EventCfgType_Temperature && pstCfg->stTemperature.ucOpen >= 5 && pstCfg->stTemperature.ucOpen <= 7);
    if (bReceiverEvent)
    {
      if (nSdr == clSdrInfos.size())
        return QCoreApplication::translate("COndavisScheduler", "Error: Event does not assign SDR (%1)!")
            .arg(stAssign.AssignEventNr);
      stEntry.ucContent |= EVENT_CONTENT_SDR;
      clSdrInfos[nSdr].ucPresenceFlags |= SdrFlagUsedByEvent;
      stEntry.stSdrInfo = clSdrInfos[nSdr];
      if (pclChanged)
        pclChanged->push_back(nSdr);
    }
    else if (ucType >= EventCfgType_Noise && ucType <= EventCfgType_SpectrumTolerance)
    {
      if (!pstJob || !pstJob->pstRecordCfg)
        return QCoreApplication::translate("COndavisScheduler", "Error: Event does not assign assign record (%1)!")
            .arg(stAssign.AssignEventNr);
      stEntry.ucContent |= EVENT_CONTENT_SDR | EVENT_CONTENT_RECORD;
      if (pstJob->pstSdrInfo)
        stEntry.stSdrInfo = *pstJob->pstSdrInfo;
      stEntry.stRecordCfg = *pstJob->pstRecordCfg;
      stEntry.stAssignRecord = *pstJob->pstAssignRecord;
    }
    clNewEvents.push_back(stEntry);
  }
  return QString();
}

void Raw_Events_Merge(std::vector<StructEventList> &clNewEvents, std::vector<StructEventList> &clActive,
                      const std::vector<StructEventJob> &clJobs, CCardevoEvent::EventCallback pCallback, void *pUser)
{
  for (StructEventList &stEntry : clActive)
    stEntry.ulStatus = 0;

  for (const StructEventJob &stJob : clJobs)
  {
    if (!stJob.pclEvent || !stJob.pstAssignRecord)
      continue;
    CCardevoEvent &clEvent = *stJob.pclEvent;
    {
      CCardevoEvent::CLock clLock(clEvent);
      for (const std::unique_ptr<StructEventWatch> &pWatch : clEvent.Watches())
        static_cast<StructEventItem &>(*pWatch).ucInUse = 0;
      clEvent.SetCallback(pCallback ? pCallback : &DoNothing, pUser);
    }
    for (auto it = clNewEvents.begin(); it != clNewEvents.end();)
    {
      if (it->stAssignEvent.AssignRecordNr != stJob.pstAssignRecord->AssignRecordNr)
      {
        ++it;
        continue;
      }
      StructEventList stEntry = *it;
      it = clNewEvents.erase(it);
      stEntry.ucState = EVENT_LIST_STATE_ASSIGNED;
      {
        CCardevoEvent::CLock clLock(clEvent);
        StructEventItem *pstFound = nullptr;
        for (const std::unique_ptr<StructEventWatch> &pWatch : clEvent.Watches())
        {
          auto &stItem = static_cast<StructEventItem &>(*pWatch);
          if (stItem.stList.stAssignEvent.AssignEventNr == stEntry.stAssignEvent.AssignEventNr)
          {
            pstFound = &stItem;
            break;
          }
        }
        if (pstFound)
          stEntry.ulStatus |= EVENT_STATUS_ASSIGNED;
        else
        {
          stEntry.ulStatus |= EVENT_STATUS_ASSIGNED | EVENT_STATUS_NEW;
          auto pstItem = std::make_unique<StructEventItem>();
          pstItem->ucMode = stEntry.stAssignEvent.ucTriggerMode;
          pstFound = pstItem.get();
          clEvent.Watches().push_back(std::move(pstItem));
        }
        pstFound->stList = stEntry;
        pstFound->ucInUse = 1;
        pstFound->stEventCfg = stEntry.stEventCfg;
        // The running trigger mode stays as the item was created with.
        const quint8 ucMode = (stEntry.ulStatus & EVENT_STATUS_NEW) ? stEntry.stAssignEvent.ucTriggerMode
                                                                    : pstFound->stAssignEvent.ucTriggerMode;
        pstFound->stAssignEvent = stEntry.stAssignEvent;
        pstFound->stAssignEvent.ucTriggerMode = ucMode;
        pstFound->ucReportFlags = quint8((stEntry.ucContent & EVENT_CONTENT_SDR ? EVENT_REPORT_SDR : 0) |
                                         (stEntry.ucContent & EVENT_CONTENT_RECORD ? EVENT_REPORT_SECOND : 0));
        pstFound->ulSecondNr = stEntry.stAssignEvent.AssignRecordNr;
      }
      if (StructEventList *pstKnown = FindByAssignEventNr(clActive, stEntry.stAssignEvent.AssignEventNr))
      {
        stEntry.ulStatus |= EVENT_STATUS_KNOWN;
        *pstKnown = stEntry;
      }
      else
        clActive.push_back(stEntry);
      Raw_Event_Print(stEntry,
                      (stEntry.ulStatus & EVENT_STATUS_NEW) ? QStringLiteral("New") : QStringLiteral("Running"), 0);
    }
    CCardevoEvent::CLock clLock(clEvent);
    CCardevoEvent::WatchList &clWatches = clEvent.Watches();
    for (auto it = clWatches.begin(); it != clWatches.end();)
    {
      if (static_cast<StructEventItem &>(**it).ucInUse)
        ++it;
      else
        it = clWatches.erase(it);
    }
    if (clWatches.empty())
      clEvent.Raw_StopTimer();
  }

  for (const StructEventList &stEntry : clNewEvents)
    Raw_Event_Print(stEntry, QStringLiteral("Unassigned"), 2);
  for (auto it = clActive.begin(); it != clActive.end();)
  {
    if (it->ulStatus != 0)
    {
      ++it;
      continue;
    }
    Raw_Event_Print(*it, QStringLiteral("Remove"), 0);
    it = clActive.erase(it);
  }
}

StructEventInput Raw_Event_Input(const StructZynRecordResult &stResult)
{
  // The GPS state is the byte behind the temperature (byte 59 of the result),
  // the high byte of the reserved word on this little-endian platform.
  static_assert(offsetof(StructZynRecordResult, usReserved) == 58, "GPS state at byte 59");
  StructEventInput stInput;
  const int8_t cDegrees = ZynDriverTemperatureDegrees(stResult.sTemperature);
  stInput.sTemperature = cDegrees == ZYN_TEMPERATURE_DEGREES_NONE ? EVENT_TEMPERATURE_NONE : qint16(cDegrees);
  stInput.ucGpsState = quint8(stResult.usReserved >> 8);
  stInput.ulDurationMs = stResult.uiDurationMs;
  return stInput;
}

void Raw_Close_Windows(CCardevoEvent &clEvent, qint64 tNow)
{
  CCardevoEvent::CLock clLock(clEvent);
  if (clEvent.TimerWanted() && !clEvent.Raw_CheckAll(tNow - EVENT_CHECK_DELAY_MS))
    clEvent.Raw_StopTimer();
}

QString Raw_Event_Description(const StructEventList &stEvent)
{
  const StructMonitorEventCfg &stCfg = stEvent.stEventCfg;
  bool bShown = false;
  const quint32 ulDuration = Duration(stCfg, bShown);
  QString clstrText = Label(stCfg.EventCfgType);
  const QString clstrName = Text(stCfg.szName, MONITOR_TEXT_NAME);
  if (stEvent.ucContent & EVENT_CONTENT_RECORD)
    clstrText += QStringLiteral("'%1' -> '%2'").arg(clstrName, Text(stEvent.stRecordCfg.szName, MONITOR_TEXT_NAME));
  else if (stEvent.ucContent & EVENT_CONTENT_SDR)
    clstrText += QStringLiteral("'%1' -> '%2: %3'")
                     .arg(clstrName, Text(stEvent.stSdrInfo.SdrHw, MONITOR_TEXT_SHORT),
                          Text(stEvent.stSdrInfo.SdrSer, MONITOR_TEXT_SHORT));
  else
    clstrText += QStringLiteral("'%1' is assigned").arg(clstrName);

  const StructMonitorAssignEvent &stAssign = stEvent.stAssignEvent;
  switch (stAssign.ucTriggerMode)
  {
  case AssignTrigger_Always:
    clstrText += QStringLiteral(", Trigger: Every time");
    if (bShown && ulDuration != 0)
      clstrText += QStringLiteral(", (%1[ms])").arg(ulDuration);
    break;
  case AssignTrigger_Window:
    // The window is held in milliseconds.
    clstrText += QStringLiteral(", Trigger: >= %1x/%2[ms]")
                     .arg(qMax(1u, stAssign.uTrigger.stWindow.ulCount))
                     .arg(stAssign.uTrigger.stWindow.ulWindow);
    break;
  case AssignTrigger_Periodic:
    clstrText += QStringLiteral(", Trigger: >= %1x/periodic %2[s].")
                     .arg(qMax(1u, stAssign.uTrigger.stPeriodic.ulCount))
                     .arg(stAssign.uTrigger.stPeriodic.ulPeriod);
    break;
  default:
    break;
  }
  return clstrText;
}

void Raw_Event_Print(const StructEventList &stEvent, const QString clstrAction, const signed char cLevel)
{
  const QByteArray clLine = QStringLiteral("%1: %2").arg(clstrAction, Raw_Event_Description(stEvent)).toUtf8();
  if (cLevel == 0)
    qInfo("%s", clLine.constData());
  else if (cLevel == 2)
    qCritical("%s", clLine.constData());
  else
    qDebug("%s", clLine.constData());
}
} // namespace SchedulerEvents
