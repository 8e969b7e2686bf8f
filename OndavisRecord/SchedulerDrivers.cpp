// Driver binding and the device search of the scheduler. Binding happens in
// the main thread while the worker is stopped; searches, their results and the
// device tables belong to the worker.
#include "COndavisScheduler.h"
#include "JobRules.h"
#include "SchedulerData.h"

#include <QDateTime>
#include <QMutexLocker>
#include <cstring>

namespace
{
constexpr int MaxDrivers = 64;
constexpr int MaxDescriptors = 64;
constexpr int SearchResultsPerWakeUp = 64;
const QString TagError = QStringLiteral("<ERROR>");

bool Raw_SameText(const char *pszA, size_t uiA, const char *pszB, size_t uiB)
{
  const size_t uiLengthA = qstrnlen(pszA, uiA);
  return uiLengthA == qstrnlen(pszB, uiB) && std::memcmp(pszA, pszB, uiLengthA) == 0;
}
} // namespace

bool COndavisScheduler::Raw_Load_Drivers()
{
  Raw_Unload_Drivers();
  QStringList clstrlMessages;
  if (d->clstrlDriverFiles.isEmpty())
    clstrlMessages.append(tr("%1Error: No SDR driver found!").arg(TagError));
  const int iFiles = std::min<int>(int(d->clstrlDriverFiles.size()), MaxDrivers);
  for (int iFile = 0; iFile < iFiles; ++iFile)
  {
    const QString &clstrFile = d->clstrlDriverFiles[iFile];
    auto pstEntry = std::make_unique<StructZynDriverEntry>();
    pstEntry->clstrSearchKey = clstrFile;
    pstEntry->clstrFilePath = clstrFile;
    pstEntry->pclOwner = this;
    pstEntry->stInfo.iVersion = ZYN_DRIVER_INFO_VERSION;

    auto pclLibrary = std::make_unique<QLibrary>(clstrFile);
    if (!pclLibrary->load())
    {
      qWarning("Driver '%s': %s", qUtf8Printable(clstrFile), qUtf8Printable(pclLibrary->errorString()));
      clstrlMessages.append(tr("%1Error: Driver '%2', can not loaded!").arg(TagError, clstrFile));
      continue;
    }
    bool bAll = true;
#define ONDAVIS_RESOLVE(name)                                                                                          \
  pstEntry->pfn##name = reinterpret_cast<Pfn##name>(pclLibrary->resolve(#name));                                       \
  bAll = bAll && pstEntry->pfn##name != nullptr;
    ZYN_DRIVER_FOR_EACH_EXPORT(ONDAVIS_RESOLVE)
#undef ONDAVIS_RESOLVE
    // What a library may leave out is bound when present and never refuses it.
#define ONDAVIS_RESOLVE_OPTIONAL(name) pstEntry->pfn##name = reinterpret_cast<Pfn##name>(pclLibrary->resolve(#name));
    ZYN_DRIVER_FOR_EACH_OPTIONAL_EXPORT(ONDAVIS_RESOLVE_OPTIONAL)
#undef ONDAVIS_RESOLVE_OPTIONAL
    if (!bAll)
    {
      clstrlMessages.append(tr("%1Error: Driver '%2', not the expected functions present!").arg(TagError, clstrFile));
      if (pstEntry->pfnZynDriver_Deinit)
        pstEntry->pfnZynDriver_Deinit();
      pclLibrary->unload();
      continue;
    }
    const StructZynDriverVersion stVersion{ZYN_DRIVER_STRUCT_VERSION, ZYN_DRIVER_API_LEVEL};
    const int32_t iResult = pstEntry->pfnZynDriver_Init(&stVersion, &pstEntry->stInfo);
    if (iResult != ZynDriver_Ok)
    {
      clstrlMessages.append(tr("%1Error: Driver '%2', is not compatible (%3)!")
                                .arg(TagError, clstrFile, JobRules::Raw_Driver_Error_Text(iResult)));
      pstEntry->pfnZynDriver_Deinit();
      pclLibrary->unload();
      continue;
    }
    qInfo("Driver '%s' bound as '%s'", qUtf8Printable(clstrFile), qUtf8Printable(pstEntry->Name()));
    pstEntry->pclModule = std::move(pclLibrary);
    d->clDrivers.push_back(std::move(pstEntry));
  }
  if (!clstrlMessages.isEmpty())
    Slot_Save_Status(clstrlMessages.join(QLatin1Char('\n')), RecordAction_Internal, RecordResult_Error);
  return !d->clDrivers.empty();
}

