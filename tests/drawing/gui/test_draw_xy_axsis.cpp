// The X/Y painter on a QImage: step choice, value/pixel mapping, geometry of
// plot and strips, grid, bars, curves, areas, bands, labels that give way to
// the title boxes, and the steps that make Draw fail.
#include "CDrawXyAxsis.h"
#include "DrawXyTestSupport.h"

#include <QFontMetrics>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_draw_xy_axsis_cpp
{

namespace
{
// QRect counts its last row and column in, so this size gives an outer rectangle whose right() is
// 639 and bottom() is 399. The edge checks below rest on those two values.
const QSize IMAGE_SIZE(640, 400);
const QRect OUTER(QPoint(0, 0), IMAGE_SIZE);

// A shift of 0 picks blue, 8 green and 16 red out of the 0xAARRGGBB layout of QRgb.
int Channel(QRgb ulRgb, int iShift)
{
  return int((ulRgb >> iShift) & 0xFF);
}

// SourceOver of a colour at an opacity over an opaque pixel.
bool Blended(QRgb ulHave, const QColor &clOver, int iAlpha, QRgb ulUnder)
{
  // Alpha, at shift 24, is left out of the comparison, so an under colour of plain 0 can be passed
  // as well.
  for (int iShift : {0, 8, 16})
  {
    const double dOver = Channel(clOver.rgb(), iShift);
    const double dUnder = Channel(ulUnder, iShift);
    const double dExpect = (dOver * iAlpha + dUnder * (255 - iAlpha)) / 255.0;
    // Two levels of tolerance per channel absorb the rounding of the paint engine. Example: 200
    // over 100 at alpha 102 gives (200 * 102 + 100 * 153) / 255 = 140, so 138 to 142 pass.
    if (std::abs(Channel(ulHave, iShift) - dExpect) > 2.0)
      return false;
  }
  return true;
}

// One row of the step table: aiStep and aiMajor are the candidates given to the axis, iStep and
// iMajor the expected answer. An answer of -1 in both means that no candidate was taken.
struct StructStepCase
{
  const char *pszName;
  qint64 llRange;
  int iLength;
  int iExtent;
  std::vector<qint32> aiStep;
  std::vector<qint32> aiMajor;
  qint32 iStep;
  qint32 iMajor;
};

// Shared start for the painting tests. The settings hold pointers to colours and fonts inside
// stStyle, so both live side by side in the fixture. GoogleTest builds a new fixture for each
// test, so changes to the settings do not leak from one test to the next, but they do persist
// between loop rounds within a test.
class DrawXyAxsis : public ::testing::Test
{
protected:
  StructDrawXyTestStyle stStyle;
  StructDrawXySettings stSettings;
  CDrawXyAxsis clPainter;

  // Starts with X from 0 to 1000 and Y from 0 to 100 over the whole image. Tests that need other
  // ranges, or a clean record per case, call the same fill function again.
  void SetUp() override { DrawXyTest_FillSettings(stSettings, stStyle, OUTER, 0, 1000, 0, 100); }

  // Draws the current settings with the fixture's painter and returns result, image and layout
  // together. A non-null pszKeep also hands the image to DrawXyTest_Keep under that name; with the
  // default null pointer nothing is handed over. The draw result is not checked here, so callers
  // assert bResult before they trust pixels or layout.
  StructDrawXyTestRender Render(const char *pszKeep = nullptr)
  {
    StructDrawXyTestRender stRender = DrawXyTest_Render(clPainter, stSettings, IMAGE_SIZE);
    if (pszKeep)
      DrawXyTest_Keep(stRender.clImage, QString::fromLatin1(pszKeep));
    return stRender;
  }
};
} // namespace

// Runs the static step search without any painting. A candidate fits when (range / step + 1)
// ticks, each as wide as the label extent plus 3 pixels, stay within the axis length; the first
// one that fits wins, so the lists go from fine to coarse.
TEST(DrawXyAxsisStep, ChoosesTheFirstFittingEntry)
{
  const std::vector<qint32> aiLevels = {100, 200, 500, 1000, 2000, 3000, 4000, 5000};
  // More of the arithmetic. "one short": 500 needs 272 of 271 pixels, so 1000 is taken with 9 x 16
  // = 144. "divisions": 1000 / 5 gives step 200, six ticks of 23 pixels need 138, which fits 600
  // but not 91. "nothing fits": with extent 20 even step 500 needs 3 x 23 = 69 of 50 pixels.
  // "empty range": 0 / 100 + 1 is a single tick, which is too few.
  const StructStepCase astCases[] = {
      // 100 needs 81 x 16 pixels, 200 needs 41 x 16, 500 needs 17 x 16 = 272.
      {"levels", 8000, 300, 13, aiLevels, {0, 0, 0, 0, 0, 0, 0, 0}, 500, 0},
      {"exact fit", 8000, 272, 13, aiLevels, {}, 500, 0},
      {"one short", 8000, 271, 13, aiLevels, {}, 1000, 0},
      {"major of the entry", 1000, 600, 20, {100, 200}, {500, 1000}, 100, 500},
      // -4 asks for five divisions; every second tick is major.
      {"divisions", 1000, 600, 20, {-4}, {-1}, 200, 400},
      {"divisions too narrow", 1000, 91, 20, {-4}, {0}, -1, -1},
      {"nothing fits", 1000, 50, 20, {100, 200, 500}, {}, -1, -1},
      // Fewer than two ticks ends the search even if a later entry would fit.
      {"range below the step", 50, 600, 20, {100, -1}, {}, -1, -1},
      {"empty list", 1000, 600, 20, {}, {}, -1, -1},
      {"empty range", 0, 600, 20, {100}, {}, -1, -1},
  };
  for (const StructStepCase &stCase : astCases)
  {
    // A new axis per case, so entries that the case does not fill keep their constructed value
    // instead of candidates left over from the previous row.
    StructDrawXyAxis stAxis;
    // Copied without a bounds check: a case must not list more candidates than the axis array
    // holds. The longest list here has eight.
    for (size_t i = 0; i < stCase.aiStep.size(); ++i)
      stAxis.aiStep[i] = stCase.aiStep[i];
    for (size_t i = 0; i < stCase.aiMajor.size(); ++i)
      stAxis.aiMajor[i] = stCase.aiMajor[i];
    // Starting from 0 shows, in the cases that expect -1, that the search really writes both
    // outputs when it finds nothing.
    qint32 iStep = 0;
    qint32 iMajor = 0;
    CDrawXyAxsis::ChooseStep(stAxis, stCase.llRange, stCase.iLength, stCase.iExtent, iStep, iMajor);
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the case name
    // tells which row it was.
    EXPECT_EQ(iStep, stCase.iStep) << stCase.pszName;
    EXPECT_EQ(iMajor, stCase.iMajor) << stCase.pszName;
  }
}

// Covers both ways to have no range: X with minimum equal to maximum, Y with the minimum above the
// maximum. Draw must still succeed, with a finite scale and no division by zero.
TEST_F(DrawXyAxsis, MinNotBelowMaxGivesAnEmptyRange)
{
  stSettings.stAxisX.iMin = 700;
  stSettings.stAxisX.iMax = 700;
  stSettings.stAxisY.iMin = 50;
  stSettings.stAxisY.iMax = 10;
  const StructDrawXyTestRender stRender = Render();
  ASSERT_TRUE(stRender.bResult);
  const StructDrawXyLayout &stLayout = stRender.stLayout;
  EXPECT_EQ(stLayout.stMapX.iRange, 0);
  EXPECT_EQ(stLayout.stMapY.iRange, 0);
  // The scale is pixels per value, (width - 1) / range. With range 0 it comes out as for a range
  // of 1: the whole span for a single value.
  EXPECT_DOUBLE_EQ(stLayout.stMapX.dScale, stLayout.rectPlot.width() - 1);
  EXPECT_DOUBLE_EQ(stLayout.stMapY.dScale, stLayout.rectPlot.height() - 1);
  // Values map to the origin, whatever side of the range they lie on.
  EXPECT_EQ(CDrawXyAxsis::MapToPixel(stLayout.stMapX, 900), stLayout.rectPlot.left());
  // 900 lies above the collapsed range at 700 and 100 below it, yet both land on the left edge,
  // where the X origin is with the Y strip on the left.
  EXPECT_EQ(CDrawXyAxsis::MapToPixel(stLayout.stMapX, 100), stLayout.rectPlot.left());
}

// Checks that strips and plot touch without a gap or an overlap, and that the placement of the
// axes decides where the value origin lies and in which direction values grow.
TEST_F(DrawXyAxsis, PlotEdgesMeetTheAxisStrips)
{
  struct StructCase
  {
    quint32 ulPlaceX;
    quint32 ulPlaceY;
  };
  for (const StructCase &stCase :
       {StructCase{0, 0}, StructCase{1, 1}, StructCase{0, 1}, StructCase{1, 0}, StructCase{3, 3}})
  {
    // Both placements are overwritten in each round, so the settings need no refill between cases.
    stSettings.stAxisX.ulPlacement = stCase.ulPlaceX;
    stSettings.stAxisY.ulPlacement = stCase.ulPlaceY;
    const StructDrawXyTestRender stRender = Render();
    ASSERT_TRUE(stRender.bResult);
    const QImage &clImage = stRender.clImage;
    const QRect &rectPlot = stRender.stLayout.rectPlot;
    const QPoint clCentre = rectPlot.center();
    // Placement 1 moves the X strip to the top and the Y strip to the right. The other values used
    // here, 0 and 3, are expected to keep them at the bottom and on the left.
    const bool bTop = stCase.ulPlaceX == 1;
    const bool bRight = stCase.ulPlaceY == 1;
    const QRgb ulStrip = DrawXyTest_Rgb(stStyle.clStrip);
    SCOPED_TRACE(testing::Message() << "placement X " << stCase.ulPlaceX << " Y " << stCase.ulPlaceY);
    // Right and bottom of a QRect still belong to it, so the strip starts at bottom() + 1 or ends
    // at top() - 1.
    EXPECT_DRAWXY_PIXEL(clImage, clCentre.x(), bTop ? rectPlot.top() - 1 : rectPlot.bottom() + 1, ulStrip);
    EXPECT_DRAWXY_PIXEL(clImage, bRight ? rectPlot.right() + 1 : rectPlot.left() - 1, clCentre.y(), ulStrip);
    // The plot itself is the plot background right up to its edges.
    EXPECT_DRAWXY_PIXEL(clImage, clCentre.x() + 1, bTop ? rectPlot.top() : rectPlot.bottom(),
                        DrawXyTest_Rgb(stStyle.clPlot));
    // The far edges reach the outer rectangle (no margins, no legend).
    EXPECT_EQ(bTop ? rectPlot.bottom() : rectPlot.top(), OUTER.top() + (bTop ? OUTER.height() - 1 : 0));
    // On the side opposite the Y strip nothing takes space away: the plot ends at column 639, or
    // at column 0 when the strip is on the right.
    EXPECT_EQ(bRight ? rectPlot.left() : rectPlot.right(), bRight ? OUTER.left() : OUTER.right());
    // Origins: X from the Y strip's side, Y from the bottom unless Y is on the right.
    const StructDrawXyLayout &stLayout = stRender.stLayout;
    // The Y placement alone moves both origins. For placement X 1, Y 0 the X strip is on top, but
    // Y still counts from the bottom.
    EXPECT_EQ(stLayout.stMapX.iOrigin, bRight ? rectPlot.right() : rectPlot.left());
    // bReverse is set where the pixel coordinate falls as the value grows. That is X when it
    // starts at the right edge, and Y when it starts at the bottom, since image rows count
    // downwards.
    EXPECT_EQ(stLayout.stMapX.bReverse, bRight);
    EXPECT_EQ(stLayout.stMapY.iOrigin, bRight ? rectPlot.top() : rectPlot.bottom());
    EXPECT_EQ(stLayout.stMapY.bReverse, !bRight);
    EXPECT_EQ(CDrawXyAxsis::MapToPixel(stLayout.stMapX, 1000), bRight ? rectPlot.left() : rectPlot.right());
    // Values outside the axis are clamped to its ends: 5000 lands where 1000 does, and -5 lands on
    // the origin.
    EXPECT_EQ(CDrawXyAxsis::MapToPixel(stLayout.stMapX, 5000), CDrawXyAxsis::MapToPixel(stLayout.stMapX, 1000));
    EXPECT_EQ(CDrawXyAxsis::MapToPixel(stLayout.stMapX, -5), stLayout.stMapX.iOrigin);
  }
}

// The frame lies on the outermost pixels and the margins follow inside it, so both add up on each
// side before the strips are laid out.
TEST_F(DrawXyAxsis, MarginsAndFrameShrinkTheDiagram)
{
  stSettings.iMarginLeft = 10;
  stSettings.iMarginTop = 20;
  stSettings.iMarginRight = 30;
  stSettings.iMarginBottom = 5;
  stSettings.iFrameWidth = 4;
  stSettings.pclFrame = &stStyle.clFrame;
  stSettings.iBackgroundMode = 2;
  stSettings.pclBackground = &stStyle.clFill2;
  const StructDrawXyTestRender stRender = Render("xy_frame");
  ASSERT_TRUE(stRender.bResult);
  const QRect &rectPlot = stRender.stLayout.rectPlot;
  // Margin 20 plus frame 4 gives row 24; there is no strip at the top to take more. On the right,
  // 639 - 30 - 4 = 605.
  EXPECT_EQ(rectPlot.top(), 24);
  EXPECT_EQ(rectPlot.right(), OUTER.right() - 34);
  const QImage &clImage = stRender.clImage;
  // Column 2 is within the frame's columns 0 to 3, and row 396 below is the first of its last four
  // rows, so both the left and the bottom side are sampled.
  EXPECT_DRAWXY_PIXEL(clImage, 2, 200, DrawXyTest_Rgb(stStyle.clFrame));
  EXPECT_DRAWXY_PIXEL(clImage, 320, OUTER.bottom() - 3, DrawXyTest_Rgb(stStyle.clFrame));
  EXPECT_DRAWXY_PIXEL(clImage, 320, 10, DrawXyTest_Rgb(stStyle.clFill2)); // background in the top margin
  EXPECT_DRAWXY_PIXEL(clImage, rectPlot.center().x() + 1, rectPlot.center().y() + 1, DrawXyTest_Rgb(stStyle.clPlot));
}

// Checks PointToValue against MapToPixel in both directions, for axes finer and coarser than the
// pixel grid and for both origins. The comparisons are made in pixels, because several values can
// share one pixel and the exact value cannot always be recovered.
TEST_F(DrawXyAxsis, PointToValueInvertsTheMapping)
{
  struct StructCase
  {
    quint32 ulPlace;
    qint32 iXMin, iXMax, iYMin, iYMax;
  };
  const StructCase astCases[] = {
      {0, 0, 1000, -13000, -5000}, // fewer pixels than values
      {1, 0, 1000, -13000, -5000},
      {0, 0, 100, 0, 10}, // more pixels than values
      {1, -1000, 1000, -1000, 1000},
  };
  for (const StructCase &stCase : astCases)
  {
    // The ranges differ per case, so the whole record is filled again; the placements must be set
    // after that, or the fill would be free to replace them.
    DrawXyTest_FillSettings(stSettings, stStyle, OUTER, stCase.iXMin, stCase.iXMax, stCase.iYMin, stCase.iYMax);
    stSettings.stAxisX.ulPlacement = stCase.ulPlace;
    stSettings.stAxisY.ulPlacement = stCase.ulPlace;
    const StructDrawXyTestRender stRender = Render();
    ASSERT_TRUE(stRender.bResult);
    const StructDrawXyLayout &stLayout = stRender.stLayout;
    const QRect &rectPlot = stLayout.rectPlot;
    // Index 0 receives the X value and index 1 the Y value.
    qint32 aiValue[2] = {0, 0};
    // Pixel to value and back: within one pixel, or half a value's width
    // where a value is wider than a pixel.
    const int iSlackX = qMax(1, int(stLayout.stMapX.dScale / 2 + 0.5));
    // Adding 0.5 before the cast rounds to the nearest whole pixel. With 37 pixels per value, for
    // example, the slack is int(18.5 + 0.5) = 19; with less than one pixel per value qMax keeps it
    // at 1.
    const int iSlackY = qMax(1, int(stLayout.stMapY.dScale / 2 + 0.5));
    // Runs up to and including right(), since that column is part of the plot. The row stays at
    // the plot's centre, so a refusal can come from the X coordinate alone.
    for (int iX = rectPlot.left(); iX <= rectPlot.right(); ++iX)
    {
      ASSERT_TRUE(clPainter.PointToValue(QPoint(iX, rectPlot.center().y()), &stLayout, aiValue));
      // The value must stay within the axis even at the border pixels, where rounding could
      // otherwise step past an end.
      ASSERT_GE(aiValue[0], stCase.iXMin);
      ASSERT_LE(aiValue[0], stCase.iXMax);
      ASSERT_LE(std::abs(CDrawXyAxsis::MapToPixel(stLayout.stMapX, aiValue[0]) - iX), iSlackX) << "x " << iX;
    }
    for (int iY = rectPlot.top(); iY <= rectPlot.bottom(); ++iY)
    {
      ASSERT_TRUE(clPainter.PointToValue(QPoint(rectPlot.center().x(), iY), &stLayout, aiValue));
      ASSERT_LE(std::abs(CDrawXyAxsis::MapToPixel(stLayout.stMapY, aiValue[1]) - iY), iSlackY) << "y " << iY;
    }
    // Value to pixel and back lands on the same pixel.
    for (qint32 iValue = stCase.iXMin; iValue <= stCase.iXMax; ++iValue)
    {
      // Every value of the axis is tried, also those that share a pixel. The value that comes back
      // may be a neighbour of iValue, so the check is that it maps to the same pixel or the one
      // next to it.
      const int iPixel = CDrawXyAxsis::MapToPixel(stLayout.stMapX, iValue);
      ASSERT_TRUE(clPainter.PointToValue(QPoint(iPixel, rectPlot.center().y()), &stLayout, aiValue));
      ASSERT_LE(std::abs(CDrawXyAxsis::MapToPixel(stLayout.stMapX, aiValue[0]) - iPixel), 1) << "value " << iValue;
    }
    // For the range -13000 to -5000 there are 8001 values on at most 400 rows, so 20 or more
    // values fall on one row.
    for (qint32 iValue = stCase.iYMin; iValue <= stCase.iYMax; ++iValue)
    {
      const int iPixel = CDrawXyAxsis::MapToPixel(stLayout.stMapY, iValue);
      ASSERT_TRUE(clPainter.PointToValue(QPoint(rectPlot.center().x(), iPixel), &stLayout, aiValue));
      ASSERT_LE(std::abs(CDrawXyAxsis::MapToPixel(stLayout.stMapY, aiValue[1]) - iPixel), 1) << "value " << iValue;
    }
    // The bottom left corner tells the two orientations apart. With placement 0 it is the origin
    // of both axes and gives both minimums; with placement 1 the origins are at the right and the
    // top, so the same corner gives both maximums.
    ASSERT_TRUE(clPainter.PointToValue(stLayout.rectPlot.bottomLeft(), &stLayout, aiValue));
    EXPECT_EQ(aiValue[0], stCase.ulPlace == 1 ? stCase.iXMax : stCase.iXMin);
    EXPECT_EQ(aiValue[1], stCase.ulPlace == 1 ? stCase.iYMax : stCase.iYMin);
    // One pixel past the right edge must be refused, and so must one pixel above the top in the
    // next check. The other coordinate stays inside, so each check isolates a single limit.
    EXPECT_FALSE(clPainter.PointToValue(QPoint(rectPlot.right() + 1, rectPlot.center().y()), &stLayout, aiValue));
    EXPECT_FALSE(clPainter.PointToValue(QPoint(rectPlot.center().x(), rectPlot.top() - 1), &stLayout, aiValue));
  }
}

// Follows a step choice through to the picture: the candidates on X become iStep and iMajor in the
// layout, and these become vertical lines whose colour depends on whether the value is a multiple
// of the major step.
TEST_F(DrawXyAxsis, GridColumnsInTheTickColours)
{
  // On a plot less than 640 pixels wide the eleven ticks from 0 to 1000 stand roughly 60 pixels
  // apart, which leaves room for their labels.
  stSettings.stAxisX.aiStep[0] = 100;
  stSettings.stAxisX.aiMajor[0] = 500;
  const StructDrawXyTestRender stRender = Render("xy_grid");
  ASSERT_TRUE(stRender.bResult);
  const StructDrawXyLayout &stLayout = stRender.stLayout;
  // Asserted, because the pixel probes below mean nothing if another step was chosen.
  ASSERT_EQ(stLayout.stMapX.iStep, 100);
  ASSERT_EQ(stLayout.stMapX.iMajor, 500);
  EXPECT_EQ(stLayout.stMapY.iStep, -1); // no candidates on Y: no horizontal grid
  const QImage &clImage = stRender.clImage;
  const int iRow = stLayout.rectPlot.center().y();
  // 300 is a multiple of 100 but not of 500, so it takes the ordinary tick colour; 500, probed
  // next, takes the major one.
  EXPECT_DRAWXY_PIXEL(clImage, CDrawXyAxsis::MapToPixel(stLayout.stMapX, 300), iRow, DrawXyTest_Rgb(stStyle.clTick));
  EXPECT_DRAWXY_PIXEL(clImage, CDrawXyAxsis::MapToPixel(stLayout.stMapX, 500), iRow,
                      DrawXyTest_Rgb(stStyle.clMajorTick));
  // 350 lies halfway between the lines at 300 and 400, so the plot background must show there.
  EXPECT_DRAWXY_PIXEL(clImage, CDrawXyAxsis::MapToPixel(stLayout.stMapX, 350), iRow, DrawXyTest_Rgb(stStyle.clPlot));
  // The whole column, top to bottom of the plot.
  const int iColumn = CDrawXyAxsis::MapToPixel(stLayout.stMapX, 300);
  // The probed rectangle is one pixel wide, so the count can reach the plot height only if the
  // line has no gap and is not blended with another colour.
  EXPECT_EQ(DrawXyTest_Count(clImage, QRect(iColumn, stLayout.rectPlot.top(), 1, stLayout.rectPlot.height()),
                             DrawXyTest_Rgb(stStyle.clTick)),
            stLayout.rectPlot.height());
  // A tick mark below the strip, in the label area.
  EXPECT_DRAWXY_PIXEL(clImage, iColumn, stLayout.rectPlot.bottom() + 4, DrawXyTest_Rgb(stStyle.clTick));
}

// The maximum 1050 is not a multiple of the step, so the last regular tick is at 1000. The end
// line flag adds a line at 1050, and a regular grid line within 40 pixels of it has to give way.
TEST_F(DrawXyAxsis, EndLineAtTheAxisMaximumKeepsItsClearance)
{
  stSettings.stAxisX.iMax = 1050;
  stSettings.stAxisX.aiStep[0] = 100;
  stSettings.stAxisX.aiMajor[0] = 500;
  stSettings.stAxisX.ulPlacement = DRAWXY_PLACE_GRID | DRAWXY_PLACE_END_LINE;
  stSettings.stAxisX.iEndClearance = 40;
  const StructDrawXyTestRender stRender = Render();
  ASSERT_TRUE(stRender.bResult);
  const StructDrawXyLayout &stLayout = stRender.stLayout;
  ASSERT_EQ(stLayout.stMapX.iStep, 100);
  const auto Px = [&](qint32 iX) { return CDrawXyAxsis::MapToPixel(stLayout.stMapX, iX); };
  // States the geometry that the probes need. At no more than 639 / 1050 = 0.61 pixels per value,
  // 1000 is about 30 pixels before the end and inside the clearance, while 900 is about 90 pixels
  // before it and outside.
  ASSERT_GE(Px(1000) + 40, Px(1050));
  ASSERT_LT(Px(900) + 40, Px(1050));
  const int iRow = stLayout.rectPlot.center().y();
  // The end line takes the major tick colour although 1050 is no multiple of 500.
  EXPECT_DRAWXY_PIXEL(stRender.clImage, Px(1050), iRow, DrawXyTest_Rgb(stStyle.clMajorTick));
  // 1000 is a multiple of 500, so without the clearance its line would show here in the major
  // colour.
  EXPECT_DRAWXY_PIXEL(stRender.clImage, Px(1000), iRow, DrawXyTest_Rgb(stStyle.clPlot));
  EXPECT_DRAWXY_PIXEL(stRender.clImage, Px(900), iRow, DrawXyTest_Rgb(stStyle.clTick));
  // The tick mark of 1000 stays, only its grid line gives way.
  EXPECT_DRAWXY_PIXEL(stRender.clImage, Px(1000), stLayout.rectPlot.bottom() + 4, DrawXyTest_Rgb(stStyle.clMajorTick));
}

// With no step candidates there are no ticks to label, so the painter falls back to the labels at
// the axis ends and the titles. Text is detected as pixels that differ from the background,
// because smoothed glyphs need not contain a pixel in the pure text colour.
TEST_F(DrawXyAxsis, EmptyStepListsDrawEndLabelsAndTitlesOnly)
{
  // Placement 0 also switches the grid off; with the grid flag set a closing line would be drawn
  // even without steps.
  stSettings.stAxisX.ulPlacement = 0;
  stSettings.stAxisY.ulPlacement = 0;
  const StructDrawXyTestRender stRender = Render("xy_no_steps");
  ASSERT_TRUE(stRender.bResult);
  const QImage &clImage = stRender.clImage;
  const StructDrawXyLayout &stLayout = stRender.stLayout;
  EXPECT_EQ(stLayout.stMapX.iStep, -1);
  EXPECT_EQ(stLayout.stMapY.iStep, -1);
  // Counted over the whole image, so neither a tick mark in the label areas nor a grid line in the
  // plot can slip through.
  EXPECT_EQ(DrawXyTest_Count(clImage, clImage.rect(), DrawXyTest_Rgb(stStyle.clTick)), 0);
  EXPECT_EQ(DrawXyTest_Count(clImage, clImage.rect(), DrawXyTest_Rgb(stStyle.clMajorTick)), 0);
  // Titles and end labels: text in both title boxes and at the iMin ends.
  EXPECT_GT(DrawXyTest_CountOther(clImage, stLayout.rectTitleX, DrawXyTest_Rgb(stStyle.clBackground)), 0);
  EXPECT_GT(DrawXyTest_CountOther(clImage, stLayout.rectTitleY, DrawXyTest_Rgb(stStyle.clBackground)), 0);
  // The label area's first row is the strip's last.
  const QRect rectMinX(stLayout.rectPlot.left(), stLayout.rectTitleX.top() + 1, 30, stLayout.rectTitleX.height() - 1);
  // A window of 30 pixels from the plot's left edge holds the start of the label for the X
  // minimum.
  EXPECT_GT(DrawXyTest_CountOther(clImage, rectMinX, DrawXyTest_Rgb(stStyle.clBackground)), 0);
  // Covers 18 rows, from bottom - 20 to bottom - 3, beside the lower end of the plot, where the
  // label for the Y minimum stands.
  const QRect rectMinY(0, stLayout.rectPlot.bottom() - 20, stLayout.rectTitleY.width(), 18);
  EXPECT_GT(DrawXyTest_CountOther(clImage, rectMinY, DrawXyTest_Rgb(stStyle.clBackground)), 0);
  // Nothing between the ends of the X label area.
  const QRect rectMiddle(stLayout.rectPlot.left() + 40, stLayout.rectTitleX.top() + 1, 200,
                         stLayout.rectTitleX.height() - 1);
  // The window starts 40 pixels in, past the 30 pixels searched for the minimum's label, and is
  // 200 pixels wide, so a label for a value in between would show up here.
  EXPECT_EQ(DrawXyTest_CountOther(clImage, rectMiddle, DrawXyTest_Rgb(stStyle.clBackground)), 0);
}

// Counterpart to the case without grid: keeps the fixture's default placement, whose grid flag
// asks for a line at the maximum even when no step was found.
TEST_F(DrawXyAxsis, ClosingGridLineWithoutStepsLiesAtTheAxisEnd)
{
  // Grid flag on, no step: the one closing line goes at the pixel of iMax.
  const StructDrawXyTestRender stRender = Render();
  ASSERT_TRUE(stRender.bResult);
  const QRect &rectPlot = stRender.stLayout.rectPlot;
  const int iRow = rectPlot.center().y();
  // The closing line takes the title colour, not one of the tick colours.
  const QRgb ulTitle = DrawXyTest_Rgb(stStyle.clTitle);
  EXPECT_DRAWXY_PIXEL(stRender.clImage, CDrawXyAxsis::MapToPixel(stRender.stLayout.stMapX, 1000), iRow, ulTitle);
  // Neither the image's first column nor the plot's left edge may carry the line, which is where
  // it would land if the position came out as 0 or as the axis origin instead of the pixel of
  // iMax.
  EXPECT_NE(DrawXyTest_Pixel(stRender.clImage, 0, iRow), ulTitle);
  EXPECT_NE(DrawXyTest_Pixel(stRender.clImage, rectPlot.left(), iRow), ulTitle);
}

// The title box sits at the upper end of the Y label area. A label centred on a tick near that end
// can reach into it, and then the label is dropped whole while its tick mark remains.
TEST_F(DrawXyAxsis, LabelCrossingTheTitleBoxIsLeftOutButItsTickDrawn)
{
  stSettings.stAxisY.aiStep[0] = 10;
  const StructDrawXyTestRender stRender = Render("xy_title_box");
  ASSERT_TRUE(stRender.bResult);
  const QImage &clImage = stRender.clImage;
  const StructDrawXyLayout &stLayout = stRender.stLayout;
  ASSERT_EQ(stLayout.stMapY.iStep, 10);
  const QRect &rectTitle = stLayout.rectTitleY;
  // Measured with the image as paint device, so that the height is for the resolution of the
  // surface being painted on.
  const int iHeight = QFontMetrics(stStyle.fNormal, &clImage).height();
  const int iY90 = CDrawXyAxsis::MapToPixel(stLayout.stMapY, 90);
  const int iY80 = CDrawXyAxsis::MapToPixel(stLayout.stMapY, 80);
  // Geometry the case rests on: the label of 90 reaches into the title box,
  // that of 80 does not.
  ASSERT_LE(iY90 - iHeight / 2, rectTitle.bottom());
  ASSERT_GT(iY80 - iHeight / 2, rectTitle.bottom());
  const QRgb ulWhite = DrawXyTest_Rgb(stStyle.clBackground);
  const int iTextRight = rectTitle.right() - 5; // left of the tick marks
  // Looks only at the part of the label's rows below the title box, since the box itself holds
  // title text. A label drawn for 90 would leave pixels here with its lower half.
  const QRect rectBelow90(QPoint(rectTitle.left(), rectTitle.bottom() + 1), QPoint(iTextRight, iY90 + iHeight / 2));
  EXPECT_EQ(DrawXyTest_CountOther(clImage, rectBelow90, ulWhite), 0);
  const QRect rectAt80(QPoint(rectTitle.left(), iY80 - iHeight / 2), QPoint(iTextRight, iY80 + iHeight / 2));
  // Only a sum above zero matters, so it does no harm that a pixel in the label colour can be
  // counted by both calls.
  EXPECT_GT(DrawXyTest_Count(clImage, rectAt80, DrawXyTest_Rgb(stStyle.clLabel)) +
                DrawXyTest_CountOther(clImage, rectAt80, ulWhite),
            0);
  // Both ticks are there.
  EXPECT_DRAWXY_PIXEL(clImage, rectTitle.right() - 1, iY90, DrawXyTest_Rgb(stStyle.clTick));
  EXPECT_DRAWXY_PIXEL(clImage, rectTitle.right() - 1, iY80, DrawXyTest_Rgb(stStyle.clTick));
}

// An end that is left unset means that the bar runs to the plot's edge on that side; with four
// unset ends the bar is the whole plot.
TEST_F(DrawXyAxsis, BarWithFourUnsetEndsCoversThePlot)
{
  stSettings.stAxisX.ulPlacement = 0; // no grid over the bar
  stSettings.stAxisY.ulPlacement = 0;
  stSettings.ulFlags |= DRAWXY_FLAG_BARS;
  stSettings.ucTraceCount = 1;
  stSettings.stTrace[0].pclBar = &stStyle.clBarOpaque;
  // The constructed record leaves its ends at DRAWXY_NONE and refers to trace 0, whose colour is
  // set above.
  StructDrawXyBar stBar;
  // The settings store just the address, so the bar has to stay alive until Render has returned.
  stSettings.pBars = &stBar;
  stSettings.ulBarCount = 1;
  const StructDrawXyTestRender stRender = Render();
  ASSERT_TRUE(stRender.bResult);
  const QRect &rectPlot = stRender.stLayout.rectPlot;
  // Equality with width times height means that the bar reaches the border rows and columns too,
  // without a one pixel seam.
  EXPECT_EQ(DrawXyTest_Count(stRender.clImage, rectPlot, DrawXyTest_Rgb(stStyle.clBarOpaque)),
            rectPlot.width() * rectPlot.height());
  // Kept inside the plot: the strips stay theirs.
  EXPECT_DRAWXY_PIXEL(stRender.clImage, rectPlot.center().x(), rectPlot.bottom() + 1, DrawXyTest_Rgb(stStyle.clStrip));
}

// Checks the drawing order by sampling crossings: opaque bars come first, then the curve, then
// translucent bars. Each bar is probed on the curve and away from it, so both the order and the
// bar's own colour are seen.
TEST_F(DrawXyAxsis, OpaqueBarsLieUnderTheCurveTranslucentOnesOverIt)
{
  stSettings.stAxisX.ulPlacement = 0;
  stSettings.stAxisY.ulPlacement = 0;
  stSettings.ulFlags |= DRAWXY_FLAG_BARS;
  stSettings.ucTraceCount = 2;
  stSettings.stTrace[0].pclBar = &stStyle.clBarOpaque;
  stSettings.stTrace[1].pclBar = &stStyle.clBarTranslucent;
  // ucAlpha is a percentage: 40 becomes 102 of 255 further down.
  stSettings.stTrace[1].ucAlpha = 40;
  StructDrawXyBar astBar[3];
  // Bar 0 runs from the plot's left edge to 400 on trace 0. Bar 1 runs from 600 to the right edge
  // on the translucent trace 1. The space from 400 to 600 stays free for the third bar to prove
  // itself absent.
  astBar[0].iX1 = 400;
  astBar[1].iX0 = 600;
  astBar[1].ucTrace = 1;
  astBar[2].ucTrace = 7; // ends the list: its trace does not exist
  astBar[2].iX0 = 450;
  astBar[2].iX1 = 550;
  stSettings.pBars = astBar;
  stSettings.ulBarCount = 3;
  const StructDrawXyPoint astPoints[] = {{0, 50}, {1000, 50}};
  stSettings.ucAreaCount = 1;
  stSettings.stArea[0].pPoints = astPoints;
  stSettings.stArea[0].ulCount = 2;
  stSettings.stArea[0].pclLine = &stStyle.clLine;
  stSettings.stArea[0].iPenWidth = 3;
  const StructDrawXyTestRender stRender = Render("xy_bars");
  ASSERT_TRUE(stRender.bResult);
  const QImage &clImage = stRender.clImage;
  const StructDrawXyLayout &stLayout = stRender.stLayout;
  const int iCurve = CDrawXyAxsis::MapToPixel(stLayout.stMapY, 50);
  // Value 20 is far below the curve at 50, so even with a pen of 3 pixels the curve does not touch
  // this row.
  const int iAway = CDrawXyAxsis::MapToPixel(stLayout.stMapY, 20);
  const int iOpaque = CDrawXyAxsis::MapToPixel(stLayout.stMapX, 200);
  const int iTranslucent = CDrawXyAxsis::MapToPixel(stLayout.stMapX, 800);
  const int iFree = CDrawXyAxsis::MapToPixel(stLayout.stMapX, 500);
  // The curve keeps its pure colour over the opaque bar; if the bar were drawn later, its colour
  // would show here.
  EXPECT_DRAWXY_PIXEL(clImage, iOpaque, iCurve, DrawXyTest_Rgb(stStyle.clLine));
  EXPECT_DRAWXY_PIXEL(clImage, iOpaque, iAway, DrawXyTest_Rgb(stStyle.clBarOpaque));
  const int iAlpha = int(40 / 100.0 * 255); // 102
  // Over the translucent bar the line colour must be the lower layer of the mix. If the curve were
  // drawn last, the pixel would be the plain line colour.
  EXPECT_TRUE(
      Blended(DrawXyTest_Pixel(clImage, iTranslucent, iCurve), stStyle.clBarTranslucent, iAlpha, stStyle.clLine.rgb()))
      << std::hex << DrawXyTest_Pixel(clImage, iTranslucent, iCurve);
  // Away from the curve the same bar is mixed with the plot background instead, which confirms the
  // opacity on its own.
  EXPECT_TRUE(
      Blended(DrawXyTest_Pixel(clImage, iTranslucent, iAway), stStyle.clBarTranslucent, iAlpha, stStyle.clPlot.rgb()));
  // 500 would be covered by the third bar, from 450 to 550. Plot colour shows that it was skipped,
  // as index 7 is not below the trace count of 2.
  EXPECT_DRAWXY_PIXEL(clImage, iFree, iAway, DrawXyTest_Rgb(stStyle.clPlot));
}

// A flat curve at 60 splits the plot in two: fill colour from the curve down to the last row, line
// colour on it, plot background above it.
TEST_F(DrawXyAxsis, FilledAreaLiesBelowTheCurveOnly)
{
  const StructDrawXyPoint astPoints[] = {{0, 60}, {500, 60}, {1000, 60}};
  stSettings.ucAreaCount = 1;
  StructDrawXyArea &stArea = stSettings.stArea[0];
  stArea.pPoints = astPoints;
  stArea.ulCount = 3;
  stArea.ulFlags = DRAWXY_AREA_FILL;
  stArea.pclLine = &stStyle.clLine;
  stArea.pclFill = &stStyle.clFill;
  stArea.iPenWidth = 1;
  const StructDrawXyTestRender stRender = Render("xy_fill");
  ASSERT_TRUE(stRender.bResult);
  const StructDrawXyLayout &stLayout = stRender.stLayout;
  // 250 lies halfway between two points, so the probes test the joined segment and not a data
  // point.
  const int iX = CDrawXyAxsis::MapToPixel(stLayout.stMapX, 250);
  EXPECT_DRAWXY_PIXEL(stRender.clImage, iX, CDrawXyAxsis::MapToPixel(stLayout.stMapY, 30),
                      DrawXyTest_Rgb(stStyle.clFill));
  // The last row of the plot must be filled as well, with no gap left above the strip.
  EXPECT_DRAWXY_PIXEL(stRender.clImage, iX, stLayout.rectPlot.bottom(), DrawXyTest_Rgb(stStyle.clFill));
  EXPECT_DRAWXY_PIXEL(stRender.clImage, iX, CDrawXyAxsis::MapToPixel(stLayout.stMapY, 60),
                      DrawXyTest_Rgb(stStyle.clLine));
  EXPECT_DRAWXY_PIXEL(stRender.clImage, iX, CDrawXyAxsis::MapToPixel(stLayout.stMapY, 80),
                      DrawXyTest_Rgb(stStyle.clPlot));
}

// With about eleven points per pixel column, a painter that thins the data by taking one point per
// column would usually miss the single high bin. The test demands that the highest level in a
// column survives.
TEST_F(DrawXyAxsis, OneBinSpikeAmongThousandsStillReachesItsLevel)
{
  // 4096 bins on a plot a few hundred pixels wide, as a spectrum view does.
  DrawXyTest_FillSettings(stSettings, stStyle, QRect(0, 0, 360, 300), 0, 4095, 0, 100);
  std::vector<StructDrawXyPoint> astPoints(4096);
  // (i * 7919) % 5 cycles through 0, 4, 3, 2, 1, so the noise floor moves between 20 and 24 and is
  // the same in each run.
  for (int i = 0; i < 4096; ++i)
    astPoints[size_t(i)] = {i, 20 + (i * 7919) % 5};
  const int iSpike = 2049;
  astPoints[size_t(iSpike)].iY = 90;
  // The same curve is drawn as a plain fill and with the grid over it; the spike has to come out
  // alike in both.
  for (quint32 ulKind : {DRAWXY_AREA_FILL, DRAWXY_AREA_FILL | DRAWXY_AREA_GRID_OVER})
  {
    SCOPED_TRACE(ulKind);
    stSettings.ucAreaCount = 1;
    StructDrawXyArea &stArea = stSettings.stArea[0];
    stArea.pPoints = astPoints.data();
    stArea.ulCount = 4096;
    stArea.ulFlags = ulKind;
    stArea.pclLine = &stStyle.clLine;
    stArea.pclFill = &stStyle.clFill;
    stArea.iPenWidth = 2;
    // Calls the helper directly, because Render uses IMAGE_SIZE and this diagram has its own size.
    const StructDrawXyTestRender stRender = DrawXyTest_Render(clPainter, stSettings, QSize(360, 300));
    ASSERT_TRUE(stRender.bResult);
    const StructDrawXyLayout &stLayout = stRender.stLayout;
    // Keeps the premise that points share columns: 4096 points on fewer than 400 pixels are more
    // than ten per column.
    ASSERT_LT(stLayout.rectPlot.width(), 400);
    const int iX = CDrawXyAxsis::MapToPixel(stLayout.stMapX, iSpike);
    const int iTop = CDrawXyAxsis::MapToPixel(stLayout.stMapY, 90);
    // The spike's column is drawn up to its level and no further.
    EXPECT_DRAWXY_PIXEL(stRender.clImage, iX, iTop, DrawXyTest_Rgb(stStyle.clLine));
    // The pen is 2 pixels wide, so three rows above the peak is clear of the line.
    EXPECT_DRAWXY_PIXEL(stRender.clImage, iX, iTop - 3, DrawXyTest_Rgb(stStyle.clPlot));
    // Halfway up, the column shows the line and not the fill, since the curve climbs to the peak
    // and falls back within about one column.
    EXPECT_DRAWXY_PIXEL(stRender.clImage, iX, CDrawXyAxsis::MapToPixel(stLayout.stMapY, 60),
                        DrawXyTest_Rgb(stStyle.clLine));
    // Away from the spike the fill ends at the noise.
    EXPECT_DRAWXY_PIXEL(stRender.clImage, iX - 40, CDrawXyAxsis::MapToPixel(stLayout.stMapY, 60),
                        DrawXyTest_Rgb(stStyle.clPlot));
    // At some eleven bins per pixel, 40 columns are over 450 bins from the spike. There the curve
    // stays between 20 and 24, so level 10 is inside the fill and level 60 is outside.
    EXPECT_DRAWXY_PIXEL(stRender.clImage, iX - 40, CDrawXyAxsis::MapToPixel(stLayout.stMapY, 10),
                        DrawXyTest_Rgb(stStyle.clFill));
  }
}

// The fill is bounded by two curves instead of by the curve and the axis, so the space below the
// lower curve has to stay empty.
TEST_F(DrawXyAxsis, BandFillsBetweenTwoCurves)
{
  const StructDrawXyPoint astHigh[] = {{0, 75}, {500, 80}, {1000, 75}};
  const StructDrawXyPoint astLow[] = {{0, 25}, {500, 20}, {1000, 25}};
  stSettings.ucAreaCount = 1;
  StructDrawXyArea &stArea = stSettings.stArea[0];
  stArea.pPoints = astHigh;
  stArea.pPointsLow = astLow;
  // One count serves both lists: astHigh and astLow must have the same length.
  stArea.ulCount = 3;
  stArea.ulFlags = DRAWXY_AREA_FILL | DRAWXY_AREA_BAND;
  stArea.pclLine = &stStyle.clLine;
  stArea.pclFill = &stStyle.clFill;
  stArea.iPenWidth = 1;
  const StructDrawXyTestRender stRender = Render("xy_band");
  ASSERT_TRUE(stRender.bResult);
  const StructDrawXyLayout &stLayout = stRender.stLayout;
  for (qint32 iX : {0, 250, 500, 999})
  {
    // The probe for 0 is moved two pixels into the plot, away from its first column.
    const int iColumn = CDrawXyAxsis::MapToPixel(stLayout.stMapX, iX) + (iX == 0 ? 2 : 0);
    SCOPED_TRACE(iX);
    // 50 lies between the curves at every X; 10 is below the lowest point at 20, and 90 is above
    // the highest at 80.
    EXPECT_DRAWXY_PIXEL(stRender.clImage, iColumn, CDrawXyAxsis::MapToPixel(stLayout.stMapY, 50),
                        DrawXyTest_Rgb(stStyle.clFill));
    EXPECT_DRAWXY_PIXEL(stRender.clImage, iColumn, CDrawXyAxsis::MapToPixel(stLayout.stMapY, 10),
                        DrawXyTest_Rgb(stStyle.clPlot));
    EXPECT_DRAWXY_PIXEL(stRender.clImage, iColumn, CDrawXyAxsis::MapToPixel(stLayout.stMapY, 90),
                        DrawXyTest_Rgb(stStyle.clPlot));
  }
}

// The colour range is tied to the plot's height and not to the curve: halfway down the plot the
// mix is half and half although the curve is at 90.
TEST_F(DrawXyAxsis, GradientRunsFromTopToBottomOfThePlot)
{
  const StructDrawXyPoint astPoints[] = {{0, 90}, {1000, 90}};
  stSettings.ucAreaCount = 1;
  StructDrawXyArea &stArea = stSettings.stArea[0];
  stArea.pPoints = astPoints;
  stArea.ulCount = 2;
  stArea.ulFlags = DRAWXY_AREA_GRADIENT;
  stArea.pclLine = &stStyle.clLine;
  stArea.pclFill = &stStyle.clFill;
  stArea.pclFill2 = &stStyle.clFill2;
  const StructDrawXyTestRender stRender = Render();
  ASSERT_TRUE(stRender.bResult);
  const QRect &rectPlot = stRender.stLayout.rectPlot;
  const QRgb ulBottom = DrawXyTest_Pixel(stRender.clImage, rectPlot.center().x() + 3, rectPlot.bottom());
  const QRgb ulMiddle = DrawXyTest_Pixel(stRender.clImage, rectPlot.center().x() + 3, rectPlot.center().y());
  // With alpha 255 the formula reduces to the over colour, so this asks for clFill2 itself, within
  // the tolerance, and the under colour 0 has no influence.
  EXPECT_TRUE(Blended(ulBottom, stStyle.clFill2, 255, 0)) << std::hex << ulBottom;
  // Half of 255 is 127.5, so either neighbouring alpha is accepted for the middle row.
  EXPECT_TRUE(Blended(ulMiddle, stStyle.clFill2, 128, stStyle.clFill.rgb()) ||
              Blended(ulMiddle, stStyle.clFill2, 127, stStyle.clFill.rgb()))
      << std::hex << ulMiddle;
}

// A table of single changes to valid settings, each with the result that Draw must give. Some
// changes count only when the feature they belong to is switched on: background mode 3 fails with
// the default flags but passes with none, and bar kind 1 fails only together with the bars flag.
TEST_F(DrawXyAxsis, FailingStepsMakeDrawReturnFalse)
{
  const StructDrawXyPoint astPoints[] = {{0, 50}, {1000, 50}};
  // Adds a valid flat curve at the given index with the given flags. It changes the fixture's
  // settings by reference, so it can be called from the cases' own functions.
  const auto AddFill = [&](int iIndex, quint32 ulFlags)
  {
    StructDrawXyArea &stArea = stSettings.stArea[iIndex];
    stArea.pPoints = astPoints;
    stArea.ulCount = 2;
    stArea.ulFlags = ulFlags;
    stArea.pclLine = &stStyle.clLine;
    stArea.pclFill = &stStyle.clFill;
    // The count grows to include the index but does not shrink, so entries can be added in any
    // order.
    stSettings.ucAreaCount = quint8(qMax<int>(stSettings.ucAreaCount, iIndex + 1));
  };
  struct StructCase
  {
    const char *pszName;
    std::function<void()> fnPrepare;
    bool bResult;
  };
  // The lambdas refer to the fixture and to AddFill by reference and run in the loop below, while
  // both still exist.
  const StructCase astCases[] = {
      {"valid", [] {}, true},
      {"X axis type 1", [&] { stSettings.stAxisX.iType = 1; }, false},
      {"Y axis type 1", [&] { stSettings.stAxisY.iType = 1; }, false},
      {"background mode 3", [&] { stSettings.iBackgroundMode = 3; }, false},
      {"background mode 3 unframed",
       [&]
       {
         stSettings.iBackgroundMode = 3;
         stSettings.ulFlags = 0;
       },
       true},
      {"background mode 2", [&] { stSettings.iBackgroundMode = 2; }, true},
      {"area kind 4",
       [&]
       {
         // Entry 0 carries the unsupported kind and entry 1 is valid, so the picture can show
         // whether drawing goes on after a failure.
         AddFill(0, 4);
         AddFill(1, DRAWXY_AREA_FILL);
       },
       false},
      {"area of another axis type",
       [&]
       {
         AddFill(0, DRAWXY_AREA_FILL);
         stSettings.stArea[0].iAxisType = 1;
       },
       false},
      {"bar kind 1",
       [&]
       {
         stSettings.ulFlags |= DRAWXY_FLAG_BARS;
         stSettings.iBarKind = 1;
       },
       false},
      {"bar kind 1 without bars", [&] { stSettings.iBarKind = 1; }, true},
      {"empty outer rectangle", [&] { stSettings.rectOuter = QRect(); }, false},
  };
  for (const StructCase &stCase : astCases)
  {
    // The refill has to come before fnPrepare: it removes what the previous case changed, and in
    // the other order it would wipe out the change under test.
    DrawXyTest_FillSettings(stSettings, stStyle, OUTER, 0, 1000, 0, 100);
    stCase.fnPrepare();
    const StructDrawXyTestRender stRender = Render();
    EXPECT_EQ(stRender.bResult, stCase.bResult) << stCase.pszName;
    // A false result does not mean an empty picture. Three rows above the plot's bottom is well
    // below the curve at 50, so the fill of entry 1 must show there.
    if (std::string(stCase.pszName) == "area kind 4")
    {
      // The entry after the failing one is still drawn.
      const QRect &rectPlot = stRender.stLayout.rectPlot;
      EXPECT_DRAWXY_PIXEL(stRender.clImage, rectPlot.center().x() + 3, rectPlot.bottom() - 3,
                          DrawXyTest_Rgb(stStyle.clFill));
    }
  }
}

// Tries the legend in five positions. The layout must move the plot aside for it, keep it within
// the outer rectangle and put it against the edge that the position names.
TEST_F(DrawXyAxsis, LegendKeepsOutOfThePlot)
{
  const StructDrawXyPoint astPoints[] = {{0, 50}, {1000, 50}};
  stSettings.ucAreaCount = 2;
  for (int i = 0; i < 2; ++i)
  {
    StructDrawXyArea &stArea = stSettings.stArea[i];
    DrawXy_SetText(stArea.wszName, i == 0 ? QStringLiteral("Level") : QStringLiteral("Max"));
    stArea.pfName = &stStyle.fNormal;
    stArea.pclName = &stStyle.clTitle;
    stArea.pPoints = astPoints;
    stArea.ulCount = 2;
    stArea.ulFlags = DRAWXY_AREA_LEGEND;
    stArea.pclLine = &stStyle.clLine;
    stArea.pclFill = i == 0 ? &stStyle.clFill : &stStyle.clFill2;
  }
  DrawXy_SetText(stSettings.wszLegendTitle, QStringLiteral("Legend"));
  for (quint32 ulPosition :
       {DRAWXY_LEGEND_BOTTOM, DRAWXY_LEGEND_TOP, DRAWXY_LEGEND_LEFT, DRAWXY_LEGEND_RIGHT, DRAWXY_LEGEND_BOTTOM_RIGHT})
  {
    // Assigned and not combined with the old value, so the position bits of the previous round are
    // gone.
    stSettings.ulFlags = DRAWXY_FLAG_FRAMED | DRAWXY_FLAG_LEGEND_TITLE | ulPosition;
    // The temporary string lives until the end of the full statement, so the pointer is valid for
    // the whole call.
    const StructDrawXyTestRender stRender = Render(("xy_legend_" + std::to_string(ulPosition)).c_str());
    ASSERT_TRUE(stRender.bResult);
    const StructDrawXyLayout &stLayout = stRender.stLayout;
    SCOPED_TRACE(ulPosition);
    ASSERT_FALSE(stLayout.rectLegend.isEmpty());
    EXPECT_FALSE(stLayout.rectLegend.intersects(stLayout.rectPlot));
    EXPECT_TRUE(OUTER.contains(stLayout.rectLegend));
    switch (ulPosition)
    {
    case DRAWXY_LEGEND_TOP:
      EXPECT_EQ(stLayout.rectLegend.top(), OUTER.top());
      break;
    case DRAWXY_LEGEND_LEFT:
      EXPECT_EQ(stLayout.rectLegend.left(), OUTER.left());
      break;
    case DRAWXY_LEGEND_RIGHT:
      EXPECT_EQ(stLayout.rectLegend.right(), OUTER.right());
      break;
    // Both bottom positions come here: they share the lower edge, and their horizontal alignment
    // is not checked in this test.
    default:
      EXPECT_EQ(stLayout.rectLegend.bottom(), OUTER.bottom());
      break;
    }
    // Both entry boxes, filled with their area's fill colour.
    EXPECT_GT(DrawXyTest_Count(stRender.clImage, stLayout.rectLegend, DrawXyTest_Rgb(stStyle.clFill)), 20);
    EXPECT_GT(DrawXyTest_Count(stRender.clImage, stLayout.rectLegend, DrawXyTest_Rgb(stStyle.clFill2)), 20);
  }
  stSettings.ulFlags = DRAWXY_FLAG_FRAMED; // position 0: no legend
  // The areas still carry their legend flag, so it is the missing position alone that suppresses
  // the legend. The rectangle is then null, not just of zero height.
  EXPECT_TRUE(Render().stLayout.rectLegend.isNull());
}

// The legend names exactly the curves the plot draws: beside a drawn curve,
// a second one of only missing levels, only levels below the axis (where
// the curve breaks), only points before the axis start, or no points at all,
// has no entry; one level inside the plot gives it one.
TEST_F(DrawXyAxsis, LegendNamesOnlyTheCurvesDrawn)
{
  // Entry 0 is the same in each case. It keeps the legend present, so the absence of the second
  // entry can be told from the absence of the whole legend.
  const StructDrawXyPoint astDrawn[] = {{0, 50}, {1000, 50}};
  // The limit lies exactly at the axis minimum: -1 is below it and counts as not drawn, while a
  // curve lying on 0 is drawn and listed.
  const struct
  {
    const char *pszCase;
    std::vector<StructDrawXyPoint> astPoints;
    bool bListed;
  } astCases[] = {
      {"missing levels only", {{0, DRAWXY_NONE}, {500, DRAWXY_NONE}, {1000, DRAWXY_NONE}}, false},
      {"below the axis only", {{0, -10}, {500, -1}, {1000, -10}}, false},
      {"before the axis start only", {{-300, 40}, {-100, 40}}, false},
      {"no points", {}, false},
      {"one level among missing ones", {{0, DRAWXY_NONE}, {500, 20}, {1000, DRAWXY_NONE}}, true},
      {"at the axis minimum", {{0, 0}, {1000, 0}}, true},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszCase);
    stSettings.ucAreaCount = 2;
    for (int i = 0; i < 2; ++i)
    {
      StructDrawXyArea &stArea = stSettings.stArea[i];
      // Clears what the previous case left in the entry, including its pointer to points, before
      // the fields are set again.
      stArea = StructDrawXyArea();
      DrawXy_SetText(stArea.wszName, i == 0 ? QStringLiteral("Max") : QStringLiteral("Noise"));
      stArea.pfName = &stStyle.fNormal;
      stArea.pclName = &stStyle.clTitle;
      // data() of an empty vector may or may not be null, so the case without points passes a null
      // pointer explicitly, together with a count of 0.
      stArea.pPoints = i == 0 ? astDrawn : (stCase.astPoints.empty() ? nullptr : stCase.astPoints.data());
      stArea.ulCount = i == 0 ? 2 : quint32(stCase.astPoints.size());
      stArea.ulFlags = DRAWXY_AREA_POLYLINE | DRAWXY_AREA_LEGEND | DRAWXY_AREA_BREAK_BELOW;
      stArea.pclLine = &stStyle.clLine;
      stArea.pclFill = i == 0 ? &stStyle.clFill : &stStyle.clFill2;
      stArea.iPenWidth = 1;
    }
    stSettings.ulFlags = DRAWXY_FLAG_FRAMED | DRAWXY_LEGEND_BOTTOM_RIGHT;
    const StructDrawXyTestRender stRender = Render();
    ASSERT_TRUE(stRender.bResult);
    const QRect &rectLegend = stRender.stLayout.rectLegend;
    ASSERT_FALSE(rectLegend.isEmpty());
    // The entry of the drawn curve must be there in every case.
    EXPECT_GT(DrawXyTest_Count(stRender.clImage, rectLegend, DrawXyTest_Rgb(stStyle.clFill)), 20);
    // clFill2 is assigned to the second area alone, so its pixels in the legend stand for that
    // entry; no pixel of it means no entry.
    const int iSecond = DrawXyTest_Count(stRender.clImage, rectLegend, DrawXyTest_Rgb(stStyle.clFill2));
    if (stCase.bListed)
      EXPECT_GT(iSecond, 20);
    else
      EXPECT_EQ(iSecond, 0);
  }
}

