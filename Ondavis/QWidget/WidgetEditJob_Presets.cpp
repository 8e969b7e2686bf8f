// The job editor's presets: the preset of the current edit, the preset box
// with its "*" mark, applying a preset across receivers, saving, deleting.
#include "CDialogSeam.h"
#include "OndavisDoc.h"
#include "OndavisDocData.h"
#include "QDialog/DlgSavePreSet.h"
#include "RecordTexts.h"
#include "WidgetEditJob.h"

#include <QComboBox>
#include <QPushButton>
#include <QStandardItemModel>

#include <cstdlib>
#include <cstring>

using namespace EditJobRules;

namespace
{
constexpr int PRESETS_MAX = 32;
}

quint32 QWidgetEditJob::Raw_PresetOptions() const
{
  const StructMonitorSdrInfo &stSdr = m_pstData->stSdr;
  quint32 ulOptions = 0x11;
  if (SdrInfo_ReceiverCount(stSdr) > 1 || SdrInfo_StreamCount(stSdr) > 1)
    ulOptions |= 0x02;
  if ((stSdr.aGain[0].usFlags & SDRINFO_ENTRY_PRESENT) != 0)
    ulOptions |= 0x04;
  if ((stSdr.aAttenuator[0].usFlags & SDRINFO_ENTRY_PRESENT) != 0)
    ulOptions |= 0x08;
  return ulOptions;
}

StructRecordPreset QWidgetEditJob::Raw_Get_Preset() const
{
  const StructEditJobData &d = *m_pstData;
  StructRecordPreset stPreset;
  CopyUtf8(stPreset.szName, RECORD_PRESET_NAME_SIZE, tr("Specify the name here..."));
  stPreset.ulOptions = Raw_PresetOptions();
  stPreset.ullCenterFrequency = quint64(d.stRecordCfg.stCentre.llFreqCentre);
  stPreset.ullBandwidth = d.stRecordCfg.stCentre.ullSpan;
  const quint16 usCode = d.stRecordCfg.stCentre.usResolution;
  const StructSdrInfoFftRow &stRow = d.stSdr.aFftRow[(usCode >> 4) % SDRINFO_FFTROW_COUNT];
  stPreset.fFftResolution = stRow.afResolution[usCode & 7];
  stPreset.fFftBandwidth = stRow.fMaxSpan;
  stPreset.ucFftBitMap = d.stRecordCfg.stCentre.ucDetector;
  stPreset.usFftHandle = usCode;
  stPreset.ulSdrNr = d.stSdr.SdrNr;
  stPreset.ucSdrReceiver = d.stAssign.SdrReceiver;
  stPreset.ucSdrStream = d.stAssign.SdrStream;
  stPreset.sSdrGain = d.stAssign.SdrGain;
  stPreset.sAttenuator = d.stAssign.sAttenuator;
  stPreset.sInsertionLoss = d.stAssign.sLevelOffset;
  return stPreset;
}

int QWidgetEditJob::Raw_FirstEqualPreset() const
{
  if (!m_pstData->bValid)
    return -1;
  return QDlgSavePreSet::Raw_PresetList_IndexOf(m_pstData->clPresets, Raw_Get_Preset());
}

void QWidgetEditJob::Raw_Fill_PresetCombo(const QString &clstrName)
{
  auto *pclBox = Raw_Item<QComboBox>(EditSlot_Preset);
  if (!pclBox)
    return;
  const bool bWasUpdating = m_bUpdating;
  m_bUpdating = true;
  pclBox->clear();
  for (int i = 0; i < m_pstData->clPresets.size(); ++i)
    pclBox->addItem(QString::fromUtf8(m_pstData->clPresets[i].szName), i);
  pclBox->model()->sort(0, Qt::AscendingOrder);
  const int iIndex = clstrName.isEmpty() ? -1 : pclBox->findText(clstrName, Qt::MatchExactly | Qt::MatchCaseSensitive);
  pclBox->setCurrentIndex(iIndex);
  Slot_Raw_Combo_Preset(iIndex);
  m_bUpdating = bWasUpdating;
}

