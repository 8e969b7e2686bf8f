#include "DrawXyColumns.h"

#include <QBrush>
#include <QPainter>
#include <QVarLengthArray>
#include <cmath>

void CDrawXyColumns::Reset(int iLeft, int iRight)
{
  m_iLeft = iLeft;
  m_clSpans.fill(StructDrawXySpan(), qMax(0, iRight - iLeft + 1));
}

void CDrawXyColumns::AddPolyline(const QPoint *pPoints, int iCount)
{
  if (m_clSpans.isEmpty() || pPoints == nullptr)
    return;
  const int iRight = Right();
  for (int i = 0; i < iCount; ++i)
  {
    const QPoint &clA = pPoints[i];
    if (Contains(clA.x()))
      Span(clA.x()).Add(clA.y());
    if (i + 1 >= iCount)
      break;
    const QPoint &clB = pPoints[i + 1];
    if (clA.x() == clB.x())
    {
      if (Contains(clA.x()))
        Span(clA.x()).Add(clB.y());
      continue;
    }
    // From the left end to the right end, whichever way the points run.
    const QPoint &clL = clA.x() < clB.x() ? clA : clB;
    const QPoint &clR = clA.x() < clB.x() ? clB : clA;
    const double dX0 = clL.x();
    const double dDx = double(clR.x()) - dX0;
    const double dY0 = clL.y();
    const double dDy = double(clR.y()) - dY0;
    const auto RowAt = [&](double dX)
    {
      const double dRow = std::floor(dY0 + dDy * (dX - dX0) / dDx + 0.5);
      return int(qBound(double(INT_MIN / 2), dRow, double(INT_MAX / 2)));
    };
    const int iFrom = qMax(clL.x(), m_iLeft);
    const int iTo = qMin(clR.x(), iRight);
    for (int c = iFrom; c <= iTo; ++c)
    {
      StructDrawXySpan &stSpan = Span(c);
      stSpan.Add(RowAt(qMax(dX0, c - 0.5)));
      stSpan.Add(RowAt(qMin(double(clR.x()), c + 0.5)));
    }
  }
}

void CDrawXyColumns::SetStroke(const CDrawXyColumns &clLine, int iWidth)
{
  iWidth = qMax(iWidth, 1);
  const int iBefore = iWidth / 2;      // columns to the left, rows above
  const int iAfter = (iWidth - 1) / 2; // columns to the right, rows below
  Reset(clLine.Left(), clLine.Right());
  for (int c = Left(); c <= Right(); ++c)
  {
    StructDrawXySpan stSpan;
    for (int n = qMax(c - iBefore, Left()); n <= qMin(c + iAfter, Right()); ++n)
      stSpan.Add(clLine.Span(n));
    if (stSpan.IsEmpty())
      continue;
    stSpan.iTop -= iBefore;
    stSpan.iBottom += iAfter;
    Span(c) = stSpan;
  }
}

void CDrawXyColumns::SetFillTo(const CDrawXyColumns &clCurve, int iBase)
{
  Reset(clCurve.Left(), clCurve.Right());
  for (int c = Left(); c <= Right(); ++c)
  {
    const StructDrawXySpan &stCurve = clCurve.Span(c);
    if (stCurve.IsEmpty())
      continue;
    StructDrawXySpan &stSpan = Span(c);
    if (iBase > stCurve.iTop)
      stSpan = {stCurve.iTop, iBase - 1};
    else if (iBase < stCurve.iBottom)
      stSpan = {iBase + 1, stCurve.iBottom};
  }
}

void CDrawXyColumns::SetBand(const CDrawXyColumns &clUpper, const CDrawXyColumns &clLower)
{
  Reset(clUpper.Left(), clUpper.Right());
  for (int c = Left(); c <= Right(); ++c)
  {
    if (!clLower.Contains(c) || clUpper.Span(c).IsEmpty() || clLower.Span(c).IsEmpty())
      continue;
    Span(c).Add(clUpper.Span(c));
    Span(c).Add(clLower.Span(c));
  }
}

void CDrawXyColumns::Clip(const QRect &rectClip)
{
  for (int c = Left(); c <= Right(); ++c)
  {
    StructDrawXySpan &stSpan = Span(c);
    if (c < rectClip.left() || c > rectClip.right())
      stSpan = StructDrawXySpan();
    else
    {
      stSpan.iTop = qMax(stSpan.iTop, rectClip.top());
      stSpan.iBottom = qMin(stSpan.iBottom, rectClip.bottom());
    }
  }
}

