// The density view on QImages: the black plot and the 100-pixel bar before
// any data, its colour scale, the pen width and when a result forces a
// recount while a resize only stretches.
#include "../DocTestSupport.h"
#include "CColorScheme.h"
#include "DensityTraces.h"
#include "DrawXyTestSupport.h"
#include "SettingsData.h"
#include "QWidget/WidgetDensityXy.h"

#include <vector>

// This file's own names: test programs compile several test files as one unit.
namespace test_widget_density_cpp
{

namespace
{
constexpr quint32 POINTS = 200;

struct StructDensityResult
{
  std::vector<qint8> acLevels;
  StructMeasResult stResult;

  // Flat traces at the given levels, 2,400 ... 2,500 MHz.
  explicit StructDensityResult(const std::vector<qint8> &acTrace)
  {
    for (qint8 c : acTrace)
      acLevels.insert(acLevels.end(), POINTS, c);
    stResult.lKind = MeasResult_Density;
    stResult.stItem.AssignRecordNr = 55;
    stResult.ullFreqFirst = 2400000000;
    stResult.ullFreqLast = 2500000000;
    stResult.uPayload.stDensity.ulPoints = POINTS;
    stResult.uPayload.stDensity.ulTraces = quint32(acTrace.size());
    stResult.uPayload.stDensity.pcLevels = acLevels.data();
  }
};

class WidgetDensity : public ::testing::Test
{
protected:
  std::unique_ptr<COndavisDoc> pDoc = DocTest::NewDoc();

  void SetUp() override
  {
    StructSettingsData &s = pDoc->Settings();
    const quint32 aulColours[DENSITY_VIEW_COLOURS] = {0x000000, 0x8080FF, 0x123456, 0xC0C0C0, 0xFFFFFF};
    std::copy(std::begin(aulColours), std::end(aulColours), s.aulDensityColor);
    StructPowerJobCfg *pEntry = pDoc->Raw_Get_PowerJobCfg(0);
    pEntry->lLevelMin = -120;
    pEntry->lLevelMax = -20;
  }

