// The ThinkRF driver library: the ten driver exports, the spectrum and
// resampler exports, and the library's start-up and end. The exports only
// check and copy their arguments and queue them for the handling thread.
#include "CLocalSettings.h"
#include "DriverHandling.h"
#include "DriverServices.h"
#include "DspExports.h"
#include "QSdrHandling.h"
#include "SdrMeasurement.h"
#include "ZynDriver.h"
#include "ondavis_version.h"

#include <QString>
#include <QtGlobal>

namespace
{
// The release the build sets: major - 2000, minor, build, revision.
constexpr uint32_t kFileVersion = ONDAVIS_VERSION_PACKED;

// The library's one handling object, stopped when the library is unloaded,
// also when the caller never de-initialised it.
class CDriverLibrary
{
public:
  ~CDriverLibrary()
  {
    clDriver.Shutdown();
    qCritical("OndavisDriver_thinkRf: Driver DLL end...");
  }

  QSdrHandling &Handling() { return clDriver.Handling(); }

  // Search numbers and record handles; never repeat within one initialisation.
  CDriverHandling<QSdrHandling> clDriver;
};

CDriverLibrary g_clLibrary;

// Referenced so that the linker keeps the spectrum and resampler exports of
// the static DSP library in this plug-in.
[[maybe_unused]] __attribute__((used)) const void *const g_apDspExports[] = {
    reinterpret_cast<const void *>(&NewSpectrum),       reinterpret_cast<const void *>(&SetSpectrumCfg),
    reinterpret_cast<const void *>(&ResetSpectrumData), reinterpret_cast<const void *>(&DeleteSpectrum),
    reinterpret_cast<const void *>(&NewResampler),      reinterpret_cast<const void *>(&NewFloatResampler),
    reinterpret_cast<const void *>(&DeleteResampler),
};

bool Restart(QSdrHandling &clHandling)
{
  if (clHandling.Start())
    return true;
  clHandling.Stop();
  return false;
}

// "TCP:" in front unless present (the rule the SDR entry dialog checks
// with); empty when the parser refuses the result.
QString Checked_Address(QString clstrAddress)
{
  clstrAddress = SdrEntry_ConnectAddress(clstrAddress);
  QString clstrHost;
  QString clstrBind;
  int lPort = 0;
  int bIpV6 = 0;
  int lKind = 0;
  int bBind = 0;
  if (!QSdrHandling::Split_Address(clstrAddress, clstrHost, lPort, bIpV6, lKind, false, bBind, clstrBind))
    return QString();
  return clstrAddress;
}
} // namespace