void QWidgetEditJob::Raw_Mark_PresetCombo()
{
  auto *pclBox = Raw_Item<QComboBox>(EditSlot_Preset);
  if (!pclBox)
    return;
  const QList<StructRecordPreset> &clPresets = m_pstData->clPresets;
  const int p = Raw_FirstEqualPreset();
  bool bOk = false;
  const int c = pclBox->currentIndex() >= 0 ? pclBox->currentData().toInt(&bOk) : -1;
  if (bOk && c >= 0 && c < clPresets.size())
  {
    QString clstrText = QString::fromUtf8(clPresets[c].szName);
    if (p != c)
      clstrText += p < 0 ? tr("*") : tr("* (=%1)").arg(QString::fromUtf8(clPresets[p].szName));
    pclBox->setItemText(pclBox->currentIndex(), clstrText);
    return;
  }
  if (p >= 0)
    Raw_Fill_PresetCombo(QString::fromUtf8(clPresets[p].szName));
}

void QWidgetEditJob::Slot_Raw_Combo_Preset(int iIndex)
{
  auto *pclBox = Raw_Item<QComboBox>(EditSlot_Preset);
  if (!pclBox || iIndex < 0)
  {
    if (auto *pclSave = Raw_Item<QPushButton>(EditSlot_PresetSave))
      pclSave->setEnabled(m_pstData->bValid && m_pstData->bEditable && m_pstData->clPresets.size() < PRESETS_MAX);
    if (auto *pclDelete = Raw_Item<QPushButton>(EditSlot_PresetDelete))
      pclDelete->setEnabled(false);
    return;
  }
  const QList<StructRecordPreset> &clPresets = m_pstData->clPresets;
  bool bOk = false;
  const int p = pclBox->itemData(iIndex).toInt(&bOk);
  if (auto *pclSave = Raw_Item<QPushButton>(EditSlot_PresetSave))
    pclSave->setEnabled(clPresets.size() < PRESETS_MAX);
  if (auto *pclDelete = Raw_Item<QPushButton>(EditSlot_PresetDelete))
    pclDelete->setEnabled(bOk && p >= 0);
  if (!bOk || p < 0 || p >= clPresets.size())
    return;
  if (m_bUpdating)
  {
    m_pstData->iLastPreset = p;
    return;
  }
  for (int i = 0; i < pclBox->count(); ++i)
  {
    bool bItem = false;
    const int iPreset = pclBox->itemData(i).toInt(&bItem);
    if (bItem && iPreset >= 0 && iPreset < clPresets.size())
      pclBox->setItemText(i, QString::fromUtf8(clPresets[iPreset].szName));
  }
  const quint8 ucKind = m_pstData->stRecordCfg.RecordCfgType;
  if (ucKind == RecordCfgType_SpectrumCentre || ucKind == RecordCfgType_ScanCentre)
    Raw_Apply_Preset(p);
}

