// Reading a spectrum off a screen picture: where the curve of the plot
// reaches highest. For the views painted on a screen (Xvfb).
#pragma once

#include <QImage>
#include <QRect>
#include <algorithm>
#include <vector>

// The spectrum plot: the columns and rows mostly of the plot's background.
// Fraction across it where the curve reaches highest (grid lines are seen
// through); -1 without a plot. piRoomAbove, when given, gets the rows of
// plot left above that column (0: the curve is cut off at the top).
// prectPlot, when given, gets the plot's rectangle in the picture.
inline double HighestColumn(const QImage &clImage, QRgb ulBackground, int *piRoomAbove = nullptr,
                            QRect *prectPlot = nullptr)
{
  std::vector<int> clColumn(clImage.width()), clRow(clImage.height());
  for (int y = 0; y < clImage.height(); ++y)
    for (int x = 0; x < clImage.width(); ++x)
      if ((clImage.pixel(x, y) & 0xFFFFFF) == ulBackground)
      {
        ++clColumn[x];
        ++clRow[y];
      }
  const int iColumnMax = *std::max_element(clColumn.begin(), clColumn.end());
  const int iRowMax = *std::max_element(clRow.begin(), clRow.end());
  if (iColumnMax < 20 || iRowMax < 200)
    return -1.0;
  QRect rectPlot;
  for (int x = 0; x < clImage.width(); ++x)
    if (clColumn[x] * 2 > iColumnMax)
      rectPlot |= QRect(x, rectPlot.isNull() ? 0 : rectPlot.top(), 1, 1);
  int iTop = -1, iBottom = -1;
  for (int y = 0; y < clImage.height(); ++y)
    if (clRow[y] * 2 > iRowMax)
    {
      if (iTop < 0)
        iTop = y;
      iBottom = y;
    }
  rectPlot = QRect(QPoint(rectPlot.left(), iTop), QPoint(rectPlot.right(), iBottom));
  // Grid lines cross the whole plot: a colour that fills most of one row
  // is a line's, seen through like the background.
  std::vector<QRgb> clLines;
  for (int y = rectPlot.top(); y <= rectPlot.bottom(); ++y)
  {
    std::vector<std::pair<QRgb, int>> clCounts;
    for (int x = rectPlot.left(); x <= rectPlot.right(); ++x)
    {
      const QRgb ulPixel = clImage.pixel(x, y) & 0xFFFFFF;
      if (ulPixel == ulBackground)
        continue;
      auto it = std::find_if(clCounts.begin(), clCounts.end(), [&](const auto &st) { return st.first == ulPixel; });
      if (it == clCounts.end())
        clCounts.emplace_back(ulPixel, 1);
      else
        ++it->second;
    }
    for (const auto &st : clCounts)
      if (st.second * 5 > rectPlot.width() * 3 && std::find(clLines.begin(), clLines.end(), st.first) == clLines.end())
        clLines.push_back(st.first);
  }
  const auto fnSeenThrough = [&](int x, int y)
  {
    const QRgb ulPixel = clImage.pixel(x, y) & 0xFFFFFF;
    return ulPixel == ulBackground || std::find(clLines.begin(), clLines.end(), ulPixel) != clLines.end();
  };
  std::vector<int> clTop;
  for (int x = rectPlot.left(); x <= rectPlot.right(); ++x)
  {
    int y = rectPlot.top();
    while (y < rectPlot.bottom() && fnSeenThrough(x, y))
      ++y;
    clTop.push_back(y);
  }
  // A tone inside the level range is a line one or two pixels wide: the
  // highest column counts, away from the plot's edges, where the level
  // line's arrows (15 pixels) stand.
  constexpr int iArrowMargin = 16;
  int iBest = -1;
  int iBestTop = rectPlot.bottom() + 1;
  for (int i = iArrowMargin; i + iArrowMargin < int(clTop.size()); ++i)
  {
    if (clTop[size_t(i)] < iBestTop)
    {
      iBestTop = clTop[size_t(i)];
      iBest = i;
    }
  }
  if (piRoomAbove)
    *piRoomAbove = iBestTop - rectPlot.top();
  if (prectPlot)
    *prectPlot = rectPlot;
  return double(iBest) / rectPlot.width();
}

// A point on the device list's selected row (the first location is
// selected at start): the first screen row, left in the window, that holds a
// run of the selection's blue. (-1, -1) when there is none yet.
