// Cost of one paint of the level-over-time view on a full-HD image: a live
// result (4 curves of 4090 points, converted on every paint) and a stored one
// (4 × 4096 entries reduced per pixel column at 400 and 1900 px, converted
// again for each new result), beside a bare antialiased drawPolyline of the
// same 4 × 4090 points as the floor any QPainter drawing pays. Goal: 60
// paints per second on one core (at most 16.7 ms per paint).

#include "BenchQtMain.h"
#include "OndavisDocData.h"
#include "QWidget/WidgetXy.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace
{
const QSize kImageSize(1920, 1080);
constexpr qint64 kEnd = 1797256800000; // 2026-12-14 14:00 UTC
constexpr quint32 kJob = 5;

// Receiver-like levels: a slow wave with noise on top.
float Level(int i, float fBase)
{
  return fBase + 6.0f * std::sin(float(i) * 0.01f) + float((i * 7919) % 13) * 0.4f;
}

std::unique_ptr<StructMeasResult> MakeResult(bool bLive)
{
  auto p = std::make_unique<StructMeasResult>();
  p->lKind = MeasResult_RssiTime;
  p->stItem.AssignRecordNr = kJob;
  p->stItem.MeasureTime = kEnd;
  StructRssiTimeSeries &st = p->uPayload.stRssiTime;
  st.stHead.ullFreqFirst = 390000000;
  st.stHead.ullFreqLast = 400000000;
  st.stHead.ucFlags = quint8((bLive ? 1 : 0) | 2);
  const int iCount = bLive ? int(XY_LIVE_POINTS) : RSSI_TIME_ENTRIES;
  const qint64 llSpan = bLive ? 59999 : 86400000;
  st.stHead.tFirst = kEnd - llSpan;
  st.stHead.tLast = kEnd;
  st.lEntries = iCount;
  for (int i = 0; i < iCount; ++i)
  {
    st.atTime[i] = kEnd - llSpan + llSpan * i / (iCount - 1);
    st.afMaximum[i] = Level(i, -70.0f);
    st.afMean[i] = Level(i, -85.0f);
    st.afMinimum[i] = Level(i, -100.0f);
    st.afExtra[i] = Level(i, -112.0f);
  }
  return p;
}

struct StructBenchView
{
  std::unique_ptr<COndavisDoc> pDoc;
  std::unique_ptr<CWidgetXy> pView;
  QImage clImage{kImageSize, QImage::Format_RGB32};

  StructBenchView()
  {
    pDoc = std::make_unique<COndavisDoc>();
    pDoc->Settings().stPowerJob[0] = {kJob, -130, -50};
    pDoc->Settings().fFontSize = 9.0f;
    pView = std::make_unique<CWidgetXy>(nullptr, Qt::WindowFlags(), pDoc.get());
  }
  void Paint(const QRect &rect)
  {
    QPainter clPainter(&clImage);
    clPainter.setRenderHint(QPainter::Antialiasing, true);
    clPainter.fillRect(clImage.rect(), Qt::white);
    pView->Raw_Paint(&clPainter, rect);
  }
};

void BM_XyView_PaintLive(benchmark::State &state)
{
  StructBenchView stBench;
  const auto pResult = MakeResult(true);
  stBench.pView->Raw_Set_Data(pResult.get());
  for (auto _ : state)
    stBench.Paint(stBench.clImage.rect());
  state.SetLabel("4 x 4090 live points, full HD");
}
BENCHMARK(BM_XyView_PaintLive)->Unit(benchmark::kMillisecond);

void BM_XyView_PaintStored(benchmark::State &state)
{
  StructBenchView stBench;
  const auto pResult = MakeResult(false);
  const QRect rect(0, 0, int(state.range(0)), kImageSize.height());
  for (auto _ : state)
  {
    // A new result each time, so every paint reduces the entries again.
    stBench.pView->Raw_Set_Data(pResult.get());
    stBench.Paint(rect);
  }
  state.SetLabel("4 x 4096 stored entries per column");
}
BENCHMARK(BM_XyView_PaintStored)->Arg(400)->Arg(1900)->Unit(benchmark::kMillisecond);

void BM_XyView_BarePolylines(benchmark::State &state)
{
  QImage clImage(kImageSize, QImage::Format_RGB32);
  const auto pResult = MakeResult(true);
  const StructRssiTimeSeries &st = pResult->uPayload.stRssiTime;
  const float *apfLevels[4] = {st.afMaximum, st.afMean, st.afMinimum, st.afExtra};
  QPolygon aclLines[4];
  for (int c = 0; c < 4; ++c)
    for (int i = 0; i < st.lEntries; ++i)
      aclLines[c].append(QPoint(i * kImageSize.width() / st.lEntries,
                                int((-50.0f - apfLevels[c][i]) / 80.0f * float(kImageSize.height()))));
  const QColor aclColour[4] = {QColor(0xA71313), QColor(0xD1F3A1), QColor(0xC98E39), QColor(0x0000C9)};
  for (auto _ : state)
  {
    QPainter clPainter(&clImage);
    clPainter.setRenderHint(QPainter::Antialiasing, true);
    clPainter.fillRect(clImage.rect(), Qt::white);
    for (int c = 0; c < 4; ++c)
    {
      clPainter.setPen(QPen(aclColour[c], c == 3 ? 1 : 2));
      clPainter.drawPolyline(aclLines[c]);
    }
  }
  state.SetLabel("floor: 4 x 4090 points, bare drawPolyline");
}
BENCHMARK(BM_XyView_BarePolylines)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
  return RunQtBenchmarks<QApplication>(argc, argv);
}
