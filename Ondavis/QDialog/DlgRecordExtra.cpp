/*
 * Builds a two-tab dialog on its first show, fills it from stAssign and stSdrInfo, and writes the
 * fields back into stAssign on Ok. The caller must fill both structures before that first show,
 * since a later show neither rebuilds nor reloads anything. The slots of the Run tab write to
 * stAssign at once and then call Raw_Update_RunTab, which clamps the values and redraws the fields
 * that depend on each other; the fields of the Input tab are read only by Raw_Gui_To_Data. Code
 * that writes widgets holds the building flag of m_clSlots, which makes the Run slots return
 * early.
 */
#include "DlgRecordExtra.h"

#include "CDialogSeam.h"
#include "QWidget/ShownSpinBox.h"
#include "RecordCfgRules.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <cmath>
#include <cstring>

namespace
{
// The lowest qint16 marks an insertion loss nobody has set. showEvent turns it into 0 for the
// field, and Raw_Gui_To_Data never writes it.
constexpr qint16 sLossNotSet = -32768;
// Top of the slider, and the cap applied when a priority is loaded, moved or accepted.
constexpr int iPriorityMax = 32;
// The recorder refuses any other schedule.
constexpr qint64 tIntervalMin = RecordCfgRules::MinPeriodMs;
constexpr qint64 tIntervalMax = RecordCfgRules::MaxPeriodMs;
// Both run types serve as item data of the combo and are compared with RunType(), so they must lie
// inside AssignRunType_ScheduleMask; a bit outside it would be lost in Set_RunType and never match
// again.
constexpr int iRunLoop = AssignRunType_Loop;
constexpr int iRunPeriodic = AssignRunType_Periodic;

// The row is created without a parent; addLayout hands it to the column, which then owns it. The
// widgets stay children of their page or dialog.
QHBoxLayout *Row(QVBoxLayout *pclColumn, QWidget *pclFirst, QWidget *pclSecond)
{
  auto *pclRow = new QHBoxLayout();
  pclRow->addWidget(pclFirst);
  pclRow->addWidget(pclSecond);
  pclColumn->addLayout(pclRow);
  return pclRow;
}
} // namespace

// No widgets are made here, because the ranges of the receiver and stream fields depend on
// stSdrInfo, which the caller fills after construction.
QDlgRecordExtra::QDlgRecordExtra(QWidget *parent) : QDialog(parent)
{
  setWindowTitle(tr("Extra settings"));
}

// Masks the schedule out of the byte, so that comparisons with iRunLoop and iRunPeriodic hold
// whatever the other bits are.
quint8 QDlgRecordExtra::RunType() const
{
  return quint8(stAssign.ucRunType & AssignRunType_ScheduleMask);
}

// Replaces the schedule bits only. With the low three bits as mask, a stored 0x81 set to 2 becomes
// 0x82: the high bit survives, and bits of the argument outside the mask are dropped.
void QDlgRecordExtra::Set_RunType(quint8 ucRunType)
{
  stAssign.ucRunType =
      quint8((stAssign.ucRunType & ~AssignRunType_ScheduleMask) | (ucRunType & AssignRunType_ScheduleMask));
}

// Zeroes what belongs to a periodic run but leaves ucRunType alone; the caller sets that through
// Set_RunType. No field of this dialog fills aucOpen, so after Ok it is zero for both run types.
void QDlgRecordExtra::Raw_ClearRunSettings()
{
  stAssign.ucPriority = 0;
  std::memset(stAssign.aucOpen, 0, sizeof(stAssign.aucOpen));
  stAssign.tPeriodOffset = 0;
  stAssign.tPeriod = 0;
}

// Moves the combo to its first item, the loop, without running the combo's slot. It changes
// neither stAssign nor the visible fields; that is left to the caller. The previous building state
// is restored, so it can also be called while the flag is already held.
void QDlgRecordExtra::Raw_SelectLoop()
{
  const bool bWasBuilding = m_clSlots.Is_Building();
  m_clSlots.Set_Building(true);
  if (auto *pclCombo = qobject_cast<QComboBox *>(m_clSlots.Widget(ExtraSlot_RunType)))
    pclCombo->setCurrentIndex(0);
  m_clSlots.Set_Building(bWasBuilding);
}

