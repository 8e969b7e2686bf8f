// The spectrum view as an OpenGL widget on a screen: its own paint with the
// plot background, a hold set's band and the palette taking over the bold
// label colour after a colour property write.
#include "../SpectrumViewTestSupport.h"
#include "DrawXyTestSupport.h"
#include "QWidget/ViewFrameImage.h"

#include <QApplication>
#include <QTest>

// This file's own names: test programs compile several test files as one unit.
namespace test_widget_spectrum_screen_cpp
{

using namespace SpectrumTest;

namespace
{
// Pixels whose colour differs between two pictures of one size.
int Differing(const QImage &clA, const QImage &clB)
{
  const QImage clRgbA = clA.convertToFormat(QImage::Format_RGB32);
  const QImage clRgbB = clB.convertToFormat(QImage::Format_RGB32);
  int iCount = 0;
  for (int y = 0; y < clRgbA.height(); ++y)
    for (int x = 0; x < clRgbA.width(); ++x)
      iCount += (clRgbA.pixel(x, y) & 0xFFFFFF) != (clRgbB.pixel(x, y) & 0xFFFFFF);
  return iCount;
}
} // namespace

// The rows a frame changed, against the last frame kept upside down.
TEST(ViewFrameImage, ChangedRows)
{
  QImage clShown(40, 30, QImage::Format_RGB32);
  clShown.fill(0x101010);
  struct StructCase
  {
    int iRowA; // picture rows changed, -1 none
    int iRowB;
  };
  const StructCase astCase[] = {{-1, -1}, {0, 0}, {29, 29}, {5, 5}, {3, 17}, {0, 29}};
  for (const StructCase &st : astCase)
  {
    QImage clFrame = clShown.copy();
    if (st.iRowA >= 0)
    {
      clFrame.setPixel(39, st.iRowA, 0xFF0000);
      clFrame.setPixel(0, st.iRowB, 0x00FF00);
    }
    int iFirst = -1;
    int iLast = -1;
    const bool bChanged = ViewFrame_ChangedRows(clFrame, clShown, iFirst, iLast);
    EXPECT_EQ(bChanged, st.iRowA >= 0) << st.iRowA;
    if (bChanged)
    {
      EXPECT_EQ(iFirst, st.iRowA);
      EXPECT_EQ(iLast, st.iRowB);
    }
  }
  // The kept frame is upside down: a row changed in the picture is compared
  // with its mirror row.
  QImage clFrame(40, 30, QImage::Format_RGB32);
  clFrame.fill(0x101010);
  clFrame.setPixel(7, 2, 0x0000FF);
  clShown.setPixel(7, 27, 0x0000FF);
  int iFirst = -1;
  int iLast = -1;
  EXPECT_FALSE(ViewFrame_ChangedRows(clFrame, clShown, iFirst, iLast));
}

// What the screen shows of each frame is exactly the frame the raster
// engine painted, also when only some rows changed since the last frame,
// and after a resize.
TEST(WidgetSpectrumScreen, EveryFrameReachesTheScreenWhole)
{
  auto pDoc = Doc();
  CProbe clView(pDoc.get());
  clView.resize(900, 420);
  clView.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&clView, 20000));

  std::vector<float> clLevels = Flat(2000, -100.0f);
  clLevels[500] = -60.0f;
  auto pFirst = Record(MeasurementSubKind_SpectrumAvg, 95000000, 105000000, clLevels);
  clLevels[500] = -100.0f;
  clLevels[1500] = -70.0f;
  auto pSecond = Record(MeasurementSubKind_SpectrumAvg, 95000000, 105000000, clLevels);

  QImage clShots[3];
  const StructMonitorFileFormat *apRecord[3] = {pFirst.get(), pSecond.get(), pFirst.get()};
  for (int i = 0; i < 3; ++i)
  {
    clView.SetData_Measurement(apRecord[i], nullptr);
    clShots[i] = clView.grabFramebuffer();
    ASSERT_EQ(clShots[i].size(), clView.imgFrame.size());
    // The frame went into the widget's texture, not through the fallback.
    EXPECT_NE(clView.uiUploadTexture, 0u);
    EXPECT_EQ(Differing(clShots[i], clView.imgFrame), 0) << "frame " << i;
  }
  DrawXyTest_Keep(clShots[1], QStringLiteral("spectrum_screen_second_frame"));
  // The tone moved: the frames differ, and the third is the first again.
  EXPECT_GT(Differing(clShots[0], clShots[1]), 20);
  EXPECT_EQ(Differing(clShots[0], clShots[2]), 0);

  clView.resize(700, 380);
  const QImage clResized = clView.grabFramebuffer();
  ASSERT_EQ(clResized.size(), clView.imgFrame.size());
  EXPECT_EQ(clResized.width(), qRound(700 * clResized.devicePixelRatio()));
  EXPECT_EQ(Differing(clResized, clView.imgFrame), 0);
}

TEST(WidgetSpectrumScreen, HoldSetOnScreenAndColourProperties)
{
  auto pDoc = Doc();
  CProbe clView(pDoc.get());
  clView.resize(1000, 500);
  clView.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&clView, 20000));

  StructHoldSet stHold = HoldSet();
  clView.SetData_MinMaxHold(stHold.pMin.get(), stHold.pMax.get(), stHold.pCurrent.get(), nullptr);
  QImage clImage = clView.grabFramebuffer();
  DrawXyTest_Keep(clImage, QStringLiteral("spectrum_screen_hold"));
  ASSERT_FALSE(clImage.isNull());
  clImage = clImage.convertToFormat(QImage::Format_RGB32);

  // The paint pass ran on the widget: plot background and band colour.
  EXPECT_EQ(clView.ulMode, 1u);
  const QRect rectPlot = clView.pLayout->rectPlot;
  ASSERT_TRUE(rectPlot.isValid());
  const qreal dRatio = clImage.devicePixelRatio();
  const QRect rectPixels(QPointF(rectPlot.topLeft()).toPoint() * dRatio, rectPlot.size() * dRatio);
  EXPECT_GT(DrawXyTest_Count(clImage, rectPixels, 0x202020), rectPixels.width() * rectPixels.height() / 5);
  EXPECT_GT(DrawXyTest_Count(clImage, rectPixels, 0xFF7755), 1000);
  EXPECT_EQ(clView.property("col_NormBg").value<QColor>().rgb() & 0xFFFFFF, 0x202020u);

  // A property write is applied at the next paint; the bold label colour
  // then follows the palette.
  const QColor clText = QApplication::palette().color(QPalette::Text);
  const QColor clOther = clText == QColor(Qt::red) ? QColor(Qt::blue) : QColor(Qt::red);
  ASSERT_TRUE(clView.setProperty("col_AxisFontBold", clOther));
  ASSERT_TRUE(clView.setProperty("col_MaxFill", QColor(0x00FF00)));
  EXPECT_EQ(clView.property("col_AxisFontBold").value<QColor>(), clOther);
  clImage = clView.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
  DrawXyTest_Keep(clImage, QStringLiteral("spectrum_screen_colours"));
  EXPECT_EQ(clView.property("col_AxisFontBold").value<QColor>().rgb(), clText.rgb());
  EXPECT_EQ(clView.aclColour[6].rgb(), clText.rgb());
  EXPECT_GT(DrawXyTest_Count(clImage, rectPixels, 0x00FF00), 1000);
  EXPECT_EQ(DrawXyTest_Count(clImage, rectPixels, 0xFF7755), 0);
}
} // namespace test_widget_spectrum_screen_cpp
