// The waterfall view on a screen: the empty view, the palette of its colour
// properties and its way into the document, a waterfall fed through the
// document with the cross-hair, its information text and the keys.
#include "../AnalysisTestSupport.h"
#include "DrawXyTestSupport.h"
#include "QWidget/WidgetWaterFall.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTest>
#include <QTimeZone>
#include <cstring>

// This file's own names: test programs compile several test files as one unit.
namespace test_widget_waterfall_screen_cpp
{

namespace
{
constexpr quint32 LocationNr = 7;
constexpr quint32 AssignNr = 101;
constexpr quint64 FreqFirst = 2400000000;
constexpr quint64 FreqLast = 2500000000;
constexpr quint32 Points = 401;
constexpr qint64 T0 = 1700000000000;
const QRgb CrossColour = 0xECBB4B;

// A spectrum whose level rises along the bins, dBm.
StructMonitorFileFormat Measurement(qint64 tTime, float fBase)
{
  StructMonitorFileFormat stRecord = AnalysisTest::Spectrum(tTime, FreqFirst, FreqLast, Points, fBase);
  stRecord.stMeasurement.stSpectrum.ulFlags = MEASUREMENT_FLAG_DBM;
  for (quint32 i = 0; i < Points; ++i)
    stRecord.stMeasurement.stSpectrum.afValues[i] = fBase + float(i % 50);
  return stRecord;
}

class WaterFallScreen : public ::testing::Test
{
protected:
  std::unique_ptr<COndavisDoc> pDoc = DocTest::NewDoc();
  StructMeasResult stResult;

  // 30 s of spectra every 100 ms through the document's waterfall.
  void Feed()
  {
    StructDocData &d = *pDoc->Data();
    QList<StructMonitorFileFormat> clMeasurements;
    for (int i = 0; i < 300; ++i)
      clMeasurements.append(Measurement(T0 + i * 100, -110.0f + float(i % 30)));
    // The stored view shows the selected location's record: select it first,
    // so the document does not select (and empty) it again later.
    if (pDoc->ActiveView() <= 0)
    {
      pDoc->Slot_SqlData_Location_NewSelected(LocationNr);
      pDoc->Slot_SqlData_Record_NewSelected(LocationNr, AssignNr);
    }
    QMutexLocker clLock(&pDoc->m_clMutex);
    StructViewJobData &stCopy = d.astJobCopy[pDoc->ActiveView() < 0 ? 0 : pDoc->ActiveView()];
    AnalysisTest::FillCopy(stCopy, clMeasurements, AssignNr);
    d.stWaterFall.SetLevelRange(-120.0f, -40.0f);
    ASSERT_TRUE(pDoc->Raw_Prepare_WaterFall(stCopy, true, stResult));
    ASSERT_EQ(stResult.lKind, MeasResult_WaterFall);
  }

  static QImage Grab(CWidgetWaterFall &clView, const QString &clstrName)
  {
    QImage img = clView.grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    DrawXyTest_Keep(img, clstrName);
    return img;
  }

  static int Count(const QImage &img, QRgb ulColour)
  {
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        n += (img.pixel(x, y) & 0xFFFFFF) == ulColour;
    return n;
  }
};

TEST_F(WaterFallScreen, PaletteFromTheColourPropertiesReachesTheDocument)
{
  CWidgetWaterFall clView(nullptr, pDoc.get());
  const quint32 *pPalette = clView.Palette();
  EXPECT_EQ(pPalette[0], 0x202020u);
  EXPECT_EQ(pPalette[1], 0x444098u);
  EXPECT_EQ(pPalette[40], 0x326A8Bu);
  EXPECT_EQ(pPalette[90], 0xCECDF4u);
  EXPECT_EQ(pPalette[180], 0xFFDF78u);
  // 255 lies 75/76 of the way from col_Color5 to col_Color6.
  const auto Between = [](int a, int b) { return quint32(std::round(a + (b - a) / 76.0f * 75.0f)); };
  EXPECT_EQ(pPalette[255], Between(0xFF, 0xDA) << 16 | Between(0xDF, 0x5E) << 8 | Between(0x78, 0x47));

  clView.resize(500, 300);
  clView.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&clView, 20000));
  Grab(clView, QStringLiteral("waterfall_palette"));
  const quint64 ullBuilds = clView.PaletteBuilds();
  // The current value again: nothing is rebuilt.
  ASSERT_TRUE(clView.setProperty("col_Color2", QColor(0x326A8B)));
  Grab(clView, QStringLiteral("waterfall_palette"));
  EXPECT_EQ(clView.PaletteBuilds(), ullBuilds);