void QDlgRecordExtra::showEvent(QShowEvent *pclEvent)
{
  QDialog::showEvent(pclEvent);
  // The layout doubles as the mark that the widgets exist, so hiding and showing the dialog again
  // keeps what was typed.
  if (m_pclLayout != nullptr)
    return;
  // Must come before Raw_Data_To_Gui: the marker would otherwise be shown as a loss of -327.68 dB,
  // cut to the field's limit of -100.
  if (stAssign.sLevelOffset == sLossNotSet)
    stAssign.sLevelOffset = 0;
  Raw_CreateGui();
  Raw_Data_To_Gui();
  resize(sizeHint());
}

void QDlgRecordExtra::Raw_CreateGui()
{
  // Held until all widgets are made and connected, because filling the combo already emits
  // currentIndexChanged.
  m_clSlots.Set_Building(true);
  delete m_pclLayout;
  m_clSlots.Raw_Reset();

  auto *pclTabs = new QTabWidget(this);
  pclTabs->setToolTip(tr("Input"));
  m_clSlots.Set_Widget(ExtraSlot_Tabs, pclTabs);

  // The page has no parent yet; addTab below gives it to the tab widget.
  auto *pclInput = new QWidget();
  auto *pclReceiverLabel = new QLabel(tr("Receiver:"), pclInput);
  auto *pclReceiver = new QShownSpinBox(pclInput);
  pclReceiver->setToolTip(tr("Use receiver"));
  pclReceiver->setRange(1, int(SdrInfo_ReceiverCount(stSdrInfo)));
  pclReceiver->setSingleStep(1);
  pclReceiver->setValue(1);
  auto *pclStreamLabel = new QLabel(tr("Stream:"), pclInput);
  auto *pclStream = new QShownSpinBox(pclInput);
  pclStream->setToolTip(tr("Use sub stream from receiver"));
  pclStream->setRange(1, int(SdrInfo_StreamCount(stSdrInfo)));
  pclStream->setSingleStep(1);
  pclStream->setValue(1);
  auto *pclLossLabel = new QLabel(tr("Insertion Loss:"), pclInput);
  auto *pclLoss = new QShownDoubleSpinBox(pclInput);
  pclLoss->setToolTip(tr("Insertion Loss in dB"));
  pclLoss->setRange(-100.0, 100.0);
  pclLoss->setSingleStep(0.1);
  pclLoss->setValue(0.0);
  pclLoss->setSuffix(tr(" dB"));
  m_clSlots.Set_Widget(ExtraSlot_ReceiverLabel, pclReceiverLabel);
  m_clSlots.Set_Widget(ExtraSlot_Receiver, pclReceiver);
  m_clSlots.Set_Widget(ExtraSlot_StreamLabel, pclStreamLabel);
  m_clSlots.Set_Widget(ExtraSlot_Stream, pclStream);
  m_clSlots.Set_Widget(ExtraSlot_LossLabel, pclLossLabel);
  m_clSlots.Set_Widget(ExtraSlot_Loss, pclLoss);
  auto *pclInputColumn = new QVBoxLayout(pclInput);
  Row(pclInputColumn, pclReceiverLabel, pclReceiver);
  Row(pclInputColumn, pclStreamLabel, pclStream);
  Row(pclInputColumn, pclLossLabel, pclLoss);
  pclInputColumn->addSpacing(10);
  pclTabs->addTab(pclInput, tr("Input"));

  auto *pclRun = new QWidget();
  auto *pclRunTypeLabel = new QLabel(tr("Run type:"), pclRun);
  auto *pclRunType = new QComboBox(pclRun);
  pclRunType->setToolTip(tr("Record type"));
  pclRunType->setEditable(false);
  pclRunType->setMaxVisibleItems(10);
  auto *pclPriorityLabel = new QLabel(tr("Priority Level: %1").arg(iPriorityMax), pclRun);
  auto *pclPriority = new QSlider(Qt::Horizontal, pclRun);
  pclPriority->setToolTip(tr("Priority of the job processing: slider left -> lowest priority; slider rigth - highest "
                             "priority"));
  pclPriority->setRange(0, iPriorityMax);
  pclPriority->setValue(0);
  pclPriority->setTickPosition(QSlider::TicksBelow);
  auto *pclIntervalLabel = new QLabel(tr("Run once in N seconds:"), pclRun);
  auto *pclInterval = new QShownSpinBox(pclRun);
  pclInterval->setToolTip(tr("Run once in N seconds"));
  // The field counts whole seconds while stAssign holds milliseconds, hence the division here and
  // the factor 1000 wherever the field is read.
  pclInterval->setRange(1, int(tIntervalMax / 1000));
  pclInterval->setSingleStep(1);
  pclInterval->setValue(60);
  pclInterval->setSuffix(tr(" s"));
  auto *pclOffsetLabel = new QLabel(tr("Offset time between 0 - N:"), pclRun);
  auto *pclOffset = new QShownSpinBox(pclRun);
  pclOffset->setToolTip(tr("Run with offset of N seconds"));
  // Only a start range that fits the 60 s preset above; Raw_Update_RunTab sets the real upper end
  // from the period of the job.
  pclOffset->setRange(0, 59);
  pclOffset->setSingleStep(1);
  pclOffset->setValue(0);
  pclOffset->setSuffix(tr(" s"));
  m_clSlots.Set_Widget(ExtraSlot_RunTypeLabel, pclRunTypeLabel);
  m_clSlots.Set_Widget(ExtraSlot_RunType, pclRunType);
  m_clSlots.Set_Widget(ExtraSlot_PriorityLabel, pclPriorityLabel);
  m_clSlots.Set_Widget(ExtraSlot_Priority, pclPriority);
  m_clSlots.Set_Widget(ExtraSlot_IntervalLabel, pclIntervalLabel);
  m_clSlots.Set_Widget(ExtraSlot_Interval, pclInterval);
  m_clSlots.Set_Widget(ExtraSlot_OffsetLabel, pclOffsetLabel);
  m_clSlots.Set_Widget(ExtraSlot_Offset, pclOffset);
  auto *pclRunColumn = new QVBoxLayout(pclRun);
  Row(pclRunColumn, pclRunTypeLabel, pclRunType);
  Row(pclRunColumn, pclPriorityLabel, pclPriority);
  Row(pclRunColumn, pclIntervalLabel, pclInterval);
  Row(pclRunColumn, pclOffsetLabel, pclOffset);
  pclTabs->addTab(pclRun, tr("Run"));

  connect(pclRunType, &QComboBox::currentIndexChanged, this, &QDlgRecordExtra::Raw_Tab_Run_Combo_RunType);
  // The slots look at the item data, but Raw_SelectLoop and the fallback in Raw_Update_RunTab use
  // index 0, so the loop has to stay the first item.
  pclRunType->addItem(tr("In Loop"), iRunLoop);
  pclRunType->addItem(tr("Periodically"), iRunPeriodic);
  pclRunType->setCurrentIndex(0);
  connect(pclPriority, &QSlider::valueChanged, this, &QDlgRecordExtra::Raw_Tab_Run_Slider_Priority);
  connect(pclInterval, &QSpinBox::valueChanged, this, &QDlgRecordExtra::Raw_Tab_Run_Spin_Modulo);
  connect(pclOffset, &QSpinBox::valueChanged, this, &QDlgRecordExtra::Raw_Tab_Run_Spin_Offset);

  auto *pclOk = new QPushButton(tr("Ok"), this);
  pclOk->setToolTip(tr("Accept and use the new setting."));
  // Push buttons in a QDialog are auto-default from the start, and Return would press one of them.
  // Both flags are cleared so that Return in a number field does not close the dialog.
  pclOk->setDefault(false);
  pclOk->setAutoDefault(false);
  auto *pclCancel = new QPushButton(tr("Cancel"), this);
  pclCancel->setToolTip(tr("Cancel current settings"));
  // Not the default either: Return in a field would throw away what was typed.
  pclCancel->setAutoDefault(false);
  m_clSlots.Set_Widget(ExtraSlot_Ok, pclOk);
  m_clSlots.Set_Widget(ExtraSlot_Cancel, pclCancel);
  connect(pclOk, &QPushButton::clicked, this, &QDlgRecordExtra::Raw_Button_Ok);
  connect(pclCancel, &QPushButton::clicked, this, &QDlgRecordExtra::reject);

  m_pclLayout = new QVBoxLayout(this);
  m_pclLayout->addWidget(pclTabs);
  m_pclLayout->addSpacing(20);
  Row(m_pclLayout, pclOk, pclCancel);

  // The priority label still shows 32, its widest text.
  m_clSlots.Raw_SetLabelColumn(
      {ExtraSlot_RunTypeLabel, ExtraSlot_PriorityLabel, ExtraSlot_IntervalLabel, ExtraSlot_OffsetLabel});
  m_clSlots.Set_Building(false);
}

