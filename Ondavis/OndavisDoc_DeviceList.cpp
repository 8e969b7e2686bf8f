// The device list: lookups, adding, changing and deleting locations, status
// requests, the limit on recorders served at once and the "DeviceList" group.
#include "COndavisLoadThread.h"
#include "OndavisDocData.h"
#include "QDeviceInstance.h"
#include "QTcpEx.h"
#include "QVirtualDeviceInstance.h"

#include <algorithm>

namespace
{
const QString DEVICE_LIST_GROUP = QStringLiteral("DeviceList");
// The "%1" is a position counted from 0. Raw_Save_DeviceList writes these keys without gaps, and
// Raw_Load_DeviceList reads them back in the same order.
const QString DEVICE_LIST_KEY = QStringLiteral("DeviceList_%1");

// The indices of the "DeviceList_%1" keys of the open group, exactly as the
// save writes them (no sign, no leading zeros).
QList<int> Raw_DeviceKeyIndices(const QSettings &clSettings)
{
  QList<int> clIndices;
  const QStringList clKeys = clSettings.childKeys();
  for (const QString &clstrKey : clKeys)
  {
    // The underscore matters: it keeps "DeviceListCount", which lives in the same group, out of
    // the result.
    if (!clstrKey.startsWith(QStringLiteral("DeviceList_")))
      continue;
    bool bOk = false;
    // 11 is the length of "DeviceList_". The number is then formatted back and compared, so
    // "DeviceList_07" parses as 7 but is skipped, because the save would have written
    // "DeviceList_7".
    const int iIndex = clstrKey.mid(11).toInt(&bOk);
    if (bOk && iIndex >= 0 && DEVICE_LIST_KEY.arg(iIndex) == clstrKey)
      clIndices.append(iIndex);
  }
  // Sorted by number, not by text, where 10 would come before 2: the load stops at the first index
  // past the count and relies on this order.
  std::sort(clIndices.begin(), clIndices.end());
  return clIndices;
}

// The longest host name a resolver takes (without the final dot).
constexpr qsizetype HOST_NAME_MAX_CHARS = 253;

// A host name no resolver takes: it could never be connected to, and would
// only be looked up, refused and shown again on every attempt.
bool Raw_HostTooLong(const QString &clstrAddress)
{
  // Only an address that parses without an error text can be reported here; one that does not
  // parse gives false. A host of 253 characters still passes, 254 does not.
  StructTcpAddress stAddress;
  return QTcpClientEx::Raw_ParseAddress(clstrAddress, false, stAddress).isEmpty() &&
         stAddress.clstrHost.size() > HOST_NAME_MAX_CHARS;
}
} // namespace

QList<QVirtualDeviceInstance *> COndavisDoc::DeviceList() const
{
  if (!m_pData)
    return {};
  // The lock covers just the copying of the list. The copy holds the same instance pointers, which
  // still belong to the document, so a caller must not delete them. The cast is needed because the
  // method is const.
  QMutexLocker clLock(const_cast<QMutex *>(&m_clMutex));
  return m_pData->clDeviceList;
}

int COndavisDoc::MaxClientRequest() const
{
  return m_pData ? m_pData->lMaxClientRequest : DEVICE_LIST_MAX_CLIENT_DEFAULT;
}

int COndavisDoc::AutoUpdateStatus() const
{
  return m_pData ? m_pData->lAutoUpdateStatus : DEVICE_LIST_AUTO_UPDATE_DEFAULT;
}

QVirtualDeviceInstance *COndavisDoc::Raw_Get_Device(quint32 ulDeviceNr)
{
  if (!m_pData)
    return nullptr;
  // 0 stands for the selected location. Raw_Update_Device, Raw_ClearError_Device and
  // Raw_Poll_Devices read 0 as all locations instead.
  if (ulDeviceNr == 0)
    ulDeviceNr = m_ulSelectedDevice;
  for (QVirtualDeviceInstance *pclInstance : std::as_const(m_pData->clDeviceList))
    if (pclInstance->Is_DeviceNr(ulDeviceNr))
      return pclInstance;
  return nullptr;
}

QVirtualDeviceInstance *COndavisDoc::Raw_Get_DeviceByAddress(const QString &clstrAddress)
{
  if (!m_pData)
    return nullptr;
  // An empty address falls back to the selected location, by way of number 0.
  if (clstrAddress.isEmpty())
    return Raw_Get_Device(0);
  for (QVirtualDeviceInstance *pclInstance : std::as_const(m_pData->clDeviceList))
    if (pclInstance->Is_IpAddress(clstrAddress))
      return pclInstance;
  return nullptr;
}

COndavisLoadThread *COndavisDoc::Raw_Find_LoadThread(int iId)
{
  if (!m_pData)
    return nullptr;
  for (COndavisLoadThread *pclThread : std::as_const(m_pData->clLoadThreads))
    if (pclThread->Id() == iId)
      return pclThread;
  return nullptr;
}

