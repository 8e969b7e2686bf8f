/*
 * Loads librtlsdr, keeps its function pointers in one table and translates between a receiver's
 * index and a lasting address. When the library has both address functions they do the
 * translation. Otherwise the code reads all serials from the bus and numbers each pair of serial
 * and order itself, in a table guarded by a mutex. Callers bind first; until then both
 * translations return -1, and unbinding forgets the numbers.
 */
#include "RtlSdrLibrary.h"

#include <QMutexLocker>
#include <QtGlobal>
#include <dlfcn.h>
#include <utility>

namespace
{
StructRtlSdrLibrary g_stLibrary;

// Identities handed out when the library has no address functions: one per
// (serial, order among equal serials), kept while the library is bound.
struct StructSerialIdentity
{
  QByteArray clSerial;
  int lOrder = 0;
  uint32_t ulAddress = 0;
};
// Guards the identity table and its counter, and is held while the bus is read, so that lookup and
// append form one step.
QMutex g_mtxIdentities;
QVector<StructSerialIdentity> g_aIdentities;
// Starts at 1, as 0 is what RtlSdr_DeviceAddress leaves in its output when it fails.
uint32_t g_ulNextIdentity = 1;

// Serial and order of every receiver on the bus, by index; false when the
// library cannot read one (the list is then incomplete).
bool Raw_SerialList(QVector<std::pair<QByteArray, int>> &aList)
{
  aList.clear();
  const StructRtlSdrLibrary &stLib = g_stLibrary;
  const uint32_t ulCount = stLib.pfn_rtlsdr_get_device_count();
  for (uint32_t i = 0; i < ulCount; ++i)
  {
    char szManufacturer[256] = {};
    char szProduct[256] = {};
    char szSerial[256] = {};
    // Skipping the unreadable receiver instead would shift the later entries, and a position in
    // the list would no longer be the library's index.
    if (stLib.pfn_rtlsdr_get_device_usb_strings(i, szManufacturer, szProduct, szSerial) != 0)
      return false;
    const QByteArray clSerial(szSerial);
    // Counts the earlier receivers with the same serial. Two receivers that both report 00000001
    // become (00000001, 0) and (00000001, 1).
    int lOrder = 0;
    for (const auto &stEntry : std::as_const(aList))
      if (stEntry.first == clSerial)
        ++lOrder;
    aList.append({clSerial, lOrder});
  }
  return true;
}
} // namespace

const StructRtlSdrLibrary &RtlSdr()
{
  return g_stLibrary;
}

bool RtlSdr_IsBound()
{
  return g_stLibrary.pModule != nullptr;
}

