#include "CVirtualMonitorFileFormat.h"

CVirtualMonitorFileFormat::CVirtualMonitorFileFormat(QObject *pclParent) : QObject(pclParent)
{
  // Stream pointers travel in queued signal connections.
  qRegisterMetaType<CVirtualMonitorFileFormat *>("CVirtualMonitorFileFormat*");
}

CVirtualMonitorFileFormat::~CVirtualMonitorFileFormat() = default;

void CVirtualMonitorFileFormat::Set_Compress_Callbacks(MonitorCompressCallback pfnCompress,
                                                       MonitorDecompressCallback pfnDecompress, QObject *pclUser)
{
  m_pfnCompress = pfnCompress;
  m_pfnDecompress = pfnDecompress;
  m_pclCallbackUser = pclUser;
}
