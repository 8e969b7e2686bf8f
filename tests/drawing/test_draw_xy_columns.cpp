// Curves reduced to pixel columns: every column keeps the highest and the
// lowest row the curve reaches, neighbouring columns join, and the
// rectangles a fill paints cover exactly the spans, each pixel once.
#include "DrawXyColumns.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_draw_xy_columns_cpp
{

namespace
{
// The columns of a curve of iCount points over iWidth columns, levels as rows.
CDrawXyColumns Reduce(const std::vector<int> &aiRows, int iWidth)
{
  std::vector<QPoint> clPoints;
  const int iCount = int(aiRows.size());
  for (int i = 0; i < iCount; ++i)
    clPoints.emplace_back(int(qint64(i) * (iWidth - 1) / (iCount - 1)), aiRows[size_t(i)]);
  CDrawXyColumns clColumns;
  clColumns.Reset(0, iWidth - 1);
  clColumns.AddPolyline(clPoints.data(), int(clPoints.size()));
  return clColumns;
}
} // namespace

TEST(DrawXyColumns, EveryColumnKeepsItsExtremes)
{
  struct StructCase
  {
    const char *pszName;
    int iPoints;
    int iWidth;
    int iSpike; // point index of a one-point spike
  };
  const StructCase astCase[] = {
      {"4096 bins on 300 columns", 4096, 300, 1234},
      {"spike on the first bin", 4096, 300, 0},
      {"spike on the last bin", 4096, 300, 4095},
      {"fewer bins than columns", 50, 300, 25},
  };
  for (const StructCase &st : astCase)
  {
    SCOPED_TRACE(st.pszName);
    std::vector<int> aiRows(size_t(st.iPoints));
    for (int i = 0; i < st.iPoints; ++i)
      aiRows[size_t(i)] = 200 + (i * 7919) % 13; // noise between rows 200 and 212
    aiRows[size_t(st.iSpike)] = 17;
    const CDrawXyColumns clColumns = Reduce(aiRows, st.iWidth);
    const int iSpikeColumn = int(qint64(st.iSpike) * (st.iWidth - 1) / (st.iPoints - 1));
    EXPECT_EQ(clColumns.Span(iSpikeColumn).iTop, 17);
    // Every point's row lies within its column's span, so no level is lost.
    for (int i = 0; i < st.iPoints; ++i)
    {
      const int iColumn = int(qint64(i) * (st.iWidth - 1) / (st.iPoints - 1));
      const StructDrawXySpan &stSpan = clColumns.Span(iColumn);
      ASSERT_LE(stSpan.iTop, aiRows[size_t(i)]) << "point " << i;
      ASSERT_GE(stSpan.iBottom, aiRows[size_t(i)]) << "point " << i;
    }
    // Neighbouring columns touch: the line has no holes.
    for (int c = 0; c + 1 < st.iWidth; ++c)
    {
      const StructDrawXySpan &stA = clColumns.Span(c);
      const StructDrawXySpan &stB = clColumns.Span(c + 1);
      ASSERT_FALSE(stA.IsEmpty()) << "column " << c;
      ASSERT_TRUE(stA.iTop <= stB.iBottom + 1 && stB.iTop <= stA.iBottom + 1) << "column " << c;
    }
  }
}

TEST(DrawXyColumns, SteepSegmentsSplitAtTheColumnBorder)
{
  // From row 0 at column 0 to row 100 at column 2: column 1 holds the middle
  // half, each end column its own quarter.
  const QPoint aclPoints[] = {QPoint(0, 0), QPoint(2, 100)};
  CDrawXyColumns clColumns;
  clColumns.Reset(-5, 10);
  clColumns.AddPolyline(aclPoints, 2);
  EXPECT_EQ(clColumns.Span(0).iTop, 0);
  EXPECT_EQ(clColumns.Span(0).iBottom, 25);
  EXPECT_EQ(clColumns.Span(1).iTop, 25);
  EXPECT_EQ(clColumns.Span(1).iBottom, 75);
  EXPECT_EQ(clColumns.Span(2).iTop, 75);
  EXPECT_EQ(clColumns.Span(2).iBottom, 100);
  EXPECT_TRUE(clColumns.Span(-1).IsEmpty());
  EXPECT_TRUE(clColumns.Span(3).IsEmpty());

  // Points outside the columns still draw the part that enters them.
  const QPoint aclOutside[] = {QPoint(-100, 50), QPoint(100, 50)};
  clColumns.Reset(0, 3);
  clColumns.AddPolyline(aclOutside, 2);
  for (int c = 0; c <= 3; ++c)
    EXPECT_EQ(clColumns.Span(c).iTop, 50) << c;
}

TEST(DrawXyColumns, StrokeFillAndBandSpans)
{
  const QPoint aclUpper[] = {QPoint(0, 10), QPoint(3, 10), QPoint(4, 5), QPoint(6, 10)};
  const QPoint aclLower[] = {QPoint(0, 30), QPoint(6, 30)};
  CDrawXyColumns clUpper;
  CDrawXyColumns clLower;
  clUpper.Reset(0, 7);
  clUpper.AddPolyline(aclUpper, 4);
  clLower.Reset(0, 7);
  clLower.AddPolyline(aclLower, 2);

  CDrawXyColumns clFill;
  clFill.SetFillTo(clUpper, 40);
  EXPECT_EQ(clFill.Span(1).iTop, 10);
  EXPECT_EQ(clFill.Span(1).iBottom, 39); // the base row itself stays free
  EXPECT_EQ(clFill.Span(4).iTop, 5);
  EXPECT_TRUE(clFill.Span(7).IsEmpty()); // beyond the curve

  clFill.SetBand(clUpper, clLower);
  EXPECT_EQ(clFill.Span(4).iTop, 5);
  EXPECT_EQ(clFill.Span(4).iBottom, 30);
  clFill.Clip(QRect(QPoint(1, 8), QPoint(5, 20)));
  EXPECT_TRUE(clFill.Span(0).IsEmpty());
  EXPECT_EQ(clFill.Span(4).iTop, 8);
  EXPECT_EQ(clFill.Span(4).iBottom, 20);

  CDrawXyColumns clStroke;
  clStroke.SetStroke(clUpper, 2);
  EXPECT_EQ(clStroke.Span(1).iTop, 9); // two rows thick
  EXPECT_EQ(clStroke.Span(1).iBottom, 10);
  EXPECT_EQ(clStroke.Span(5).iTop, 4); // two columns wide: the peak reaches its neighbour
}

TEST(DrawXyColumns, RectanglesCoverEachSpanPixelOnce)
{
  // A noisy band, a fill to a base and a curve that drifts more than its own
  // thickness, so the rectangles come from several stretches.
  std::vector<StructDrawXySpan> aclCase[3];
  for (int c = 0; c < 200; ++c)
  {
    const int iNoise = (c * 7919) % 23;
    aclCase[0].push_back({60 + iNoise, 120 + (c * 104729) % 17});
    aclCase[1].push_back({40 + iNoise, 199});
    aclCase[2].push_back(c % 50 == 7 ? StructDrawXySpan() : StructDrawXySpan{c / 2, c / 2 + 3});
  }
  for (const auto &aclSpans : aclCase)
  {
    CDrawXyColumns clColumns;
    clColumns.Reset(0, 199);
    for (int c = 0; c < 200; ++c)
      clColumns.Span(c) = aclSpans[size_t(c)];
    QVector<QRect> clRects;
    clColumns.Rectangles(clRects);
    QImage clImage(200, 220, QImage::Format_RGB32);
    clImage.fill(0);
    int iArea = 0;
    for (const QRect &rect : clRects)
      for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
          clImage.setPixel(x, y, clImage.pixel(x, y) + 1); // counts the paints of each pixel
    for (int c = 0; c < 200; ++c)
      for (int y = 0; y < 220; ++y)
      {
        const StructDrawXySpan &st = aclSpans[size_t(c)];
        const quint32 ulExpect = (!st.IsEmpty() && y >= st.iTop && y <= st.iBottom) ? 0xFF000001u : 0xFF000000u;
        ASSERT_EQ(clImage.pixel(c, y), ulExpect) << "column " << c << " row " << y;
        iArea += ulExpect == 0xFF000001u;
      }
    // Wide stripes, not one rectangle per column.
    EXPECT_LT(clRects.size(), 2 * 200);
    EXPECT_GT(iArea, 0);
  }
}
} // namespace test_draw_xy_columns_cpp