QString RtlSdr_Bind(const char *pszSoName)
{
  // An existing binding counts as success whatever name is passed; loading another library needs
  // RtlSdr_Unbind first.
  if (g_stLibrary.pModule)
    return QString();
  // RTLD_NOW makes an unresolved function fail here and not at its first call, and RTLD_LOCAL
  // keeps the library's symbols out of later lookups by other modules.
  void *pModule = ::dlopen(pszSoName, RTLD_NOW | RTLD_LOCAL);
  if (!pModule)
  {
    qCritical("OndavisDriver_RtlSdr: Can not load '%s': %s", pszSoName, ::dlerror());
    return QStringLiteral("Can not load '%1'").arg(QLatin1String(pszSoName));
  }
  // Filled as a local copy and published only at the end, so a failed bind leaves the global table
  // null.
  StructRtlSdrLibrary stLib;
  stLib.pModule = pModule;
  QStringList lstMissing;
// The pointer type comes from the declaration in the library's header, and missing names are
// collected so that the log lists them all at once.
#define ONDAVIS_RTLSDR_BIND(name)                                                                                      \
  stLib.pfn_##name = reinterpret_cast<decltype(&::name)>(::dlsym(pModule, #name));                                     \
  if (!stLib.pfn_##name)                                                                                               \
    lstMissing << QStringLiteral(#name);
  ONDAVIS_RTLSDR_REQUIRED(ONDAVIS_RTLSDR_BIND)
#undef ONDAVIS_RTLSDR_BIND
  if (!lstMissing.isEmpty())
  {
    ::dlclose(pModule);
    qCritical("OndavisDriver_RtlSdr: Error '%s' does not contain needed functions: %s", pszSoName,
              qPrintable(lstMissing.join(QLatin1String(", "))));
    return QStringLiteral("'%1' does not contain needed functions").arg(QLatin1String(pszSoName));
  }
  stLib.pfn_rtlsdr_get_device_address =
      reinterpret_cast<PfnRtlSdr_GetDeviceAddress>(::dlsym(pModule, "rtlsdr_get_device_address"));
  stLib.pfn_rtlsdr_get_device_index =
      reinterpret_cast<PfnRtlSdr_GetDeviceIndex>(::dlsym(pModule, "rtlsdr_get_device_index"));
  // The two are used as a pair or not at all. With only one of them, a library address would be
  // looked up among this driver's own numbers, or the other way round.
  if (!stLib.pfn_rtlsdr_get_device_address || !stLib.pfn_rtlsdr_get_device_index)
  {
    stLib.pfn_rtlsdr_get_device_address = nullptr;
    stLib.pfn_rtlsdr_get_device_index = nullptr;
  }
  g_stLibrary = stLib;
  return QString();
}

void RtlSdr_Unbind()
{
  if (g_stLibrary.pModule)
    ::dlclose(g_stLibrary.pModule);
  // The old pointers lead into the closed library, so the whole table goes back to null.
  g_stLibrary = StructRtlSdrLibrary();
  QMutexLocker clLock(&g_mtxIdentities);
  g_aIdentities.clear();
  g_ulNextIdentity = 1;
}

int RtlSdr_DeviceAddress(uint32_t ulIndex, uint32_t &ulAddress)
{
  ulAddress = 0;
  if (!g_stLibrary.pModule)
    return -1;
  if (g_stLibrary.pfn_rtlsdr_get_device_address)
    return g_stLibrary.pfn_rtlsdr_get_device_address(ulIndex, &ulAddress);
  QMutexLocker clLock(&g_mtxIdentities);
  QVector<std::pair<QByteArray, int>> aList;
  if (!Raw_SerialList(aList) || ulIndex >= uint32_t(aList.size()))
    return -1;
  const auto &stWanted = aList[int(ulIndex)];
  // A known serial and order gets its old number back even at another index. If the receiver with
  // serial B had number 2 at index 1 and moves to index 0, it still gets 2.
  for (const StructSerialIdentity &stIdentity : std::as_const(g_aIdentities))
  {
    if (stIdentity.clSerial == stWanted.first && stIdentity.lOrder == stWanted.second)
    {
      ulAddress = stIdentity.ulAddress;
      return 0;
    }
  }
  g_aIdentities.append({stWanted.first, stWanted.second, g_ulNextIdentity++});
  ulAddress = g_aIdentities.last().ulAddress;
  return 0;
}

int RtlSdr_DeviceIndex(uint32_t ulAddress, int &lIndex)
{
  lIndex = -1;
  if (!g_stLibrary.pModule)
    return -1;
  if (g_stLibrary.pfn_rtlsdr_get_device_index)
    return g_stLibrary.pfn_rtlsdr_get_device_index(ulAddress, &lIndex);
  // Held to the end because pIdentity points into the table, which an append could move in memory.
  QMutexLocker clLock(&g_mtxIdentities);
  const StructSerialIdentity *pIdentity = nullptr;
  for (const StructSerialIdentity &stIdentity : std::as_const(g_aIdentities))
    if (stIdentity.ulAddress == ulAddress)
      pIdentity = &stIdentity;
  // A number that was not handed out is a definite "not present": 0 with index -1. A bus that
  // cannot be read returns -1 instead.
  if (!pIdentity)
    return 0;
  QVector<std::pair<QByteArray, int>> aList;
  if (!Raw_SerialList(aList))
    return -1;
  for (int i = 0; i < aList.size(); ++i)
  {
    if (aList[i].first == pIdentity->clSerial && aList[i].second == pIdentity->lOrder)
    {
      lIndex = i;
      return 0;
    }
  }
  return 0;
}