void QDlgRecordExtra::Raw_Data_To_Gui()
{
  // Without the flag, selecting the periodic item below would run Raw_Tab_Run_Combo_RunType, which
  // resets the stored interval to 60 s and the offset and priority to 0.
  m_clSlots.Set_Building(true);
  const unsigned uiReceivers = SdrInfo_ReceiverCount(stSdrInfo);
  const unsigned uiStreams = SdrInfo_StreamCount(stSdrInfo);
  // A choice of one is hidden, yet its field keeps a value and is still read on Ok.
  Raw_SetVisible(ExtraSlot_ReceiverLabel, ExtraSlot_Receiver, uiReceivers > 1);
  Raw_SetVisible(ExtraSlot_StreamLabel, ExtraSlot_Stream, uiStreams > 1);

  // Stored counting from 0, shown counting from 1. An index beyond the receiver's count is pulled
  // back: a stored 3 with two receivers gives min(2, 4) = 2.
  Raw_SetValue(ExtraSlot_Receiver, qMin(uiReceivers, unsigned(stAssign.SdrReceiver) + 1));
  Raw_SetBackground(ExtraSlot_Receiver, true);
  Raw_SetValue(ExtraSlot_Stream, qMin(uiStreams, unsigned(stAssign.SdrStream) + 1));
  Raw_SetBackground(ExtraSlot_Stream, true);
  // The loss is stored in hundredths of a dB, so 150 is shown as 1.5.
  Raw_SetValue(ExtraSlot_Loss, stAssign.sLevelOffset / 100.0);
  Raw_SetBackground(ExtraSlot_Loss, true);

  if (auto *pclCombo = qobject_cast<QComboBox *>(m_clSlots.Widget(ExtraSlot_RunType)))
  {
    // Finds the item by its data. Without a match the combo stays on the loop item that
    // Raw_CreateGui selected.
    for (int iItem = 0; iItem < pclCombo->count(); ++iItem)
    {
      bool bNumber = false;
      const int iData = pclCombo->itemData(iItem, Qt::UserRole).toInt(&bNumber);
      if (bNumber && quint8(iData & 0xFF) == RunType())
      {
        pclCombo->setCurrentIndex(iItem);
        break;
      }
    }
  }
  Raw_Update_RunTab();
  m_clSlots.Set_Building(false);
}

