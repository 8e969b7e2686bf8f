// The level-over-time view's paint pass on QImages: curves and their
// colours, legend and title, selection bands, marker texts, the stored
// reduction's cache and the results that draw no curves.
#include "../XyViewTestSupport.h"
#include "CColorScheme.h"
#include "DrawXyTestSupport.h"
#include "RecordTexts.h"

#include <QPainter>

// This file's own names: test programs compile several test files as one unit.
namespace test_widget_xy_cpp
{

using namespace XyTest;

namespace
{
constexpr QRgb BACKGROUND = 0xFFFFFF;

class WidgetXyPaint : public ::testing::Test
{
protected:
  std::unique_ptr<COndavisDoc> pDoc = SpectrumTest::Doc();
  std::unique_ptr<CXyProbe> pView = std::make_unique<CXyProbe>(pDoc.get());

  QImage Render(int iWidth = 900, int iHeight = 450)
  {
    QImage clImage(iWidth, iHeight, QImage::Format_RGB32);
    clImage.fill(BACKGROUND);
    {
      QPainter clPainter(&clImage);
      pView->Raw_Paint(&clPainter, clImage.rect());
    }
    if (const char *pszDir = std::getenv("ONDAVIS_DRAW_PNG_DIR"))
      clImage.save(QDir(QString::fromLocal8Bit(pszDir))
                       .filePath(QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
                                 QStringLiteral(".png")));
    return clImage;
  }
  QString Title() const { return DrawXy_Text(pView->pstSettings->wszLegendTitle); }
};
} // namespace

TEST_F(WidgetXyPaint, LiveCurvesLegendAndTitle)
{
  pView->Raw_Set_Data(LiveResult().get());
  const QImage clImage = Render();
  const QRgb aulCurve[4] = {0xA71313, 0xD1F3A1, 0xC98E39, 0x0000C9};
  for (int i = 0; i < 4; ++i)
  {
    EXPECT_GT(pView->ulPoints[i], 200u) << i;
    EXPECT_GT(CountColour(clImage, aulCurve[i]), 100) << std::hex << aulCurve[i];
  }
  // The curves lie in the plot at their levels: the noise at -115 dBm.
  const QRect &rectPlot = pView->pstLayout->rectPlot;
  ASSERT_TRUE(rectPlot.isValid());
  const int iNoiseRow = CDrawXyAxsis::MapToPixel(pView->pstLayout->stMapY, -11500);
  EXPECT_EQ(clImage.pixel(rectPlot.right() - 20, iNoiseRow) & 0xFFFFFF, 0x0000C9u);
  // The gap (30-36 s) stays empty down to the bottom edge: no drop to the floor.
  const int iGapX = CDrawXyAxsis::MapToPixel(pView->pstLayout->stMapX, 32500);
  for (int y = rectPlot.top() + 2; y <= rectPlot.bottom(); ++y)
    for (QRgb ul : aulCurve)
      ASSERT_NE(clImage.pixel(iGapX, y) & 0xFFFFFF, ul) << y;
  // Legend below the plot, on the right.
  const QRect &rectLegend = pView->pstLayout->rectLegend;
  EXPECT_GT(rectLegend.top(), rectPlot.bottom());
  int iLeftmost = clImage.width();
  for (int y = rectLegend.top(); y <= rectLegend.bottom(); ++y)
    for (int x = 0; x < clImage.width(); ++x)
      if ((clImage.pixel(x, y) & 0xFFFFFF) == 0xA71313u)
        iLeftmost = qMin(iLeftmost, x);
  // Each legend name reads on the box of its curve's colour.
  for (int i = 0; i < 4; ++i)
  {
    const StructDrawXyArea &stArea = pView->pstSettings->stArea[i];
    ASSERT_NE(stArea.pclName, nullptr);
    ASSERT_NE(stArea.pclLine, nullptr);
    EXPECT_GE(CColorScheme::ContrastRatio(*stArea.pclName, *stArea.pclLine), 4.5) << i;
  }
  EXPECT_GT(iLeftmost, clImage.width() * 2 / 3);
  EXPECT_LT(iLeftmost, clImage.width());
  EXPECT_EQ(Title(),
            QStringLiteral("2026-12-14 UTC: %1, Bandwidth: %2")
                .arg(Record_Text_Frequency(395000000, true, true), Record_Text_Frequency(10000000, true, true)));
  EXPECT_TRUE(Title().contains(QStringLiteral("395 MHz")));
  EXPECT_EQ(DrawXy_Text(pView->pstSettings->stAxisY.wszTitle), QStringLiteral("[dBm]"));
  EXPECT_EQ(pView->pstSettings->stAxisX.iMax, 60000);
  EXPECT_EQ(pView->pclDraw->tOrigin, T_END - 60000);
}

// The receiver stopped for 2.5 s under a job without a period (a result
// every 100 ms): the live curves break over the 2.85 s without results, as
// the stored view of the same times does, and run on either side of it.
TEST_F(WidgetXyPaint, LiveCurvesBreakOverAPauseOfAFewSeconds)
{
  auto pResult = Result(true, true, T_END - 58000, T_END);
  int n = 0;
  for (qint64 t = T_END - 58000; t <= T_END; t += 100)
  {
    const qint64 x = t - (T_END - 60000);
    if (x > 30000 && x < 32850)
      continue;
    const float fWave = float((x / 100) % 20);
    SetEntry(*pResult, n++, t, -70.0f + fWave / 4, -85.0f + fWave / 8, -100.0f + fWave / 8, -115.0f);
  }
  pView->Raw_Set_Data(pResult.get());
  const QImage clImage = Render();
  const QRgb aulCurve[4] = {0xA71313, 0xD1F3A1, 0xC98E39, 0x0000C9};
  const QRect &rectPlot = pView->pstLayout->rectPlot;
  ASSERT_TRUE(rectPlot.isValid());
  const auto CurveInColumn = [&](qint32 iMs)
  {
    const int iX = CDrawXyAxsis::MapToPixel(pView->pstLayout->stMapX, iMs);
    for (int y = rectPlot.top() + 2; y <= rectPlot.bottom(); ++y)
      for (QRgb ul : aulCurve)
        if ((clImage.pixel(iX, y) & 0xFFFFFF) == ul)
          return true;
    return false;
  };
  // Between two results 100 ms apart the curves are drawn; over the pause not.
  EXPECT_TRUE(CurveInColumn(20050));
  EXPECT_TRUE(CurveInColumn(33050));
  EXPECT_FALSE(CurveInColumn(31000));
  EXPECT_FALSE(CurveInColumn(32000));
  if (const char *pszDir = std::getenv("ONDAVIS_SCREENSHOT_DIR"))
    clImage.save(QDir(QString::fromLocal8Bit(pszDir)).filePath(QStringLiteral("level_time_live_pause_2850ms.png")));
}

// The time axis labels every other one of its ten ticks, whatever the span
// of a stored range: a span whose tenth and fifth parts do not divide
// evenly (7 min 15.995 s) put the labelled ticks where no tick stands, and
// the axis read only its two ends.
TEST_F(WidgetXyPaint, TimeAxisLabelsTicksBetweenItsEndsForEverySpan)
{
  for (const qint64 llSpan : {60000ll, 435995ll, 436000ll, 1234567ll, 3600000ll})
  {
    SCOPED_TRACE(llSpan);
    auto pResult = Result(false, true, T_END - llSpan, T_END);
    for (int i = 0; i < 100; ++i)
      SetEntry(*pResult, i, T_END - llSpan + llSpan * i / 100, -70.0f, -80.0f, -90.0f, -110.0f);
    pView->Raw_Set_Data(pResult.get());
    Render(900, 450);
    const StructDrawXyAxis &stAxis = pView->pstSettings->stAxisX;
    const StructDrawXyAxisMap &stMap = pView->pstLayout->stMapX;
    ASSERT_GT(stMap.iStep, 0);
    int iLabelled = 0;
    for (qint32 iValue = stMap.iStep; iValue < stAxis.iMax; iValue += stMap.iStep)
      if (!CDrawXy::TimeTick(pView->pclDraw->tOrigin, true, iValue, stAxis, &stMap).clstrText.isEmpty())
        ++iLabelled;
    EXPECT_GE(iLabelled, 3) << "step " << stMap.iStep << " major " << stMap.iMajor;
  }
}

TEST_F(WidgetXyPaint, OnlyTheTimeBandShowsWithBothSelections)
{
  pView->Raw_Set_Data(LiveResult().get());
  Render();
  pView->pclDraw->iSelTimeStart = 10000;
  pView->pclDraw->iSelTimeEnd = 20000;
  pView->pclDraw->iSelLevelLow = -9000;
  pView->pclDraw->iSelLevelHigh = -8000;
  const QImage clImage = Render();
  const StructDrawXySettings &st = *pView->pstSettings;
  ASSERT_EQ(st.ulBarCount, 1u);
  EXPECT_EQ(st.pBars[0].iX0, 10000);
  EXPECT_EQ(st.pBars[0].iX1, 20000);
  EXPECT_EQ(st.pBars[0].iY0, DRAWXY_NONE);
  EXPECT_EQ(st.pBars[0].iY1, DRAWXY_NONE);
  EXPECT_EQ(pView->pclDraw->tSelStart, T_END - 60000 + 10000);
  EXPECT_EQ(pView->pclDraw->tSelEnd, T_END - 60000 + 20000);
  // The band tints the plot inside the time range only (it lies over the
  // plot's background, which a QImage does not get).
  const StructDrawXyLayout &stLayout = *pView->pstLayout;
  const int iInside = CDrawXyAxsis::MapToPixel(stLayout.stMapX, 15000);
  const int iOutside = CDrawXyAxsis::MapToPixel(stLayout.stMapX, 25000);
  const int iRow = CDrawXyAxsis::MapToPixel(stLayout.stMapY, -6250); // between grid lines
  EXPECT_NE(clImage.pixel(iInside, iRow) & 0xFFFFFF, BACKGROUND);
  EXPECT_EQ(clImage.pixel(iOutside, iRow) & 0xFFFFFF, BACKGROUND);

  // A level selection alone spans the full width.
  pView->pclDraw->iSelTimeStart = pView->pclDraw->iSelTimeEnd = DRAWXY_NONE;
  Render();
  ASSERT_EQ(pView->pstSettings->ulBarCount, 1u);
  EXPECT_EQ(pView->pstSettings->pBars[0].iX0, DRAWXY_NONE);
  EXPECT_EQ(pView->pstSettings->pBars[0].iY0, -9000);
  EXPECT_EQ(pView->pstSettings->pBars[0].iY1, -8000);
}

TEST_F(WidgetXyPaint, MarkerTextNamesEachCurveInTheResultsUnit)
{
  const struct
  {
    bool bDbm;
    const char *pszUnit;
  } astCase[] = {{true, "[dBm]"}, {false, "[dB]"}};
  for (const auto &stCase : astCase)
  {
    pView->Raw_Set_Data(LiveResult(stCase.bDbm).get());
    Render();
    // A sample 20 s into the window: 14:07:51.400.
    pView->Raw_Set_Marker(20000);
    const QStringList clLines = pView->pclDraw->clstrMarker.split(QLatin1Char('\n'));
    ASSERT_EQ(clLines.size(), 5) << pView->pclDraw->clstrMarker.toStdString();
    EXPECT_EQ(clLines[0], QStringLiteral("2026-12-14 14:07:51.400"));
    EXPECT_EQ(clLines[1], QStringLiteral("Max: -70 %1").arg(QLatin1String(stCase.pszUnit)));
    EXPECT_EQ(clLines[4], QStringLiteral("Noise: -115 %1").arg(QLatin1String(stCase.pszUnit)));
    EXPECT_EQ(pView->pclDraw->bUnitDbm, stCase.bDbm);
    // The marker line is drawn in its colour.
    const QImage clImage = Render();
    const int iX = CDrawXyAxsis::MapToPixel(pView->pstLayout->stMapX, 20000);
    EXPECT_EQ(clImage.pixel(iX, pView->pstLayout->rectPlot.bottom() - 2) & 0xFFFFFF, 0x0000C9u);
  }
  // In the gap no curve has a level at the marker.
  pView->Raw_Set_Marker(32000);
  EXPECT_EQ(pView->pclDraw->clstrMarker.count(QLatin1Char('\n')), 0) << pView->pclDraw->clstrMarker.toStdString();
  pView->Raw_Set_Marker(DRAWXY_NONE);
  EXPECT_EQ(pView->pclDraw->iMarker, DRAWXY_NONE);
  EXPECT_TRUE(pView->pclDraw->clstrMarker.isEmpty());
}

TEST_F(WidgetXyPaint, StoredReductionIsCachedUntilTheColumnsOrTheDataChange)
{
  pView->Raw_Set_Data(StoredResult().get());
  Render(900, 450);
  const quint32 ulColumns = pView->ulColumns;
  EXPECT_GT(ulColumns, 600u);
  EXPECT_LT(ulColumns, 900u);
  EXPECT_EQ(pView->pstSettings->stAxisX.iMax, 3600000);
  const quint32 ulMax = pView->ulPoints[0];
  // Columns and the break over the 300 missing entries.
  EXPECT_GT(ulMax, ulColumns / 2);
  EXPECT_LE(ulMax, ulColumns + 4);
  const std::vector<StructDrawXyPoint> clBefore(pView->pPoints[0], pView->pPoints[0] + ulMax);

  // The copy changed behind the view's back: a paint of the same width keeps
  // the points.
  pView->pstResult->uPayload.stRssiTime.afMaximum[0] = -20.0f;
  Render(900, 450);
  EXPECT_EQ(pView->ulPoints[0], ulMax);
  EXPECT_EQ(pView->pPoints[0][0].iY, clBefore[0].iY);
  // A new width converts again.
  const QImage clWide = Render(1400, 450);
  EXPECT_GT(pView->ulColumns, ulColumns);
  EXPECT_EQ(pView->pPoints[0][0].iY, -2000);
  EXPECT_GT(CountColour(clWide, 0xA71313), 200);
  // New data converts again at the same width.
  pView->Raw_Set_Data(StoredResult().get());
  Render(1400, 450);
  EXPECT_EQ(pView->pPoints[0][0].iY, -6500);
}

TEST_F(WidgetXyPaint, ResultsThatDrawNoCurves)
{
  // Extension entries without a single timed sample.
  auto pNoSamples = Result(false, true, T_END - 1000, T_END);
  pNoSamples->uPayload.stRssiTime.ucReserved = 1;
  pNoSamples->uPayload.stRssiTime.afMaximum[0] = -50.0f;
  pView->Raw_Set_Data(pNoSamples.get());
  QImage clImage = Render();
  EXPECT_EQ(pView->pstSettings->ucAreaCount, 0);
  EXPECT_EQ(CountColour(clImage, 0xA71313), 0);
  // The axes and the title are still drawn.
  EXPECT_TRUE(pView->pstLayout->rectPlot.isValid());
  EXPECT_FALSE(Title().isEmpty());

  // Another kind of result: no curves either.
  auto pOther = StoredResult();
  pOther->lKind = MeasResult_WaterFall;
  pView->Raw_Set_Data(pOther.get());
  clImage = Render();
  EXPECT_EQ(pView->pstSettings->ucAreaCount, 0);

  // Cleared: nothing is painted, and the old curves do not come back.
  pView->Raw_Set_Data(StoredResult().get());
  Render();
  ASSERT_GT(pView->ulPoints[0], 0u);
  pView->Raw_Set_Data(nullptr);
  clImage = Render();
  EXPECT_EQ(CountColour(clImage, BACKGROUND), clImage.width() * clImage.height());
  EXPECT_EQ(pView->ulPoints[0], 0u);
}

// The legend names exactly the curves drawn, live and stored: a job whose
// results carry no noise level (a replay of stored spectra), or no average,
// draws no such curve and lists none.
TEST_F(WidgetXyPaint, LegendNamesExactlyTheCurvesDrawn)
{
  const QRgb aulCurve[4] = {0xA71313, 0xD1F3A1, 0xC98E39, 0x0000C9};
  const struct
  {
    const char *pszCase;
    bool bLive;
    int iMissing; // the curve whose levels are all missing; -1 none
  } astCases[] = {
      {"live, every curve", true, -1}, {"live, no noise", true, 3},    {"live, no average", true, 1},
      {"stored, no noise", false, 3},  {"stored, no average", false, 1}, {"stored, no maximum", false, 0},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszCase);
    auto pResult = stCase.bLive ? LiveResult() : StoredResult();
    StructRssiTimeSeries &st = pResult->uPayload.stRssiTime;
    float *apfLevels[4] = {st.afMaximum, st.afMean, st.afMinimum, st.afExtra};
    if (stCase.iMissing >= 0)
      std::fill(apfLevels[stCase.iMissing], apfLevels[stCase.iMissing] + RSSI_TIME_ENTRIES + 1,
                MONITOR_LEVEL_MISSING);
    pView->Raw_Set_Data(pResult.get());
    const QImage clImage = Render();
    const QRect &rectPlot = pView->pstLayout->rectPlot;
    const QRect &rectLegend = pView->pstLayout->rectLegend;
    ASSERT_TRUE(rectPlot.isValid());
    ASSERT_TRUE(rectLegend.isValid());
    for (int i = 0; i < 4; ++i)
    {
      int iInPlot = 0, iInLegend = 0;
      for (int y = 0; y < clImage.height(); ++y)
        for (int x = 0; x < clImage.width(); ++x)
          if ((clImage.pixel(x, y) & 0xFFFFFF) == aulCurve[i])
          {
            iInPlot += rectPlot.contains(x, y) ? 1 : 0;
            iInLegend += rectLegend.contains(x, y) ? 1 : 0;
          }
      EXPECT_EQ(iInPlot > 0, i != stCase.iMissing) << i;
      EXPECT_EQ(iInLegend > 20, i != stCase.iMissing) << i << " " << iInLegend;
      if (i == stCase.iMissing)
      {
        EXPECT_EQ(iInLegend, 0) << i;
      }
    }
  }
}