// Points below the minimum split the line into pieces instead of pulling it down to the axis. A
// piece of one point has no segment to draw, so it is shown as a vertical line down to the axis
// minimum.
TEST_F(DrawXyAxsis, PolylineBreaksBelowTheAxisMinimum)
{
  // The values -10 at 300 and 600 are the breaks, which leaves three pieces: 0 to 200 at level 50,
  // the lone point at 500, and 800 to 1000 at level 30. A line drawn on from 200 to 300 would pass
  // 26 at X 240, so the empty window from 240 to 260 would catch it.
  const StructDrawXyPoint astPoints[] = {{0, 50}, {200, 50}, {300, -10}, {500, 70}, {600, -10}, {800, 30}, {1000, 30}};
  stSettings.ucAreaCount = 1;
  StructDrawXyArea &stArea = stSettings.stArea[0];
  stArea.pPoints = astPoints;
  stArea.ulCount = 7;
  stArea.ulFlags = DRAWXY_AREA_POLYLINE | DRAWXY_AREA_BREAK_BELOW | DRAWXY_AREA_SQUARES;
  stArea.pclLine = &stStyle.clLine;
  stArea.iPenWidth = 1;
  // Without the grid no closing line can cross the columns that are searched.
  stSettings.stAxisX.ulPlacement = 0;
  stSettings.stAxisY.ulPlacement = 0;
  const StructDrawXyTestRender stRender = Render("xy_break");
  ASSERT_TRUE(stRender.bResult);
  const StructDrawXyLayout &stLayout = stRender.stLayout;
  const QRgb ulLine = DrawXyTest_Rgb(stStyle.clLine);
  const auto Px = [&](qint32 iX) { return CDrawXyAxsis::MapToPixel(stLayout.stMapX, iX); };
  const auto Py = [&](qint32 iY) { return CDrawXyAxsis::MapToPixel(stLayout.stMapY, iY); };
  EXPECT_DRAWXY_PIXEL(stRender.clImage, Px(100), Py(50), ulLine);
  EXPECT_DRAWXY_PIXEL(stRender.clImage, Px(900), Py(30), ulLine);
  // No line into the gaps; the lone point at 500 drops to the axis minimum.
  EXPECT_EQ(DrawXyTest_Count(stRender.clImage,
                             QRect(Px(240), stLayout.rectPlot.top(), Px(260) - Px(240), stLayout.rectPlot.height()),
                             ulLine),
            0);
  // Levels 35 and 5 both lie under the lone point at 70, so together they show that its line
  // reaches down towards the axis.
  EXPECT_DRAWXY_PIXEL(stRender.clImage, Px(500), Py(35), ulLine);
  EXPECT_DRAWXY_PIXEL(stRender.clImage, Px(500), Py(5), ulLine);
}