// Brings stAssign into its limits and then shows it, so the fields and the data agree after every
// change on the Run tab. Called with the flag held by Raw_Data_To_Gui and without it by the slots,
// which is why the old state is saved and restored.
void QDlgRecordExtra::Raw_Update_RunTab()
{
  // Writing the widgets here must not feed back into the slots.
  const bool bWasBuilding = m_clSlots.Is_Building();
  m_clSlots.Set_Building(true);
  switch (RunType())
  {
  case iRunPeriodic:
  {
    // Covers the slots from the priority label to the offset field, and so relies on their numbers
    // being consecutive in EnumExtraSlot.
    Raw_SetVisible(ExtraSlot_PriorityLabel, ExtraSlot_Offset, true);
    stAssign.ucPriority = quint8(qMin(int(stAssign.ucPriority), iPriorityMax));
    // The period is clamped before the offset, because the offset's upper limit is derived from
    // it. Shortening the interval can therefore pull the offset down as well.
    stAssign.tPeriod = qBound(tIntervalMin, stAssign.tPeriod, tIntervalMax);
    stAssign.tPeriodOffset =
        qBound(qint64(0), stAssign.tPeriodOffset, stAssign.tPeriod - RecordCfgRules::PeriodOffsetRoomMs);
    Raw_SetValue(ExtraSlot_Priority, stAssign.ucPriority);
    Raw_SetValue(ExtraSlot_Interval, double(stAssign.tPeriod / 1000));
    // The range has to be widened before the value is set: with the start range of 0 to 59, a
    // stored offset of 200 s would be cut to 59.
    if (auto *pclOffset = qobject_cast<QSpinBox *>(m_clSlots.Widget(ExtraSlot_Offset)))
      pclOffset->setRange(0, int((stAssign.tPeriod - RecordCfgRules::PeriodOffsetRoomMs) / 1000));
    Raw_SetValue(ExtraSlot_Offset, double(stAssign.tPeriodOffset / 1000));
    if (auto *pclLabel = qobject_cast<QLabel *>(m_clSlots.Widget(ExtraSlot_PriorityLabel)))
      pclLabel->setText(tr("Priority Level: %1").arg(stAssign.ucPriority));
    break;
  }
  case iRunLoop:
    Raw_SetVisible(ExtraSlot_PriorityLabel, ExtraSlot_Offset, false);
    break;
  // A schedule this dialog does not offer is shown as a loop. stAssign keeps the stored type until
  // Ok, when Raw_Gui_To_Data reads the combo and writes the loop.
  default:
    if (auto *pclCombo = qobject_cast<QComboBox *>(m_clSlots.Widget(ExtraSlot_RunType)))
      pclCombo->setCurrentIndex(0);
    Raw_SetVisible(ExtraSlot_PriorityLabel, ExtraSlot_Offset, false);
    break;
  }
  m_clSlots.Set_Building(bWasBuilding);
}

