// The document's slots whose whole work is the document's own: relaying the
// threads' messages, the display timers, starting a job edit, ending a
// search, the settings timer.
#include "COndavisLoadThread.h"
#include "OndavisDocData.h"

// Every text goes to the status bar, but the rest runs only at the thread's end: the location list
// is brought up to date, the result is announced, the shown record is loaded again if it is still
// the selected one, and a report, if there is one, takes over the text of view 0.
void COndavisDoc::Slot_LoadThread_Message(uint ulHandle, QString clstrMsg, bool bThreadEnd)
{
  if (!m_pData)
    return;
  if (!clstrMsg.isEmpty())
    emit Signal_StatusBar_showMessage(clstrMsg, 0);
  if (!bThreadEnd)
    return;

  StructDocData &d = *m_pData;
  Raw_Update_SqlLocations();
  // A refused start (nothing ran) keeps its message on show.
  if (COndavisLoadThread *pclThread = Raw_Find_LoadThread(int(ulHandle)); pclThread && pclThread->Progress().iFiles > 0)
  {
    const QString clstrResult = pclThread->ResultText();
    emit Signal_StatusBar_showMessage(clstrResult, 0);
    emit Signal_LoadThread_Result(clstrResult);
  }

  quint32 ulLocationNr = 0;
  quint32 ulAssignNr = 0;
  qint64 tTime = 0;
  {
    // The numbers are copied so that the lock ends here and is not held while the record is shown
    // again.
    QMutexLocker clLock(&m_clMutex);
    const StructSqlMeasureItemNoBlob &stShown = d.astView[0].stItem;
    ulLocationNr = stShown.LocationNr;
    ulAssignNr = stShown.AssignRecordNr;
    tTime = stShown.MeasureTime;
  }
  // Zero stands for no location or no record. With location 3 and record 7 on show, the reload
  // happens only if 3 and 7 are also the selected numbers; a selection of 3 and 8 leaves the view
  // alone.
  if (ulLocationNr != 0 && ulAssignNr != 0 && ulLocationNr == m_ulSelectedSqlLocation &&
      ulAssignNr == m_ulSelectedSqlRecord)
    Raw_Show_SqlMeasurement(ulLocationNr, ulAssignNr, tTime, true);

  if (COndavisLoadThread *pclThread = Raw_Find_LoadThread(int(ulHandle)))
  {
    const QString clstrReport = pclThread->ReportText();
    if (!clstrReport.isEmpty())
    {
      {
        // The lock covers only the text. A directly connected receiver runs inside the emit and
        // may ask for this mutex itself, for example through Raw_Get_ShownSqlMeasurement.
        QMutexLocker clLock(&m_clMutex);
        d.astView[0].clstrText = clstrReport;
      }
      emit Signal_ViewMeasurement_Update();
    }
  }
  emit Signal_ToolBox_Set(1);
}

void COndavisDoc::Slot_SearchThread_Message(uint ulHandle, QString clstrMsg, bool bThreadEnd)
{
  Q_UNUSED(ulHandle);
  Q_UNUSED(bThreadEnd);
  // A message that arrives after the search ended stays off the status bar.
  if (m_pData && m_pData->bSearchActive && !clstrMsg.isEmpty())
    emit Signal_StatusBar_showMessage(clstrMsg, 0);
}

// A negative value still reaches the progress bar but never changes the status text.
void COndavisDoc::Slot_StatusBar_progressBar(uint ulHandle, int value)
{
  emit Signal_StatusBar_progressBar(value);
  if (value < 0)
    return;
  // Progress that arrives after the thread has ended must not write over the result text from
  // Slot_LoadThread_Message, hence the test for a running thread.
  if (COndavisLoadThread *pclThread = Raw_Find_LoadThread(int(ulHandle)); pclThread && pclThread->isRunning())
    emit Signal_StatusBar_showMessage(pclThread->ProgressText(), 0);
}

void COndavisDoc::Slot_Device_Selected_Timeout()
{
  // The permanent connection goes to the location the operator settled on.
  if (m_ulSelectedDevice != 0)
    Raw_Select_DeviceJob(m_ulSelectedDevice, true);
}

void COndavisDoc::Slot_Viewer_ShowWaterFallDynamic_Timeout()
{
  emit Signal_ViewMeasurement_Update();
}

void COndavisDoc::Slot_Viewer_ShowAutoPeakDynamic_Timeout()
{
  emit Signal_ViewMeasurement_Update();
}

void COndavisDoc::Slot_Device_Tool_Change(int eToolResulType)
{
  if (!m_pData)
    return;
  m_pData->stSettings.lActiveTool = eToolResulType;
  Raw_Save_Settings(nullptr, SettingsGroup_RealTimeView, SettingsSave_Deferred);
  // With a summary on show, dropping it takes the place of the view update below; the new tool is
  // already stored by then.
  if (m_lSummaryKind != 0)
  {
    Raw_Drop_Summary();
    return;
  }
  Raw_Update_Views(0, true, 0);
}

