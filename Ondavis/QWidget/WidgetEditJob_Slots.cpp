// The job editor's reactions: opening, stepping, the temporary job, extra
// settings, cancelling, saving, presets and help.
#include "CDialogSeam.h"
#include "FrequencySpinBox.h"
#include "OndavisDoc.h"
#include "OndavisDocData.h"
#include "QDialog/DlgRecordExtra.h"
#include "QDialog/DlgSavePreSet.h"
#include "QVirtualDeviceInstance.h"
#include "RecordTexts.h"
#include "ShownSpinBox.h"
#include "WidgetEditJob.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <cstring>
#include <utility>

using namespace EditJobRules;

namespace
{
// A window width that leaves its title whole in a title bar: the title in a
// bold face (as most window managers draw it) plus room for the icon and the
// three buttons.
int TitleFitWidth(QFont clFont, const QString &clstrTitle)
{
  clFont.setBold(true);
  return QFontMetrics(clFont).horizontalAdvance(clstrTitle) + 4 * QFontMetrics(clFont).height() + 96;
}
} // namespace

// ---- opening -------------------------------------------------------------------------

QVirtualDeviceInstance *QWidgetEditJob::Raw_Open_Device(unsigned int ulDeviceNr, bool bEditable)
{
  StructEditJobData &d = *m_pstData;
  m_clstrPauseRoom.clear();
  m_clMessageRoom = QSize();
  if (!m_pclDoc)
  {
    Raw_Data_To_Gui();
    return nullptr;
  }
  d.bEditable = bEditable;
  QVirtualDeviceInstance *pclInstance = m_pclDoc->Raw_Get_Device(ulDeviceNr);
  if (!pclInstance)
  {
    d.ulDeviceNr = 0;
    d.bValid = false;
    Raw_Data_To_Gui();
    return nullptr;
  }
  d.ulDeviceNr = ulDeviceNr;
  d.clItems.clear();
  d.clstrlPaused.clear(); // until the recorder reports on its measurement
  d.bRefused = false;
  m_stSave = {};
  m_clSaveLimit.stop();
  return pclInstance;
}

QString QWidgetEditJob::Raw_Resume_Edit(const StructEditJobData &stEdit)
{
  if (!m_pclDoc || !stEdit.bValid || !m_pclDoc->Raw_Get_Device(stEdit.ulDeviceNr))
    return tr("its location is no longer listed");
  *m_pstData = stEdit;
  m_clstrPauseRoom.clear();
  m_clMessageRoom = QSize();
  Raw_Data_To_Gui();
  // The rebuilt fields read back as the edit had them; an edit that never
  // passed its check runs nothing, as before.
  if (!Raw_Gui_To_Data())
    return QString();
  return Raw_Start_TempJob();
}

void QWidgetEditJob::Raw_Offer_Help(bool bEditable)
{
  if (bEditable && m_pclDoc->Raw_Get_ShowInitialHelp())
    QTimer::singleShot(1000, this, &QWidgetEditJob::Slot_Show_Help);
}

void QWidgetEditJob::Slot_Set_Job_Default(const unsigned int ulDeviceNr, const unsigned int ulSdrNr,
                                          const unsigned char ucSdrReceiver, const unsigned char ucSdrStream,
                                          const bool bEditable)
{
  QVirtualDeviceInstance *pclInstance = Raw_Open_Device(ulDeviceNr, bEditable);
  if (!pclInstance)
    return;
  StructEditJobData &d = *m_pstData;
  pclInstance->Get_SdrItems(ulSdrNr, d.clItems);
  d.stRecordCfgLoaded = {};
  d.stAssignLoaded.AssignRecordNr = 0;
  d.stAssignLoaded.AddTime = 0;
  d.stExtra.ucReceiver = d.stAssignLoaded.SdrReceiver = ucSdrReceiver;
  d.stExtra.ucStream = d.stAssignLoaded.SdrStream = ucSdrStream;
  if (m_pclMainLayout)
    Raw_Fill_PresetCombo(QString());
  Raw_SelectSdr(ulDeviceNr);
  // The items hold no job: the assignment and record of a new one.
  d.stRecordCfgLoaded = {};
  d.stRecordCfg = {};
  d.stAssignLoaded = {};
  d.stAssignLoaded.SdrReceiver = d.stExtra.ucReceiver = ucSdrReceiver;
  d.stAssignLoaded.SdrStream = d.stExtra.ucStream = ucSdrStream;
  d.stExtra.sInsertionLoss = 0;
  d.stExtra.ucRunType = 0;
  d.bValid = d.stSdr.SdrNr != 0 && d.ulDeviceNr != 0;
  Raw_Data_To_Gui();
  Raw_Check_And_Start();
  Raw_Offer_Help(bEditable);
}