// Choosing a run type starts it afresh: periodic begins with 60 s, offset 0 and priority 0,
// whatever was set before. Switching to the loop leaves the period in stAssign for now;
// Raw_ClearRunSettings removes it on Ok.
void QDlgRecordExtra::Raw_Tab_Run_Combo_RunType(int iIndex)
{
  if (m_clSlots.Is_Building())
    return;
  auto *pclCombo = qobject_cast<QComboBox *>(m_clSlots.Widget(ExtraSlot_RunType));
  if (pclCombo == nullptr)
    return;
  bool bNumber = false;
  const int iData = pclCombo->itemData(iIndex, Qt::UserRole).toInt(&bNumber);
  if (!bNumber)
    return;
  if (iData == iRunPeriodic)
  {
    stAssign.tPeriod = 60000;
    stAssign.tPeriodOffset = 0;
    Set_RunType(iRunPeriodic);
  }
  else
  {
    if (iData != iRunLoop)
      Raw_SelectLoop();
    Set_RunType(iRunLoop);
  }
  stAssign.ucPriority = 0;
  Raw_Update_RunTab();
}

// Takes the interval in seconds, so 90 is stored as 90000 ms. Raw_Update_RunTab then applies the
// recorder's limits and fits the offset and its range to the new period.
void QDlgRecordExtra::Raw_Tab_Run_Spin_Modulo(int iSeconds)
{
  if (m_clSlots.Is_Building() || RunType() == iRunLoop)
    return;
  if (RunType() != iRunPeriodic)
  {
    Raw_SelectLoop();
    return;
  }
  stAssign.tPeriod = qint64(qMax(1, iSeconds)) * 1000;
  Raw_Update_RunTab();
}

// Stores the offset in milliseconds and leaves its upper limit to Raw_Update_RunTab, which knows
// the room the period gives.
void QDlgRecordExtra::Raw_Tab_Run_Spin_Offset(int iSeconds)
{
  if (m_clSlots.Is_Building() || RunType() == iRunLoop)
    return;
  if (RunType() != iRunPeriodic)
  {
    Raw_SelectLoop();
    return;
  }
  stAssign.tPeriodOffset = qint64(qMax(0, iSeconds)) * 1000;
  Raw_Update_RunTab();
}