// The selected device is applied again before the edit is announced, and the search tool bar gives
// way to the edit one. Slot_EditJob_Start_ByJob keeps the same order but names the job by its
// assignment number.
void COndavisDoc::Slot_EditJob_Start_BySdr(uint ulDeviceNr, uint ulSdrNr, uchar ucSdrReceiver, uchar ucSdrStream)
{
  if (m_ulSelectedDevice != 0)
    Raw_Select_DeviceJob(m_ulSelectedDevice, true);
  emit Signal_EditJob_SetBySdr(ulDeviceNr, ulSdrNr, ucSdrReceiver, ucSdrStream, true);
  emit Signal_ToolBar_Visible_Search(false);
  emit Signal_ToolBar_Visible_EditJob(true);
}

void COndavisDoc::Slot_EditJob_Start_ByJob(uint ulDeviceNr, uint ulAssignNr)
{
  if (m_ulSelectedDevice != 0)
    Raw_Select_DeviceJob(m_ulSelectedDevice, true);
  emit Signal_EditJob(ulDeviceNr, ulAssignNr, true);
  emit Signal_ToolBar_Visible_Search(false);
  emit Signal_ToolBar_Visible_EditJob(true);
}

void COndavisDoc::Slot_Search_End(bool bSave)
{
  Q_UNUSED(bSave);
  if (!m_pData)
    return;
  // Cleared before the thread is stopped, so messages still arriving from it are dropped by
  // Slot_SearchThread_Message.
  m_pData->bSearchActive = false;
  // Left by the operator, the view stays frozen for a look at the last hit.
  m_pData->bSearchFroze = false;
  emit Signal_ToolBar_Visible_Search(false);
  // The zeros with false withdraw the receiver choice first; the document's own selection is sent
  // after it, so that it is the one that remains.
  emit Signal_EditJob_SetBySdr(0, 0, 0, 0, false);
  emit Signal_SetSelection(m_ulSelectedDevice, m_ulSelectedSdr, m_ulSelectedJob);
  m_pData->clSearchThread.StopThread();
}

void COndavisDoc::Slot_Save_Settings()
{
  Raw_Save_Settings(nullptr, 0, SettingsSave_Immediate);
}

// A result passes three checks before the view moves: the time is not negative, the thread holds a
// hit, and that hit has the reported time.
void COndavisDoc::Slot_SearchThread_Result(qlonglong tMSecsSinceEpoch)
{
  if (!m_pData)
    return;
  StructDocData &d = *m_pData;
  emit Signal_SearchThread_Status(false);
  if (tMSecsSinceEpoch < 0)
    return; // nothing found, or stopped
  if (d.lActiveView != 0)
    emit Signal_ToolBox_Set(1);
  {
    QMutexLocker clLock(&m_clMutex);
    d.stSearchHit = d.clSearchThread.Hit();
  }
  // A result can be older than the hit the thread now holds: if 1000 is reported while the hit is
  // already at 2000, the message is ignored.
  if (d.stSearchHit.lFound == 0 || d.stSearchHit.tTime != tMSecsSinceEpoch)
    return;
  // The database view and its tree move to the hit, then the status bar names it.
  const QString clstrError =
      Raw_Show_SqlMeasurement(m_ulSelectedSqlLocation, d.stSearchHit.ulAssignRecordNr, tMSecsSinceEpoch, true);
  if (clstrError.isEmpty())
    Raw_Show_SearchHit(tMSecsSinceEpoch);
  else
    emit Signal_StatusBar_showMessage(clstrError, 0);
}

void COndavisDoc::Slot_SearchThread_Stop()
{
  if (!m_pData)
    return;
  // A thread that is not running has no end left to report, so the idle status is sent from here.
  if (m_pData->clSearchThread.isRunning())
    m_pData->clSearchThread.StopThread();
  else
    emit Signal_SearchThread_Status(false);
}

void COndavisDoc::Slot_Play_Status(uint ulDeviceNr, bool bPlaying)
{
  emit Signal_Play_Status(ulDeviceNr, bPlaying);
}

void COndavisDoc::Slot_SqlLocation_Changed(uint ulDeviceNr)
{
  if (!m_pData)
    return;
  QVirtualDeviceInstance *pclInstance = Raw_Get_Device(ulDeviceNr);
  if (!pclInstance)
    return;
  Raw_Update_DeviceRows(pclInstance);
  if (m_ulSelectedDevice == ulDeviceNr)
    emit Signal_Device_WidgetUpdate();
}
