// The job editor's widgets filled from the edit and read back into it.
#include "FrequencySpinBox.h"
#include "OndavisDoc.h"
#include "QVirtualDeviceInstance.h"
#include "RecordTexts.h"
#include "WidgetEditJob.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>

using namespace EditJobRules;

namespace
{
void MergeItems(QComboBox *pclBox, const QList<quint32> &clData, const QStringList &clTexts,
                const QList<QIcon> &clIcons)
{
  int i = 0;
  for (int e = 0; e < clData.size(); ++e, ++i)
  {
    if (i >= pclBox->count())
    {
      pclBox->addItem(clIcons[e], clTexts[e], clData[e]);
      continue;
    }
    bool bOk = false;
    const quint32 ulHave = pclBox->itemData(i).toUInt(&bOk);
    if (bOk && ulHave == clData[e])
      pclBox->setItemIcon(i, clIcons[e]);
    else if (bOk && ulHave > clData[e])
      pclBox->insertItem(i, clIcons[e], clTexts[e], clData[e]);
    else
    {
      pclBox->setItemIcon(i, clIcons[e]);
      pclBox->setItemText(i, clTexts[e]);
      pclBox->setItemData(i, clData[e]);
    }
  }
  while (pclBox->count() > i)
    pclBox->removeItem(pclBox->count() - 1);
}

void Colour(QWidget *pclWidget, const QColor *pclBack, const QColor *pclText)
{
  if (!pclWidget)
    return;
  if (!pclBack)
  {
    pclWidget->setPalette(QPalette());
    return;
  }
  QPalette clPalette = pclWidget->palette();
  clPalette.setColor(QPalette::Base, *pclBack);
  clPalette.setColor(QPalette::Text, *pclText);
  pclWidget->setPalette(clPalette);
}

int Current(const StructMonitorAssignRecord &stWork, const StructMonitorAssignRecord &stLoaded, bool bGain)
{
  const StructMonitorAssignRecord &a = stWork.ulVersion != 0 ? stWork : stLoaded;
  return bGain ? a.SdrGain : a.sAttenuator;
}
} // namespace

void QWidgetEditJob::Raw_SelectSdr(uint ulDeviceNr)
{
  SelectSdr(*m_pstData, ulDeviceNr);
}

void QWidgetEditJob::Raw_Build_BandwidthList(uint ulBandwidth, int iModes)
{
  BuildBandwidthList(*m_pstData, ulBandwidth, iModes);
}

double QWidgetEditJob::Raw_Parse_Frequency(const QString &clstrText)
{
  return ParseFrequency(clstrText, locale());
}

double QWidgetEditJob::Raw_Parse_Decibel(const QString &clstrText, bool *pbUnitSeen)
{
  return ParseDecibel(clstrText, pbUnitSeen, locale());
}

int QWidgetEditJob::Raw_Fill_BandwidthCombo(uint ulBandwidth, uint ulResolution)
{
  auto *pclBox = Raw_Item<QComboBox>(EditSlot_Bandwidth);
  if (!pclBox)
    return -1;
  QList<quint32> clData;
  QStringList clTexts;
  QList<QIcon> clIcons;
  int iResult = -1;
  for (const StructBandwidthEntry &stE : std::as_const(m_pstData->clBandwidths))
  {
    if (stE.ulBandwidth == ulBandwidth)
      iResult = int(clData.size());
    clData << stE.ulBandwidth;
    clTexts << Record_Text_Frequency(stE.ulBandwidth, true, true);
    clIcons << m_pstData->aclIcons[BandwidthIcon(*m_pstData, stE.ulBandwidth, ulResolution)];
  }
  MergeItems(pclBox, clData, clTexts, clIcons);
  return iResult;
}

int QWidgetEditJob::Raw_Fill_FftCombo(uint ulBandwidth, uint ulResolution, bool bShowAll)
{
  auto *pclBox = Raw_Item<QComboBox>(EditSlot_Fft);
  if (!pclBox)
    return -1;
  QList<quint32> clData;
  QStringList clTexts;
  QList<QIcon> clIcons;
  for (const auto &stItem : FftItems(*m_pstData, ulBandwidth, bShowAll))
  {
    clData << stItem.first;
    clTexts << FftText(stItem.first);
    clIcons << m_pstData->aclIcons[stItem.second];
  }
  MergeItems(pclBox, clData, clTexts, clIcons);
  const int iExact = int(clData.indexOf(ulResolution));
  return iExact >= 0 ? iExact : NearestIndex(clData, ulResolution);
}