  // A paint that shows the current data: the count runs beside the first
  // paint, the second shows its image.
  static QImage Paint(CWidgetDensityXy &clView, const QSize &size)
  {
    QImage img(size, QImage::Format_RGB32);
    img.fill(0x404040);
    QPainter clOn(&img);
    EXPECT_TRUE(clView.Raw_Paint(&clOn, QRect(QPoint(0, 0), size)));
    if (clView.Painter().Counting())
    {
      EXPECT_TRUE(clView.WaitCounted(120000));
      EXPECT_TRUE(clView.Raw_Paint(&clOn, QRect(QPoint(0, 0), size)));
    }
    return img;
  }
};

TEST_F(WidgetDensity, BeforeAnyResultABlackPlotWithScalesAndBar)
{
  CWidgetDensityXy clView(nullptr, pDoc.get());
  clView.resize(640, 360);
  const QImage img = clView.grab().toImage().convertToFormat(QImage::Format_RGB32);
  DrawXyTest_Keep(img, QStringLiteral("density_empty"));
  EXPECT_EQ(clView.LevelMin(), -120);
  EXPECT_EQ(clView.LevelMax(), -20);
  const QRect rectPlot = clView.Layout().rectPlot;
  ASSERT_GT(rectPlot.width(), 300);
  const qreal dRatio = img.devicePixelRatio();
  for (QPoint p : {rectPlot.topLeft() + QPoint(2, 2), rectPlot.center(), rectPlot.bottomRight() - QPoint(2, 2)})
    EXPECT_EQ(img.pixel((QPointF(p) * dRatio).toPoint()) & 0xFFFFFF, 0u);
  // The bar: 100 columns of the colour scale between black outlines.
  const QRect rectBar = clView.Layout().rectBar;
  ASSERT_FALSE(rectBar.isEmpty());
  const quint32 *pPalette = clView.Palette();
  int iFound = 0;
  const int y = int(rectBar.center().y() * dRatio);
  for (int i = 1; i < DRAWDENSITY_PALETTE; ++i)
    for (int x = int(rectBar.left() * dRatio); x <= int(rectBar.right() * dRatio); ++x)
      if ((img.pixel(x, y) & 0xFFFFFF) == pPalette[i])
      {
        ++iFound;
        break;
      }
  EXPECT_GE(iFound, 95);
}

// The scales stand on the widget's background: in the light and the dark
// style, the labels painted left of the plot read at 4.5:1 or better, whatever
// colours the settings hold (here light grey labels, white emphasised ones,
// and black ones, as the defaults are).
TEST_F(WidgetDensity, ScaleLabelsReadInTheLightAndTheDarkStyle)
{
  const struct
  {
    const char *pszStyle;
    QPalette clPalette;
  } astStyles[] = {{"light", CColorScheme::LightPalette()}, {"dark", CColorScheme::DarkPalette()}};
  const quint32 aulLabels[][2] = {{0xC0C0C0, 0xFFFFFF}, {0x000000, 0x000000}};
  for (const auto &stStyle : astStyles)
    for (const auto &aulLabel : aulLabels)
    {
      SCOPED_TRACE(stStyle.pszStyle);
      SCOPED_TRACE(aulLabel[0]);
      pDoc->Settings().aulDensityColor[3] = aulLabel[0];
      pDoc->Settings().aulDensityColor[4] = aulLabel[1];
      CWidgetDensityXy clView(nullptr, pDoc.get());
      clView.setPalette(stStyle.clPalette);
      clView.resize(640, 360);
      const QImage img = clView.grab().toImage().convertToFormat(QImage::Format_RGB32);
      const QColor clBand = stStyle.clPalette.color(QPalette::Window);
      for (int i : {3, 4})
        EXPECT_GE(CColorScheme::ContrastRatio(clView.Colour(i), clBand), 4.5) << i;
      // The label column left of the plot holds text pixels of that contrast.
      const QRect rectPlot = clView.Layout().rectPlot;
      const qreal dRatio = img.devicePixelRatio();
      double dBest = 1.0;
      for (int y = int(rectPlot.top() * dRatio); y < int(rectPlot.bottom() * dRatio); ++y)
        for (int x = 0; x < int((rectPlot.left() - 4) * dRatio); ++x)
          dBest = std::max(dBest, CColorScheme::ContrastRatio(QColor(img.pixel(x, y)), clBand));
      EXPECT_GE(dBest, 4.5);
      if (aulLabel[0] == 0xC0C0C0)
        DrawXyTest_Keep(img, QStringLiteral("density_labels_%1").arg(QLatin1String(stStyle.pszStyle)));
    }
}

TEST_F(WidgetDensity, ColourScaleStopsAndTransparentZero)
{
  quint32 aulTable[DRAWDENSITY_PALETTE] = {};
  CWidgetDensityXy::BuildPaletteTable(aulTable);
  EXPECT_EQ(aulTable[0], 0xFF000000u);
  EXPECT_EQ(aulTable[1], 0x000077u);
  EXPECT_EQ(aulTable[17], 0x999AD2u);
  EXPECT_EQ(aulTable[35], 0xFFFF00u);
  EXPECT_EQ(aulTable[45], 0xFE0000u);
  // Half-way from 1 to 17: 0x000077 + (0x999AD2 - 0x000077) / 16 * 8.
  EXPECT_EQ(aulTable[9], quint32(77 << 16 | 77 << 8 | 165));
  // The last stop's colour is not an entry: 99 lies 54/55 of the way.
  EXPECT_NE(aulTable[99], 0xFBFDFDu);
}

TEST_F(WidgetDensity, NewResultsAndPenWidthRecountWhileAResizeStretches)
{
  CWidgetDensityXy clView(nullptr, pDoc.get());
  StructDensityResult stData({-60});
  clView.Raw_Set_Result(&stData.stResult);
  stData.acLevels.assign(stData.acLevels.size(), -100); // the view keeps its own copy
  Paint(clView, QSize(600, 350));
  const CDensityXyDraw &clPainter = clView.Painter();
  ASSERT_EQ(clPainter.CountPasses(), 1u);
  const QImage &imgCounted = clPainter.DensityImage();
  const int h = imgCounted.height();
  const int iRow = int(double(h - 1) - 60 * double(h - 1) / 100); // -60 dB on -120 ... -20
  EXPECT_EQ(imgCounted.pixelIndex(imgCounted.width() / 2, iRow), 99);

  Paint(clView, QSize(600, 350));
  EXPECT_EQ(clPainter.CountPasses(), 1u);
  Paint(clView, QSize(500, 300));
  EXPECT_EQ(clPainter.CountPasses(), 1u);

  clView.ucSize = 25; // limited to 20
  Paint(clView, QSize(500, 300));
  EXPECT_EQ(clPainter.CountPasses(), 2u);
  const QImage &imgWide = clPainter.DensityImage();
  const int hw = imgWide.height();
  const int iRowWide = int(double(hw - 1) - 60 * double(hw - 1) / 100);
  EXPECT_EQ(imgWide.pixelIndex(imgWide.width() / 2, iRowWide - 9), 99);
  EXPECT_EQ(imgWide.pixelIndex(imgWide.width() / 2, iRowWide - 14), 0);

  StructDensityResult stOther({-60, -30});
  clView.Raw_Set_Result(&stOther.stResult);
  clView.ucSize = 0; // 1 pixel
  Paint(clView, QSize(500, 300));
  EXPECT_EQ(clPainter.CountPasses(), 3u);
  EXPECT_EQ(clPainter.DensityImage().pixelIndex(100, iRowWide), 50);

  // A null result: no traces, a black plot.
  clView.Raw_Set_Result(nullptr);
  const QImage img = Paint(clView, QSize(500, 300));
  EXPECT_EQ(img.pixel(clView.Layout().rectPlot.center()) & 0xFFFFFF, 0u);
}

// The level axis names the levels' unit: dBm for absolute levels, dB for
// relative ones.
TEST_F(WidgetDensity, LevelAxisNamesTheLevelsUnit)
{
  const struct
  {
    quint8 ucFlags;
    const char *pszTitle;
  } astCases[] = {{0x02, "[dBm]"}, {0x00, "[dB]"}, {0x03, "[dBm]"}};
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszTitle);
    CWidgetDensityXy clView(nullptr, pDoc.get());
    StructDensityResult stData({-60});
    stData.stResult.uPayload.stHead.ucFlags = stCase.ucFlags;
    clView.Raw_Set_Result(&stData.stResult);
    Paint(clView, QSize(600, 350));
    EXPECT_EQ(QString::fromUtf16(clView.Settings().stAxisY.wszTitle), QString::fromLatin1(stCase.pszTitle));
  }
}