// Two curves with identical points would hide each other. With the stack flag a later entry is
// moved aside by the pen width, so that both remain visible.
TEST_F(DrawXyAxsis, StackedPolylinesStayApart)
{
  const StructDrawXyPoint astPoints[] = {{0, 50}, {1000, 50}};
  // Declared outside the loop, since the areas keep the address of their colour until the drawing
  // is done.
  const QColor aclLine[2] = {QColor(0xFFFF00), QColor(0xFF00FF)};
  stSettings.stAxisX.ulPlacement = 0;
  stSettings.stAxisY.ulPlacement = 0;
  stSettings.ucAreaCount = 2;
  for (int i = 0; i < 2; ++i)
  {
    StructDrawXyArea &stArea = stSettings.stArea[i];
    stArea.pPoints = astPoints;
    stArea.ulCount = 2;
    stArea.ulFlags = DRAWXY_AREA_POLYLINE | DRAWXY_AREA_STACK;
    stArea.pclLine = &aclLine[i];
    stArea.iPenWidth = 2;
  }
  const StructDrawXyTestRender stRender = Render();
  ASSERT_TRUE(stRender.bResult);
  const int iX = CDrawXyAxsis::MapToPixel(stRender.stLayout.stMapX, 500);
  const int iY = CDrawXyAxsis::MapToPixel(stRender.stLayout.stMapY, 50);
  // Entry 1 moves by one pen width towards growing values (upwards).
  EXPECT_DRAWXY_PIXEL(stRender.clImage, iX, iY, 0xFFFF00);
  // With a pen of 2 pixels, entry 1 sits two rows higher, and smaller row numbers are larger
  // values.
  EXPECT_DRAWXY_PIXEL(stRender.clImage, iX, iY - 2, 0xFF00FF);
  // The three rows starting two below the curve must be free of the second colour, which rules out
  // a shift in the other direction.
  EXPECT_EQ(DrawXyTest_Count(stRender.clImage, QRect(iX, iY + 2, 1, 3), 0xFF00FF), 0);
}

