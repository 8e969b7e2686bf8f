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