TEST_F(WidgetDensity, FrequencyLabelsOnScreen)
{
  CWidgetDensityXy clView(nullptr, pDoc.get());
  StructDensityResult stData({-60, -70, -80});
  clView.Raw_Set_Result(&stData.stResult);
  clView.resize(800, 400);
  clView.grab();
  ASSERT_TRUE(clView.WaitCounted(120000));
  const QImage img = clView.grab().toImage();
  DrawXyTest_Keep(img, QStringLiteral("density_traces"));
  EXPECT_EQ(clView.Layout().stMapX.iMax, 100);
  EXPECT_EQ(clView.Layout().stMapY.iMin, -120);
}

// 600 spectra of 4096 points, as a long history gives them: the paint that
// starts the count returns at once, the view paints again when it ends, and
// then every plot pixel with hits shows its colour. Kept as density_600_traces.
TEST_F(WidgetDensity, SixHundredTracesOnScreen)
{
  constexpr quint32 ulTraces = 600, ulPoints = 4096;
  std::vector<qint8> acLevels = DensityTestTraces(ulTraces, ulPoints);
  StructMeasResult stResult;
  stResult.lKind = MeasResult_Density;
  stResult.stItem.AssignRecordNr = 55;
  stResult.ullFreqFirst = 2400000000;
  stResult.ullFreqLast = 2500000000;
  stResult.uPayload.stDensity.ulPoints = ulPoints;
  stResult.uPayload.stDensity.ulTraces = ulTraces;
  stResult.uPayload.stDensity.pcLevels = acLevels.data();
  pDoc->Raw_Get_PowerJobCfg(0)->lLevelMin = -140;
  pDoc->Raw_Get_PowerJobCfg(0)->lLevelMax = -40;
  CWidgetDensityXy clView(nullptr, pDoc.get());
  clView.Raw_Set_Result(&stResult);
  clView.resize(1200, 700);
  clView.grab();
  ASSERT_TRUE(clView.WaitCounted(120000));
  const QImage img = clView.grab().toImage().convertToFormat(QImage::Format_RGB32);
  DrawXyTest_Keep(img, QStringLiteral("density_600_traces"));
  EXPECT_FALSE(clView.Painter().Counting());
  EXPECT_EQ(clView.Painter().CountPasses(), 1u);
  const QImage &imgCounted = clView.Painter().DensityImage();
  const QRect rectPlot = clView.Layout().rectPlot;
  ASSERT_EQ(imgCounted.size(), rectPlot.size());
  int iColoured = 0;
  for (int y = 0; y < imgCounted.height(); y += 3)
    for (int x = 0; x < imgCounted.width(); x += 3)
    {
      const int iIndex = imgCounted.pixelIndex(x, y);
      const QRgb ulShown = img.pixel(rectPlot.topLeft() + QPoint(x, y)) & 0xFFFFFF;
      if (iIndex == 0)
        EXPECT_EQ(ulShown, 0u) << x << "," << y; // the black plot background
      else
      {
        EXPECT_EQ(ulShown, clView.Palette()[iIndex] & 0xFFFFFF) << x << "," << y;
        ++iColoured;
      }
    }
  EXPECT_GT(iColoured, 1000);
}
} // namespace
} // namespace test_widget_density_cpp