// The gradient begins at the curve's highest point, 40 at X 500, instead of at the top of the
// plot. A gradient over the full height would already be 60 percent of the way to the second
// colour at that level.
TEST_F(DrawXyAxsis, TopAnchoredGradientStartsAtTheHighestPoint)
{
  const StructDrawXyPoint astPoints[] = {{0, 10}, {500, 40}, {1000, 20}};
  stSettings.stAxisX.ulPlacement = 0;
  stSettings.stAxisY.ulPlacement = 0;
  stSettings.ucAreaCount = 1;
  StructDrawXyArea &stArea = stSettings.stArea[0];
  stArea.pPoints = astPoints;
  stArea.ulCount = 3;
  stArea.ulFlags = DRAWXY_AREA_GRADIENT_TOP;
  stArea.pclFill = &stStyle.clFill;
  stArea.pclFill2 = &stStyle.clFill2;
  const StructDrawXyTestRender stRender = Render();
  ASSERT_TRUE(stRender.bResult);
  const StructDrawXyLayout &stLayout = stRender.stLayout;
  // The column of the peak is used because the fill there begins where the gradient does. Two rows
  // below the peak the colour has moved slightly: over 140 rows, for example, by at most 255 * 2 /
  // 140 = 3.6 levels, which the tolerance of 8 covers.
  const int iX = CDrawXyAxsis::MapToPixel(stLayout.stMapX, 500);
  // Just below the peak the fill is still the start colour; at the bottom the end colour.
  EXPECT_TRUE(DrawXyTest_PixelNear(stRender.clImage, iX, CDrawXyAxsis::MapToPixel(stLayout.stMapY, 40) + 2,
                                   DrawXyTest_Rgb(stStyle.clFill), 8));
  EXPECT_TRUE(
      DrawXyTest_PixelNear(stRender.clImage, iX, stLayout.rectPlot.bottom(), DrawXyTest_Rgb(stStyle.clFill2), 8));
}