void COndavisScheduler::Raw_Unload_Drivers()
{
  for (const auto &pstEntry : d->clDrivers)
  {
    if (!pstEntry->IsLoaded())
      continue;
    pstEntry->pfnZynDriver_Deinit();
    pstEntry->pclModule->unload();
    pstEntry->pclModule.reset();
#define ONDAVIS_CLEAR(name) pstEntry->pfn##name = nullptr;
    ZYN_DRIVER_FOR_EACH_EXPORT(ONDAVIS_CLEAR)
    ZYN_DRIVER_FOR_EACH_OPTIONAL_EXPORT(ONDAVIS_CLEAR)
#undef ONDAVIS_CLEAR
  }
  QMutexLocker clLock(&d->clSchedulerMutex);
  d->clDrivers.clear();
  d->clSearchResults.clear();
}

void COndavisScheduler::Raw_Driver_Search()
{
  const qint64 tNow = d->clClock.Steady();
  QStringList clstrlMessages;
  // Every bound driver is searched; none is left out by its place in the table.
  for (const auto &pstEntry : d->clDrivers)
  {
    if (!pstEntry->IsLoaded())
    {
      clstrlMessages.append(tr("%1Error: Driver '%2', is not loaded!").arg(TagError, pstEntry->Name()));
      continue;
    }
    if (pstEntry->tSearchDeadline > 0)
    {
      if (pstEntry->tSearchDeadline >= tNow)
        continue; // still searching
      pstEntry->pfnZynDriver_SearchStop();
      pstEntry->tSearchDeadline = -1;
    }
    pstEntry->stSearch = StructZynSearchRequest{};
    pstEntry->stSearch.iVersion = ZYN_SEARCH_REQUEST_VERSION;
    pstEntry->stSearch.pUserData = pstEntry.get();
    pstEntry->stSearch.pfnCallback = &COndavisScheduler::Raw_Driver_SearchCallback;
    const int32_t iResult = pstEntry->pfnZynDriver_Search(&pstEntry->stSearch);
    if (iResult == ZynDriver_Ok)
      pstEntry->tSearchDeadline = tNow + 1000 * qint64(std::max(d->clLocal.iSearchTimeOut, 1));
    else
      clstrlMessages.append(
          tr("%1Error: Driver '%2', %3!").arg(TagError, pstEntry->Name(), JobRules::Raw_Driver_Error_Text(iResult)));
  }
  if (!clstrlMessages.isEmpty())
    Slot_Save_Status(clstrlMessages.join(QLatin1Char('\n')), RecordAction_DriverSearch, RecordResult_Error);
  if (d->iSearchCountdown < 0)
    d->iSearchCountdown = d->clLocal.iSearchInterval;
}

void COndavisScheduler::Raw_Driver_SearchCallback(void *pUserData, const StructZynSdrDevice *pFirst)
{
  const auto *pstEntry = static_cast<const StructZynDriverEntry *>(pUserData);
  if (!pstEntry || pstEntry->ulMagic != ZYN_DRIVER_ENTRY_MAGIC || !pstEntry->pclOwner)
    return;
  pstEntry->pclOwner->Raw_Driver_StoreSearchResult(pFirst, pstEntry->clstrSearchKey);
}

void COndavisScheduler::Raw_Driver_StoreSearchResult(const StructZynSdrDevice *pFirst, const QString &clstrKey)
{
  if (!d || !d->bCallbacksOpen.load())
    return;
  {
    QMutexLocker clLock(&d->clSchedulerMutex);
    bool bReplaced = false;
    for (StructSchedulerData::StructSearchResult &stQueued : d->clSearchResults)
      if (stQueued.clstrKey == clstrKey) // a driver keeps only its newest list
      {
        stQueued.pFirst = pFirst;
        bReplaced = true;
        break;
      }
    if (!bReplaced)
      d->clSearchResults.append({clstrKey, pFirst});
  }
  d->clEvents.SetEvent(d->aiEvents[SchedulerEvent_SearchResults]);
}

