/*
 * Hands out a copy of view 0's measurement item, taken under the document mutex, or zeros when the
 * view holds no measurement.
 */
#include "OndavisDoc.h"
#include "OndavisDocData.h"

#include <cstring>

StructSqlMeasureItemNoBlob COndavisDoc::Raw_Get_ShownSqlMeasurement()
{
  StructSqlMeasureItemNoBlob stItem;
  std::memset(&stItem, 0, sizeof stItem);
  if (!m_pData)
    return stItem;
  QMutexLocker clLock(&m_clMutex);
  const StructViewData &stSet = m_pData->astView[0];
  if (stSet.stRecord.eKind == MonitorFileFormat_Measurement)
    stItem = stSet.stItem;
  return stItem;
}