// The legend is aligned with the right end of the X strip and not with the outer rectangle. The
// right margin of 40 pixels separates the two, so the probes can tell them apart.
TEST_F(DrawXyAxsis, RightAlignedLegendEndsAtTheStrip)
{
  const StructDrawXyPoint astPoints[] = {{0, 50}, {1000, 50}};
  stSettings.iMarginRight = 40;
  stSettings.ucAreaCount = 2;
  for (int i = 0; i < 2; ++i)
  {
    StructDrawXyArea &stArea = stSettings.stArea[i];
    DrawXy_SetText(stArea.wszName, QStringLiteral("Curve"));
    stArea.pfName = &stStyle.fNormal;
    stArea.pPoints = astPoints;
    stArea.ulCount = 2;
    stArea.ulFlags = DRAWXY_AREA_LEGEND;
    stArea.pclLine = &stStyle.clLine;
    stArea.pclFill = i == 0 ? &stStyle.clFill : &stStyle.clFill2;
  }
  // Added to the existing flags, so the rest of the fixture's defaults stay in force.
  stSettings.ulFlags |= DRAWXY_LEGEND_BOTTOM_RIGHT;
  const StructDrawXyTestRender stRender = Render("xy_legend_right_aligned");
  ASSERT_TRUE(stRender.bResult);
  const StructDrawXyLayout &stLayout = stRender.stLayout;
  const int iRow = stLayout.rectLegend.center().y();
  const int iStripRight = stLayout.rectPlot.right(); // the X strip ends with the plot
  // 639 - 40 = 599, so the probes below are at columns 598, 596 and 600.
  EXPECT_EQ(iStripRight, OUTER.right() - 40);
  // The last entry's box ends one pixel before the strip's end, framed in the line colour.
  EXPECT_DRAWXY_PIXEL(stRender.clImage, iStripRight - 1, iRow, DrawXyTest_Rgb(stStyle.clLine));
  // The inside of the rightmost box has the fill colour of entry 1, so the entries run from left
  // to right in index order.
  EXPECT_DRAWXY_PIXEL(stRender.clImage, iStripRight - 3, iRow + 3, DrawXyTest_Rgb(stStyle.clFill2));
  EXPECT_DRAWXY_PIXEL(stRender.clImage, iStripRight + 1, iRow, DrawXyTest_Rgb(stStyle.clBackground));
}