void COndavisDoc::Raw_Connect_Instance(QVirtualDeviceInstance *pclInstance)
{
  // Queued: the document handles a data source's news after its call has
  // returned, and may then call back into it.
  connect(pclInstance, &QVirtualDeviceInstance::Signal_NewState, this, &COndavisDoc::Slot_NewState,
          Qt::QueuedConnection);
  connect(pclInstance, &QVirtualDeviceInstance::Signal_ViewMeasurement_Update, this,
          &COndavisDoc::Slot_RealTime_NewDatPresent, Qt::QueuedConnection);
}

// Adds a location when ulDeviceNr is 0, otherwise gives that location a new address. An empty
// result means success, and after adding, ulDeviceNr holds the new number. It does not test
// m_pData, so the caller must have done so.
QString COndavisDoc::Raw_Set_DeviceAddress(const QString &clstrAddress, quint32 &ulDeviceNr)
{
  StructDocData &d = *m_pData;
  if (Raw_HostTooLong(clstrAddress))
    return tr("The host name of <%1...> is longer than %2 characters!")
        .arg(clstrAddress.left(40))
        .arg(HOST_NAME_MAX_CHARS);
  // The whole list is searched before anything changes, so no address is entered twice. Setting a
  // location to the address it already has succeeds without touching it; the same address on
  // another location is refused.
  for (QVirtualDeviceInstance *pclInstance : std::as_const(d.clDeviceList))
  {
    if (!pclInstance->Is_IpAddress(clstrAddress))
      continue;
    if (ulDeviceNr != 0 && pclInstance->Is_DeviceNr(ulDeviceNr))
      return QString(); // already this location's address
    return tr("IP: <%1> is already present!").arg(clstrAddress);
  }

  if (ulDeviceNr != 0)
  {
    QVirtualDeviceInstance *pclInstance = Raw_Get_Device(ulDeviceNr);
    if (!pclInstance)
      return tr("Can not change, unknown entry %1").arg(ulDeviceNr);
    pclInstance->Set_IpAddress(clstrAddress);
    return QString();
  }

  // The counter is raised before use, so the first number is 1 and 0 stays free to mean "no number
  // yet". The signals are connected before the instance joins the list, so it is already wired
  // when others can find it there.
  auto *pclInstance = new QDeviceInstance(++d.ulDeviceCounter, clstrAddress, QString(), this);
  Raw_Connect_Instance(pclInstance);
  {
    QMutexLocker clLock(&m_clMutex);
    d.clDeviceList.append(pclInstance);
  }
  ulDeviceNr = pclInstance->Get_DeviceNr();
  return QString();
}

QString COndavisDoc::Raw_Add_Device(quint32 ulDeviceNr, const QString &clstrAddress)
{
  if (!m_pData)
    return tr("Out of memory!");
  // ulDeviceNr is passed by reference: for a new location the poll and the selection below need
  // the number filled in here.
  QString clstrResult = Raw_Set_DeviceAddress(clstrAddress, ulDeviceNr);
  if (!clstrResult.isEmpty())
    return clstrResult;
  m_pData->clModelDevices.UpdateFullList();
  Raw_Poll_Devices(ulDeviceNr);
  // A failed save undoes nothing: the location stays in the list and is still selected, and the
  // error text is returned.
  clstrResult = Raw_Save_DeviceList(nullptr);
  emit Signal_SetSelection(ulDeviceNr, 0, 0);
  return clstrResult;
}

QString COndavisDoc::Raw_Delete_Device(quint32 ulDeviceNr)
{
  if (!m_pData)
    return tr("Out of memory!");
  StructDocData &d = *m_pData;
  QVirtualDeviceInstance *pclInstance = nullptr;
  {
    QMutexLocker clLock(&m_clMutex);
    // 0 has no special meaning here, unlike in the update and clear-error calls; it is compared
    // like any other number.
    for (qsizetype i = 0; i < d.clDeviceList.size(); ++i)
      if (d.clDeviceList[i]->Is_DeviceNr(ulDeviceNr))
      {
        pclInstance = d.clDeviceList.takeAt(i);
        break;
      }
  }
  if (!pclInstance)
    return tr("Can not delete, unknown entry %1").arg(ulDeviceNr);
  // Deleted only after it left the list and the mutex was released, so the destructor does not run
  // under m_clMutex.
  delete pclInstance;
  d.clModelDevices.UpdateFullList();
  return Raw_Save_DeviceList(nullptr);
}

