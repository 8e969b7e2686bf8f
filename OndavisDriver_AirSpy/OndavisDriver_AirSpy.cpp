// The Airspy driver library: the ten driver exports, the spectrum and
// resampler exports, and the library's start-up and end. The exports only
// check and copy their arguments and queue them for the handling thread.
#include "AirspyApi.h"
#include "AirspyPlan.h"
#include "DriverServices.h"
#include "DspExports.h"
#include "QSdrHandling.h"
#include "QSdrThread.h"
#include "ZynDriver.h"
#include "ondavis_version.h"

#include <QMutex>
#include <QMutexLocker>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{
constexpr uint32_t FileVersion = ONDAVIS_VERSION_PACKED;

// Load: attach to the recorder's trace ring, bind libairspy. A failed binding
// cannot refuse the load here, so it is logged and ZynDriver_Init refuses.
// Unload: de-initialise, free libairspy, record the unload and detach.
class CAirspyLibrary
{
public:
  CAirspyLibrary()
  {
    m_clRing.Attach();
    const QString clstrError = Raw_LoadLibrary();
    m_bBound = clstrError.isEmpty();
    if (!m_bBound)
      qCritical("%s", qPrintable(clstrError));
  }

  ~CAirspyLibrary()
  {
    {
      QMutexLocker clLock(&m_clLock);
      if (m_pclHandling)
        m_pclHandling->Stop();
      m_pclHandling.reset();
    }
    lHandleCounter = 0;
    Raw_FreeLibrary();
    m_clRing.Detach();
  }

  bool Bound() const { return m_bBound; }

  // Built on first use, in the caller's thread (ZynDriver_Init's: the
  // recorder's main thread), which then owns its timers.
  QSdrHandling &Handling()
  {
    QMutexLocker clLock(&m_clLock);
    if (!m_pclHandling)
      m_pclHandling = std::make_unique<QSdrHandling>();
    return *m_pclHandling;
  }

  int32_t lHandleCounter = 0;

private:
  CDriverTokenRing m_clRing;
  bool m_bBound = false;
  QMutex m_clLock;
  std::unique_ptr<QSdrHandling> m_pclHandling;
};

CAirspyLibrary g_clLibrary;

// Referenced so that the linker keeps the spectrum and resampler exports of
// the static DSP library in this plug-in.
[[maybe_unused]] __attribute__((used)) const void *const g_apDspExports[] = {
    reinterpret_cast<const void *>(&NewSpectrum),       reinterpret_cast<const void *>(&SetSpectrumCfg),
    reinterpret_cast<const void *>(&ResetSpectrumData), reinterpret_cast<const void *>(&DeleteSpectrum),
    reinterpret_cast<const void *>(&NewResampler),      reinterpret_cast<const void *>(&NewFloatResampler),
    reinterpret_cast<const void *>(&DeleteResampler),
};
} // namespace