// An I/Q diagram as the constellation view draws it: both axes through the
// centre, no frame, no steps.
TEST_F(DrawXyAxsis, AxesThroughTheCentre)
{
  DrawXyTest_FillSettings(stSettings, stStyle, OUTER, -1000, 1000, -1000, 1000);
  // Clears the default flags as well, among them the one for the frame.
  stSettings.ulFlags = 0;
  DrawXy_SetText(stSettings.stAxisX.wszTitle, QStringLiteral("I"));
  DrawXy_SetText(stSettings.stAxisY.wszTitle, QStringLiteral("Q"));
  stSettings.stAxisX.ulPlacement = DRAWXY_PLACE_CENTRE | DRAWXY_PLACE_GRID;
  stSettings.stAxisY.ulPlacement = DRAWXY_PLACE_CENTRE | DRAWXY_PLACE_GRID;
  stSettings.stAxisY.iMinExtent = 30;
  std::vector<StructDrawXyPoint> astPoints;
  // Steps of 0.7 radians spread the 255 points over more than 28 turns, so they do not fall on a
  // few angles. The cast drops the fraction, which puts points on or just inside radius 700.
  for (int i = 0; i < 255; ++i)
    astPoints.push_back({qint32(700 * std::cos(i * 0.7)), qint32(700 * std::sin(i * 0.7))});
  stSettings.ucAreaCount = 1;
  // The address is taken after the last push_back, since growing the vector can move its elements.
  stSettings.stArea[0].pPoints = astPoints.data();
  stSettings.stArea[0].ulCount = quint32(astPoints.size());
  stSettings.stArea[0].pclLine = &stStyle.clLine;
  stSettings.stArea[0].iPenWidth = 2;
  const StructDrawXyTestRender stRender = Render("xy_centre");
  ASSERT_TRUE(stRender.bResult);
  const StructDrawXyLayout &stLayout = stRender.stLayout;
  // No cut: the plot is the whole diagram, the strips cross near its centre.
  EXPECT_EQ(stLayout.rectPlot, OUTER);
  const QRgb ulStrip = DrawXyTest_Rgb(stStyle.clStrip);
  // Sampled 20 pixels from the left and from the top edge, far from the crossing, so each probe
  // sees a single strip.
  EXPECT_DRAWXY_PIXEL(stRender.clImage, 20, OUTER.center().y(), ulStrip);
  EXPECT_DRAWXY_PIXEL(stRender.clImage, OUTER.center().x(), 20, ulStrip);
  const int iX0 = CDrawXyAxsis::MapToPixel(stLayout.stMapX, 0);
  const int iY0 = CDrawXyAxsis::MapToPixel(stLayout.stMapY, 0);
  // One pixel of tolerance is needed because an even size has no middle pixel: value 0 falls at
  // 639 / 2 = 319.5, while center() gives 319.
  EXPECT_LE(std::abs(iX0 - OUTER.center().x()), 1);
  EXPECT_LE(std::abs(iY0 - OUTER.center().y()), 1);
  // The ring of points at radius 700.
  EXPECT_GT(DrawXyTest_Count(stRender.clImage, stLayout.rectPlot, DrawXyTest_Rgb(stStyle.clLine)), 500);
}