bool COndavisScheduler::Raw_Driver_Process_SearchResults()
{
  bool bChanged = false;
  bool bMerged = false;
  QMutexLocker clLock(&d->clSchedulerMutex);
  for (int i = 0; i < SearchResultsPerWakeUp && !d->clSearchResults.isEmpty(); ++i)
  {
    const StructSchedulerData::StructSearchResult stResult = d->clSearchResults.takeFirst();
    clLock.unlock();

    StructZynDriverEntry *pstDriver = nullptr;
    for (const auto &pstEntry : d->clDrivers)
      if (pstEntry->clstrFilePath == stResult.clstrKey) // the exact library, not one whose path contains it
      {
        pstDriver = pstEntry.get();
        break;
      }
    if (pstDriver && pstDriver->tSearchDeadline > 0)
    {
      bMerged = true;
      pstDriver->tSearchDeadline = -1;
      for (StructZynDeviceEntry &stDevice : pstDriver->clDevices)
        stDevice.ulSearchFlags = (stDevice.ulSearchFlags & 1u) ? 2u : 0u;

      const StructZynSdrDevice *pDescriptor = stResult.pFirst;
      for (int n = 0; pDescriptor && n < MaxDescriptors; ++n, pDescriptor = pDescriptor->pNext)
      {
        const quint32 ulKey = JobRules::Raw_Device_Key(*pDescriptor);
        if (ulKey == 0 || ulKey == 0xFFFFFFFFu)
          continue;
        StructZynDeviceEntry *pstDevice = nullptr;
        for (StructZynDeviceEntry &stDevice : pstDriver->clDevices)
          if (stDevice.stDevice.iDeviceId == pDescriptor->iDeviceId)
          {
            pstDevice = &stDevice;
            break;
          }
        const bool bNew = pstDevice == nullptr;
        if (bNew)
        {
          pstDriver->clDevices.append(StructZynDeviceEntry{});
          pstDevice = &pstDriver->clDevices.last();
          pstDevice->stRecordCfg.iVersion = ZYN_RECORD_CFG_VERSION;
        }
        const quint8 ucOldPresent = pstDevice->stDevice.ucValid;
        const quint32 ulOldFlags = pstDevice->ulSearchFlags;
        pstDevice->stDevice = *pDescriptor;
        pstDevice->stDevice.pNext = nullptr;
        pstDevice->ulDeviceNr = ulKey;
        pstDevice->ulSearchFlags = 1;
        if (bNew || ucOldPresent != pstDevice->stDevice.ucValid || !(ulOldFlags & 2u))
          bChanged = true;
      }

      for (qsizetype k = pstDriver->clDevices.size() - 1; k >= 0; --k)
      {
        if (pstDriver->clDevices[k].ulSearchFlags & 1u)
          continue;
        const quint32 ulSlot = pstDriver->clDevices[k].ulRunSlot;
        if (ulSlot != 0)
        {
          const int iJob = Raw_Find_Job_Index(ulSlot);
          if (iJob < 0 || !Raw_Job_Stop_by_Index(iJob, 2))
            Raw_Job_Stop_Clean_Lonly_SdrAssignment(ulSlot);
        }
        pstDriver->clDevices.removeAt(k);
        bChanged = true;
      }
    }
    clLock.relock();
  }
  if (!d->clSearchResults.isEmpty())
    d->clEvents.SetEvent(d->aiEvents[SchedulerEvent_SearchResults]);
  clLock.unlock();
  // A receiver that lost its stream is reported again by its driver's next
  // search without having left the list in between: the list is unchanged,
  // but its jobs wait in NoSdr for exactly this report and would never run
  // again. Only a search's report counts, so a lost receiver is tried again
  // once per search, not at once.
  for (size_t i = 0; i < d->clJobs.size() && bMerged && !bChanged; ++i)
  {
    int iDriver = -1, iDevice = -1;
    bChanged = d->clJobs[i].ucState == JobState_NoSdr && Raw_Find_Device(d->clJobs[i].stSdr, iDriver, iDevice);
  }
  if (bChanged)
    Raw_Send_SdrInfos(true);
  return true;
}