void QWidgetEditJob::Slot_Set_Job(const unsigned int ulDeviceNr, const unsigned int ulAssignNr, const bool bEditable)
{
  QVirtualDeviceInstance *pclInstance = Raw_Open_Device(ulDeviceNr, bEditable);
  if (!pclInstance)
    return;
  StructEditJobData &d = *m_pstData;
  pclInstance->Get_JobItems(ulAssignNr, d.clItems);
  Raw_SelectSdr(ulDeviceNr);
  d.bValid = d.stSdr.SdrNr != 0 && d.ulDeviceNr != 0;
  Raw_Data_To_Gui();
  Raw_Check_And_Start();
  const int iPreset = Raw_FirstEqualPreset();
  if (m_pclMainLayout)
    Raw_Fill_PresetCombo(iPreset >= 0 ? QString::fromUtf8(d.clPresets[iPreset].szName) : QString());
  Raw_Offer_Help(bEditable);
}

void QWidgetEditJob::Slot_Set_Orientation(Qt::Orientation eOrientation)
{
  if (eOrientation == m_eOrientation)
    return;
  m_eOrientation = eOrientation;
  if (m_pclMainLayout) // before the first show the build waits for it
    Raw_CreateGui();
}

// ---- the temporary job ---------------------------------------------------------------

void QWidgetEditJob::Raw_Check_And_Start()
{
  if (!Raw_Gui_To_Data())
    return;
  const QString clstrError = Raw_Start_TempJob();
  if (clstrError.isEmpty())
    return;
  QTimer::singleShot(250, this, &QWidgetEditJob::Slot_Raw_Button_Cancel);
  emit m_pclDoc->Signal_StatusBar_showMessage(clstrError, 0);
}

QString QWidgetEditJob::Raw_Start_TempJob()
{
  if (!m_pclDoc)
    return QString();
  StructEditJobData &d = *m_pstData;
  const QString clstrError = m_pclDoc->Raw_Edit_Job(d.ulDeviceNr, d.stAssign, d.stRecordCfg, int(d.ulViewOptions));
  if (clstrError.isEmpty())
  {
    // What the recorder makes of it arrives later: the notice follows its
    // reports on the receiver's jobs.
    Raw_Watch(m_pclDoc->Raw_Get_Device(d.ulDeviceNr));
    Raw_Follow_Recorder();
    Raw_Mark_PresetCombo();
  }
  return clstrError;
}

void QWidgetEditJob::Raw_Watch(QVirtualDeviceInstance *pclInstance)
{
  if (pclInstance == m_pclWatched)
    return;
  disconnect(m_clWatch);
  m_pclWatched = pclInstance;
  // Queued: the link reports while it reads, and the notice reads the items
  // back.
  if (pclInstance)
    m_clWatch = connect(pclInstance, &QVirtualDeviceInstance::Signal_NewState, this,
                        &QWidgetEditJob::Raw_Follow_Recorder, Qt::QueuedConnection);
}

