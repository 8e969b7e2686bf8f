// Operations and slots of the document whose work belongs to the database
// browser, the view preparation, the selection and the job commands. Until
// those join, each does the least that keeps the document consistent: the
// database is created, opened and closed through the session alone, and
// the view and selection handlers do nothing.
#include "OndavisDocData.h"
#include "QVirtualDeviceInstance.h"

void COndavisDoc::Slot_AddRemove_Peak(qulonglong ullFrequency)
{
  Q_UNUSED(ullFrequency);
}

void COndavisDoc::Slot_Search_Start() {}
void COndavisDoc::Slot_Search_Next() {}
void COndavisDoc::Slot_Search_Previous() {}

void COndavisDoc::Slot_Spectrum_SelectRangeNew(qulonglong ullCenter, qulonglong ullBandWdith)
{
  Q_UNUSED(ullCenter);
  Q_UNUSED(ullBandWdith);
}