void QWidgetEditJob::Raw_Data_To_Gui()
{
  if (!m_pclMainLayout)
  {
    Raw_CreateGui(); // ends by filling
    return;
  }
  const bool bWasUpdating = m_bUpdating;
  m_bUpdating = true;
  StructEditJobData &d = *m_pstData;
  const bool bEnabled = m_pclDoc && d.bValid && d.bEditable;
  for (int i = 0; i < EditSlot_Count; ++i)
    if (auto *pclWidget = qobject_cast<QWidget *>(Widget(i)))
      pclWidget->setEnabled(bEnabled || i == EditSlot_Cancel);
  if (!m_pclDoc || !d.bValid)
  {
    m_bUpdating = bWasUpdating;
    return;
  }
  const StructMonitorSdrInfo &stSdr = d.stSdr;
  const bool bReceiverHdr = ReceiverHasHdr(stSdr);
  quint8 ucKind =
      d.stRecordCfg.stCentre.llFreqCentre != 0 ? d.stRecordCfg.RecordCfgType : d.stRecordCfgLoaded.RecordCfgType;
  if (ucKind != RecordCfgType_Spectrum && ucKind != RecordCfgType_Scan && ucKind != RecordCfgType_SpectrumCentre &&
      ucKind != RecordCfgType_ScanCentre)
  {
    NewJob(d, QDateTime::currentMSecsSinceEpoch());
    ucKind = RecordCfgType_SpectrumCentre;
  }
  const StructMonitorRecordCfg &stCfg = d.stRecordCfg;
  quint32 ulBandwidth = 0;
  float fResolution = 0.0f;
  bool bHdr = false;
  quint64 ullCentre = 0;
  const StructSdrInfoRange *pstRange = nullptr;
  if (ucKind == RecordCfgType_SpectrumCentre || ucKind == RecordCfgType_ScanCentre)
  {
    bHdr = bReceiverHdr && (stCfg.stCentre.ucDetector & RECORD_DETECTOR_HDR) != 0;
    const quint16 usCode = stCfg.stCentre.usResolution;
    if (CodeValid(stSdr, usCode))
    {
      ulBandwidth = quint32(stCfg.stCentre.ullSpan);
      fResolution = CodeResolution(stSdr, usCode);
      bHdr = bHdr && (stSdr.aFftRow[usCode >> 4].usFlags & SDRINFO_ENTRY_HDR) != 0;
    }
    else
    {
      ulBandwidth = quint32(std::lround(stSdr.aFftRow[0].fMaxSpan));
      fResolution = stSdr.aFftRow[0].afResolution[0];
      bHdr = bHdr && (stSdr.aFftRow[0].usFlags & SDRINFO_ENTRY_HDR) != 0;
    }
    ullCentre = quint64(qMax<qint64>(stCfg.stCentre.llFreqCentre, 0));
    quint64 ullProposal = 0;
    if (Record_Find_FrequencyRange(stCfg, stSdr, &pstRange, &ullProposal))
    {
      // The lookup leaves the range out when the centre is usable: find it.
      for (const StructSdrInfoRange &stRange : stSdr.aRange)
        if (Usable(stRange.usFlags, bHdr) && ullCentre >= quint64(stRange.ulStartKHz) * 1000 &&
            ullCentre <= quint64(stRange.ulStopKHz) * 1000)
        {
          pstRange = &stRange;
          break;
        }
    }
    else if (pstRange)
      ullCentre = ullProposal;
  }
  else
  {
    const qint64 llStart = stCfg.stRange.llFreqStart, llStop = stCfg.stRange.llFreqStop;
    ulBandwidth = quint32(quint64(llStop - llStart));
    bHdr = bReceiverHdr && (stCfg.stRange.ucDetector & RECORD_DETECTOR_HDR) != 0;
    for (const StructSdrInfoRange &stRange : stSdr.aRange)
      if (ulBandwidth != 0 && Usable(stRange.usFlags, false) && llStart >= qint64(stRange.ulStartKHz) * 1000 &&
          llStop <= qint64(stRange.ulStopKHz) * 1000)
      {
        pstRange = &stRange;
        break;
      }
    if (pstRange && stCfg.stRange.usPoints != 0 && stCfg.stRange.ucBinsPerPoint != 0)
    {
      fResolution = float(ulBandwidth) / float(stCfg.stRange.usPoints) / float(stCfg.stRange.ucBinsPerPoint);
      ullCentre = quint64(llStart) + ulBandwidth / 2;
    }
    else
    {
      if (ulBandwidth == 0)
        ulBandwidth = 100000;
      fResolution = 1000.0f;
      pstRange = &FallbackRange(stSdr, &ullCentre);
    }
  }
  const quint32 ulRes = quint32(std::max(0L, std::lroundf(fResolution * 10.0f)));
  Raw_Build_BandwidthList(ulBandwidth, bHdr ? 2 : 1);
  auto *pclBandwidth = Raw_Item<QComboBox>(EditSlot_Bandwidth);
  auto *pclFft = Raw_Item<QComboBox>(EditSlot_Fft);
  const int iBandwidth = Raw_Fill_BandwidthCombo(ulBandwidth, ulRes);
  if (pclBandwidth && iBandwidth >= 0)
    pclBandwidth->setCurrentIndex(iBandwidth);
  const int iFft = Raw_Fill_FftCombo(ulBandwidth, ulRes, (stSdr.aFftRow[0].usFlags & SDRINFO_FFT_JOIN_STEPS) != 0);
  if (pclFft && iFft >= 0)
    pclFft->setCurrentIndex(iFft);
  if (auto *pclCentre = Raw_Item<QFrequencySpinBox>(EditSlot_Centre))
    pclCentre->setValue(double(ullCentre) / 1000000.0);
  if (pstRange)
  {
    m_ullCentreMin = quint64(pstRange->ulStartKHz) * 1000 + ulBandwidth / 2;
    const quint64 ullTop = quint64(pstRange->ulStopKHz) * 1000;
    m_ullCentreMax = ullTop > ulBandwidth / 2 ? ullTop - ulBandwidth / 2 : 0;
  }

  // Gain items at the entry's step, bounded: a remote record may claim any range.
  auto *pclGain = Raw_Item<QComboBox>(EditSlot_Gain);
  m_bGainKept = false;
  m_bAttenuatorKept = false;
  if (pclGain)
  {
    pclGain->clear();
    const QList<int> clGains = GainValues(stSdr, bHdr);
    const int iWanted = Current(d.stAssign, d.stAssignLoaded, true);
    int iBest = -1;
    for (const int v : clGains)
    {
      pclGain->addItem(tr("%1").arg(v), v);
      if (iBest < 0 || std::abs(v - iWanted) < std::abs(pclGain->itemData(iBest).toInt() - iWanted))
        iBest = pclGain->count() - 1;
    }
    if (iBest >= 0)
      pclGain->setCurrentIndex(iBest);
    const bool bShow = !clGains.isEmpty();
    // A stored job's gain that no item shows (not set, or off the steps)
    // stays as stored until the operator picks one: Save must not send the
    // item that stands in for it.
    m_bGainKept = bShow && d.stAssignLoaded.AssignRecordNr != 0 && iWanted == d.stAssignLoaded.SdrGain &&
                  !clGains.contains(iWanted);
    pclGain->setVisible(bShow);
    if (auto *pclLabel = qobject_cast<QWidget *>(Widget(EditSlot_GainLabel)))
      pclLabel->setVisible(bShow);
    bool bReliability = false;
    for (const StructSdrInfoGain &stGain : stSdr.aGain)
      if (Usable(stGain.usFlags, bHdr))
        bReliability = stGain.ucParam1 != 0;
    if (auto *pclBox = qobject_cast<QWidget *>(Widget(EditSlot_Reliability)))
      pclBox->setVisible(bShow && (stSdr.usStateFlags & SDRINFO_STATE_ALIGNED) != 0 && bReliability);
  }
  if (auto *pclAtt = Raw_Item<QComboBox>(EditSlot_Attenuator))
  {
    pclAtt->clear();
    const int iWanted = Current(d.stAssign, d.stAssignLoaded, false);
    for (const StructSdrInfoAttenuator &stAtt : stSdr.aAttenuator)
      if (Usable(stAtt.usFlags, bHdr))
      {
        pclAtt->addItem(tr("%1 dB").arg(stAtt.ucAttenuation), int(stAtt.ucAttenuation));
        if (int(stAtt.ucAttenuation) == iWanted)
          pclAtt->setCurrentIndex(pclAtt->count() - 1);
      }
    const bool bShow = pclAtt->count() > 0;
    // As the gain: a stored attenuator no item shows stays as stored.
    m_bAttenuatorKept = bShow && d.stAssignLoaded.AssignRecordNr != 0 && iWanted == d.stAssignLoaded.sAttenuator &&
                        pclAtt->findData(iWanted) < 0;
    pclAtt->setVisible(bShow);
    if (auto *pclLabel = qobject_cast<QWidget *>(Widget(EditSlot_AttenuatorLabel)))
      pclLabel->setVisible(bShow);
  }
  if (auto *pclHdr = Raw_Item<QCheckBox>(EditSlot_Hdr))
  {
    pclHdr->setVisible(bReceiverHdr);
    pclHdr->setChecked(bReceiverHdr && bHdr);
  }
  m_bUpdating = bWasUpdating;
}