void QWidgetEditJob::Raw_Follow_Recorder()
{
  StructEditJobData &d = *m_pstData;
  if (m_stSave.bActive)
  {
    QVirtualDeviceInstance *pclInstance = m_pclDoc && d.bValid ? m_pclDoc->Raw_Get_Device(d.ulDeviceNr) : nullptr;
    if (!pclInstance)
    {
      m_stSave = {}; // the location went: no answer comes
      m_clSaveLimit.stop();
    }
    else if (qint32(pclInstance->Get_UploadAnswers() - m_stSave.ulUpload) >= 0)
    {
      Raw_Save_Answered();
      if (!m_stSave.bActive)
        return;
    }
  }
  QStringList clstrlPaused;
  bool bRefused = false;
  QVirtualDeviceInstance *pclInstance = m_pclDoc && d.bValid ? m_pclDoc->Raw_Get_Device(d.ulDeviceNr) : nullptr;
  if (pclInstance)
  {
    QList<StructMonitorFileFormat> clAll;
    pclInstance->Get_CfgItems(clAll);
    clstrlPaused = EditJobRules::PausedJobs(clAll, d.stAssign.SdrNr);
    bRefused = m_pclDoc->Raw_Edit_Job_Refused(d.ulDeviceNr, d.stAssign, d.stRecordCfg);
  }
  if (clstrlPaused == d.clstrlPaused && bRefused == d.bRefused)
    return;
  d.clstrlPaused = clstrlPaused;
  d.bRefused = bRefused;
  Raw_Show_Message();
}

void QWidgetEditJob::Raw_Step(bool bForward)
{
  if (m_bUpdating || !Raw_Gui_To_Data())
    return;
  const quint64 ullCentre = quint64(m_pstData->stRecordCfg.stCentre.llFreqCentre);
  const quint64 ullSpan = m_pstData->stRecordCfg.stCentre.ullSpan;
  // Below 0 would wrap around to a huge frequency: stay.
  if (!bForward && ullSpan >= ullCentre)
    return;
  const quint64 ullNew = bForward ? ullCentre + ullSpan : ullCentre - ullSpan;
  if (ullNew == 0)
    return;
  if (auto *pclCentre = Raw_Item<QFrequencySpinBox>(EditSlot_Centre))
    pclCentre->setValue(double(ullNew) / 1000000.0);
}

void QWidgetEditJob::Slot_Raw_Button_Step_Minus()
{
  Raw_Step(false);
}

void QWidgetEditJob::Slot_Raw_Button_Step_Plus()
{
  Raw_Step(true);
}

void QWidgetEditJob::Slot_Raw_SpinBox_Frequency_valueChanged(double)
{
  if (!m_bUpdating)
    Raw_Check_And_Start();
}

void QWidgetEditJob::Slot_Raw_Combo_Raster(int) {}

void QWidgetEditJob::Slot_Raw_Combo_Raster(const QString &clstrText)
{
  if (m_bUpdating)
    return;
  int i = 0;
  while (i < clstrText.size() && !(clstrText[i] >= QLatin1Char('0') && clstrText[i] <= QLatin1Char('9')))
    ++i;
  const double dRaster = Raw_Parse_Frequency(clstrText.mid(i));
  if (!std::isfinite(dRaster) || dRaster < 0.0 || dRaster > 1e15)
    return;
  if (auto *pclCentre = Raw_Item<QFrequencySpinBox>(EditSlot_Centre))
    pclCentre->setSnapToRaster(qlonglong(std::llround(dRaster)));
}

void QWidgetEditJob::Slot_Raw_Slider_Gain(int)
{
  if (m_bUpdating)
    return;
  m_bGainKept = false; // the operator's choice from now on
  Raw_Check_And_Start();
}

void QWidgetEditJob::Slot_Raw_Combo_Gain(int) {}

void QWidgetEditJob::Slot_Raw_Combo_Gain(const QString &)
{
  if (m_bUpdating)
    return;
  m_bGainKept = false; // the operator's choice from now on
  Raw_Check_And_Start();
}