  // A new colour: rebuilt at the next paint, written to the document after
  // the event loop ran, never from the paint.
  ASSERT_TRUE(clView.setProperty("col_Color1", QColor(0x112233)));
  Grab(clView, QStringLiteral("waterfall_palette"));
  EXPECT_EQ(clView.PaletteBuilds(), ullBuilds + 1);
  EXPECT_EQ(clView.Palette()[1], 0x112233u);
  ASSERT_TRUE(DocTest::WaitFor(
      [&]()
      {
        QMutexLocker clLock(&pDoc->m_clMutex);
        return pDoc->Data()->stWaterFall.clColorTable.value(1) == (0xFF000000u | 0x112233u);
      }));
}

TEST_F(WaterFallScreen, EmptyViewShowsSixtySecondsWithoutBarTexts)
{
  CWidgetWaterFall clView(nullptr, pDoc.get());
  clView.resize(640, 420);
  clView.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&clView, 20000));
  const QImage img = Grab(clView, QStringLiteral("waterfall_empty"));
  const StructDrawImageLayout &stLayout = clView.Layout();
  EXPECT_EQ(stLayout.stMapY.iMax, 0);
  EXPECT_LE(stLayout.stMapY.iMin, -1);
  qint32 aiValue[2] = {};
  ASSERT_TRUE(CDrawImageScales::PointToValue(stLayout.rectPlot.topLeft(), stLayout, aiValue));
  EXPECT_EQ(aiValue[1], 0);
  EXPECT_EQ(clView.LevelLow(), DRAWXY_NONE);
  // The plot is the background colour, nothing else.
  const qreal dRatio = img.devicePixelRatio();
  const QPoint clCentre = (QPointF(stLayout.rectPlot.center()) * dRatio).toPoint();
  EXPECT_EQ(img.pixel(clCentre) & 0xFFFFFF, 0x202020u);

  // A result without an image: a cross-hair reads the start frequency
  // instead of dividing by the missing bin range, and no time, as no row
  // holds a measurement.
  StructMeasResult stEmpty;
  stEmpty.lKind = MeasResult_WaterFall;
  stEmpty.ullFreqFirst = 433920000;
  stEmpty.ullFreqLast = 434920000;
  stEmpty.tWindowEnd = T0;
  clView.Raw_Set_Result(&stEmpty);
  Grab(clView, QStringLiteral("waterfall_empty"));
  clView.Raw_Set_Marker(7, -1000);
  EXPECT_EQ(clView.Painter().strInfo, QStringLiteral(" 433.92 MHz")) << clView.Painter().strInfo.toStdString();
}

TEST_F(WaterFallScreen, FedWaterFallWithCrossHairAndKeys)
{
  Feed();
  CWidgetWaterFall clView(nullptr, pDoc.get());
  QObject::connect(pDoc.get(), &COndavisDoc::Signal_ViewTool_Xy_ShowMarker, &clView, &CWidgetWaterFall::ShowMarker);
  clView.resize(900, 500);
  clView.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&clView, 20000));
  clView.Raw_Set_Result(&stResult);
  QImage img = Grab(clView, QStringLiteral("waterfall_fed"));
  EXPECT_EQ(clView.ImageFetches(), 1u);
  EXPECT_EQ(clView.LevelLow(), -120);
  EXPECT_EQ(clView.LevelHigh(), -40);
  const StructDrawImageLayout &stLayout = clView.Layout();
  const QRect rectPlot = stLayout.rectPlot;
  ASSERT_GT(rectPlot.height(), 100);
  EXPECT_EQ(Count(img, CrossColour), 0);

  // The mouse over the plot: the cross-hair in col_MarkerLine and the info
  // text of the measurement there.
  const QPoint clAt(rectPlot.left() + rectPlot.width() / 3, rectPlot.top() + 20);
  QTest::mouseMove(&clView, clAt);
  ASSERT_TRUE(DocTest::WaitFor([&]() { return clView.Painter().iCrossX != DRAWXY_NONE; }));
  img = Grab(clView, QStringLiteral("waterfall_crosshair"));
  EXPECT_GT(Count(img, CrossColour), rectPlot.height());
  const QString clstrInfo = clView.Painter().strInfo;
  EXPECT_TRUE(clstrInfo.startsWith(QStringLiteral(" "))) << clstrInfo.toStdString();
  EXPECT_TRUE(clstrInfo.contains(QStringLiteral(", Level: "))) << clstrInfo.toStdString();
  EXPECT_TRUE(clstrInfo.endsWith(QStringLiteral(" dBm "))) << clstrInfo.toStdString();
  // The repaints of a cross-hair move reuse the scaled image and fetch nothing.
  EXPECT_EQ(clView.ImageFetches(), 1u);
  EXPECT_LE(clView.ImageScalings(), 1u);

  // Down: the selection starts at the first time; the document steps to the
  // oldest shown measurement, and the cross-hair goes to its row, at the
  // centre bin.
  QTest::keyClick(&clView, Qt::Key_Escape);
  EXPECT_EQ(clView.Painter().iCrossX, DRAWXY_NONE);
  QTest::keyClick(&clView, Qt::Key_Down);
  EXPECT_EQ(clView.Painter().iCrossX, qint32(Points - 1) / 2);
  EXPECT_EQ(clView.Painter().iCrossY, qint32(T0 - stResult.tWindowEnd));
  EXPECT_EQ(clView.Result().tCursor, T0);
  QTest::keyClick(&clView, Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(clView.Painter().iCrossX, qint32(Points - 1) / 2 + 4);

  // The document's marker moves the cross-hair; its last time removes it.
  emit pDoc->Signal_ViewTool_Xy_ShowMarker(AssignNr, stResult.tWindowEnd - 1500);
  EXPECT_EQ(clView.Painter().iCrossY, -1500);
  emit pDoc->Signal_ViewTool_Xy_ShowMarker(AssignNr + 1, stResult.tWindowEnd - 2500);
  EXPECT_EQ(clView.Painter().iCrossY, -1500);
  emit pDoc->Signal_ViewTool_Xy_ShowMarker(AssignNr, stResult.tWindowEnd);
  EXPECT_EQ(clView.Painter().iCrossX, DRAWXY_NONE);
}
} // namespace