QString COndavisDoc::Raw_Update_Device(quint32 ulDeviceNr)
{
  if (!m_pData)
    return tr("Out of memory!");
  for (QVirtualDeviceInstance *pclInstance : std::as_const(m_pData->clDeviceList))
    if (ulDeviceNr == 0 || pclInstance->Is_DeviceNr(ulDeviceNr))
      pclInstance->Raw_RequestUpdate();
  // Raw_Poll_Devices decides who is served now. With 0, idle locations beyond the limit are marked
  // as queued and need a later poll.
  Raw_Poll_Devices(ulDeviceNr);
  return QString();
}

QString COndavisDoc::Raw_ClearError_Device(quint32 ulDeviceNr)
{
  if (!m_pData)
    return tr("Out of memory!");
  for (QVirtualDeviceInstance *pclInstance : std::as_const(m_pData->clDeviceList))
    if (ulDeviceNr == 0 || pclInstance->Is_DeviceNr(ulDeviceNr))
      pclInstance->Queue_ClearError(true);
  Raw_Poll_Devices(ulDeviceNr);
  return QString();
}

void COndavisDoc::Raw_Update_DeviceRows(QVirtualDeviceInstance *pclInstance)
{
  // The model has a mutex of its own, separate from the document's, and it is held during the row
  // update.
  QMutexLocker clLock(&m_pData->clModelDevices.Mutex());
  m_pData->clModelDevices.Raw_UpdateDevice(pclInstance, true);
}

void COndavisDoc::Raw_Poll_Devices(quint32 ulDeviceNr)
{
  if (!m_pData)
    return;
  StructDocData &d = *m_pData;
  // A copy: a poll may report synchronously and nothing here may run on a
  // list that changes under it.
  const QList<QVirtualDeviceInstance *> clList = d.clDeviceList;

  int iBusy = 0;
  // Counted only when all locations are polled. For a single number the count starts at 0, so a
  // location asked for explicitly does not wait behind the others.
  if (ulDeviceNr == 0)
    for (QVirtualDeviceInstance *pclInstance : clList)
      if (pclInstance->Get_State() != QVirtualDeviceInstance::State_Idle)
        ++iBusy;

  for (QVirtualDeviceInstance *pclInstance : clList)
  {
    if (ulDeviceNr != 0 && !pclInstance->Is_DeviceNr(ulDeviceNr))
      continue;
    // Without a pending request there is nothing to start, and the location must not be shown as
    // queued either.
    if (pclInstance->Get_RequestFlags() == 0)
      continue;
    const bool bIdle = pclInstance->Get_State() == QVirtualDeviceInstance::State_Idle;
    // With a limit of 10 and 9 locations at work, the next idle one whose poll succeeds brings the
    // count to 10, and the idle ones after it get the queue text.
    if (iBusy < d.lMaxClientRequest)
    {
      // A location already at work is counted once, above: polling it again
      // only lets it go on.
      if (pclInstance->Raw_Poll() && (bIdle || ulDeviceNr != 0))
        ++iBusy;
    }
    else if (bIdle)
    {
      // Its row says so already: with hundreds of locations waiting, every
      // freed place would otherwise redraw all their rows.
      const CDeferredText clQueued(staticMetaObject.className(), QT_TR_NOOP("In queue, waiting..."));
      if (pclInstance->Get_StatusText() == clQueued.Text())
        continue;
      pclInstance->Set_StatusText(clQueued);
    }
    else
      continue;
    Raw_Update_DeviceRows(pclInstance);
  }
}

void COndavisDoc::Raw_Delete_DeviceList()
{
  if (!m_pData)
    return;
  QList<QVirtualDeviceInstance *> clList;
  {
    QMutexLocker clLock(&m_clMutex);
    // Emptying the list in one step under the lock lets the instances be deleted outside it, while
    // DeviceList() already returns an empty list.
    clList.swap(m_pData->clDeviceList);
  }
  while (!clList.isEmpty())
    delete clList.takeLast();
}

