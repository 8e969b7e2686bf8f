// Operations and slots of the document whose work belongs to the database
// browser, the view preparation, the selection and the job commands. Until
// those join, each does the least that keeps the document consistent: the
// database is created, opened and closed through the session alone, and
// the view and selection handlers do nothing.
#include "OndavisDocData.h"
#include "QVirtualDeviceInstance.h"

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

void COndavisDoc::Slot_AddRemove_Peak(qulonglong ullFrequency)
{
  Q_UNUSED(ullFrequency);
}

void COndavisDoc::Slot_Search_Start() {}
void COndavisDoc::Slot_Search_Next() {}
void COndavisDoc::Slot_Search_Previous() {}

void COndavisDoc::Slot_EditJob_End(bool bSave)
{
  Q_UNUSED(bSave);
}

void COndavisDoc::Slot_Spectrum_SelectRangeNew(qulonglong ullCenter, qulonglong ullBandWdith)
{
  Q_UNUSED(ullCenter);
  Q_UNUSED(ullBandWdith);
}

void COndavisDoc::Slot_TempJob_Shift() {}

void COndavisDoc::Slot_editLocationConfig(QString clstrErrorMsg, uint ulDeviceNr)
{
  Q_UNUSED(clstrErrorMsg);
  Q_UNUSED(ulDeviceNr);
}

// The job, receiver and location-settings commands the device panel calls;
// they change nothing until their own files replace these.
QString COndavisDoc::Raw_Change_Job(uint ulDeviceNr, const StructMonitorAssignRecord &stAssign,
                                    const StructMonitorRecordCfg &stRecordCfg)
{
  Q_UNUSED(ulDeviceNr);
  Q_UNUSED(stAssign);
  Q_UNUSED(stRecordCfg);
  return tr("Can not change Job, not available in this version!");
}

QString COndavisDoc::Raw_Delete_Job(uint ulDeviceNr, uint ulAssignNr)
{
  Q_UNUSED(ulDeviceNr);
  Q_UNUSED(ulAssignNr);
  return tr("Can not delete Job, not available in this version!");
}

QString COndavisDoc::Raw_Delete_Sdr(uint ulDeviceNr, uint ulSdrNr)
{
  Q_UNUSED(ulDeviceNr);
  Q_UNUSED(ulSdrNr);
  return tr("Can not delete SDR, not available in this version!");
}

QString COndavisDoc::Raw_Edit_LocationCfg(uint ulDeviceNr)
{
  Q_UNUSED(ulDeviceNr);
  return tr("Can not edit the location, not available in this version!");
}