extern "C"
{
  ZYN_DRIVER_EXPORT int32_t ZynDriver_Init(const StructZynDriverVersion *pstVersion, StructZynDriverInfo *pstInfo)
  {
    const int32_t lCheck = DriverServices::CheckInit(pstVersion, pstInfo);
    if (lCheck != ZynDriver_Ok)
      return lCheck;
    pstInfo->aiProperty[0] = 3;
    pstInfo->aiProperty[1] = 4;
    pstInfo->aiProperty[2] = 9;
    pstInfo->aiProperty[3] = 10;
    DriverServices::FillInfo(*pstInfo, "thinkRF", kFileVersion);
    g_clLibrary.clDriver.ResetHandles();
    return Restart(g_clLibrary.Handling()) ? ZynDriver_Ok : ZynDriver_NoThread;
  }

  ZYN_DRIVER_EXPORT int32_t ZynDriver_Deinit(void)
  {
    g_clLibrary.Handling().Stop();
    g_clLibrary.clDriver.ResetHandles();
    return ZynDriver_Ok;
  }

  ZYN_DRIVER_EXPORT int32_t ZynDriver_Search(const StructZynSearchRequest *pstRequest)
  {
    const int32_t lSearchNr = g_clLibrary.clDriver.NextHandle();
    if (!pstRequest || pstRequest->iVersion != 1 || !pstRequest->pfnCallback)
      return ZynDriver_Ok;
    QSdrHandling &clHandling = g_clLibrary.Handling();
    if (!clHandling.Running() && !Restart(clHandling))
      return ZynDriver_Ok;
    clHandling.Queue_SearchRequest(*pstRequest, lSearchNr);
    return ZynDriver_Ok;
  }

  ZYN_DRIVER_EXPORT int32_t ZynDriver_SearchStop(void)
  {
    QSdrHandling &clHandling = g_clLibrary.Handling();
    if (clHandling.Running())
      clHandling.StopSearching();
    return ZynDriver_Ok;
  }

  ZYN_DRIVER_EXPORT int32_t ZynDriver_AddNewDevice(int32_t iAddressKind, const char *pszAddress, uint8_t ucValue)
  {
    if (iAddressKind != 2 || !pszAddress || !*pszAddress)
      return ZynDriver_InvalidArgument;
    const QString clstrAddress = Checked_Address(QString::fromUtf8(pszAddress).toUpper());
    if (clstrAddress.isEmpty())
      return ZynDriver_InvalidArgument;
    QSdrHandling &clHandling = g_clLibrary.Handling();
    if (!clHandling.Running())
      return ZynDriver_GeneralError;
    bool bNoSlot = false;
    if (clHandling.Queue_DeviceRequest(clstrAddress, ucValue, true, &bNoSlot))
      return ZynDriver_Ok;
    // No device thread is left for it.
    return bNoSlot ? ZynDriver_NoThread : ZynDriver_GeneralError;
  }

  ZYN_DRIVER_EXPORT int32_t ZynDriver_DeleteDevice(const char *pszAddress)
  {
    if (!pszAddress || !*pszAddress)
      return ZynDriver_InvalidArgument;
    QString clstrText = QString::fromUtf8(pszAddress).toUpper();
    if (clstrText.startsWith(QLatin1String("THINKRF:")))
      clstrText = clstrText.mid(8).trimmed();
    // Matched exactly in its normalised form: a contained address would let
    // "TCP:10.0.0.1:37001" delete "TCP:10.0.0.1:3700".
    const QString clstrAddress = Checked_Address(clstrText);
    if (clstrAddress.isEmpty())
      return ZynDriver_InvalidArgument;
    QSdrHandling &clHandling = g_clLibrary.Handling();
    if (!clHandling.Running())
      return ZynDriver_GeneralError;
    return clHandling.Queue_DeviceRequest(clstrAddress, 0, false) ? ZynDriver_Ok : ZynDriver_GeneralError;
  }

  ZYN_DRIVER_EXPORT int32_t ZynDriver_GetDeviceList(const StructZynSdrDevice **ppFirst)
  {
    if (!ppFirst)
      return ZynDriver_GeneralError;
    *ppFirst = nullptr;
    QSdrHandling &clHandling = g_clLibrary.Handling();
    if (!clHandling.Running())
      return ZynDriver_GeneralError;
    *ppFirst = clHandling.Get_DeviceList();
    return ZynDriver_Ok;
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

  // The check a queued job meets on its device thread, asked before a start.
  ZYN_DRIVER_EXPORT int32_t ZynDriver_CheckRecord(const StructZynRecordCfg *pstCfg, const StructZynSdrDevice *pstDevice,
                                                  const char **ppszMessage)
  {
    if (!pstCfg || !pstDevice)
      return ZynDriver_GeneralError;
    return CSdrMeasurement::Check_RecordCfg(pstCfg, pstDevice, ppszMessage) ? ZynDriver_Ok : ZynDriver_RecordFailed;
  }

  // How long one sweep of a job takes by the plan its run works from.
  ZYN_DRIVER_EXPORT int32_t ZynDriver_PlanRecord(const StructZynRecordCfg *pstCfg, const StructZynSdrDevice *pstDevice,
                                                 StructZynRecordPlan *pstPlan)
  {
    return DriverServices::PlanRecord(pstCfg, pstDevice, pstPlan, &CSdrMeasurement::Plan_ResultMs);
  }

  ZYN_DRIVER_EXPORT int32_t ZynDriver_GetToken(uint64_t *pullToken, int32_t *piTokenCount)
  {
    return DriverServices::GetToken(pullToken, piTokenCount);
  }
}
