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
  // Panes kept from the splitter this one replaced are the operator's.
  if (count() < 2 || !m_clPendingShares.isEmpty())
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

void QWidgetSplitterMeasure::Raw_TakeShares(const QList<int> &clSizes)
{
  if (clSizes.size() < 2 || clSizes.value(0) + clSizes.value(1) <= 0)
    return;
  m_clPendingShares = clSizes;
  Raw_ApplyShares();
}

bool QWidgetSplitterMeasure::Raw_ApplyShares()
{
  if (m_clPendingShares.isEmpty() || count() < 2)
    return false;
  const QList<int> clNow = sizes();
  const int iTotal = clNow.value(0) + clNow.value(1);
  if (iTotal <= 0)
    return false;
  const qint64 llKept = qint64(m_clPendingShares.value(0)) + m_clPendingShares.value(1);
  const int iUpper = int((qint64(iTotal) * m_clPendingShares.value(0) + llKept / 2) / llKept);
  m_bOpenPending = false;
  setSizes({iUpper, iTotal - iUpper});
  return true;
}

void QWidgetSplitterMeasure::paintEvent(QPaintEvent *pclEvent)
{
  // Laid out and shown: from now on the panes are the operator's.
  m_clPendingShares.clear();
  QSplitter::paintEvent(pclEvent);
}

void QWidgetSplitterMeasure::resizeEvent(QResizeEvent *pclEvent)
{
  QSplitter::resizeEvent(pclEvent);
  if (Raw_ApplyShares())
    return;
  if (m_bOpenPending)
    Raw_OpenLowerPane();
}
