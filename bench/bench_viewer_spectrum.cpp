// Cost of one paint of the spectrum view on a full-HD image: a 4096-bin hold
// set with 20 peaks, and one 4096-bin measurement with 20 peaks and found
// carriers, beside a bare antialiased drawPolyline of the same 3 × 4096
// points as the floor any QPainter drawing pays. Goal: 60 paints per second
// on one core (at most 16.7 ms per paint).

#include "BenchQtMain.h"
#include "BenchSpectra.h"
#include "OndavisDocData.h"
#include "QWidget/WidgetSpectrum.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPolygon>
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>

namespace
{
// Two benchmarks build a document and a view, load generated spectra and peaks before timing
// starts, then paint the unchanged scene into one image again and again. The third sends
// precomputed points straight to QPainter, with the same image size, white fill and antialiasing,
// so the gap to the first two is the view's own cost.
const QSize kImageSize(1920, 1080);
constexpr int kPeaks = 20;

struct StructBenchView
{
  // Members are destroyed in reverse order, so the view goes before the document whose raw pointer
  // it was given.
  std::unique_ptr<COndavisDoc> pDoc;
  std::unique_ptr<CWidgetSpectrum> pView;
  QImage clImage{kImageSize, QImage::Format_RGB32};

  StructBenchView()
  {
    pDoc = std::make_unique<COndavisDoc>();
    pDoc->Settings().stPowerJob[0] = {SETTINGS_NO_JOB, -130, -30};
    pDoc->Settings().fFontSize = 9.0f;
    pView = std::make_unique<CWidgetSpectrum>(Qt::WindowFlags(), pDoc.get());
  }
  void AddPeaks(quint64 ullStart, quint64 ullStop)
  {
    // Dividing by kPeaks + 1 keeps the peaks off both ends of the range: a span of 21 MHz gives a
    // step of 1 MHz and peaks at 1 to 20 MHz above the start.
    const quint64 ullStep = (ullStop - ullStart) / (kPeaks + 1);
    for (int i = 0; i < kPeaks; ++i)
      pDoc->Data()->clPeakList.append(
          {ullStart + ullStep * quint64(i + 1), -60.0f - float(i), 25000, -58.0f - float(i), quint8(i % 3)});
  }
  bool Paint()
  {
    // The painter is created per call, so its setup and teardown count in the measured time, as
    // they do in the bare polyline loop.
    QPainter clPainter(&clImage);
    clPainter.setRenderHint(QPainter::Antialiasing, true);
    clPainter.fillRect(clImage.rect(), Qt::white);
    return pView->Raw_Paint(&clPainter, clImage.rect(), true);
  }
};

void BM_SpectrumView_PaintHoldSet(benchmark::State &state)
{
  StructBenchView stBench;
  auto clSpectra = MakeBenchSpectra(3, 0);
  StructMonitorFileFormat &stMin = *clSpectra[0];
  StructMonitorFileFormat &stMax = *clSpectra[1];
  // The bound comes from stMin alone, so both spectra must hold the same number of values. The
  // shifts move the two curves 20 apart from their generated levels.
  for (quint32 i = 0; i < stMin.stMeasurement.stSpectrum.ulValueCount; ++i)
  {
    stMin.stMeasurement.stSpectrum.afValues[i] -= 10.0f;
    stMax.stMeasurement.stSpectrum.afValues[i] += 10.0f;
  }
  stBench.pView->SetData_MinMaxHold(&stMin, &stMax, clSpectra[2].get(), nullptr);
  const StructMonitorMeasurement &stRecord = clSpectra[2]->stMeasurement;
  stBench.AddPeaks(stRecord.stSpectrum.ullSegmentStart, stRecord.stSpectrum.ullSegmentStop);
  for (auto _ : state)
    if (!stBench.Paint())
    {
      // SkipWithError does not leave the loop by itself, hence the return.
      state.SkipWithError("paint failed");
      return;
    }
  // One item is one paint, so the reported item rate reads directly as paints per second.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpectrumView_PaintHoldSet)->Unit(benchmark::kMillisecond);

void BM_SpectrumView_PaintCarriers(benchmark::State &state)
{
  StructBenchView stBench;
  auto clSpectra = MakeBenchSpectra(1, 0);
  StructMonitorMeasurement &stRecord = clSpectra[0]->stMeasurement;
  stRecord.ucSubKind = MeasurementSubKind_SpectrumFind;
  StructMeasurementSpectrum &stPart = stRecord.stSpectrum;
  const quint64 ullSpan = stPart.ullSegmentStop - stPart.ullSegmentStart;
  stPart.ulCarrierCount = MEASUREMENT_CARRIERS;
  for (quint32 i = 0; i < stPart.ulCarrierCount; ++i)
  {
    StructMeasureCarrier &stCarrier = stPart.aCarriers[i];
    // Clearing comes first, so bytes not set below are zero.
    std::memset(&stCarrier, 0, sizeof(stCarrier));
    stCarrier.ucKind = quint8(MeasurementSubKind_Carrier + i % 3);
    // The division comes before the multiplication and drops the remainder, so even the last
    // carrier stays below the segment's stop.
    stCarrier.ullFrequency = stPart.ullSegmentStart + ullSpan / (MEASUREMENT_CARRIERS + 1) * (i + 1);
    const quint64 ullBandwidth = 150000;
    // The bandwidth occupies bytes 16 to 23 of a raw byte array; memcpy writes it without
    // alignment or aliasing trouble.
    std::memcpy(stCarrier.aucData1 + 16, &ullBandwidth, sizeof(ullBandwidth));
  }
  stBench.pView->SetData_Measurement(clSpectra[0].get(), nullptr);
  stBench.AddPeaks(stPart.ullSegmentStart, stPart.ullSegmentStop);
  for (auto _ : state)
    if (!stBench.Paint())
    {
      state.SkipWithError("paint failed");
      return;
    }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpectrumView_PaintCarriers)->Unit(benchmark::kMillisecond);

// The floor: the three curves of a hold set as bare antialiased polylines.
void BM_SpectrumView_BarePolylines(benchmark::State &state)
{
  auto clSpectra = MakeBenchSpectra(3, 0);
  QPolygon aclCurve[3];
  for (int c = 0; c < 3; ++c)
  {
    const StructMeasurementSpectrum &stPart = clSpectra[size_t(c)]->stMeasurement.stSpectrum;
    aclCurve[c].resize(int(stPart.ulValueCount));
    // Levels from -30 to -130 span the image height: -80 lands at 50 * 1080 / 100 = 540. With 4096
    // values, index 2048 lands at x = 960, and about two points share a column.
    for (int i = 0; i < int(stPart.ulValueCount); ++i)
      aclCurve[c][i] = QPoint(i * kImageSize.width() / int(stPart.ulValueCount),
                              int((-30.0f - stPart.afValues[i]) * float(kImageSize.height()) / 100.0f));
  }
  QImage clImage(kImageSize, QImage::Format_RGB32);
  for (auto _ : state)
  {
    QPainter clPainter(&clImage);
    clPainter.setRenderHint(QPainter::Antialiasing, true);
    clPainter.fillRect(clImage.rect(), Qt::white);
    for (const QPolygon &clCurve : aclCurve)
      clPainter.drawPolyline(clCurve);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SpectrumView_BarePolylines)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char **argv)
{
  return RunQtBenchmarks<QApplication>(argc, argv);
}
