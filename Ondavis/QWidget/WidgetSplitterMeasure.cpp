#include "WidgetSplitterMeasure.h"

namespace
{
// Below this share the lower pane counts as closed.
constexpr int LOWER_CLOSED_PERCENT = 15;
// The share an opened lower pane gets.
constexpr int LOWER_OPEN_PERCENT = 40;
} // namespace

void QWidgetSplitterMeasure::Raw_OpenLowerPane()
{
  if (count() < 2)
    return;
  const QList<int> clSizes = sizes();
  const int iTotal = clSizes.value(0) + clSizes.value(1);
  if (iTotal <= 0)
  {
    m_bOpenPending = true;
    return;
  }
  m_bOpenPending = false;
  if (clSizes.value(1) * 100 >= iTotal * LOWER_CLOSED_PERCENT)
    return;
  const int iLower = iTotal * LOWER_OPEN_PERCENT / 100;
  setSizes({iTotal - iLower, iLower});
}

void QWidgetSplitterMeasure::resizeEvent(QResizeEvent *pclEvent)
{
  QSplitter::resizeEvent(pclEvent);
  if (m_bOpenPending)
    Raw_OpenLowerPane();
}
