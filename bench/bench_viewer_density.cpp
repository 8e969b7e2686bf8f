// Cost of the density diagram on a full-HD image: 600 traces of 4096 points
// with pens of 1 and 20 pixels counted into the density image, against the
// bare drawing that defines the count (each trace's segments drawn into a
// 1-bit image), timed alternately in one run. The bare drawing is timed on a
// slice of the traces and scaled to all 600 (it takes minutes at pen 20).
// The pair is timed by CPU time summed over every thread of the program (the
// count's workers included): the wall time of a count that spreads over
// threads measures how many cores happen to be free on a shared machine.
// The count's wall time is reported beside it (wall_s, median round).
// Goals: a full count in at most 100 ms with pen 1 and 1 s with pen 20;
// one more trace counted in well under a frame; an unchanged repaint costs
// one drawImage.

#include "../tests/support/DensityTraces.h"
#include "BenchPairs.h"
#include "BenchQtMain.h"
#include "DensityCount.h"
#include "DrawImageRecords.h"
#include "QWidget/DensityXyDraw.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace
{
const QSize kSize(1920, 1080);
constexpr quint32 kPoints = 4096;
constexpr quint32 kTraces = 600;
constexpr int kRounds = 3;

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

  // ulExtra more traces follow the ulTraces shown.
  StructBenchDensity(quint32 ulTraces, quint8 ucPen, quint32 ulExtra = 0)
      : acLevels(DensityTestTraces(ulTraces + ulExtra, kPoints))
  {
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

  bool Draw()
  {
    QPainter clOn(&clImage);
    return clPainter.Draw(&clOn, &stSettings, &stLayout);
  }

  // Every trace counted again.
  bool Recount()
  {
    clPainter.DiscardCount();
    return Draw();
  }

  // The defining drawing of ulCount traces, one after the other into a 1-bit
  // image of the plot's size, set pixels counted.
  void BareDrawing(quint32 ulCount)
  {
    const QSize sizePlot = stLayout.rectPlot.size();
    StructDensityGeometry st;
    st.iWidth = sizePlot.width();
    st.iHeight = sizePlot.height();
    st.iPen = stSettings.ucPenWidth;
    st.ulPoints = kPoints;
    st.stMapX.iMax = st.stMapX.iRange = qint32(kPoints);
    st.stMapX.dScale = double(st.iWidth - 1) / kPoints;
    st.stMapY.iMin = stSettings.stAxisY.iMin;
    st.stMapY.iMax = stSettings.stAxisY.iMax;
    st.stMapY.iRange = st.stMapY.iMax - st.stMapY.iMin;
    st.stMapY.dScale = double(st.iHeight - 1) / st.stMapY.iRange;
    st.stMapY.iOrigin = st.iHeight - 1;
    st.stMapY.bReverse = true;
    std::vector<quint32> aulHits(std::size_t(st.iWidth) * std::size_t(st.iHeight));
    DensityCount::CountReference(st, acLevels.data(), ulCount, aulHits.data());
    benchmark::DoNotOptimize(aulHits.data());
  }
};

// Traces of the bare drawing per round: its time is scaled to 600 traces.
quint32 BareSlice(int iPen)
{
  return iPen > 1 ? 12 : 48;
}

struct StructCountTimes
{
  StructPairTimes stCpu;
  std::vector<double> adWallA; // the count's rounds by the wall clock
  bool bCounted = true;        // every round drew and counted all traces
};

double Median(std::vector<double> ad)
{
  std::sort(ad.begin(), ad.end());
  return ad.empty() ? 0.0 : ad[ad.size() / 2];
}

StructCountTimes MeasureCount(int iPen)
{
  StructCountTimes stTimes;
  StructBenchDensity stBench(kTraces, quint8(iPen));
  stBench.Draw(); // layout known, buffers allocated
  const quint32 ulSlice = BareSlice(iPen);
  stTimes.stCpu = TimePair(
      kRounds,
      [&]
      {
        const quint64 ullBefore = stBench.clPainter.TracesDrawn();
        const double dStart = PairClockNow(EnumPairClock::Wall);
        const bool bDrawn = stBench.Recount();
        stTimes.adWallA.push_back(PairClockNow(EnumPairClock::Wall) - dStart);
        stTimes.bCounted = stTimes.bCounted && bDrawn && stBench.clPainter.TracesDrawn() - ullBefore >= kTraces;
      },
      [&] { stBench.BareDrawing(ulSlice); }, EnumPairClock::ProcessCpu);
  for (double &d : stTimes.stCpu.adB)
    d *= double(kTraces) / double(ulSlice);
  return stTimes;
}

// Both entries: the clock named in the output, and a failed count fails.
bool ReportCount(benchmark::State &state, const StructCountTimes &st, bool bCount)
{
  if (!st.bCounted)
  {
    state.SkipWithError("the count did not draw all traces");
    return false;
  }
  state.SetLabel("CPU time of all threads");
  ReportPairSide(state, st.stCpu, bCount, "x_bare");
  return true;
}

// A: a full count of 600 traces by the painter (one paint); B: the bare
// drawing of the same 600 traces. x_bare = B / A by CPU time; goal_met: the
// count's CPU time within its time goal (so met on one free core too).
void BM_DensityCount(benchmark::State &state)
{
  const int iPen = int(state.range(1));
  const StructCountTimes &st = BenchPair("density/" + std::to_string(iPen), true, [&] { return MeasureCount(iPen); });
  if (!ReportCount(state, st, true))
    return;
  const double dGoal = iPen > 1 ? 1.0 : 0.1;
  state.counters["goal_s"] = dGoal;
  state.counters["goal_met"] = Median(st.stCpu.adA) <= dGoal ? 1.0 : 0.0;
  state.counters["wall_s"] = Median(st.adWallA);
}
BENCHMARK(BM_DensityCount)
    ->Args({kTraces, 1})
    ->Args({kTraces, 20})
    ->Iterations(kRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_DensityBareDrawing(benchmark::State &state)
{
  const int iPen = int(state.range(1));
  ReportCount(state, BenchPair("density/" + std::to_string(iPen), false, [&] { return MeasureCount(iPen); }), false);
}
BENCHMARK(BM_DensityBareDrawing)
    ->Args({kTraces, 1})
    ->Args({kTraces, 20})
    ->Iterations(kRounds)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The live case: 600 traces counted, then the window slides by one trace
// per paint (the oldest dropped, one new): two traces drawn, not 600.
constexpr quint32 kSlides = 100;

void BM_DensityOneMoreTrace(benchmark::State &state)
{
  StructBenchDensity stBench(kTraces, quint8(state.range(0)), kSlides);
  stBench.Draw();
  const quint64 ullBefore = stBench.clPainter.TracesDrawn();
  quint32 ulAt = 0;
  for (auto _ : state)
  {
    stBench.stSettings.pcLevels = stBench.acLevels.data() + std::size_t(++ulAt) * kPoints;
    if (!stBench.Draw())
    {
      state.SkipWithError("paint failed");
      return;
    }
  }
  state.counters["traces_drawn_per_paint"] =
      double(stBench.clPainter.TracesDrawn() - ullBefore) / double(state.iterations());
}
BENCHMARK(BM_DensityOneMoreTrace)->Arg(1)->Arg(20)->Iterations(kSlides)->Unit(benchmark::kMillisecond);

// Unchanged data: the counted image drawn again.
void BM_DensityUnchanged(benchmark::State &state)
{
  StructBenchDensity stBench(kTraces, 1);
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

int main(int argc, char **argv)
{
  return RunQtBenchmarks<QGuiApplication>(argc, argv);
}