bool QWidgetEditJob::Raw_Gui_To_Data()
{
  StructEditJobData &d = *m_pstData;
  const bool bWasUpdating = m_bUpdating;
  m_bUpdating = true;
  auto *pclBandwidth = Raw_Item<QComboBox>(EditSlot_Bandwidth);
  auto *pclFft = Raw_Item<QComboBox>(EditSlot_Fft);
  auto *pclCentre = Raw_Item<QFrequencySpinBox>(EditSlot_Centre);
  auto *pclGain = Raw_Item<QComboBox>(EditSlot_Gain);
  auto *pclAtt = Raw_Item<QComboBox>(EditSlot_Attenuator);
  StructEditJobInput stIn;
  if (auto *pclHdr = Raw_Item<QCheckBox>(EditSlot_Hdr))
    stIn.bHdr = pclHdr->isChecked();
  if (pclFft)
    stIn.ulResolution = pclFft->currentData().toUInt(&stIn.bResolutionOk);
  if (pclBandwidth)
    stIn.clstrBandwidth = pclBandwidth->currentText();
  if (pclCentre)
  {
    stIn.clstrCentre = pclCentre->text();
    stIn.bCentreInError = pclCentre->Raw_InError();
  }
  if (pclGain)
    stIn.clstrGain = pclGain->currentText();
  if (pclAtt)
    stIn.clstrAttenuator = pclAtt->currentText();
  stIn.bGainKept = m_bGainKept;
  stIn.sGainKept = d.stAssignLoaded.SdrGain;
  stIn.bAttenuatorKept = m_bAttenuatorKept;
  stIn.sAttenuatorKept = d.stAssignLoaded.sAttenuator;
  stIn.ullCentreMin = m_ullCentreMin;
  stIn.ullCentreMax = m_ullCentreMax;
  const StructEditJobCheck stCheck = Check(d, stIn, locale());
  if (d.bValid && stCheck.ulError == 0 && stCheck.ulBandwidth != 0)
  {
    const int iFft = Raw_Fill_FftCombo(stCheck.ulBandwidth, stIn.ulResolution,
                                       (d.stSdr.aFftRow[0].usFlags & SDRINFO_FFT_JOIN_STEPS) != 0);
    if (pclFft && iFft >= 0 && iFft != pclFft->currentIndex())
      pclFft->setCurrentIndex(iFft);
    if (stCheck.bComplete && pclBandwidth && !pclBandwidth->hasFocus())
    {
      const int iBandwidth = Raw_Fill_BandwidthCombo(stCheck.ulBandwidth, stIn.ulResolution);
      if (iBandwidth >= 0)
        pclBandwidth->setCurrentIndex(iBandwidth);
    }
  }
  const struct
  {
    int iSlot;
    quint32 ulBit;
  } astBoxes[] = {{EditSlot_Bandwidth, EditJobBox_Bandwidth},
                  {EditSlot_Fft, EditJobBox_Fft},
                  {EditSlot_Centre, EditJobBox_Centre},
                  {EditSlot_Gain, EditJobBox_Gain},
                  {EditSlot_Attenuator, EditJobBox_Attenuator}};
  for (const auto &stBox : astBoxes)
  {
    QWidget *pclWidget = qobject_cast<QWidget *>(Widget(stBox.iSlot));
    if ((stCheck.ulError & stBox.ulBit) != 0)
      Colour(pclWidget, &d.clErrorBack, &d.clErrorText);
    else if ((stCheck.ulWarning & stBox.ulBit) != 0)
      Colour(pclWidget, &d.clWarningBack, &d.clWarningText);
    else
      Colour(pclWidget, nullptr, nullptr);
  }
  if (auto *pclSave = Raw_Item<QPushButton>(EditSlot_Save))
    pclSave->setEnabled(stCheck.bComplete && d.bEditable && !m_stSave.bActive);
  m_clstrCheckMessage = stCheck.clstrMessage;
  Raw_Show_Message();
  m_bUpdating = bWasUpdating;
  return stCheck.bComplete;
}