// The value is bounded before it is narrowed to quint8; Raw_Update_RunTab then writes it into the
// label.
void QDlgRecordExtra::Raw_Tab_Run_Slider_Priority(int iValue)
{
  if (m_clSlots.Is_Building() || RunType() == iRunLoop)
    return;
  if (RunType() != iRunPeriodic)
  {
    Raw_SelectLoop();
    return;
  }
  stAssign.ucPriority = quint8(qBound(0, iValue, iPriorityMax));
  Raw_Update_RunTab();
}

void QDlgRecordExtra::Raw_Check_Dummy(Qt::CheckState) {}

// The order of the two checks matters: stAssign is written only once no number field is in error.
// If either check fails, the message appears and the dialog stays open for correction.
void QDlgRecordExtra::Raw_Button_Ok()
{
  // A number field in error is refused first, brought forward with its tab.
  if (!Shown_RefuseNumbersInError(this) && Raw_Gui_To_Data())
  {
    accept();
    return;
  }
  CDialogSeam::Message(this, QMessageBox::Warning, tr("Error"), tr("Please correct value!"), QMessageBox::Ok);
}

// Reads the fields in order and stops at the first one refused. What was read before that is
// already in stAssign, so a false result leaves it partly updated.
bool QDlgRecordExtra::Raw_Gui_To_Data()
{
  double dValue = 0.0;
  bool bRead = Raw_GetValue(ExtraSlot_Receiver, dValue);
  // Raw_GetValue delivers numbers counted from 1, so the bounds are 1 and the count; the stored
  // index is one less, 3 becoming 2.
  bool bValid = bRead && dValue >= 1.0 && dValue <= double(SdrInfo_ReceiverCount(stSdrInfo));
  Raw_SetBackground(ExtraSlot_Receiver, bValid);
  if (!bValid)
    return false;
  stAssign.SdrReceiver = quint8(dValue - 1.0);

  bRead = Raw_GetValue(ExtraSlot_Stream, dValue);
  bValid = bRead && dValue >= 1.0 && dValue <= double(SdrInfo_StreamCount(stSdrInfo));
  Raw_SetBackground(ExtraSlot_Stream, bValid);
  if (!bValid)
    return false;
  stAssign.SdrStream = quint8(dValue - 1.0);

  // Converts dB to hundredths. Rounding is needed because a product such as 0.29 * 100 comes out
  // just below 29 and would be truncated to 28.
  bRead = Raw_GetValue(ExtraSlot_Loss, dValue);
  Raw_SetBackground(ExtraSlot_Loss, bRead);
  if (!bRead)
    return false;
  // -32768 would read as "not set".
  stAssign.sLevelOffset = qint16(qBound(-32767.0, std::round(dValue * 100.0), 32767.0));

  // Without a run type combo the run settings stay as the caller handed them in.
  auto *pclCombo = qobject_cast<QComboBox *>(m_clSlots.Widget(ExtraSlot_RunType));
  if (pclCombo == nullptr)
    return true;
  bool bNumber = false;
  const int iData = pclCombo->itemData(pclCombo->currentIndex(), Qt::UserRole).toInt(&bNumber);
  // Cleared for both types: a loop job ends with zeros, and a periodic one is filled again from
  // the fields below.
  Raw_ClearRunSettings();
  if (bNumber && iData == iRunPeriodic)
  {
    Set_RunType(iRunPeriodic);
    double dPriority = 0.0, dInterval = 0.0, dOffset = 0.0;
    // All three fields are read and marked before the result is tested, so each one that fails
    // shows it at once.
    const bool bPriority = Raw_GetValue(ExtraSlot_Priority, dPriority);
    Raw_SetBackground(ExtraSlot_Priority, bPriority);
    const bool bInterval = Raw_GetValue(ExtraSlot_Interval, dInterval);
    Raw_SetBackground(ExtraSlot_Interval, bInterval);
    const bool bOffset = Raw_GetValue(ExtraSlot_Offset, dOffset);
    Raw_SetBackground(ExtraSlot_Offset, bOffset);
    if (!bPriority || !bInterval || !bOffset)
      return false;
    stAssign.ucPriority = quint8(qBound(0, int(dPriority), iPriorityMax));
    stAssign.tPeriod = qBound(tIntervalMin, qint64(dInterval) * 1000, tIntervalMax);
    // The offset ends at least one second before the period does: with tPeriod at 60000, an offset
    // of 75 s becomes 59000.
    stAssign.tPeriodOffset = qMin(stAssign.tPeriod - 1000, qMax(qint64(0), qint64(dOffset) * 1000));
    return true;
  }
  if (bNumber && iData != iRunLoop)
    Raw_SelectLoop();
  Set_RunType(iRunLoop);
  return true;
}

