// The Airspy driver library: the ten driver exports, the spectrum and
// resampler exports, and the library's start-up and end. The exports only
// check and copy their arguments and queue them for the handling thread.
#include "AirspyApi.h"
#include "AirspyPlan.h"
#include "DriverHandling.h"
#include "DriverServices.h"
#include "DspExports.h"
#include "QSdrHandling.h"
#include "QSdrThread.h"
#include "ZynDriver.h"
#include "ondavis_version.h"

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
    clDriver.Shutdown();
    Raw_FreeLibrary();
    m_clRing.Detach();
  }

  bool Bound() const { return m_bBound; }

  QSdrHandling &Handling() { return clDriver.Handling(); }

  CDriverHandling<QSdrHandling> clDriver;

private:
  CDriverTokenRing m_clRing;
  bool m_bBound = false;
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
    const int32_t lCheck = DriverServices::CheckInit(pstVersion, pstInfo);
    if (lCheck != ZynDriver_Ok)
      return lCheck;
    if (!g_clLibrary.Bound())
      return ZynDriver_GeneralError; // no libairspy: the recorder reports "not compatible"
    pstInfo->aiProperty[0] = 3;
    pstInfo->aiProperty[1] = 2;
    pstInfo->aiProperty[2] = 4;
    pstInfo->aiProperty[3] = 1;
    DriverServices::FillInfo(*pstInfo, "AirSpy", FileVersion);
    g_clLibrary.clDriver.ResetHandles();
    return g_clLibrary.Handling().Start() ? ZynDriver_Ok : ZynDriver_NoThread;
  }

  ZYN_DRIVER_EXPORT int32_t ZynDriver_Deinit(void)
  {
    g_clLibrary.Handling().Stop();
    g_clLibrary.clDriver.ResetHandles();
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
    return g_clLibrary.clDriver.StartRecord(pstCfg, piHandle);
  }

  ZYN_DRIVER_EXPORT int32_t ZynDriver_StopRecord(int32_t iHandle, int32_t iMode)
  {
    Q_UNUSED(iMode);
    return g_clLibrary.clDriver.StopRecord(iHandle);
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
    return DriverServices::PlanRecord(pstCfg, pstDevice, pstPlan, &Airspy_PlanResultMs);
  }

  ZYN_DRIVER_EXPORT int32_t ZynDriver_GetToken(uint64_t *pullToken, int32_t *piTokenCount)
  {
    return DriverServices::GetToken(pullToken, piTokenCount);
  }
}