namespace
{
// Rows iBase … top(c) of columns iFrom … iTo as wide stripes: a stack holds
// the open steps, each taller than the one below it; a step closes where a
// lower column ends it. iDirection −1 grows upwards from iBase (top(c) <=
// iBase), +1 downwards (top(c) >= iBase). fnTop gives the far row of a
// column, or a row beyond iBase for none.
template <typename FnTop, typename FnEmit>
void Stripes(int iFrom, int iTo, int iBase, int iDirection, FnTop fnTop, FnEmit fnEmit)
{
  struct StructStep
  {
    int iStart;
    int iFar; // in "height" units: rows from iBase, 1 = the base row only
  };
  QVarLengthArray<StructStep, 256> clStack;
  const auto Height = [&](int c) { return c > iTo ? 0 : qMax(0, (fnTop(c) - iBase) * iDirection + 1); };
  const auto Emit = [&](int iStart, int iEnd, int iHigh, int iLow)
  {
    // Heights iLow+1 … iHigh, as rows.
    const int iRowA = iBase + iDirection * iLow;
    const int iRowB = iBase + iDirection * (iHigh - 1);
    fnEmit(QRect(QPoint(iStart, qMin(iRowA, iRowB)), QPoint(iEnd, qMax(iRowA, iRowB))));
  };
  for (int c = iFrom; c <= iTo + 1; ++c)
  {
    const int iHeight = Height(c);
    int iStart = c;
    while (!clStack.isEmpty() && clStack.last().iFar > iHeight)
    {
      const StructStep stStep = clStack.last();
      clStack.removeLast();
      const int iBelow = clStack.isEmpty() ? 0 : clStack.last().iFar;
      Emit(stStep.iStart, c - 1, stStep.iFar, qMax(iBelow, iHeight));
      iStart = stStep.iStart;
    }
    if (iHeight > 0 && (clStack.isEmpty() || clStack.last().iFar < iHeight))
      clStack.append({iStart, iHeight});
  }
}
} // namespace

void CDrawXyColumns::Rectangles(QVector<QRect> &clRects) const
{
  clRects.resize(0);
  const auto Append = [&](const QRect &rect) { clRects.append(rect); };
  int c = Left();
  while (c <= Right())
  {
    if (Span(c).IsEmpty())
    {
      ++c;
      continue;
    }
    // A stretch of columns that all cover one row: its top row splits each
    // column into a part above (up to that row) and a part below.
    int iRow = Span(c).iTop;
    int iLowest = Span(c).iBottom;
    int iEnd = c;
    while (iEnd + 1 <= Right() && !Span(iEnd + 1).IsEmpty() &&
           qMax(iRow, Span(iEnd + 1).iTop) <= qMin(iLowest, Span(iEnd + 1).iBottom))
    {
      ++iEnd;
      iRow = qMax(iRow, Span(iEnd).iTop);
      iLowest = qMin(iLowest, Span(iEnd).iBottom);
    }
    Stripes(
        c, iEnd, iRow, -1, [&](int n) { return Span(n).iTop; }, Append);
    Stripes(
        c, iEnd, iRow + 1, +1, [&](int n) { return Span(n).iBottom; }, Append);
    c = iEnd + 1;
  }
}

void CDrawXyColumns::Fill(QPainter *pPainter, const QBrush &clBrush)
{
  Rectangles(m_clRects);
  for (const QRect &rect : std::as_const(m_clRects))
    pPainter->fillRect(rect, clBrush);
}

void CDrawXyColumns::FillWithin(QPainter *pPainter, const QRect &rect, const QColor &clColour) const
{
  const int iFrom = qMax(rect.left(), Left());
  const int iTo = qMin(rect.right(), Right());
  if (rect.width() <= rect.height())
  {
    // A vertical line: one piece per column.
    for (int c = iFrom; c <= iTo; ++c)
    {
      const StructDrawXySpan &stSpan = Span(c);
      const int iTop = qMax(stSpan.iTop, rect.top());
      const int iBottom = qMin(stSpan.iBottom, rect.bottom());
      if (iTop <= iBottom)
        pPainter->fillRect(QRect(QPoint(c, iTop), QPoint(c, iBottom)), clColour);
    }
    return;
  }
  // A horizontal line: one piece per row and run of columns that cover it.
  for (int iRow = rect.top(); iRow <= rect.bottom(); ++iRow)
  {
    int c = iFrom;
    while (c <= iTo)
    {
      const auto Covers = [&](int iColumn) { return Span(iColumn).iTop <= iRow && iRow <= Span(iColumn).iBottom; };
      if (!Covers(c))
      {
        ++c;
        continue;
      }
      int iEnd = c;
      while (iEnd + 1 <= iTo && Covers(iEnd + 1))
        ++iEnd;
      pPainter->fillRect(QRect(QPoint(c, iRow), QPoint(iEnd, iRow)), clColour);
      c = iEnd + 1;
    }
  }
}