// Spin boxes, the slider and the combo take the number truncated to int; only the double field
// keeps its fraction. Setting a value can emit valueChanged, so callers hold the building flag.
void QDlgRecordExtra::Raw_SetValue(int iSlot, double dValue) const
{
  QObject *pclWidget = m_clSlots.Widget(iSlot);
  if (auto *pclSpin = qobject_cast<QSpinBox *>(pclWidget))
    pclSpin->setValue(int(dValue));
  else if (auto *pclSlider = qobject_cast<QSlider *>(pclWidget))
    pclSlider->setValue(int(dValue));
  else if (auto *pclDouble = qobject_cast<QDoubleSpinBox *>(pclWidget))
    pclDouble->setValue(dValue);
  else if (auto *pclCombo = qobject_cast<QComboBox *>(pclWidget))
    pclCombo->setCurrentIndex(int(dValue));
  else if (auto *pclLabel = qobject_cast<QLabel *>(pclWidget))
    pclLabel->setText(QStringLiteral("%1").arg(dValue));
  else if (auto *pclButton = qobject_cast<QPushButton *>(pclWidget))
    pclButton->setText(QStringLiteral("%1").arg(dValue));
}

// A label or button is parsed as an integer, so a text like "Priority Level: 5" fails. An empty
// slot matches no cast and ends in the last branch. On failure dValue is 0.0, never a value left
// from an earlier read.
bool QDlgRecordExtra::Raw_GetValue(int iSlot, double &dValue) const
{
  QObject *pclWidget = m_clSlots.Widget(iSlot);
  bool bRead = true;
  if (auto *pclSpin = qobject_cast<QSpinBox *>(pclWidget))
    dValue = pclSpin->value();
  else if (auto *pclDouble = qobject_cast<QDoubleSpinBox *>(pclWidget))
    dValue = pclDouble->value();
  else if (auto *pclSlider = qobject_cast<QSlider *>(pclWidget))
    dValue = pclSlider->value();
  else if (auto *pclCombo = qobject_cast<QComboBox *>(pclWidget))
    dValue = pclCombo->currentIndex();
  else if (auto *pclLabel = qobject_cast<QLabel *>(pclWidget))
    dValue = pclLabel->text().toInt(&bRead);
  else if (auto *pclButton = qobject_cast<QPushButton *>(pclWidget))
    dValue = pclButton->text().toInt(&bRead);
  else
    bRead = false;
  if (!bRead)
    dValue = 0.0;
  return bRead;
}

// Both ends are included, and slots without a widget are passed over.
void QDlgRecordExtra::Raw_SetVisible(int iFirst, int iLast, bool bVisible) const
{
  for (int iSlot = iFirst; iSlot <= iLast; ++iSlot)
    if (auto *pclWidget = qobject_cast<QWidget *>(m_clSlots.Widget(iSlot)))
      pclWidget->setVisible(bVisible);
}

// Marks a field by its palette role: Base when accepted, AlternateBase when refused.
void QDlgRecordExtra::Raw_SetBackground(int iSlot, bool bValid) const
{
  if (auto *pclWidget = qobject_cast<QWidget *>(m_clSlots.Widget(iSlot)))
    pclWidget->setBackgroundRole(bValid ? QPalette::Base : QPalette::AlternateBase);
}
