/*
 * Builds its widgets on the first show from the public limits and start values, and copies the two
 * numbers back on Ok. The limits must therefore be set before the first show; a later show reuses
 * the same widgets and does not read them again. Raw_Button_Ok refuses while a number field is in
 * error, and otherwise writes lReferenceLevel and lRange before it accepts.
 */
#include "DlgRssiRange.h"

#include "QWidget/ShownSpinBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <cstdlib>

QDlgRssiRange::QDlgRssiRange(Qt::WindowFlags f) : QDialog(nullptr, f)
{
  setWindowTitle(tr("Displayed RSSI range"));
}

// The layout does not own the widgets in it; those are deleted as children of the dialog. A dialog
// never shown still has a null layout, for which delete does nothing.
QDlgRssiRange::~QDlgRssiRange()
{
  delete m_pclLayout;
}

void QDlgRssiRange::showEvent(QShowEvent *pclEvent)
{
  QDialog::showEvent(pclEvent);
  if (m_pclLayout != nullptr)
    return;
  Raw_CreateGui();
  // Widgets made while the dialog is being shown would appear only later.
  for (QWidget *pclChild : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
    pclChild->show();
  // The reference field gets the focus, so that the operator can type a level at once.
  if (auto *pclReference = qobject_cast<QWidget *>(m_clSlots.Widget(RssiSlot_Reference)))
    pclReference->setFocus(Qt::OtherFocusReason);
  adjustSize();
}

void QDlgRssiRange::Raw_CreateGui()
{
  m_clSlots.Set_Building(true);
  m_clSlots.Raw_Reset();

  auto *pclTitle = new QLabel(tr("Set the displayed RSSI range:"), this);
  m_clSlots.Set_Widget(RssiSlot_Title, pclTitle);

  auto *pclReferenceLabel = new QLabel(tr("Reference level (highest level):"), this);
  m_clSlots.Set_Widget(RssiSlot_ReferenceLabel, pclReferenceLabel);
  auto *pclReference = new QShownSpinBox(this);
  pclReference->setToolTip(tr("Reference level"));
  // The range comes before the value, since a new spin box allows 0 to 99 and would turn -130 into
  // 0. The lowest reference leaves room for the smallest range above the axis bottom: -167 + 10 =
  // -157 with the preset limits.
  pclReference->setRange(lRangeMin + lLevelMin, lLevelMax);
  pclReference->setSingleStep(1);
  pclReference->setValue(lReferenceLevel);
  m_clSlots.Set_Widget(RssiSlot_Reference, pclReference);
  auto *pclReferenceUnit = new QLabel(bUnitDbm ? tr("[dBm]") : tr("[dB]"), this);
  m_clSlots.Set_Widget(RssiSlot_ReferenceUnit, pclReferenceUnit);

  auto *pclRangeLabel = new QLabel(tr("Range:"), this);
  m_clSlots.Set_Widget(RssiSlot_RangeLabel, pclRangeLabel);
  auto *pclRange = new QShownSpinBox(this);
  pclRange->setToolTip(tr("Viewed range in dB below reference level"));
  // At most the whole level axis: 87 and -167 give 254 dB.
  pclRange->setRange(lRangeMin, std::abs(lLevelMax - lLevelMin));
  pclRange->setSingleStep(1);
  pclRange->setValue(lRange);
  m_clSlots.Set_Widget(RssiSlot_Range, pclRange);
  auto *pclRangeUnit = new QLabel(tr("[dB]"), this);
  m_clSlots.Set_Widget(RssiSlot_RangeUnit, pclRangeUnit);

  auto *pclOk = new QPushButton(tr("Ok"), this);
  pclOk->setToolTip(tr("Accept and use the new setting."));
  m_clSlots.Set_Widget(RssiSlot_Ok, pclOk);
  auto *pclCancel = new QPushButton(tr("Cancel"), this);
  pclCancel->setToolTip(tr("Cancel current settings"));
  m_clSlots.Set_Widget(RssiSlot_Cancel, pclCancel);

  m_pclLayout = new QVBoxLayout(this);
  auto *pclRow = new QHBoxLayout();
  pclRow->addWidget(pclTitle);
  m_pclLayout->addLayout(pclRow);
  pclRow = new QHBoxLayout();
  pclRow->addWidget(pclReferenceLabel);
  pclRow->addWidget(pclReference);
  pclRow->addWidget(pclReferenceUnit);
  m_pclLayout->addLayout(pclRow);
  pclRow = new QHBoxLayout();
  pclRow->addWidget(pclRangeLabel);
  pclRow->addWidget(pclRange);
  pclRow->addWidget(pclRangeUnit);
  m_pclLayout->addLayout(pclRow);
  m_pclLayout->addStretch(1);
  pclRow = new QHBoxLayout();
  pclRow->addWidget(pclOk);
  pclRow->addWidget(pclCancel);
  m_pclLayout->addLayout(pclRow);

  // Return presses Ok, as in the number dialog: a field in error keeps its
  // Return (and its text), and Ok refuses while one is in error.
  pclOk->setAutoDefault(true);
  pclOk->setDefault(true);
  pclCancel->setAutoDefault(false);
  m_clSlots.Raw_SetLabelColumn({RssiSlot_ReferenceLabel, RssiSlot_RangeLabel});

  connect(pclOk, &QPushButton::clicked, this, &QDlgRssiRange::Raw_Button_Ok);
  connect(pclCancel, &QPushButton::clicked, this, &QDlgRssiRange::reject);
  m_clSlots.Set_Building(false);
}

// Nothing is written while a field is in error. A slot that yields no value leaves its public
// field as the caller filled it.
void QDlgRssiRange::Raw_Button_Ok()
{
  if (Shown_RefuseNumbersInError(this))
    return;
  int iValue = 0;
  if (m_clSlots.Raw_GetWidgetValue(RssiSlot_Reference, iValue))
    lReferenceLevel = iValue;
  if (m_clSlots.Raw_GetWidgetValue(RssiSlot_Range, iValue))
    lRange = iValue;
  accept();
}