namespace
{
// The cursor label's time over rows with data is a measurement's time; below
// the oldest row (the 30 s before the first measurement) it shows no time.
TEST_F(WaterFallScreen, CursorLabelShowsOnlyTimesOfMeasuredRows)
{
  Feed();
  CWidgetWaterFall clView(nullptr, pDoc.get());
  clView.resize(900, 500);
  clView.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&clView, 20000));
  clView.Raw_Set_Result(&stResult);
  Grab(clView, QStringLiteral("waterfall_label_rows"));
  const QRect rectPlot = clView.Layout().rectPlot;
  ASSERT_GT(rectPlot.height(), 100);
  const QRegularExpression clTimeText(QStringLiteral("(\\d\\d):(\\d\\d):(\\d\\d)\\.(\\d\\d\\d)"));
  const struct
  {
    const char *pszWhere;
    int iY;
    bool bTime;
  } astCases[] = {
      {"newest row", rectPlot.top() + 2, true},
      {"a quarter down", rectPlot.top() + rectPlot.height() / 4, true},
      {"below the oldest row", rectPlot.bottom() - 3, false},
      {"three quarters down", rectPlot.top() + 3 * rectPlot.height() / 4, false},
  };
  for (const auto &stCase : astCases)
  {
    SCOPED_TRACE(stCase.pszWhere);
    const qint32 iCrossBefore = clView.Painter().iCrossY;
    QTest::mouseMove(&clView, QPoint(rectPlot.center().x(), stCase.iY));
    ASSERT_TRUE(DocTest::WaitFor([&]()
                                 { return clView.Painter().iCrossX != DRAWXY_NONE &&
                                          clView.Painter().iCrossY != iCrossBefore; }));
    const QString clstrInfo = clView.Painter().strInfo;
    const QRegularExpressionMatch clMatch = clTimeText.match(clstrInfo);
    ASSERT_EQ(clMatch.hasMatch(), stCase.bTime) << clstrInfo.toStdString();
    EXPECT_TRUE(clstrInfo.contains(QStringLiteral("Hz"))) << clstrInfo.toStdString();
    Grab(clView, QStringLiteral("waterfall_label_%1").arg(int(&stCase - astCases)));
    if (!stCase.bTime)
      continue;
    const QDateTime clFirst = QDateTime::fromMSecsSinceEpoch(T0, QTimeZone::utc());
    const QDateTime clShown(clFirst.date(),
                            QTime(clMatch.captured(1).toInt(), clMatch.captured(2).toInt(),
                                  clMatch.captured(3).toInt(), clMatch.captured(4).toInt()),
                            QTimeZone::utc());
    const qint64 tShown = clShown.toMSecsSinceEpoch();
    EXPECT_GE(tShown, T0) << clstrInfo.toStdString();
    EXPECT_LE(tShown, T0 + 299 * 100) << clstrInfo.toStdString();
    EXPECT_EQ((tShown - T0) % 100, 0) << clstrInfo.toStdString();
  }
}
} // namespace
} // namespace test_widget_waterfall_screen_cpp