void QWidgetEditJob::Slot_Raw_Combo_Attenuator(int) {}

void QWidgetEditJob::Slot_Raw_Combo_Attenuator(const QString &)
{
  if (m_bUpdating)
    return;
  m_bAttenuatorKept = false; // the operator's choice from now on
  Raw_Check_And_Start();
}

void QWidgetEditJob::Slot_Raw_Combo_Bandwidth(int) {}

void QWidgetEditJob::Slot_Raw_Combo_Bandwidth(const QString &)
{
  if (!m_bUpdating)
    Raw_Check_And_Start();
}

void QWidgetEditJob::Slot_Raw_Combo_Fft(int)
{
  if (!m_bUpdating)
    Raw_Check_And_Start();
}

void QWidgetEditJob::Slot_Raw_Combo_ViewDynamic(int iState)
{
  if (m_bUpdating)
    return;
  const quint32 ulOld = m_pstData->ulViewOptions;
  m_pstData->ulViewOptions = (ulOld & ~1u) | (iState == Qt::Checked ? 1u : 0u);
  if (m_pstData->ulViewOptions != ulOld)
    Raw_Check_And_Start();
}

void QWidgetEditJob::Slot_Raw_Combo_HdrMode(int iState)
{
  if (m_bUpdating)
    return;
  // The mode decides which FFT rows, gains and attenuators are offered: the
  // lists follow it first, or the check would read a gain (or a resolution)
  // of the other mode and refuse a job the receiver can run.
  StructEditJobData &d = *m_pstData;
  StructRecordCfgCentre &stC = d.stRecordCfg.stCentre;
  const quint8 ucKind = d.stRecordCfg.RecordCfgType;
  if (d.bValid && stC.llFreqCentre != 0 &&
      (ucKind == RecordCfgType_SpectrumCentre || ucKind == RecordCfgType_ScanCentre))
  {
    bool bHdr = iState == Qt::Checked;
    quint64 ullSpan = stC.ullSpan;
    const quint16 usCode = Record_Find_Preset(ullSpan, CodeResolution(d.stSdr, stC.usResolution), bHdr, d.stSdr);
    if (usCode != RECORD_PRESET_NONE)
    {
      stC.ullSpan = ullSpan;
      stC.usResolution = usCode;
    }
    stC.ucDetector = DetectorFor(stC.ucDetector, bHdr);
    Raw_Data_To_Gui();
  }
  Raw_Check_And_Start();
}

// ---- extra settings, cancel, save -------------------------------------------------------

void QWidgetEditJob::Slot_Raw_Button_Extra()
{
  StructEditJobData &d = *m_pstData;
  if (!Raw_Gui_To_Data())
    return;
  QDlgRecordExtra clDialog(nullptr);
  clDialog.stAssign = d.stAssign;
  clDialog.stAssign.ucRunType = d.stExtra.ucRunType == 0 ? quint8(AssignRunType_Loop) : d.stExtra.ucRunType;
  clDialog.stAssign.ucPriority = d.stExtra.ucRunType == 0 ? 0 : d.stExtra.aucPriority[0];
  clDialog.stAssign.tPeriodOffset = d.stExtra.llOffset;
  clDialog.stAssign.tPeriod = d.stExtra.llInterval;
  clDialog.stSdrInfo = d.stSdr;
  if (CDialogSeam::Exec(clDialog) != QDialog::Accepted)
    return;
  const StructMonitorAssignRecord &a = clDialog.stAssign;
  quint32 ulBits = 0;
  if (a.sLevelOffset != d.stAssign.sLevelOffset)
    ulBits |= 2;
  if ((SdrInfo_ReceiverCount(d.stSdr) >= 2 && a.SdrReceiver != d.stExtra.ucReceiver) ||
      (SdrInfo_StreamCount(d.stSdr) >= 2 && a.SdrStream != d.stExtra.ucStream))
    ulBits |= 1;
  ExtraFromAssign(d.stExtra, a);
  // Run settings alone are written on saving; they need no restart.
  if (ulBits != 0)
    Raw_Check_And_Start();
}