bool COndavisScheduler::Raw_Find_Device(const StructMonitorSdrInfo &stSdr, int &iDriver, int &iDevice) const
{
  for (size_t i = 0; i < d->clDrivers.size(); ++i)
  {
    const StructZynDriverEntry &stDriver = *d->clDrivers[i];
    if (!Raw_SameText(stDriver.stInfo.szName, sizeof stDriver.stInfo.szName, stSdr.SdrHw, sizeof stSdr.SdrHw))
      continue;
    for (qsizetype k = 0; k < stDriver.clDevices.size(); ++k)
    {
      const StructZynSdrDevice &stDevice = stDriver.clDevices[k].stDevice;
      if (stDevice.ucValid &&
          Raw_SameText(stDevice.szSerial, sizeof stDevice.szSerial, stSdr.SdrSer, sizeof stSdr.SdrSer))
      {
        iDriver = int(i);
        iDevice = int(k);
        return true;
      }
    }
  }
  iDriver = -1;
  iDevice = -1;
  return false;
}

int COndavisScheduler::Raw_Find_Job_Index(unsigned int ulAssignNr) const
{
  for (size_t i = 0; i < d->clJobs.size(); ++i)
    if (d->clJobs[i].stAssign.AssignRecordNr == ulAssignNr)
      return int(i);
  return -1;
}

void COndavisScheduler::Raw_Add_Devices()
{
  for (const auto &pstEntry : d->clDrivers)
  {
    const qint32 iCapabilities = pstEntry->stInfo.aiProperty[3];
    if (!pstEntry->IsLoaded() || !(iCapabilities & 0x1C))
      continue;
    const StructZynSdrDevice *pFirst = nullptr;
    if (pstEntry->pfnZynDriver_GetDeviceList(&pFirst) != ZynDriver_Ok)
      continue;
    struct StructPair
    {
      quint8 ucNameKind;
      QByteArray clAddress;
    };
    QList<StructPair> clPairs;
    const StructZynSdrDevice *pDescriptor = pFirst;
    for (int n = 0; pDescriptor && n < MaxDescriptors; ++n, pDescriptor = pDescriptor->pNext)
      clPairs.append(
          {pDescriptor->ucAddressKey,
           QByteArray(pDescriptor->szAddress, int(qstrnlen(pDescriptor->szAddress, sizeof pDescriptor->szAddress)))});

    for (const StructSdrEntry &stSdr : d->clLocal.clSdrList)
    {
      if (!pstEntry->clstrFilePath.contains(stSdr.clstrDriver))
        continue;
      const QByteArray clConnect = stSdr.clstrConnect.toUtf8();
      bool bFound = false;
      for (qsizetype k = 0; k < clPairs.size(); ++k)
        if (clPairs[k].clAddress.contains(clConnect))
        {
          clPairs.removeAt(k);
          bFound = true;
          break;
        }
      if (bFound)
        continue;
      int32_t iResult = ZynDriver_GeneralError;
      if (iCapabilities & 0x0C)
        iResult = pstEntry->pfnZynDriver_AddNewDevice(2, clConnect.constData(), 0);
      if (iResult != ZynDriver_Ok)
      {
        if (!d->clstrConfigError.isEmpty())
          d->clstrConfigError += QLatin1Char('\n');
        // A driver with a device thread per receiver has none left for it.
        if (iResult == ZynDriver_NoThread)
          d->clstrConfigError +=
              tr("%1Error: Driver '%2' takes no more receivers (each of those added before holds one of its "
                 "device threads): %3 is not used!")
                  .arg(TagError, stSdr.clstrDriver, stSdr.clstrConnect);
        else
          d->clstrConfigError +=
              tr("%1Error: Driver '%2' (%3), Can not add device (%4)!")
                  .arg(TagError, stSdr.clstrDriver, JobRules::Raw_Driver_Error_Text(iResult), stSdr.clstrConnect);
      }
    }
    for (const StructPair &stPair : clPairs)
      if (stPair.ucNameKind == 1)
        pstEntry->pfnZynDriver_DeleteDevice(stPair.clAddress.constData());
  }
}