TEST_F(WidgetXyPaint, ColourPropertiesReachThePaint)
{
  pView->Raw_Set_Data(LiveResult().get());
  const char *apszNames[] = {"col_Axis",     "col_AxisFont", "col_AxisFontBold", "col_Grid",
                             "col_GridBold", "col_White",    "col_Max",          "col_Avg",
                             "col_Min",      "col_Noise",    "col_Background",   "col_MarkerLine"};
  for (const char *pszName : apszNames)
    EXPECT_TRUE(pView->property(pszName).isValid()) << pszName;
  EXPECT_EQ(pView->property("col_Max").value<QColor>(), QColor(0xA71313));
  EXPECT_FALSE(pView->property("col_MarkerLine").value<QColor>().isValid());
  pView->setProperty("col_Max", QColor(0x123456));
  const QImage clImage = Render();
  EXPECT_EQ(CountColour(clImage, 0xA71313), 0);
  EXPECT_GT(CountColour(clImage, 0x123456), 100);
}

TEST_F(WidgetXyPaint, DenseCurvesKeepOneSampleSpikes)
{
  // 4090 live samples on a plot of a few hundred columns are drawn as column
  // spans: a single strong sample must still reach its level, and the flat
  // curve its own row.
  auto pResult = Result(true, true, T_END - 59990, T_END);
  for (int i = 0; i < int(XY_LIVE_POINTS); ++i)
    SetEntry(*pResult, i, T_END - 59990 + qint64(i) * 59990 / (XY_LIVE_POINTS - 1), i == 2000 ? -60.0f : -100.0f,
             -105.0f, -110.0f, -120.0f);
  pView->Raw_Set_Data(pResult.get());
  const QImage clImage = Render(600, 400);
  ASSERT_EQ(pView->ulPoints[0], XY_LIVE_POINTS);
  const StructDrawXyLayout &stLayout = *pView->pstLayout;
  const int iSpikeX =
      CDrawXyAxsis::MapToPixel(stLayout.stMapX, qint32(qint64(2000) * 59990 / (XY_LIVE_POINTS - 1) + 10));
  const int iSpikeRow = CDrawXyAxsis::MapToPixel(stLayout.stMapY, -6000);
  bool bSpike = false;
  for (int x = iSpikeX - 2; x <= iSpikeX + 2; ++x)
    for (int y = iSpikeRow - 1; y <= iSpikeRow + 2; ++y)
      bSpike = bSpike || (clImage.pixel(x, y) & 0xFFFFFF) == 0xA71313u;
  EXPECT_TRUE(bSpike);
  const int iFlatRow = CDrawXyAxsis::MapToPixel(stLayout.stMapY, -10000);
  EXPECT_EQ(clImage.pixel(stLayout.rectPlot.left() + 100, iFlatRow) & 0xFFFFFF, 0xA71313u);
  EXPECT_EQ(clImage.pixel(stLayout.rectPlot.left() + 100, iFlatRow - 4) & 0xFFFFFF, BACKGROUND);
}