void QWidgetEditJob::Slot_Raw_Button_Cancel()
{
  m_stSave = {};
  m_clSaveLimit.stop();
  m_pstData->stAssign = m_pstData->stAssignLoaded;
  m_pstData->stRecordCfg = m_pstData->stRecordCfgLoaded;
  emit Signal_EditJob_End(false);
}

void QWidgetEditJob::Slot_Stop_Edit()
{
  if (isVisible())
    Slot_Raw_Button_Cancel();
}

void QWidgetEditJob::Slot_Raw_Button_Save()
{
  if (Shown_RefuseNumbersInError(this))
    return;
  if (m_bUpdating || !m_pclDoc || !Raw_Gui_To_Data())
    return;
  StructEditJobData &d = *m_pstData;
  // The recorder has measured these very settings and refused them: saved,
  // they would be refused too, and the edit is kept for the operator to
  // choose others.
  if (m_pclDoc->Raw_Edit_Job_Refused(d.ulDeviceNr, d.stAssign, d.stRecordCfg))
  {
    CDialogSeam::Message(this, QMessageBox::Critical, tr("Error"), EditJobRules::RefusedNotice(), QMessageBox::Ok);
    return;
  }
  // Saved in the job's own form; the edit goes on in the centre form.
  const StructMonitorRecordCfg stEdited = d.stRecordCfg;
  d.stRecordCfg = SavedRecord(d);
  const quint32 ulBits = SaveBits(d);

  QInputDialog clDialog(this);
  clDialog.setInputMode(QInputDialog::TextInput);
  clDialog.setWindowTitle(tr("Record name"));
  clDialog.setLabelText(tr("Enter record name"));
  clDialog.setTextEchoMode(QLineEdit::Normal);
  clDialog.setTextValue(QString::fromUtf8(d.stRecordCfgLoaded.szName));
  // The dialog is only as wide as its field: wide enough that the window
  // manager does not cut the title (German: "Aufzeichnungsname").
  clDialog.setMinimumWidth(TitleFitWidth(clDialog.font(), clDialog.windowTitle()));
  const QString clstrName = CDialogSeam::Exec(clDialog) == QDialog::Accepted ? clDialog.textValue() : QString();
  if (clstrName.isEmpty())
  {
    d.stRecordCfg = stEdited;
    return;
  }

  const StructEditJobSave stPlan = PlanSave(d, ulBits, clstrName);
  if (stPlan.eAction == EditJobSave_Nothing)
  {
    emit Signal_EditJob_End(false);
    return;
  }
  const bool bNew = stPlan.eAction == EditJobSave_New;
  QVirtualDeviceInstance *pclInstance = m_pclDoc->Raw_Get_Device(d.ulDeviceNr);
  uint ulAssignNr = 0;
  const QString clstrError =
      bNew ? m_pclDoc->Raw_New_Job(d.ulDeviceNr, d.stAssign, d.stRecordCfg, stPlan.ulReplaceAssignNr, &ulAssignNr)
           : m_pclDoc->Raw_Change_Job(d.ulDeviceNr, d.stAssign, d.stRecordCfg, &ulAssignNr);
  if (clstrError.isEmpty() && !pclInstance)
  {
    emit Signal_EditJob_End(bNew);
    return;
  }
  if (!clstrError.isEmpty())
  {
    // Nothing went: the edit stays for another try.
    d.stRecordCfg = stEdited;
    CDialogSeam::Message(this, QMessageBox::Critical, tr("Error"), clstrError, QMessageBox::Ok);
    return;
  }
  // The edit ends once the recorder has taken the job: the driver may still
  // refuse what it has not yet measured.
  m_stSave.bActive = true;
  m_stSave.bNew = bNew;
  // The answer to an upload still on its way says nothing about this one.
  m_stSave.ulUpload = pclInstance->Get_UploadsQueued();
  m_stSave.ulAssignNr = ulAssignNr;
  m_stSave.stAssign = d.stAssign;
  m_stSave.stRecordCfg = d.stRecordCfg;
  m_stSave.stEdited = stEdited;
  m_stSave.clstrRefusalBefore = m_pclDoc->Raw_Upload_Refusal(d.ulDeviceNr);
  d.stRecordCfg = stEdited;
  if (auto *pclSave = Raw_Item<QPushButton>(EditSlot_Save))
    pclSave->setEnabled(false);
  Raw_Watch(pclInstance);
}

