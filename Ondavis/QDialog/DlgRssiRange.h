// The level range a spectrum view displays: the reference level (its top) and
// the range in dB below it. The caller fills the public fields, runs the
// dialog modally and reads lReferenceLevel and lRange back only after
// Accepted; a rejected dialog leaves them as filled. The spin boxes keep both
// values inside the limits, so there is nothing to check.
#pragma once

#include "CDlgWidgetSlots.h"

#include <QDialog>

class QVBoxLayout;

class QDlgRssiRange : public QDialog
{
  Q_OBJECT
public:
  enum EnumRssiSlot
  {
    RssiSlot_Title = 0,
    RssiSlot_ReferenceLabel = 1,
    RssiSlot_Reference = 2,
    RssiSlot_ReferenceUnit = 3,
    RssiSlot_RangeLabel = 4,
    RssiSlot_Range = 5,
    RssiSlot_RangeUnit = 6,
    RssiSlot_Ok = 7,
    RssiSlot_Cancel = 8,
    RssiSlot_Count = 10, // slot 9 holds no widget
  };

  explicit QDlgRssiRange(Qt::WindowFlags f = Qt::WindowFlags());
  ~QDlgRssiRange() override;

  int lLevelMax = 87;   // highest reference level allowed
  int lLevelMin = -167; // lowest level of the level axis
  int lRangeMin = 10;   // smallest range, dB
  bool bUnitDbm = false;
  int lReferenceLevel = -130;
  int lRange = 60; // dB below the reference level

  // The widget of a slot once the dialog was shown (for its callers' tests).
  QObject *Widget(int iSlot) const { return m_clSlots.Widget(iSlot); }

public slots:
  void Raw_Button_Ok();

protected:
  void showEvent(QShowEvent *pclEvent) override;

private:
  void Raw_CreateGui();

  CDlgWidgetSlots m_clSlots{RssiSlot_Count};
  QVBoxLayout *m_pclLayout = nullptr; // null until the first show
};
