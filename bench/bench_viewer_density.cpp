// Cost of the density diagram at 800 x 400: 100 and 600 traces of 4096
// points with pens of 1 and 20 pixels, counted into the density image,
// beside a bare drawPolyline of the same traces on the same 1-bit image.
// Goal: counting costs at most twice the bare drawing; an unchanged repaint
// costs one drawImage.

#include "DrawImageRecords.h"
#include "QWidget/DensityXyDraw.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <benchmark/benchmark.h>
#include <cmath>
#include <vector>

namespace
{
const QSize kSize(800, 400);
constexpr quint32 kPoints = 4096;

void EnsureApplication()
{
  static int iArgc = 1;
  static char szName[] = "bench_viewer_density";
  static char *apArgv[] = {szName, nullptr};
  if (QGuiApplication::instance())
    return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication clApplication(iArgc, apArgv);
}

struct StructBenchDensity
{
  QFont fLabel;
  QColor clText{Qt::white};
  QColor clBack{Qt::black};
  std::vector<qint8> acLevels;
  StructDrawDensitySettings stSettings;
  StructDrawImageLayout stLayout;
  CDensityXyDraw clPainter;
  QImage clImage{kSize, QImage::Format_RGB32};

  StructBenchDensity(quint32 ulTraces, quint8 ucPen)
  {
    EnsureApplication();
    acLevels.resize(std::size_t(ulTraces) * kPoints);
    for (quint32 k = 0; k < ulTraces; ++k)
      for (quint32 i = 0; i < kPoints; ++i)
        acLevels[std::size_t(k) * kPoints + i] =
            qint8(-100 + int(30.0 * std::sin(double(i) / 200.0 + k * 0.1)) + int((i * 13 + k * 7) % 9));
    stSettings.rectOuter = QRect(QPoint(0, 0), kSize);
    stSettings.ulFlags = DRAWIMAGE_FLAG_FRAMED | DRAWIMAGE_FLAG_SCALE_X | DRAWIMAGE_FLAG_SCALE_Y |
                         (DRAWIMAGE_BAR_BELOW << DRAWIMAGE_BAR_SHIFT);
    stSettings.iBackgroundMode = 3;
    stSettings.pclBackground = &clBack;
    for (StructDrawImageAxis *pAxis : {&stSettings.stAxisX, &stSettings.stAxisY})
    {
      pAxis->pfTitle = pAxis->pfLabel = pAxis->pfMajorLabel = &fLabel;
      pAxis->pclTitle = pAxis->pclLabel = pAxis->pclMajorLabel = pAxis->pclStrip = &clText;
      pAxis->pclTick = pAxis->pclMajorTick = &clText;
      pAxis->iStripWidth = 2;
      pAxis->iTickLength = pAxis->iMajorTickLength = 3;
      pAxis->iTickWidth = pAxis->iMajorTickWidth = 1;
      pAxis->iMinExtent = 30;
    }
    stSettings.stAxisX.iMax = 100;
    stSettings.stAxisX.aiStep[0] = 10;
    stSettings.stAxisY.iMin = -140;
    stSettings.stAxisY.iMax = -40;
    stSettings.stAxisY.aiStep[0] = 10;
    for (int i = 0; i < DRAWDENSITY_PALETTE; ++i)
      stSettings.aulPalette[i] = quint32(i * 2) << 16 | 0x80FF;
    stSettings.ulPoints = kPoints;
    stSettings.ulTraces = ulTraces;
    stSettings.ucPenWidth = ucPen;
    stSettings.pcLevels = acLevels.data();
    clPainter.llStartHz = 2400000000;
    clPainter.llStopHz = 2500000000;
  }

  void Draw()
  {
    QPainter clOn(&clImage);
    clPainter.Draw(&clOn, &stSettings, &stLayout);
  }
};

void BM_DensityCount(benchmark::State &state)
{
  StructBenchDensity stBench(quint32(state.range(0)), quint8(state.range(1)));
  for (auto _ : state)
    stBench.Draw();
}
BENCHMARK(BM_DensityCount)->Args({100, 1})->Args({100, 20})->Args({600, 1})->Args({600, 20})->Unit(benchmark::kMillisecond);

// The same traces drawn on a 1-bit plot-sized image without counting.
void BM_BarePolyline(benchmark::State &state)
{
  StructBenchDensity stBench(quint32(state.range(0)), quint8(state.range(1)));
  stBench.Draw();
  const QSize sizePlot = stBench.stLayout.rectPlot.size();
  QImage clBits(sizePlot, QImage::Format_Mono);
  clBits.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
  QPainter clPainter(&clBits);
  // Index 1 of the scratch colour table.
  QPen clPen(QColor(Qt::white));
  clPen.setWidth(int(state.range(1)));
  clPen.setCapStyle(Qt::SquareCap);
  clPen.setJoinStyle(Qt::BevelJoin);
  clPainter.setPen(clPen);
  QPolygon clLine{int(kPoints)};
  const double dX = double(sizePlot.width() - 1) / kPoints;
  const double dY = double(sizePlot.height() - 1) / 100.0;
  for (auto _ : state)
    for (quint32 k = 0; k < stBench.stSettings.ulTraces; ++k)
    {
      clBits.fill(0);
      const qint8 *pc = stBench.acLevels.data() + std::size_t(k) * kPoints;
      for (quint32 i = 0; i < kPoints; ++i)
        clLine.setPoint(int(i), int(i * dX), int((sizePlot.height() - 1) - (pc[i] + 140) * dY));
      clPainter.drawPolyline(clLine);
    }
}
BENCHMARK(BM_BarePolyline)->Args({100, 1})->Args({100, 20})->Args({600, 1})->Args({600, 20})->Unit(benchmark::kMillisecond);

// Unchanged data: the counted image drawn again.
void BM_DensityUnchanged(benchmark::State &state)
{
  StructBenchDensity stBench(600, 1);
  stBench.Draw();
  stBench.stSettings.ulFlags |= DRAWIMAGE_FLAG_UNCHANGED;
  for (auto _ : state)
    stBench.Draw();
}
BENCHMARK(BM_DensityUnchanged)->Unit(benchmark::kMillisecond);

void BM_BareDrawImage(benchmark::State &state)
{
  StructBenchDensity stBench(1, 1);
  stBench.Draw();
  QImage clPlot(stBench.stLayout.rectPlot.size(), QImage::Format_Indexed8);
  clPlot.setColorCount(100);
  clPlot.fill(0);
  for (auto _ : state)
  {
    QPainter clOn(&stBench.clImage);
    clOn.drawImage(stBench.stLayout.rectPlot.topLeft(), clPlot);
  }
}
BENCHMARK(BM_BareDrawImage)->Unit(benchmark::kMillisecond);
} // namespace