extern "C"
{
  ZYN_DRIVER_EXPORT int32_t ZynDriver_Init(const StructZynDriverVersion *pstVersion, StructZynDriverInfo *pstInfo)
  {
    if (!pstVersion || !pstInfo)
      return ZynDriver_GeneralError;
    if (pstVersion->iStructVersion != ZYN_DRIVER_STRUCT_VERSION || pstVersion->iApiLevel != ZYN_DRIVER_API_LEVEL ||
        pstInfo->iVersion != ZYN_DRIVER_INFO_VERSION)
      return ZynDriver_VersionNotSupported;
    if (!g_clLibrary.Bound())
      return ZynDriver_GeneralError; // no libairspy: the recorder reports "not compatible"
    pstInfo->uiFileVersion = FileVersion;
    pstInfo->aiProperty[0] = 3;
    pstInfo->aiProperty[1] = 2;
    pstInfo->aiProperty[2] = 4;
    pstInfo->aiProperty[3] = 1;
    pstInfo->uiReserved = 0;
    std::memset(pstInfo->szName, 0, sizeof pstInfo->szName);
    std::strncpy(pstInfo->szName, "AirSpy", sizeof pstInfo->szName - 1);
    std::snprintf(pstInfo->szVersion, sizeof pstInfo->szVersion, "V%u.%u.%u.%u", FileVersion >> 24,
                  (FileVersion >> 16) & 0xFF, (FileVersion >> 8) & 0xFF, FileVersion & 0xFF);
    g_clLibrary.lHandleCounter = 0;
    return g_clLibrary.Handling().Start() ? ZynDriver_Ok : ZynDriver_NoThread;
  }

  ZYN_DRIVER_EXPORT int32_t ZynDriver_Deinit(void)
  {
    g_clLibrary.Handling().Stop();
    g_clLibrary.lHandleCounter = 0;
    return ZynDriver_Ok;
  }

  ZYN_DRIVER_EXPORT int32_t ZynDriver_Search(const StructZynSearchRequest *pstRequest)
  {
    if (!pstRequest || pstRequest->iVersion != ZYN_SEARCH_REQUEST_VERSION || !pstRequest->pfnCallback)
      return ZynDriver_Ok;
    if (!g_clLibrary.Bound())
      return ZynDriver_Ok;
    QSdrHandling &clHandling = g_clLibrary.Handling();
    if (!clHandling.Running() && !clHandling.Start())
      return ZynDriver_Ok;
    clHandling.Queue_Search(*pstRequest);
    return ZynDriver_Ok;
  }

  ZYN_DRIVER_EXPORT int32_t ZynDriver_SearchStop(void)
  {
    g_clLibrary.Handling().StopSearching();
    return ZynDriver_Ok;
  }

  ZYN_DRIVER_EXPORT int32_t ZynDriver_AddNewDevice(int32_t iAddressKind, const char *pszAddress, uint8_t ucValue)
  {
    Q_UNUSED(iAddressKind);
    Q_UNUSED(pszAddress);
    Q_UNUSED(ucValue);
    return ZynDriver_NotSupported;
  }

  ZYN_DRIVER_EXPORT int32_t ZynDriver_DeleteDevice(const char *pszAddress)
  {
    Q_UNUSED(pszAddress);
    return ZynDriver_NotSupported;
  }

  ZYN_DRIVER_EXPORT int32_t ZynDriver_GetDeviceList(const StructZynSdrDevice **ppFirst)
  {
    Q_UNUSED(ppFirst);
    return ZynDriver_NotSupported;
  }

  ZYN_DRIVER_EXPORT int32_t ZynDriver_StartRecord(const StructZynRecordCfg *pstCfg, int32_t *piHandle)
  {
    // Nothing is written for a missing pointer: no handle is used up.
    if (!pstCfg || !piHandle)
      return ZynDriver_GeneralError;
    const int32_t lHandle = ++g_clLibrary.lHandleCounter;
    *piHandle = lHandle;
    QSdrHandling &clHandling = g_clLibrary.Handling();
    if (!clHandling.Running())
      return ZynDriver_GeneralError;
    return clHandling.Queue_StartRecord(*pstCfg, lHandle) ? ZynDriver_Ok : ZynDriver_GeneralError;
  }

  ZYN_DRIVER_EXPORT int32_t ZynDriver_StopRecord(int32_t iHandle, int32_t iMode)
  {
    Q_UNUSED(iMode);
    QSdrHandling &clHandling = g_clLibrary.Handling();
    if (clHandling.Running())
      clHandling.Queue_StopRecord(iHandle);
    return ZynDriver_Ok;
  }

  // The check a queued job meets before it goes to its device thread.
  ZYN_DRIVER_EXPORT int32_t ZynDriver_CheckRecord(const StructZynRecordCfg *pstCfg, const StructZynSdrDevice *pstDevice,
                                                  const char **ppszMessage)
  {
    if (!pstCfg || !pstDevice)
      return ZynDriver_GeneralError;
    return QSdrThread::Raw_Check_Record(pstCfg, pstDevice, ppszMessage) ? ZynDriver_Ok : ZynDriver_RecordFailed;
  }

  // How long one sweep of a job takes by the plan its device thread sweeps by.
  ZYN_DRIVER_EXPORT int32_t ZynDriver_PlanRecord(const StructZynRecordCfg *pstCfg, const StructZynSdrDevice *pstDevice,
                                                 StructZynRecordPlan *pstPlan)
  {
    if (!pstCfg || !pstDevice || !pstPlan)
      return ZynDriver_GeneralError;
    if (pstPlan->iVersion != ZYN_RECORD_PLAN_VERSION)
      return ZynDriver_VersionNotSupported;
    quint32 ulResultMs = 0;
    if (!Airspy_PlanResultMs(*pstCfg, *pstDevice, ulResultMs))
      return ZynDriver_RecordFailed;
    pstPlan->uiResultMs = ulResultMs;
    return ZynDriver_Ok;
  }

  ZYN_DRIVER_EXPORT int32_t ZynDriver_GetToken(uint64_t *pullToken, int32_t *piTokenCount)
  {
    return DriverServices::GetToken(pullToken, piTokenCount);
  }
}