TEST_F(WidgetXyPaint, TimeAxisLabelsInsideTheEndsAtEveryWidth)
{
  // A lower pane narrower than eleven labels still gets time labels between
  // its ends: fewer of them, never only the first and the last.
  const struct
  {
    bool bLive;
    int iWidth;
  } astCase[] = {{true, 420}, {true, 600}, {true, 900}, {true, 1400}, {false, 600}, {false, 1400}};
  for (const auto &st : astCase)
  {
    pView->Raw_Set_Data(st.bLive ? LiveResult().get() : StoredResult().get());
    const QImage clImage = Render(st.iWidth, 300);
    const QRect &rectPlot = pView->pstLayout->rectPlot;
    const QRect &rectLegend = pView->pstLayout->rectLegend;
    ASSERT_TRUE(rectPlot.isValid()) << st.iWidth;
    // Columns with ink in the label band under the axis strip and its ticks,
    // grouped into labels by runs of at least 6 empty columns.
    const int iTop = rectPlot.bottom() + 8;
    const int iBottom = (rectLegend.isValid() ? rectLegend.top() : clImage.height()) - 1;
    ASSERT_LT(iTop, iBottom) << st.iWidth;
    int iLabels = 0;
    int iEmptyRun = 6;
    for (int x = 0; x < clImage.width(); ++x)
    {
      bool bInk = false;
      for (int y = iTop; y <= iBottom && !bInk; ++y)
        bInk = (clImage.pixel(x, y) & 0xFFFFFF) != BACKGROUND;
      if (bInk && iEmptyRun >= 6)
        ++iLabels;
      iEmptyRun = bInk ? 0 : iEmptyRun + 1;
    }
    EXPECT_GT(pView->pstLayout->stMapX.iStep, 0) << st.bLive << " " << st.iWidth;
    EXPECT_GE(iLabels, 3) << st.bLive << " " << st.iWidth;
  }
}
} // namespace test_widget_xy_cpp
