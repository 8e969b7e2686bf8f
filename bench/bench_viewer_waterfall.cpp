// Cost of the waterfall road per painted frame: 4096-point rows into the
// document's 600-row waterfall (one row per frame at 10 rows/s, or ten per
// frame when a replay runs back to back), the hand-over of the image to the
// view and the view's paint at 1920 x 1080, beside a memcpy of the image
// bytes as the floor of any hand-over. A cross-hair move repaints without a
// new image, beside a bare drawImage of the plot. Goal: at most 16.7 ms per
// painted frame.

#include "BenchQtMain.h"
#include "OndavisDocData.h"
#include "QWidget/WidgetWaterFall.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
const QSize kImageSize(1920, 1080);
constexpr quint32 kPoints = 4096;
constexpr qint64 kStart = 1700000000000;

struct StructBenchWaterFall
{
  std::unique_ptr<COndavisDoc> pDoc;
  std::unique_ptr<CWidgetWaterFall> pView;
  QImage clImage{kImageSize, QImage::Format_RGB32};
  std::vector<float> afRow = std::vector<float>(kPoints);
  StructMeasResult stResult;
  qint64 tNow = kStart;

  StructBenchWaterFall()
  {
    pDoc = std::make_unique<COndavisDoc>();
    pDoc->Settings().fFontSize = 9.0f;
    pView = std::make_unique<CWidgetWaterFall>(nullptr, pDoc.get());
    StructWaterFallData &stWaterFall = pDoc->Data()->stWaterFall;
    stWaterFall.Configure(3, 0, 0, 2400000000, 2500000000, kPoints);
    stWaterFall.SetLevelRange(-120.0f, -40.0f);
    for (int i = 0; i < 600; ++i)
      AddRows(1);
    stResult.lKind = MeasResult_WaterFall;
    stResult.ullFreqFirst = 2400000000;
    stResult.ullFreqLast = 2500000000;
  }

  void AddRows(int iRows)
  {
    QMutexLocker clLock(&pDoc->m_clMutex);
    for (int r = 0; r < iRows; ++r)
    {
      tNow += 100;
      for (quint32 i = 0; i < kPoints; ++i)
        afRow[i] = -110.0f + float((i * 7 + quint32(tNow / 100)) % 60);
      pDoc->Data()->stWaterFall.AddRow(tNow, afRow.data(), 10, 1);
    }
  }

  void HandOver()
  {
    stResult.tWindowStart = tNow - 60000;
    stResult.tWindowEnd = tNow;
    stResult.stItem.MeasureTime = tNow;
    pView->Raw_Set_Result(&stResult);
  }

  void Paint()
  {
    QPainter clPainter(&clImage);
    pView->Raw_Paint(&clPainter, QRect(QPoint(0, 0), kImageSize));
  }
};

// Rows inserted, handed over and painted: one frame per iteration.
void BM_RowsHandOverPaint(benchmark::State &state)
{
  StructBenchWaterFall stBench;
  const int iRowsPerFrame = int(state.range(0));
  for (auto _ : state)
  {
    stBench.AddRows(iRowsPerFrame);
    stBench.HandOver();
    stBench.Paint();
  }
  state.SetLabel(iRowsPerFrame == 1 ? "10 rows/s" : "replay, 10 rows per frame");
}
BENCHMARK(BM_RowsHandOverPaint)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// The floor of a hand-over: copying the 8-bit image's bytes once.
void BM_MemcpyImageBytes(benchmark::State &state)
{
  StructBenchWaterFall stBench;
  const QImage &clImage = *stBench.pDoc->Data()->stWaterFall.pclImage;
  std::vector<uchar> aucCopy(std::size_t(clImage.sizeInBytes()));
  for (auto _ : state)
  {
    std::memcpy(aucCopy.data(), clImage.constBits(), aucCopy.size());
    benchmark::DoNotOptimize(aucCopy.data());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MemcpyImageBytes)->Unit(benchmark::kMillisecond);

// A cross-hair move: the same image, a new marker, one paint.
void BM_CrossHairRepaint(benchmark::State &state)
{
  StructBenchWaterFall stBench;
  stBench.HandOver();
  stBench.Paint();
  qint32 x = 0;
  for (auto _ : state)
  {
    x = (x + 37) % qint32(kPoints);
    stBench.pView->Raw_Set_Marker(x, -20000);
    stBench.Paint();
  }
}
BENCHMARK(BM_CrossHairRepaint)->Unit(benchmark::kMillisecond);

// The floor of any repaint: one drawImage of a plot-sized image.
void BM_BareDrawImage(benchmark::State &state)
{
  StructBenchWaterFall stBench;
  stBench.HandOver();
  stBench.Paint();
  const QRect rectPlot = stBench.pView->Layout().rectPlot;
  QImage clPlot(rectPlot.size(), QImage::Format_RGB32);
  clPlot.fill(0x336699);
  for (auto _ : state)
  {
    QPainter clPainter(&stBench.clImage);
    clPainter.drawImage(rectPlot.topLeft(), clPlot);
  }
}
BENCHMARK(BM_BareDrawImage)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
  return RunQtBenchmarks<QApplication>(argc, argv);
}