// The text fields are fixed arrays that always keep room for the closing zero: 63 characters fit
// in wszName, 31 in the axis title and 79 in the legend title. A longer text is cut, not refused.
TEST(DrawXyRecords, TextsAreCutAndTerminated)
{
  StructDrawXySettings stSettings;
  DrawXy_SetText(stSettings.stArea[0].wszName, QString(64, QLatin1Char('a')));
  EXPECT_EQ(DrawXy_Text(stSettings.stArea[0].wszName), QString(63, QLatin1Char('a')));
  EXPECT_EQ(stSettings.stArea[0].wszName[63], 0);
  DrawXy_SetText(stSettings.stAxisX.wszTitle, QString(40, QLatin1Char('t')));
  EXPECT_EQ(DrawXy_Text(stSettings.stAxisX.wszTitle).size(), 31);
  DrawXy_SetText(stSettings.wszLegendTitle, QString(100, QLatin1Char('l')));
  EXPECT_EQ(DrawXy_Text(stSettings.wszLegendTitle).size(), 79);
  // A cut through a surrogate pair drops the whole character.
  const QString clstrEmoji = QString(62, QLatin1Char('e')) + QString::fromUtf8("\xF0\x9F\x98\x80");
  DrawXy_SetText(stSettings.stTrace[0].wszName, clstrEmoji);
  EXPECT_EQ(DrawXy_Text(stSettings.stTrace[0].wszName), QString(62, QLatin1Char('e')));
  // A shorter text overwrites a longer one completely.
  DrawXy_SetText(stSettings.stArea[0].wszName, QStringLiteral("Max"));
  EXPECT_EQ(DrawXy_Text(stSettings.stArea[0].wszName), QStringLiteral("Max"));
  // Index 3 is the terminator of "Max". Index 4 held a letter of the long text before, so a zero
  // here shows that the rest of the array was cleared too.
  EXPECT_EQ(stSettings.stArea[0].wszName[4], 0);
}

