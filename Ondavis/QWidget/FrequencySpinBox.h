// The centre-frequency field of the job editor: a double spin box in MHz with
// 1 Hz resolution. Steps change the digit right of the text cursor (at least
// by the raster), the value can be snapped once to a raster in Hz, and a digit
// typed where the text would no longer be accepted replaces the digit behind it.
// The number is shown and read in the shown language.
#pragma once

#include "ShownSpinBox.h"

class QFrequencySpinBox : public QShownDoubleSpinBox
{
  Q_OBJECT
public:
  explicit QFrequencySpinBox(QWidget *parent = nullptr);

  qlonglong SnapRaster() const { return m_llRaster; }

  void stepBy(int steps) override;
  QValidator::State validate(QString &input, int &pos) const override;

public slots:
  // Stores the raster (Hz; 0 or below: none) and moves the value once to the
  // nearest raster point, a remainder of half the raster going up.
  void setSnapToRaster(qlonglong dRaster);

private:
  qlonglong m_llRaster = 0;
  // Set while the box sets its own snapped value, so a handler of
  // valueChanged cannot start another snap or step inside it.
  bool m_bBusy = false;
};
