// The RTL-SDR driver library: the ten driver exports and the spectrum
// exports, librtlsdr bound when the library is loaded and freed when it is
// unloaded. The exports forward to CRtlSdrDriver.
#include "DriverServices.h"
#include "DspExports.h"
#include "RtlSdrDriver.h"
#include "RtlSdrLibrary.h"
#include "RtlSdrPlanning.h"
#include "ZynDriver.h"

#include <QtGlobal>

namespace
{
// Binds librtlsdr at load and unbinds it after the driver has stopped. A
// failed binding leaves the library unbound and ZynDriver_Init refuses (-1).
class CDriverLibrary
{
public:
  CDriverLibrary() { RtlSdr_Bind(); }
  ~CDriverLibrary()
  {
    clDriver.Shutdown();
    RtlSdr_Unbind();
    qCritical("OndavisDriver_RtlSdr: Driver DLL end...");
  }
  CRtlSdrDriver clDriver;
};

CDriverLibrary g_clLibrary;

// Referenced so that the linker keeps the spectrum exports of the static DSP
// library in this plug-in (no resampler here).
[[maybe_unused]] __attribute__((used)) const void *const g_apDspExports[] = {
    reinterpret_cast<const void *>(&NewSpectrum), reinterpret_cast<const void *>(&SetSpectrumCfg),
    reinterpret_cast<const void *>(&ResetSpectrumData), reinterpret_cast<const void *>(&DeleteSpectrum)};
} // namespace

extern "C"
{
  ZYN_DRIVER_EXPORT int32_t ZynDriver_Init(const StructZynDriverVersion *pstVersion, StructZynDriverInfo *pstInfo)
  {
    return g_clLibrary.clDriver.Init(pstVersion, pstInfo);
  }

  ZYN_DRIVER_EXPORT int32_t ZynDriver_Deinit(void)
  {
    return g_clLibrary.clDriver.Deinit();
  }

  ZYN_DRIVER_EXPORT int32_t ZynDriver_Search(const StructZynSearchRequest *pstRequest)
  {
    return g_clLibrary.clDriver.Search(pstRequest);
  }

  ZYN_DRIVER_EXPORT int32_t ZynDriver_SearchStop(void)
  {
    return g_clLibrary.clDriver.SearchStop();
  }

  // Receivers are found on the bus only.
  ZYN_DRIVER_EXPORT int32_t ZynDriver_AddNewDevice(int32_t, const char *, uint8_t)
  {
    return ZynDriver_NotSupported;
  }

  ZYN_DRIVER_EXPORT int32_t ZynDriver_DeleteDevice(const char *)
  {
    return ZynDriver_NotSupported;
  }

  ZYN_DRIVER_EXPORT int32_t ZynDriver_GetDeviceList(const StructZynSdrDevice **)
  {
    return ZynDriver_NotSupported;
  }

  ZYN_DRIVER_EXPORT int32_t ZynDriver_StartRecord(const StructZynRecordCfg *pstCfg, int32_t *piHandle)
  {
    return g_clLibrary.clDriver.StartRecord(pstCfg, piHandle);
  }

  ZYN_DRIVER_EXPORT int32_t ZynDriver_StopRecord(int32_t iHandle, int32_t iMode)
  {
    return g_clLibrary.clDriver.StopRecord(iHandle, iMode);
  }

  // The plan a started job is refused by on its device thread.
  ZYN_DRIVER_EXPORT int32_t ZynDriver_CheckRecord(const StructZynRecordCfg *pstCfg, const StructZynSdrDevice *pstDevice,
                                                  const char **ppszMessage)
  {
    if (!pstCfg || !pstDevice)
      return ZynDriver_GeneralError;
    const StructRtlSdrPlanOutput stOut = RtlSdr_PlanJob(*pstCfg, *pstDevice);
    if (stOut.lCode == 0)
      return ZynDriver_Ok;
    if (ppszMessage)
      *ppszMessage = stOut.pszMessage;
    return ZynDriver_RecordFailed;
  }

  // How long one sweep of a job takes by the plan its device thread sweeps by.
  ZYN_DRIVER_EXPORT int32_t ZynDriver_PlanRecord(const StructZynRecordCfg *pstCfg, const StructZynSdrDevice *pstDevice,
                                                 StructZynRecordPlan *pstPlan)
  {
    return DriverServices::PlanRecord(pstCfg, pstDevice, pstPlan, &RtlSdr_PlanResultMs);
  }

  ZYN_DRIVER_EXPORT int32_t ZynDriver_GetToken(uint64_t *pullToken, int32_t *piTokenCount)
  {
    return DriverServices::GetToken(pullToken, piTokenCount);
  }
}