void QWidgetEditJob::Raw_Save_Answered(bool bLimit)
{
  StructEditJobData &d = *m_pstData;
  const bool bListed =
      m_pclDoc->Raw_Job_Listed(d.ulDeviceNr, m_stSave.ulAssignNr, m_stSave.stAssign, m_stSave.stRecordCfg);
  // A state the recorder sent before it had taken the file in lists its old
  // jobs without a new word of refusal: its next report tells. The same
  // refusal again within the second stays the same words, and no report may
  // follow it: it stands once the limit has run out.
  const QString clstrWhy = m_pclDoc->Raw_Upload_Refusal(d.ulDeviceNr);
  if (!bListed && clstrWhy.isEmpty())
    return;
  if (!bListed && clstrWhy == m_stSave.clstrRefusalBefore && !bLimit)
  {
    if (!m_clSaveLimit.isActive())
      m_clSaveLimit.start();
    return;
  }
  m_clSaveLimit.stop();
  const StructPendingSave stSave = std::exchange(m_stSave, {});
  if (bListed)
  {
    d.stAssignLoaded = stSave.stAssign;
    d.stRecordCfgLoaded = stSave.stRecordCfg;
    emit Signal_EditJob_End(stSave.bNew);
    return;
  }
  // Refused: the recorder keeps its own jobs, and the operator the edit, its
  // measurement running again, to choose other settings.
  d.stRecordCfg = stSave.stEdited;
  Raw_Check_And_Start();
  CDialogSeam::Message(this, QMessageBox::Critical, tr("Error"), clstrWhy, QMessageBox::Ok);
}

// ---- help and colours ---------------------------------------------------------------------

void QWidgetEditJob::Slot_Show_Help()
{
  auto *pclSave = Raw_Item<QPushButton>(EditSlot_Save);
  auto *pclCentre = qobject_cast<QWidget *>(Widget(EditSlot_Centre));
  if (!pclSave || !pclCentre)
    return;
  CDialogSeam::ShowWhatsThis(pclCentre->mapToGlobal(pclCentre->rect().center()),
                             tr("Set the new Job data.<br>1) Center frequency<br>2) Bandwidth<br>3) FFT "
                                "resultion<br>4) Gain level or attenuation<br>Final use '<b>%1</b>' button for saving.")
                                 .arg(pclSave->text()),
                             pclCentre);
}

void QWidgetEditJob::Slot_Raw_colorSchemeChanged(CColorScheme::EnumScheme eScheme)
{
  m_eScheme = eScheme;
  Slot_Raw_UpdateColor();
  QTimer::singleShot(250, this, &QWidgetEditJob::Slot_Raw_UpdateColor);
}

void QWidgetEditJob::Slot_Raw_UpdateColor()
{
  auto *pclHelp = qobject_cast<QWidget *>(Widget(EditSlot_Help));
  if (!pclHelp)
    return;
  QPalette clPalette = pclHelp->palette();
  clPalette.setColor(QPalette::Button,
                     QColor(m_eScheme == CColorScheme::Scheme_Dark ? QRgb(0x0082B9) : QRgb(0x9BC8E9)));
  pclHelp->setPalette(clPalette);
  pclHelp->update();
  pclHelp->setVisible(m_pclDoc && m_pclDoc->Raw_Get_ShowInitialHelp());
}
