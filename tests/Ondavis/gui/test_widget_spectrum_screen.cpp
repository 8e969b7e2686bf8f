// The spectrum view as an OpenGL widget on a screen: its own paint with the
// plot background, a hold set's band and the palette taking over the bold
// label colour after a colour property write.
#include "../SpectrumViewTestSupport.h"
#include "DrawXyTestSupport.h"

#include <QApplication>
#include <QTest>

using namespace SpectrumTest;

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