// Changes fields at different depths of the record, including entries inside the nested area and
// axis arrays, and expects Reset to bring them back to the constructed state. No pointer to the
// caller's points or colours may remain.
TEST(DrawXyRecords, ResetRestoresTheConstructedRecord)
{
  const QColor clColour(Qt::red);
  // Only the address matters here, as a non-null pointer that Reset has to clear.
  const StructDrawXyPoint astPoints[1] = {};
  StructDrawXySettings stSettings;
  EXPECT_TRUE(stSettings.rectOuter.isNull());
  stSettings.rectOuter = QRect(0, 0, 10, 10);
  stSettings.ucAreaCount = 3;
  stSettings.stArea[2].pPoints = astPoints;
  stSettings.stAxisY.aiStep[4] = 7;
  stSettings.pclBackground = &clColour;
  stSettings.ulFlags = 0x99;
  DrawXy_SetText(stSettings.wszLegendTitle, QStringLiteral("x"));
  stSettings.Reset();
  EXPECT_TRUE(stSettings.rectOuter.isNull());
  EXPECT_EQ(stSettings.ucAreaCount, 0);
  EXPECT_EQ(stSettings.stArea[2].pPoints, nullptr);
  EXPECT_EQ(stSettings.stAxisY.aiStep[4], 0);
  EXPECT_EQ(stSettings.pclBackground, nullptr);
  EXPECT_EQ(stSettings.ulFlags, 0u);
  EXPECT_TRUE(DrawXy_Text(stSettings.wszLegendTitle).isEmpty());

  // A layout that no Draw has filled yet must be recognisable as such: null rectangles, an empty
  // path and a scale of 0.
  StructDrawXyLayout stLayout;
  EXPECT_TRUE(stLayout.path.isEmpty());
  EXPECT_TRUE(stLayout.rectPlot.isNull() && stLayout.rectLegend.isNull() && stLayout.rectTitleX.isNull() &&
              stLayout.rectTitleY.isNull());
  EXPECT_EQ(stLayout.stMapX.dScale, 0.0);

  StructDrawXyBar stBar;
  EXPECT_EQ(stBar.iX0, DRAWXY_NONE);
  // DRAWXY_NONE is the smallest qint32, -2147483648. It marks an unset bar end or a missing level,
  // so that number cannot serve as an ordinary value.
  EXPECT_EQ(DRAWXY_NONE, qint32(0x80000000u));
}
} // namespace test_draw_xy_axsis_cpp