QString COndavisDoc::Raw_Load_DeviceList(QSettings *pclSettings)
{
  if (!m_pData)
    return tr("Out of memory!");
  StructDocData &d = *m_pData;
  // Null selects the document's own settings; a caller can pass another store to load from.
  // Raw_Save_DeviceList does the same.
  QSettings &s = pclSettings ? *pclSettings : *d.pclSettings;
  QString clstrResult;

  s.beginGroup(DEVICE_LIST_GROUP);
  // At least 1, because with a limit of 0 Raw_Poll_Devices would never start a location. Text that
  // is not a number reads as 0 and so becomes 1 too.
  d.lMaxClientRequest =
      std::max(1, s.value(QStringLiteral("MaxClientRequest"), DEVICE_LIST_MAX_CLIENT_DEFAULT).toInt());
  d.lAutoUpdateStatus = s.value(QStringLiteral("AutoUpdateStatus"), DEVICE_LIST_AUTO_UPDATE_DEFAULT).toInt();
  // 1 to 29 are raised to 30, while 0 and negative values pass unchanged.
  if (d.lAutoUpdateStatus >= 1 && d.lAutoUpdateStatus <= 29)
    d.lAutoUpdateStatus = 30;

  // Live locations go cleanly, so none keeps a recorder's single client slot;
  // the stored locations belong to the open database and stay.
  QList<QVirtualDeviceInstance *> clRemoved;
  {
    QMutexLocker clLock(&m_clMutex);
    // Runs backwards so that taking an entry out does not shift those still to be visited.
    for (qsizetype i = d.clDeviceList.size() - 1; i >= 0; --i)
      if (d.clDeviceList[i]->Get_InstanceType() != QVirtualDeviceInstance::InstanceType_Sql)
        clRemoved.append(d.clDeviceList.takeAt(i));
  }
  qDeleteAll(clRemoved);

  quint32 ulFirstDeviceNr = 0;
  bool bOk = false;
  // A missing count reads as a valid 0 and gives an empty list without an error; text that is no
  // number, or a negative count, is reported.
  const int iCount = s.value(QStringLiteral("DeviceListCount"), 0).toInt(&bOk);
  if (!bOk || iCount < 0)
    clstrResult = tr("Error loading device list, no amount of devices!");
  else if (s.status() != QSettings::NoError)
    clstrResult = tr("Error loading device list, status returns error");
  else
  {
    // Only keys that exist are visited, so a damaged count costs nothing.
    int iRead = 0;
    for (const int iIndex : Raw_DeviceKeyIndices(s))
    {
      if (iIndex >= iCount)
        break;
      const QString clstrAddress = s.value(DEVICE_LIST_KEY.arg(iIndex)).toString();
      if (clstrAddress.isEmpty() || Raw_HostTooLong(clstrAddress))
        continue;
      // Counted before the address is set, so a dropped duplicate still counts as read, while
      // empty and overlong entries do not. With a count of 3 and only keys 0 and 2 usable, the
      // message reports 1/3.
      ++iRead;
      quint32 ulDeviceNr = 0;
      Raw_Set_DeviceAddress(clstrAddress, ulDeviceNr); // a duplicate is dropped
      // A duplicate leaves ulDeviceNr at 0, so this keeps the first location really added.
      if (ulFirstDeviceNr == 0)
        ulFirstDeviceNr = ulDeviceNr;
    }
    if (iRead < iCount)
      clstrResult = tr("Error loading device list, %1/%2 entries not load").arg(iCount - iRead).arg(iCount);
  }
  // Reached on every path after beginGroup; a group left open would prefix all later keys of these
  // settings.
  s.endGroup();

  d.clModelDevices.UpdateFullList();
  Raw_Poll_Devices(0);
  if (ulFirstDeviceNr != 0)
    emit Signal_SetSelection(ulFirstDeviceNr, 0, 0);
  return clstrResult;
}

QString COndavisDoc::Raw_Save_DeviceList(QSettings *pclSettings)
{
  if (!m_pData)
    return tr("Out of memory!");
  StructDocData &d = *m_pData;
  QSettings &s = pclSettings ? *pclSettings : *d.pclSettings;

  s.beginGroup(DEVICE_LIST_GROUP);
  // Written as read (signed), so a negative value survives the round trip.
  s.setValue(QStringLiteral("MaxClientRequest"), d.lMaxClientRequest);
  s.setValue(QStringLiteral("AutoUpdateStatus"), d.lAutoUpdateStatus);
  bool bOk = false;
  // The old count is read before it is overwritten, as it bounds the clean-up below. Missing or
  // unreadable gives -1, and then no key is removed.
  int iOldCount = s.value(QStringLiteral("DeviceListCount"), -1).toInt(&bOk);
  if (!bOk)
    iOldCount = -1;

  int iCount = 0;
  for (QVirtualDeviceInstance *pclInstance : DeviceList())
  {
    // Stored locations belong to the open database and are skipped without using up an index, so
    // the keys stay consecutive.
    if (pclInstance->Get_InstanceType() == QVirtualDeviceInstance::InstanceType_Sql)
      continue;
    s.setValue(DEVICE_LIST_KEY.arg(iCount), pclInstance->Get_IpAddress());
    ++iCount;
  }
  s.setValue(QStringLiteral("DeviceListCount"), iCount);
  // Removes just the keys the previous list used beyond the new end. Going from 5 locations to 3
  // removes DeviceList_3 and DeviceList_4, while a DeviceList_9 outside the old count is left
  // alone.
  for (const int iIndex : Raw_DeviceKeyIndices(s))
    if (iIndex >= iCount && iIndex < iOldCount)
      s.remove(DEVICE_LIST_KEY.arg(iIndex));
  s.endGroup();

  // QSettings may delay writing, so the status is tested only after the sync has tried to store
  // the values.
  s.sync();
  if (s.status() != QSettings::NoError)
    return tr("Error writing device list!");
  return QString();
}
