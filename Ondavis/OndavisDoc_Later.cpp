// Operations and slots of the document whose work belongs to the database
// browser, the view preparation, the selection and the job commands. Until
// those join, each does the least that keeps the document consistent: the
// database is created, opened and closed through the session alone, and
// the view and selection handlers do nothing.
#include "OndavisDocData.h"
#include "QVirtualDeviceInstance.h"

#include <limits>

void COndavisDoc::Raw_Update_SqlLocations() {}

QString COndavisDoc::Raw_Show_SqlMeasurement(quint32 ulLocationNr, quint32 ulAssignNr, qint64 tTime, bool bSelect)
{
  Q_UNUSED(ulLocationNr);
  Q_UNUSED(ulAssignNr);
  Q_UNUSED(tTime);
  Q_UNUSED(bSelect);
  return QString();
}

void COndavisDoc::Slot_SqlData_NewSelected(QModelIndex current, QModelIndex previous)
{
  Q_UNUSED(current);
  Q_UNUSED(previous);
}

void COndavisDoc::Slot_LocationTime_ViewMeasurement(const StructSqlMeasureItemNoBlob *pstMeasurement, uchar ucForceOpt)
{
  Q_UNUSED(pstMeasurement);
  Q_UNUSED(ucForceOpt);
}

void COndavisDoc::Slot_SqlData_Location_NewSelected(uint ulLocationNr)
{
  Q_UNUSED(ulLocationNr);
}

void COndavisDoc::Slot_SqlData_Record_NewSelected(uint ulLocationNr, uint ulAssignedReocrdNr)
{
  Q_UNUSED(ulLocationNr);
  Q_UNUSED(ulAssignedReocrdNr);
}

void COndavisDoc::Slot_EditJob_End(bool bSave)
{
  Q_UNUSED(bSave);
}

void COndavisDoc::Slot_editLocationConfig(QString clstrErrorMsg, uint ulDeviceNr)
{
  Q_UNUSED(clstrErrorMsg);
  Q_UNUSED(ulDeviceNr);
}

// Stepping through the frozen live job; the database side answers that there
// is nothing further until the database browser joins.
QString COndavisDoc::Raw_Get_NextMeasurement(const StructSqlMeasureItemNoBlob &stCurrent, qint64 llStep,
                                             quint8 ucForward, quint8 ucMode, qint64 *ptNewTime)
{
  if (!m_pData)
    return tr("No Instance");
  StructDocData &d = *m_pData;
  const int iView = ActiveView();
  if (iView != 1)
    return tr("No more measurements.");
  quint32 ulDeviceNr = 0;
  quint32 ulJobNr = 0;
  Raw_Get_LiveJob(ulDeviceNr, ulJobNr);
  QVirtualDeviceInstance *pclInstance = ulDeviceNr != 0 ? Raw_Get_Device(ulDeviceNr) : nullptr;
  if (!pclInstance || ulJobNr == 0 || !pclInstance->Is_JobFrozen(ulJobNr))
    Raw_Set_Freeze(1);
  qint64 tNew = -1;
  {
    QMutexLocker clLock(&m_clMutex);
    StructViewJobData &stCopy = d.astJobCopy[iView];
    if (!pclInstance || !pclInstance->Is_LocationNr(stCurrent.LocationNr))
      return tr("No more measurements.");
    if (stCopy.ulAssignRecordNr != stCurrent.AssignRecordNr &&
        !Raw_Copy_Device_Data(pclInstance, stCurrent.AssignRecordNr, &stCopy))
      return tr("No more measurements.");
    if (!stCopy.IsUsable())
      return tr("No more measurements.");
    const qint64 tFirst = stCopy.clRecords.at(4).stMeasurement.tMeasureTime;
    const qint64 tLast = stCopy.clRecords.constLast().stMeasurement.tMeasureTime;
    qint64 tTarget = 0;
    if (llStep == std::numeric_limits<qint64>::min() || llStep == std::numeric_limits<qint64>::max() ||
        stCurrent.MeasureTime == std::numeric_limits<qint64>::min() ||
        stCurrent.MeasureTime == std::numeric_limits<qint64>::max())
      tTarget = ucForward ? tFirst : tLast;
    else if (llStep != 0)
      tTarget = stCurrent.MeasureTime + llStep;
    else
      tTarget = stCurrent.MeasureTime + (ucForward == 1 ? 1 : ucForward == 0 ? -1 : 0);
    if (ucMode == 1)
      tTarget = qBound(stCopy.tWindowStart, tTarget, stCopy.tWindowEnd);
    else if (tTarget < tFirst && tFirst < stCopy.tWindowEnd)
      tTarget = tFirst;
    else if (tTarget > tLast && tLast > stCopy.tWindowEnd)
      tTarget = tLast;
    const int iIndex = Raw_Find_Index(stCopy, tTarget, ucForward);
    if (iIndex < 4)
      return tr("No more measurements.");
    tNew = stCopy.clRecords.at(iIndex).stMeasurement.tMeasureTime;
  }
  Raw_Update_Views(tNew, false, 1);
  if (tNew != stCurrent.MeasureTime)
  {
    emit Signal_ViewTool_Xy_ShowMarker(stCurrent.AssignRecordNr, tNew);
    if (ptNewTime)
      *ptNewTime = tNew;
  }
  return QString();
}
