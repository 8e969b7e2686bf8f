#include "DriverServices.h"

#include "QOndavisBasic.h"
#include "QSimpleToken.h"
#include "ZynDriver.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstring>

namespace
{
const QString g_clstrRecorder = QStringLiteral("OndavisRecord");
}

int32_t DriverServices::GetToken(uint64_t *pullToken, int32_t *piTokenCount)
{
  if (!pullToken || !piTokenCount)
    return ZynDriver_GeneralError;
  *pullToken = 0;
  *piTokenCount = 0;
  return ZynDriver_NotSupported;
}

int32_t DriverServices::CheckInit(const StructZynDriverVersion *pstVersion, const StructZynDriverInfo *pstInfo)
{
  if (!pstVersion || !pstInfo)
    return ZynDriver_GeneralError;
  if (pstVersion->iStructVersion != ZYN_DRIVER_STRUCT_VERSION || pstVersion->iApiLevel != ZYN_DRIVER_API_LEVEL ||
      pstInfo->iVersion != ZYN_DRIVER_INFO_VERSION)
    return ZynDriver_VersionNotSupported;
  return ZynDriver_Ok;
}

void DriverServices::FillInfo(StructZynDriverInfo &stInfo, const char *pszName, uint32_t uiFileVersion)
{
  stInfo.uiReserved = 0;
  std::memset(stInfo.szName, 0, sizeof stInfo.szName);
  std::strncpy(stInfo.szName, pszName, sizeof stInfo.szName - 1);
  std::memset(stInfo.szVersion, 0, sizeof stInfo.szVersion);
  std::snprintf(stInfo.szVersion, sizeof stInfo.szVersion, "V%u.%u.%u.%u", uiFileVersion >> 24,
                (uiFileVersion >> 16) & 0xFF, (uiFileVersion >> 8) & 0xFF, uiFileVersion & 0xFF);
  stInfo.uiFileVersion = uiFileVersion;
}

int32_t DriverServices::PlanRecord(const StructZynRecordCfg *pstCfg, const StructZynSdrDevice *pstDevice,
                                   StructZynRecordPlan *pstPlan, PlanResultMs pfnPlan)
{
  if (!pstCfg || !pstDevice || !pstPlan)
    return ZynDriver_GeneralError;
  if (pstPlan->iVersion != ZYN_RECORD_PLAN_VERSION)
    return ZynDriver_VersionNotSupported;
  uint32_t uiResultMs = 0;
  if (!pfnPlan(*pstCfg, *pstDevice, uiResultMs))
    return ZynDriver_RecordFailed;
  pstPlan->uiResultMs = uiResultMs;
  return ZynDriver_Ok;
}

void DriverServices::SendEvent(const StructZynRecordCfg &stCfg, int32_t iHandle, int32_t iCode, const char *pszMessage,
                               StructZynRecordEvent &stEvent)
{
  if (!stCfg.pfnEvent)
    return;
  stEvent.iKind = ZYN_RECORD_EVENT_KIND;
  stEvent.iHandle = iHandle;
  stEvent.iCode = iCode;
  stEvent.pszMessage = pszMessage;
  stCfg.pfnEvent(stCfg.pUserData, stCfg.uiJobSeq, &stEvent);
}

QString DriverServices::RingKey()
{
  return QStringLiteral("%1OndavisRecord").arg(QStringLiteral("MemPool_Token_"));
}

QString DriverServices::AlignmentFilePath(quint8 ucTableType)
{
  QString clstrFolder = QOndavisBasic::GetSettingsFile(QString());
  if (clstrFolder.isEmpty())
    return clstrFolder;
  // A host without a program name gets the organisation's folder only; the
  // recorder's folder is one level further down.
  if (QCoreApplication::applicationName().isEmpty() && !clstrFolder.split(QLatin1Char('/')).contains(g_clstrRecorder))
    clstrFolder += QLatin1Char('/') + g_clstrRecorder;
  if (!clstrFolder.endsWith(QLatin1Char('/')))
    clstrFolder += QLatin1Char('/');
  const QString clstrName = QOndavisBasic::clAlignmentFileNames.value(ucTableType);
  return QFileInfo(clstrFolder + clstrName).absoluteFilePath();
}

void DriverServices::FinishThread(QThread &clThread)
{
  for (int i = 0; i < 10 && clThread.isRunning(); ++i)
    QThread::msleep(10);
  if (!clThread.wait(100))
  {
    clThread.terminate();
    clThread.wait(100);
  }
  if (clThread.isRunning())
    clThread.terminate();
  clThread.wait();
}

CDriverTokenRing::CDriverTokenRing() : m_pclToken(std::make_unique<QSimpleToken>()) {}

CDriverTokenRing::~CDriverTokenRing()
{
  m_pclToken->Stop();
  m_pclToken->Raw_RemoveAllTokens();
}

bool CDriverTokenRing::Attach()
{
  const QString clstrKey = DriverServices::RingKey();
  if (m_pclToken->Raw_FindToken(clstrKey) < 0 && !m_pclToken->Raw_AttachToken(clstrKey))
    return false;
  m_pclToken->Add(DriverServices::Token_LibraryAttach);
  return true;
}

void CDriverTokenRing::Detach()
{
  m_pclToken->Add(DriverServices::Token_LibraryUnload);
  m_pclToken->Stop();
  m_pclToken->Raw_RemoveToken(DriverServices::RingKey());
}

bool CDriverTokenRing::Attached() const
{
  return m_pclToken->Raw_FindToken(DriverServices::RingKey()) >= 0;
}

void CDriverTokenRing::Add(quint32 ulToken)
{
  m_pclToken->Add(ulToken);
}
