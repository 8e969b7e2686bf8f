// A curve reduced to one span of pixel rows per pixel column. A spectrum of
// thousands of bins on a plot of a few hundred columns is filled and outlined
// column by column with plain rectangles instead of a path of thousands of
// edges, which Qt's raster engine rasterises slowly; every column keeps the
// highest and the lowest row the curve reaches in it, so a one-bin spike
// still shows at its full level.
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QVector>
#include <climits>

class QBrush;
class QPainter;

struct StructDrawXySpan
{
  int iTop = INT_MAX; // iTop > iBottom: empty
  int iBottom = INT_MIN;

  bool IsEmpty() const { return iTop > iBottom; }
  void Add(int iRow)
  {
    iTop = qMin(iTop, iRow);
    iBottom = qMax(iBottom, iRow);
  }
  void Add(const StructDrawXySpan &stOther)
  {
    if (!stOther.IsEmpty())
    {
      Add(stOther.iTop);
      Add(stOther.iBottom);
    }
  }
};

// The spans of columns iLeft … iLeft + size − 1.
class CDrawXyColumns
{
public:
  void Reset(int iLeft, int iRight);
  int Left() const { return m_iLeft; }
  int Right() const { return m_iLeft + int(m_clSpans.size()) - 1; }
  const StructDrawXySpan &Span(int iColumn) const { return m_clSpans[iColumn - m_iLeft]; }
  StructDrawXySpan &Span(int iColumn) { return m_clSpans[iColumn - m_iLeft]; }
  bool Contains(int iColumn) const { return iColumn >= m_iLeft && iColumn <= Right(); }

  // The rows a one-pixel polyline through the points covers: each vertex its
  // row, each segment the rows it passes within a column, split at the column
  // borders so that neighbouring columns join. Points outside the columns
  // still draw the segments that enter them.
  void AddPolyline(const QPoint *pPoints, int iCount);

  // A line iWidth pixels wide around the spans of clLine (at least one).
  void SetStroke(const CDrawXyColumns &clLine, int iWidth);
  // Between the spans of clCurve and the row iBase (not included); columns
  // where clCurve is empty stay empty.
  void SetFillTo(const CDrawXyColumns &clCurve, int iBase);
  // Between two curves, in the columns where both have spans.
  void SetBand(const CDrawXyColumns &clUpper, const CDrawXyColumns &clLower);
  // Every span cut to the rows of rectClip; columns outside it emptied.
  void Clip(const QRect &rectClip);

  // The spans as few, wide rectangles that do not overlap (stripes of
  // stretches of columns), so a fill writes long rows, not single pixels.
  void Rectangles(QVector<QRect> &clRects) const;
  void Fill(QPainter *pPainter, const QBrush &clBrush);
  // Paints the parts of rect that lie within the spans.
  void FillWithin(QPainter *pPainter, const QRect &rect, const QColor &clColour) const;

private:
  int m_iLeft = 0;
  QVector<StructDrawXySpan> m_clSpans;
  QVector<QRect> m_clRects; // reused by Fill
};