void QWidgetEditJob::Raw_Show_Message()
{
  auto *pclMessage = Raw_Item<QLabel>(EditSlot_Message);
  if (!pclMessage)
    return;
  const QString clstrRecorder =
      m_pstData->bRefused ? EditJobRules::RefusedNotice() : EditJobRules::PausedNotice(m_pstData->clstrlPaused);
  QStringList clstrlLines;
  for (const QString &clstrLine : {m_clstrCheckMessage, clstrRecorder})
    if (!clstrLine.isEmpty())
      clstrlLines.append(clstrLine);
  pclMessage->setText(clstrlLines.join(QLatin1Char('\n')));
  Raw_Reserve_Message(pclMessage);
}

void QWidgetEditJob::Raw_Reserve_Message(QLabel *pclMessage)
{
  const StructEditJobData &d = *m_pstData;
  if (m_clstrPauseRoom.isEmpty() && m_pclDoc && d.bValid)
    if (QVirtualDeviceInstance *pclInstance = m_pclDoc->Raw_Get_Device(d.ulDeviceNr))
    {
      QList<StructMonitorFileFormat> clAll;
      pclInstance->Get_CfgItems(clAll);
      m_clstrPauseRoom = EditJobRules::PausedNotice(EditJobRules::PausableJobs(clAll, d.stSdr.SdrNr));
      // The refusal takes the same line.
      const QString clstrRefused = EditJobRules::RefusedNotice();
      if (pclMessage->fontMetrics().horizontalAdvance(clstrRefused) >
          pclMessage->fontMetrics().horizontalAdvance(m_clstrPauseRoom))
        m_clstrPauseRoom = clstrRefused;
    }
  // The room's text: the widest line of the message or the notice, on as
  // many lines as the message has, at least MESSAGE_LINES.
  QStringList clstrlLines = pclMessage->text().split(QLatin1Char('\n'));
  QString clstrWidest = m_clstrPauseRoom;
  const QFontMetrics clMetrics = pclMessage->fontMetrics();
  for (const QString &clstrLine : std::as_const(clstrlLines))
    if (clMetrics.horizontalAdvance(clstrLine) > clMetrics.horizontalAdvance(clstrWidest))
      clstrWidest = clstrLine;
  const qsizetype iLines = qMax<qsizetype>(clstrlLines.size(), EditJobRules::MESSAGE_LINES);
  clstrlLines = QStringList(iLines, clstrWidest);
  const QSize clText =
      clMetrics.boundingRect(QRect(), int(pclMessage->alignment()), clstrlLines.join(QLatin1Char('\n'))).size();
  const QMargins clMargins = pclMessage->contentsMargins();
  const int iMargin = 2 * pclMessage->margin();
  m_clMessageRoom = m_clMessageRoom.expandedTo(
      clText + QSize(clMargins.left() + clMargins.right() + iMargin, clMargins.top() + clMargins.bottom() + iMargin));
  if (pclMessage->minimumSize() != m_clMessageRoom)
    pclMessage->setMinimumSize(m_clMessageRoom);
}