void QWidgetEditJob::Raw_Apply_Preset(int iPreset)
{
  StructEditJobData &d = *m_pstData;
  const StructRecordPreset stP = d.clPresets[iPreset];
  const StructMonitorSdrInfo &stSdr = d.stSdr;
  const bool bSame = stP.ulSdrNr == stSdr.SdrNr;
  const bool bWantHdr = (stP.ucFftBitMap & RECORD_DETECTOR_HDR) != 0;
  StructRecordCfgCentre &stC = d.stRecordCfg.stCentre;
  if ((stP.ulOptions & 0x01) != 0)
  {
    stC.llFreqCentre = qint64(stP.ullCenterFrequency);
    if (bSame)
    {
      stC.ullSpan = stP.ullBandwidth;
      stC.usResolution = stP.usFftHandle;
      stC.ucDetector = stP.ucFftBitMap;
    }
    else
    {
      quint64 ullSpan = stP.ullBandwidth;
      bool bHdr = bWantHdr;
      const quint16 usCode = Record_Find_Preset(ullSpan, stP.fFftResolution, bHdr, stSdr);
      if (usCode != RECORD_PRESET_NONE)
      {
        stC.ullSpan = ullSpan;
        stC.usResolution = usCode;
        quint8 ucMode = stP.ucFftBitMap;
        if (bHdr && (ucMode & RECORD_DETECTOR_HDR) == 0)
          ucMode = RECORD_DETECTOR_HDR;
        else if (!bHdr && (ucMode & RECORD_DETECTOR_HDR) != 0)
          ucMode = RECORD_DETECTOR_MAX;
        stC.ucDetector = ucMode;
      }
    }
  }
  if ((stP.ulOptions & 0x02) != 0 &&
      (bSame || (stP.ucSdrReceiver < SdrInfo_ReceiverCount(stSdr) && stP.ucSdrStream < SdrInfo_StreamCount(stSdr))))
  {
    d.stExtra.ucReceiver = stP.ucSdrReceiver;
    d.stExtra.ucStream = stP.ucSdrStream;
  }
  if ((stP.ulOptions & 0x04) != 0)
  {
    if (bSame)
      d.stAssign.SdrGain = stP.sSdrGain;
    else if (stP.sSdrGain != VALUE_NONE)
      for (const StructSdrInfoGain &stGain : stSdr.aGain)
        if (Usable(stGain.usFlags, bWantHdr) && std::min(stGain.sMin, stGain.sMax) <= stP.sSdrGain &&
            stP.sSdrGain <= std::max(stGain.sMin, stGain.sMax))
        {
          d.stAssign.SdrGain = stP.sSdrGain;
          break;
        }
  }
  if ((stP.ulOptions & 0x08) != 0)
  {
    if (bSame)
      d.stAssign.sAttenuator = stP.sAttenuator;
    else if (stP.sAttenuator != VALUE_NONE)
    {
      int iBest = -1;
      for (const StructSdrInfoAttenuator &stAtt : stSdr.aAttenuator)
        if (Usable(stAtt.usFlags, bWantHdr) &&
            (iBest < 0 || std::abs(int(stAtt.ucAttenuation) - stP.sAttenuator) < std::abs(iBest - stP.sAttenuator)))
          iBest = stAtt.ucAttenuation;
      if (iBest >= 0)
        d.stAssign.sAttenuator = qint16(iBest);
    }
  }
  if ((stP.ulOptions & 0x10) != 0)
    d.stExtra.sInsertionLoss = stP.sInsertionLoss;
  Raw_Data_To_Gui();
  Raw_Check_And_Start();
}

void QWidgetEditJob::Raw_Save_Presets()
{
  if (!m_pclDoc)
    return;
  m_pclDoc->Data()->clRecordPresets = m_pstData->clPresets;
  m_pclDoc->Raw_Save_Settings(nullptr, SettingsGroup_RecordPresets, SettingsSave_Immediate);
}

void QWidgetEditJob::Slot_Raw_Button_Preset_Save()
{
  auto *pclBox = Raw_Item<QComboBox>(EditSlot_Preset);
  StructEditJobData &d = *m_pstData;
  const quint8 ucKind = d.stRecordCfg.RecordCfgType;
  if (!pclBox || !Raw_Gui_To_Data() || (ucKind != RecordCfgType_SpectrumCentre && ucKind != RecordCfgType_ScanCentre))
    return;
  QDlgSavePreSet clDialog(this);
  clDialog.clPresets = d.clPresets;
  clDialog.stPreset = Raw_Get_Preset();
  clDialog.ulAvailable = Raw_PresetOptions();
  bool bOk = false;
  const int c = pclBox->currentIndex() >= 0 ? pclBox->currentData().toInt(&bOk) : -1;
  if (bOk && c >= 0 && c < d.clPresets.size())
  {
    std::memcpy(clDialog.stPreset.szName, d.clPresets[c].szName, RECORD_PRESET_NAME_SIZE);
    clDialog.stPreset.ulOptions = d.clPresets[c].ulOptions & (clDialog.ulAvailable | 0x11);
  }
  if (CDialogSeam::Exec(clDialog) != QDialog::Accepted)
    return;
  d.clPresets = clDialog.clPresets;
  Raw_Fill_PresetCombo(QString::fromUtf8(clDialog.stPreset.szName));
  Raw_Save_Presets();
}

void QWidgetEditJob::Slot_Raw_Button_Preset_Delete()
{
  auto *pclBox = Raw_Item<QComboBox>(EditSlot_Preset);
  if (!pclBox || pclBox->currentIndex() < 0)
    return;
  bool bOk = false;
  const int c = pclBox->currentData().toInt(&bOk);
  if (!bOk || c < 0 || c >= m_pstData->clPresets.size())
    return;
  m_pstData->clPresets.removeAt(c);
  const int p = Raw_FirstEqualPreset();
  Raw_Fill_PresetCombo(p >= 0 ? QString::fromUtf8(m_pstData->clPresets[p].szName) : QString());
  Raw_Save_Presets();
}
