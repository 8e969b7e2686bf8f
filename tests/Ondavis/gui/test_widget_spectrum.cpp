// The spectrum view without a screen: data calls, conversions, carriers,
// texts, signals and the event overlay as tables, and paint passes onto
// QImages.
#include "../SpectrumViewTestSupport.h"
#include "DrawXyTestSupport.h"

#include <QSignalSpy>
#include <cfloat>

// This file's own names: test programs compile several test files as one unit.
namespace test_widget_spectrum_cpp
{

using namespace SpectrumTest;

namespace
{
// Feeds measurement records, hold sets and triggered events to a spectrum view and checks what it
// stores, says and paints, with no window shown. SetUp gives a test its own document and view. The
// data calls fill point slots, carriers and event bars at once, while areas, peak bars, curve
// names and the pixel layout are read after Render. So a test sets its data first, then renders,
// then looks at settings or pixels. Px, Py and Count read the layout of the last paint and belong
// after a Render.
class WidgetSpectrum : public ::testing::Test
{
protected:
  void SetUp() override
  {
    // The document comes first because the view is given a raw pointer to it.
    pDoc = Doc();
    pView = std::make_unique<CProbe>(pDoc.get());
  }
  void TearDown() override
  {
    // The view goes before the document it points to; the other order would leave it with a
    // dangling pointer during its own destruction.
    pView.reset();
    pDoc.reset();
  }
  // Returns the document's live data, not a copy. Peaks or the search flag changed here after a
  // data call are picked up by the next Render.
  StructDocData &Data() { return *pDoc->Data(); }
  int Px(qint32 iBin) const { return CDrawXyAxsis::MapToPixel(pView->pLayout->stMapX, iBin); }
  // Levels are hundredths of a dB throughout, so Py(-9000) is the pixel row of -90 dB.
  int Py(qint32 iLevel) const { return CDrawXyAxsis::MapToPixel(pView->pLayout->stMapY, iLevel); }
  // Pixels of a colour inside the plot.
  int Count(const QImage &clImage, QRgb ulRgb) const
  {
    // Counting stops at the plot's edge, so axis strips and labels outside it cannot add pixels of
    // the same colour.
    return DrawXyTest_Count(clImage, pView->pLayout->rectPlot, ulRgb);
  }

  // Declared before the view, so that even without TearDown the reverse order of member
  // destruction would remove the view first.
  std::unique_ptr<COndavisDoc> pDoc;
  std::unique_ptr<CProbe> pView;
};

constexpr quint64 MHZ = 1000000;
} // namespace

// Checks both conversions on one record per row. The two directions are independent: lBin gives
// ullBinFrequency, and ullFrequency gives lFrequencyBin.
TEST_F(WidgetSpectrum, BinsAndFrequencies)
{
  struct Case
  {
    quint64 ullStart;
    quint64 ullStop;
    size_t ulBins; // 0: no data
    qint32 lBin;
    quint64 ullBinFrequency;
    quint64 ullFrequency;
    qint32 lFrequencyBin;
  };
  // The span is divided by the number of bins, not by one less, and results are rounded to the
  // nearest. Row one: 500 * 10 MHz / 1001 = 4995004.995, so bin 500 is 394995005; 2345000 Hz is
  // 234.7 bins, so bin 235. In the 4096-bin row the stop frequency gives 4096, one past the last
  // bin, so a caller that indexes with the result must check it. A zero span must not be divided
  // by and gives bin 0.
  const Case aCases[] = {
      {390 * MHZ, 400 * MHZ, 1001, 500, 394995005, 392345000, 235},
      {390 * MHZ, 400 * MHZ, 1001, 0, 390 * MHZ, 389 * MHZ, 0},                       // below the start: bin 0
      {390 * MHZ, 391 * MHZ, 4096, 4095, 390999756, 391 * MHZ, 4096},                 // no drift at the last bin
      {390 * MHZ, 390 * MHZ, 10, 7, 390 * MHZ, 395 * MHZ, 0},                         // zero span
      {390 * MHZ, 390 * MHZ + 100, 4096, 4000, 390 * MHZ + 98, 390 * MHZ + 50, 2048}, // narrower than a Hz per bin
  };
  for (const Case &c : aCases)
  {
    SCOPED_TRACE(testing::Message() << c.ullStart << ".." << c.ullStop << " bins " << c.ulBins);
    auto pRecord = Record(MeasurementSubKind_SpectrumAvg, c.ullStart, c.ullStop, Flat(c.ulBins, -90.0f));
    pView->SetData_Measurement(pRecord.get(), nullptr);
    EXPECT_EQ(pView->Raw_BinToFrequency(c.lBin), c.ullBinFrequency);
    EXPECT_EQ(pView->Raw_FrequencyToBin(c.ullFrequency), c.lFrequencyBin);
  }
  // Without bins every frequency is bin 0 and every bin the start.
  pView->SetData_Measurement(nullptr, nullptr);
  // 390.4 MHz lies inside the range an empty view falls back to, 390 to 390.5 MHz, so the 0 comes
  // from the missing bins and not from a frequency below the start.
  EXPECT_EQ(pView->Raw_FrequencyToBin(390400000), 0);
  EXPECT_EQ(pView->Raw_BinToFrequency(77), 390000000u);
}

TEST_F(WidgetSpectrum, FrequencyTexts)
{
  // Values from 1 GHz are written in GHz, from 1 MHz in MHz, and smaller ones in kHz with a sign,
  // zero included. MHz and kHz lose single trailing zeros, so 390012500 becomes 390.0125. GHz
  // loses whole groups of zeros, as in 2.412, but keeps the last zero of 1.234567890.
  const std::pair<qint64, const char *> aCases[] = {
      {389500000, "389.5 MHz"},
      {2412000000LL, "2.412 GHz"},
      {1234567890LL, "1.234567890 GHz"},
      {750000, "+750 kHz"},
      {390012500, "390.0125 MHz"},
      {2000000000LL, "2 GHz"},
      {394995005, "394.995005 MHz"},
      {12340, "+12.34 kHz"},
      {-750500, "-750.5 kHz"},
      {100000010, "100.00001 MHz"},
      {0, "+0 kHz"},
  };
  for (const auto &c : aCases)
    EXPECT_EQ(CWidgetSpectrum::Raw_FrequencyText(c.first), QString::fromLatin1(c.second)) << c.first;
}

TEST_F(WidgetSpectrum, SubKindsAndMissingLevels)
{
  struct Case
  {
    quint8 ucSubKind;
    quint32 ulBins; // loaded into slot 0
    // Compared with zero alone: the row says whether the carrier slot has points, not how many.
    quint32 ulCarrierSlotPoints;
  };
  // 6: one carrier over its band (slot 5); 7 and 8 are no spectra: cleared.
  const Case aCases[] = {{1, 200, 0}, {2, 200, 0}, {3, 200, 0}, {4, 200, 0},
                         {5, 200, 0}, {6, 200, 1}, {7, 0, 0},   {8, 0, 0}};
  for (const Case &c : aCases)
  {
    SCOPED_TRACE(int(c.ucSubKind));
    auto pRecord = Record(c.ucSubKind, 390 * MHZ, 390 * MHZ + 500000, Flat(200, -90.0f));
    // A record of this kind describes one carrier, and its band comes from this width. In a
    // carrier list, an entry of this kind with width 0 is skipped, so the record gets 100 kHz.
    if (c.ucSubKind == MeasurementSubKind_Carrier)
      pRecord->stMeasurement.stCarrier.ulBandwidth = 100000;
    pView->SetData_Measurement(pRecord.get(), nullptr);
    EXPECT_EQ(pView->aulLoaded[0], c.ulBins);
    EXPECT_EQ(pView->aulCount[SpectrumSlot_Carrier] > 0, c.ulCarrierSlotPoints > 0);
    // Mode 0 is the single-record display; SetData_MinMaxHold switches to 1 when it accepts its
    // three records.
    EXPECT_EQ(pView->ulMode, 0u);
  }

  // Missing markers and unshowable values are gaps, never spikes.
  std::vector<float> clLevels = {-90.0f, MONITOR_LEVEL_MISSING, FLT_MAX, -FLT_MAX, -91.5f};
  auto pRecord = Record(MeasurementSubKind_SpectrumAvg, 390 * MHZ, 391 * MHZ, clLevels, MONITOR_LEVEL_MISSING);
  pView->SetData_Measurement(pRecord.get(), nullptr);
  // Levels are stored as whole hundredths of a dB, so -91.5 becomes -9150. FLT_MAX times 100 does
  // not fit a float, let alone a qint32, and converting such a value is undefined in C++, so it
  // has to be caught before the conversion and becomes a gap.
  const qint32 alExpected[] = {-9000, DRAWXY_NONE, DRAWXY_NONE, DRAWXY_NONE, -9150};
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(pView->apPoints[0][i].iY, alExpected[i]) << i;
  // The noise level follows the same rule as the bins: the missing marker turns into DRAWXY_NONE
  // and is not scaled to a level.
  EXPECT_EQ(pView->lNoiseLevel, DRAWXY_NONE);

  // More than a slot holds is cut; no levels clear the view.
  auto pLong = Record(MeasurementSubKind_SpectrumAvg, 390 * MHZ, 391 * MHZ, Flat(4096, -90.0f));
  pView->SetData_Measurement(pLong.get(), nullptr);
  EXPECT_EQ(pView->aulLoaded[0], 4096u);
  auto pEmpty = Record(MeasurementSubKind_SpectrumAvg, 390 * MHZ, 391 * MHZ, {});
  pView->SetData_Measurement(pEmpty.get(), nullptr);
  EXPECT_EQ(pView->aulLoaded[0], 0u);
  // Without levels the record's own range is not taken over. The view falls back to 390 to 390.5
  // MHz although the record says 391 MHz as its stop.
  EXPECT_EQ(pView->ullStartFrequency, 390000000u);
  EXPECT_EQ(pView->ullStopFrequency, 390500000u);
}

TEST_F(WidgetSpectrum, CarriersAndMarkerTexts)
{
  // 200 bins of 2.5 kHz from 390 MHz.
  std::vector<float> clLevels = Flat(200, -100.0f);
  // 390.25 MHz is 250 kHz above the start, which at 2.5 kHz per bin is bin 100, the centre of the
  // first narrow carrier below.
  clLevels[100] = -60.0f; // the strongest bin under a narrow carrier
  clLevels[0] = -70.0f;   // the strongest bin at the edge
  auto pRecord = Record(MeasurementSubKind_SpectrumFind, 390 * MHZ, 390500000, clLevels);
  // The width passed is 0, yet the carrier is kept: a TETRA carrier gets its 25 kHz channel from
  // its kind. A plain carrier with width 0 has no band to draw and is left out.
  AddCarrier(*pRecord, MeasurementSubKind_Tetra, 390012500, 0, 262, 1, 4711);
  AddCarrier(*pRecord, MeasurementSubKind_Carrier, 390250000, 1000); // narrower than two bins
  AddCarrier(*pRecord, MeasurementSubKind_Carrier, 390000500, 1000); // narrow, at the edge
  AddCarrier(*pRecord, MeasurementSubKind_Carrier, 390300000, 0);    // no bandwidth: skipped
  AddCarrier(*pRecord, 9, 390300000, 1000);                          // unknown kind: skipped
  AddCarrier(*pRecord, MeasurementSubKind_Dmr, 390400000);
  AddCarrier(*pRecord, MeasurementSubKind_Dmr, 390450000);
  pView->SetData_Measurement(pRecord.get(), nullptr);
  // Seven carriers were added and two are skipped. The check must stop the test here, because the
  // lines below index the carrier array.
  ASSERT_EQ(pView->ulCarrierCount, 5u);

  const StructSpectrumCarrier &stTetra = pView->stCarrier[0];
  // Half of 25 kHz on either side of 390.0125 MHz gives 390.000 and 390.025 MHz.
  EXPECT_EQ(stTetra.ullStart, 390000000u);
  EXPECT_EQ(stTetra.ullStop, 390025000u);
  EXPECT_EQ(stTetra.ucSlot, SpectrumSlot_Mcch);
  EXPECT_EQ(DrawXy_Text(stTetra.wszText), QStringLiteral("TETRA: MCC:262,MNC:1,LA:4711"));

  // The TETRA carrier's marker text names its channel.
  QString clstrText;
  QColor clBackground;
  // Bin 5 is 12.5 kHz above the start, the centre of the TETRA carrier. Text and background come
  // back through the two reference arguments.
  pView->Raw_Update_MarkerText(5, clstrText, clBackground);
  EXPECT_EQ(clstrText, QStringLiteral("390.0125 MHz\nTETRA (MCCH) 3600\nTETRA: MCC:262,MNC:1,LA:4711"));
  // QColor::rgb() carries an opaque alpha byte, which the mask removes before the comparison with
  // a plain RGB value.
  EXPECT_EQ(clBackground.rgb() & 0xFFFFFF, pView->Colour(10));
  // A plain carrier.
  pView->Raw_Update_MarkerText(100, clstrText, clBackground);
  EXPECT_EQ(clstrText, QStringLiteral("Carrier found\n390.25 MHz\nCarrier"));
  EXPECT_EQ(clBackground.rgb() & 0xFFFFFF, pView->Colour(18));

  // The narrow carrier stands on three bins around bin 100, the one at the
  // edge on two; both in slot 5, parted by a gap point.
  const StructDrawXyPoint *pCarrier = pView->apPoints[SpectrumSlot_Carrier];
  // An outline starts and ends at the bottom level, so that the filled area under a carrier closes
  // straight down at both sides.
  const qint32 lBottom = pView->lLevelBottom;
  // A carrier narrower than its neighbouring bins would have no width on screen, so it is widened
  // by one bin to each side. Bin 100 gives 99 to 101. The carrier at 390.0005 MHz falls on bin 0,
  // has no left neighbour and keeps bins 0 and 1. The levels are those of the spectrum itself:
  // -6000 at bin 100 and -7000 at bin 0.
  const std::vector<std::pair<qint32, qint32>> clExpected = {
      {99, lBottom},      {99, -10000}, {100, -6000}, {101, -10000}, {101, lBottom}, // first carrier
      {101, DRAWXY_NONE},                                                            // gap
      {0, lBottom},       {0, -7000},   {1, -10000},  {1, lBottom}};
  // Five points, one gap and four points make ten. A different count ends the test before the loop
  // compares points that were not written.
  ASSERT_EQ(pView->aulCount[SpectrumSlot_Carrier], clExpected.size());
  for (size_t i = 0; i < clExpected.size(); ++i)
  {
    EXPECT_EQ(pCarrier[i].iX, clExpected[i].first) << i;
    EXPECT_EQ(pCarrier[i].iY, clExpected[i].second) << i;
  }
  // Two DMR carriers in slot 4 are parted by a gap point too.
  const StructDrawXyPoint *pDmr = pView->apPoints[SpectrumSlot_Dmr];
  int iGaps = 0;
  // One gap for two carriers also shows that none is put before the first or after the last.
  for (quint32 i = 0; i < pView->aulCount[SpectrumSlot_Dmr]; ++i)
    iGaps += pDmr[i].iY == DRAWXY_NONE;
  EXPECT_EQ(iGaps, 1);

  // Outside every carrier: the frequency and each curve's value (after a
  // paint, which names the curves).
  pView->Render(true);
  // Bin 150 is 390.375 MHz, below the first DMR carrier at 390.4 MHz. With no carrier there, the
  // text falls back to the curve's name and value.
  pView->Raw_Update_MarkerText(150, clstrText, clBackground);
  EXPECT_EQ(clstrText, QStringLiteral("390.375 MHz\nLevel: -100.00 [dB]"));
  EXPECT_EQ(clBackground.rgb() & 0xFFFFFF, 0xBBDDFFu);
}

// Follows a selected range through data calls: kept while the frequencies stay, dropped with one
// signal when they change, and brought back from the cache.
TEST_F(WidgetSpectrum, RangeChangeAndSelectionCache)
{
  QSignalSpy clRange(pView.get(), &CWidgetSpectrum::Signal_SelectRangeNew);
  QSignalSpy clList(pView.get(), &CWidgetSpectrum::List_Event_ClearSelection);
  auto pFirst = Record(MeasurementSubKind_SpectrumAvg, 390 * MHZ, 391 * MHZ, Flat(100, -90.0f));
  pView->SetData_Measurement(pFirst.get(), nullptr);
  // The key holds the job in the upper 32 bits and the kind of measurement in the lower ones, so
  // selections of different jobs or kinds do not overwrite one another.
  const quint64 ullKey = (quint64(JOB) << 32) | MeasurementSubKind_SpectrumAvg;
  EXPECT_EQ(pView->ullSelectionKey, ullKey);
  // The first record changes the view's range too, but nothing was selected, so there is nothing
  // to announce.
  EXPECT_EQ(clRange.count(), 0);

  // A selected range and its cache entry.
  pView->pDraw->iSelBinStart = 20;
  // The drawer's bins and the cache entry are set by hand to the same pair, the state that a drag
  // with the mouse leaves behind.
  pView->pDraw->iSelBinEnd = 40;
  pView->pSelectionCache->insert(ullKey, new StructSpectrumSelection{20, 40});
  // The same range again: the selection stays, nothing is said.
  pView->SetData_Measurement(pFirst.get(), nullptr);
  EXPECT_EQ(pView->pDraw->iSelBinStart, 20);
  // 100 bins over 1 MHz are 10 kHz each. Bins 20 to 40 are therefore 200 kHz wide, centred on bin
  // 30 at 390.3 MHz. The view works these out again from the bins during the data call.
  EXPECT_EQ(pView->pDraw->ullSelBandwidth, 200000u);
  EXPECT_EQ(pView->pDraw->ullSelCenter, 390300000u);
  EXPECT_EQ(clRange.count(), 0);

  // A new frequency range forgets the selection and says so once.
  auto pSecond = Record(MeasurementSubKind_SpectrumAvg, 392 * MHZ, 393 * MHZ, Flat(100, -90.0f));
  pView->SetData_Measurement(pSecond.get(), nullptr);
  ASSERT_EQ(clRange.count(), 1);
  // Centre 0 together with bandwidth 0 is how the signal says that no range is selected.
  EXPECT_EQ(clRange.at(0).at(0).toULongLong(), 0u);
  EXPECT_EQ(clRange.at(0).at(1).toULongLong(), 0u);
  EXPECT_EQ(clList.count(), 1);
  EXPECT_EQ(pView->pDraw->iSelBinStart, DRAWXY_NONE);
  // Going back to the first range is a change as well, but the selection is already gone, so no
  // second signal may follow.
  pView->SetData_Measurement(pFirst.get(), nullptr);
  EXPECT_EQ(clRange.count(), 1);

  // Another key with a cached range restores it without a signal.
  pView->pSelectionCache->insert(ullKey, new StructSpectrumSelection{10, 30});
  // The data call looks into the cache, so an entry added since the last call takes effect here
  // and fills the empty selection.
  pView->SetData_Measurement(pFirst.get(), nullptr);
  EXPECT_EQ(pView->pDraw->iSelBinStart, 10);
  EXPECT_EQ(pView->pDraw->iSelBinEnd, 30);
  EXPECT_EQ(clRange.count(), 1);
}

TEST_F(WidgetSpectrum, HoldSets)
{
  StructHoldSet stHold = HoldSet();
  // The order of the arguments is minimum, maximum, current. The maximum lands in slot 0 and the
  // minimum in slot 2, as the next checks show.
  pView->SetData_MinMaxHold(stHold.pMin.get(), stHold.pMax.get(), stHold.pCurrent.get(), nullptr);
  EXPECT_EQ(pView->ulMode, 1u);
  EXPECT_EQ(pView->aulLoaded[0], 4096u);
  // The cast cuts towards zero and does not round: a level of -87.659 would be stored as -8765.
  EXPECT_EQ(pView->apPoints[0][7].iY, qint32(100 * stHold.pMax->stMeasurement.stSpectrum.afValues[7]));
  EXPECT_EQ(pView->apPoints[2][7].iY, qint32(100 * stHold.pMin->stMeasurement.stSpectrum.afValues[7]));
  // The top bit of the lower half sets the hold display apart from single records of the same job,
  // so each has its own remembered selection.
  EXPECT_EQ(pView->ullSelectionKey, (quint64(JOB) << 32) | 0x80000000u);
  // The noise level is the current record's, in whole dB.
  const float fNoise = stHold.pCurrent->stMeasurement.stSpectrum.fNoiseLevel;
  // The marker for a missing noise level is no level and would not match the scaled value below. A
  // real one is cut to whole dB first: -103.7 gives -10300.
  if (fNoise != MONITOR_LEVEL_MISSING)
  {
    EXPECT_EQ(pView->lNoiseLevel, 100 * qint32(fNoise));
  }

  // A shorter minimum: the band uses the smaller count.
  stHold.pMin->stMeasurement.stSpectrum.ulValueCount = 1000;
  pView->SetData_MinMaxHold(stHold.pMin.get(), stHold.pMax.get(), stHold.pCurrent.get(), nullptr);
  pView->Render(true);
  // The smaller of 4096 and 1000. A larger count would let the band pair maximum points with
  // minimum points that the record does not have.
  EXPECT_EQ(pView->pSettings->stArea[0].ulCount, 1000u);
  EXPECT_EQ(pView->pSettings->stArea[0].ulFlags, 0x61u);

  // Any null record, or a record that is no spectrum, clears the view.
  for (int iNull = 0; iNull < 4; ++iNull)
  {
    // A new set for each pass, because the last pass changes the kind of its current record.
    StructHoldSet st = HoldSet();
    if (iNull == 3)
      st.pCurrent->stMeasurement.ucSubKind = 7;
    pView->SetData_MinMaxHold(iNull == 0 ? nullptr : st.pMin.get(), iNull == 1 ? nullptr : st.pMax.get(),
                              iNull == 2 ? nullptr : st.pCurrent.get(), nullptr);
    // One bad record of the three is enough to empty the slots and return to mode 0; the two good
    // ones are not shown on their own.
    EXPECT_EQ(pView->aulLoaded[0], 0u) << iNull;
    EXPECT_EQ(pView->aulLoaded[1], 0u) << iNull;
    EXPECT_EQ(pView->ulMode, 0u) << iNull;
  }
}

// ---- paint passes ------------------------------------------------------------

TEST_F(WidgetSpectrum, EmptyViewShowsAxes)
{
  const QImage clImage = pView->Render(true);
  DrawXyTest_Keep(clImage, QStringLiteral("spectrum_empty"));
  ASSERT_TRUE(pView->bPaintResult);
  const StructDrawXySettings &st = *pView->pSettings;
  EXPECT_EQ(st.stAxisX.iMin, 0);
  EXPECT_EQ(st.stAxisX.iMax, 127);
  EXPECT_EQ(st.stAxisX.aiStep[0], 12);
  EXPECT_EQ(st.stAxisX.aiMajor[0], 25);
  // With no data the drawer still needs a range with a width to label its axis, and it gets 500
  // kHz.
  EXPECT_EQ(pView->pDraw->ullStartFrequency, 389500000u);
  EXPECT_EQ(pView->pDraw->ullStopFrequency, 390000000u);
  EXPECT_EQ(DrawXy_Text(st.stAxisY.wszTitle), QStringLiteral("[dB]"));
  // The axis spans -130 to -50 dB, the level range of a job that has not been changed.
  EXPECT_EQ(st.stAxisY.iMin, -13000);
  EXPECT_EQ(st.stAxisY.iMax, -5000);
  EXPECT_EQ(st.ucAreaCount, 0);
  // Level labels on whole steps of the candidate list; no major ticks.
  const StructDrawXyAxisMap &stMapY = pView->pLayout->stMapY;
  // Which step is taken depends on the space for labels, so any member of the list passes.
  EXPECT_TRUE(stMapY.iStep == 100 || stMapY.iStep == 200 || stMapY.iStep == 500 || stMapY.iStep == 1000 ||
              stMapY.iStep == 2000)
      << stMapY.iStep;
  // The axis strips are drawn in colour 0, the grid in colour 5.
  EXPECT_GT(DrawXyTest_Count(clImage, clImage.rect(), pView->Colour(5)), 100);
  // On an image the plot keeps the image's own background.
  const QRect rectPlot = pView->pLayout->rectPlot;
  // White is the image's own fill. Asking for more than half of the plot leaves room for grid
  // lines and labels.
  EXPECT_GT(Count(clImage, 0xFFFFFF), rectPlot.width() * rectPlot.height() / 2);
}

TEST_F(WidgetSpectrum, FilledAndLineStyles)
{
  auto pRecord = Record(MeasurementSubKind_SpectrumAvg, 390 * MHZ, 391 * MHZ, Flat(400, -90.0f));
  pView->SetData_Measurement(pRecord.get(), nullptr);

  // The argument of Render chooses the style: true fills the area under the curve, false draws a
  // line.
  const QImage clFilled = pView->Render(true);
  DrawXyTest_Keep(clFilled, QStringLiteral("spectrum_filled"));
  const int x = Px(213);                                           // off the grid lines
  // The sampled levels end in 50 hundredths to keep clear of grid lines, which stand on whole dB
  // steps.
  EXPECT_EQ(DrawXyTest_Pixel(clFilled, x, Py(-11050)), 0x9F9F9Fu); // below the curve
  EXPECT_EQ(DrawXyTest_Pixel(clFilled, x, Py(-7050)), 0xFFFFFFu);  // above it
  EXPECT_EQ(Count(clFilled, 0x50B4DE), 0);

  const QImage clLine = pView->Render(false);
  DrawXyTest_Keep(clLine, QStringLiteral("spectrum_line"));
  EXPECT_GT(Count(clLine, 0x50B4DE), 300);
  EXPECT_EQ(Count(clLine, 0x9F9F9F), 0);
  // A box of 3 by 5 pixels around the row of -90 dB allows for rounding in the map and for the
  // placing of the pen.
  EXPECT_GT(DrawXyTest_Count(clLine, QRect(x - 1, Py(-9000) - 2, 3, 5), 0x50B4DE), 0);
}

TEST_F(WidgetSpectrum, HoldBandBetweenMaximumAndMinimum)
{
  auto pMin = Record(MeasurementSubKind_SpectrumAvg, 390 * MHZ, 391 * MHZ, Flat(400, -110.0f));
  auto pMax = Record(MeasurementSubKind_SpectrumAvg, 390 * MHZ, 391 * MHZ, Flat(400, -70.0f));
  auto pCurrent = Record(MeasurementSubKind_SpectrumAvg, 390 * MHZ, 391 * MHZ, Flat(400, -90.0f));
  pView->SetData_MinMaxHold(pMin.get(), pMax.get(), pCurrent.get(), nullptr);
  const QImage clImage = pView->Render(false);
  DrawXyTest_Keep(clImage, QStringLiteral("spectrum_hold_line"));
  const int x = Px(113); // off the grid lines
  // Samples at -80.5 and -100.5 dB lie inside the band from -70 to -110 dB, one above and one
  // below the current curve at -90. Those at -60.5 and -120.5 dB lie outside and must show the
  // background.
  EXPECT_EQ(DrawXyTest_Pixel(clImage, x, Py(-8050)), 0xFF7755u);
  EXPECT_EQ(DrawXyTest_Pixel(clImage, x, Py(-10050)), 0xFF7755u);
  EXPECT_EQ(DrawXyTest_Pixel(clImage, x, Py(-6050)), 0xFFFFFFu);
  EXPECT_EQ(DrawXyTest_Pixel(clImage, x, Py(-12050)), 0xFFFFFFu);
  // The current spectrum over the band.
  EXPECT_GT(DrawXyTest_Count(clImage, QRect(x - 1, Py(-9000) - 2, 3, 5), 0x50B4DE), 0);
  // Line style: the "Min" entry is named but has no points.
  EXPECT_EQ(pView->AreaName(2), QStringLiteral("Min"));
  EXPECT_EQ(pView->pSettings->stArea[2].ulCount, 0u);
  EXPECT_EQ(pView->pSettings->ucAreaCount, 2);
}

TEST_F(WidgetSpectrum, PeaksGetBarsAndLabels)
{
  auto pRecord = Record(MeasurementSubKind_SpectrumAvg, 390 * MHZ, 391 * MHZ, Flat(400, -100.0f));
  pView->SetData_Measurement(pRecord.get(), nullptr);
  // An entry holds centre, peak level, bandwidth, power and type. The list is read while painting,
  // so it can be filled after the data call.
  Data().clPeakList = {{390500000, -60.4f, 50000, -55.5f, SpectrumPeak_Auto},
                       {390200000, MONITOR_LEVEL_MISSING, 20000, 0.0f, SpectrumPeak_NotFound}};
  const QImage clImage = pView->Render(true);
  DrawXyTest_Keep(clImage, QStringLiteral("spectrum_peaks"));
  const CDrawSpectrumXy &clDraw = *pView->pDraw;
  ASSERT_EQ(clDraw.ucCarrierCount, 2);
  // 500 kHz above the start at 2.5 kHz per bin is bin 200. The short peak value -60.4 rounds to
  // -60, while the label keeps two decimals.
  EXPECT_EQ(clDraw.stCarrier[0].iBin, 200);
  EXPECT_EQ(clDraw.stCarrier[0].iPeak, -60);
  EXPECT_EQ(clDraw.stCarrier[0].iPower, -56); // halves away from zero
  EXPECT_EQ(clDraw.stCarrier[0].clstrText, QStringLiteral("390.5 MHz\n+50 kHz\nPwr -55.50dB\nPk -60.40dB"));
  // A missing level gives 0 here, and the label is cut down to the frequency, so the marker value
  // does not appear as text.
  EXPECT_EQ(clDraw.stCarrier[1].iPeak, 0);
  EXPECT_EQ(clDraw.stCarrier[1].clstrText, QStringLiteral("390.2 MHz"));
  const StructDrawXySettings &st = *pView->pSettings;
  ASSERT_EQ(st.ulBarCount, 2u);
  // 50 kHz is 20 bins, ten on either side of bin 200.
  EXPECT_EQ(st.pBars[0].iX0, 190);
  EXPECT_EQ(st.pBars[0].iX1, 210);
  // Two bars but three traces: a bar picks its trace by the type of the peak, not by its place in
  // the list.
  EXPECT_EQ(st.ucTraceCount, 3);
  EXPECT_EQ(st.pBars[1].ucTrace, 2); // requested and not found
  // The automatic peak's bar in its colour.
  EXPECT_GT(Count(clImage, pView->Colour(44)), 50);
}

TEST_F(WidgetSpectrum, ToleranceLinesOnlyInSearchMode)
{
  StructSearchSettingsData &stCriteria = pDoc->Settings().stSearch.stSettings;
  stCriteria.UpperLine_Active = 1;
  // The count says how many entries of the bin and level arrays belong to the line, so it has to
  // match what the loop fills.
  stCriteria.usUpperCount = 3;
  const qint16 asBin[3] = {10, 200, 390};
  for (int i = 0; i < 3; ++i)
  {
    stCriteria.asUpperBin[i] = asBin[i];
    stCriteria.afUpperLevel[i] = -70.0f;
  }
  // Set before the data call, which loads the tolerance lines while a search is active. Painting
  // looks at the flag again, so switching it off later needs no new record.
  Data().bSearchActive = true;
  auto pRecord = Record(MeasurementSubKind_SpectrumAvg, 390 * MHZ, 391 * MHZ, Flat(400, -100.0f));
  pView->SetData_Measurement(pRecord.get(), nullptr);
  EXPECT_TRUE(pView->bSearchValid);
  QImage clImage = pView->Render(true);
  DrawXyTest_Keep(clImage, QStringLiteral("spectrum_tolerance"));
  EXPECT_EQ(pView->AreaName(6), QStringLiteral("Upper search tolreance"));
  EXPECT_EQ(pView->pSettings->stArea[6].ulCount, 3u);
  // The count reaches the highest area in use plus one. Area 6 makes it 7, even if areas before it
  // are empty.
  EXPECT_EQ(pView->pSettings->ucAreaCount, 7);
  EXPECT_GT(Count(clImage, pView->Colour(55)), 20);

  // Search mode off: the loaded lines are dropped, nothing is drawn.
  Data().bSearchActive = false;
  clImage = pView->Render(true);
  EXPECT_EQ(pView->aulCount[SpectrumSlot_Upper], 0u);
  EXPECT_EQ(pView->pSettings->ucAreaCount, 1);
  EXPECT_EQ(Count(clImage, pView->Colour(55)), 0);
  EXPECT_EQ(pView->pDraw->pShading, nullptr);
}

TEST_F(WidgetSpectrum, BarListsStayWithinTheirCapacity)
{
  auto pRecord = Record(MeasurementSubKind_SpectrumAvg, 390 * MHZ, 391 * MHZ, Flat(400, -100.0f));
  pView->SetData_Measurement(pRecord.get(), nullptr);
  // The peaks run from 390.01 MHz in steps of 16 kHz to 390.954 MHz, so all 60 lie inside the
  // record's range, and none is left out for its position.
  for (int i = 0; i < 60; ++i)
    Data().clPeakList.append({quint64(390 * MHZ + 10000 + 16000 * i), -80.0f, 5000, -82.0f, quint8(i % 3)});
  // Type '0' without frequencies covers the whole spectrum and takes up one bar.
  StructEventTriggeredData stEvent;
  stEvent.stEventCfg.EventCfgType = '0';
  std::strcpy(stEvent.stEventCfg.szName, "Band");
  stEvent.stEventCfg.stLevel.lLowerLimit = -90;
  stEvent.stEventCfg.stLevel.lUpperLimit = -80;
  pView->SetData_SetEvent(stEvent);
  pView->pDraw->iSelBinStart = 10;
  pView->pDraw->iSelBinEnd = 20;
  pView->Render(true);
  const StructDrawXySettings &st = *pView->pSettings;
  // One event bar, one selection bar and 48 peaks fill the 50 places; the remaining twelve peaks
  // are dropped and nothing is written past the end.
  EXPECT_EQ(st.ulBarCount, 50u);
  EXPECT_LE(st.ucTraceCount, 10);
  EXPECT_EQ(st.pBars[0].ucTrace, 0); // the event bar first
  EXPECT_EQ(DrawXy_Text(st.stTrace[0].wszName), QStringLiteral("Band"));
  EXPECT_EQ(st.pBars[1].iX0, 10);              // then the selection
  EXPECT_EQ(pView->pDraw->ucCarrierCount, 48); // and as many peaks as fit
  // The painter uses ucTrace as an index into the trace table, so a bar must not name a trace
  // beyond the count.
  for (quint32 i = 0; i < st.ulBarCount; ++i)
    EXPECT_LT(st.pBars[i].ucTrace, st.ucTraceCount) << i;
}

// ---- event overlay -------------------------------------------------------------

TEST_F(WidgetSpectrum, EventOverlay)
{
  // 1000 bins of 1 kHz from 390 MHz, noise -100 dB.
  auto pRecord = Record(MeasurementSubKind_SpectrumAvg, 390 * MHZ, 391 * MHZ, Flat(1000, -95.0f), -100.0f);
  pView->SetData_Measurement(pRecord.get(), nullptr);
  // The noise level in hundredths of a dB. Masks and thresholds are set relative to it, so their
  // expected edges are written as N plus an offset.
  const qint32 N = -10000;

  struct Bar
  {
    qint32 iX0, iX1, iY0, iY1;
    quint8 ucTrace;
  };
  struct Case
  {
    const char *pszCase;
    char cType;
    qint32 lFlags;
    qint32 lCode;
    // In the mask rows a set bit means that part is in range. 0x7 puts all three bars on the "In
    // range" trace; 0x6 clears the lowest bit and moves the two outer bars to trace 0.
    quint8 ucViolation;
    // Two measured results of a threshold event, each with centre, bandwidth and level. All zero
    // means there are none, and the event is drawn over the whole width.
    quint64 aullCentre[2];
    qint32 alBandwidth[2];
    qint16 asLevel[2];
    std::vector<Bar> clBars;
    std::vector<QString> clNames;
    std::vector<int> clBarColours; // colour entry of each trace's pclBar
  };
  const QString N0 = QStringLiteral("Ev");
  // Mask rows: 390.1 and 390.9 MHz are bins 100 and 900, and the 100 kHz channel at 390.5 MHz is
  // bins 450 to 550. The channel runs from N + 300 to N + 2000; the outer bars end 5 and 7 dB
  // below its lower edge. Threshold rows start 12 dB above the noise and end at the top of the
  // axis, whatever the measured level. A single frequency still gets one bin of width, and two
  // equal results become one bar.
  const std::vector<Case> clCases = {
      {"level, whole spectrum", '0', 0, '0', 0, {}, {}, {}, {{0, 1000, -9000, -8000, 0}}, {N0}, {26}},
      {"level, within", '0', 1, '0', 0, {}, {}, {}, {{0, 1000, -9000, -8000, 0}}, {N0}, {30}},
      {"one frequency", '1', 0, '1', 0, {}, {}, {}, {{500, 501, -9000, -8000, 0}}, {N0}, {26}},
      {"mask, within",
       '2',
       1,
       '2',
       0x7,
       {},
       {},
       {},
       {{100, 450, DRAWXY_NONE, N + 300 - 500, 1},
        {450, 550, N + 300, N + 2000, 1},
        {550, 900, DRAWXY_NONE, N + 300 - 700, 1}},
       {N0, QStringLiteral("In range")},
       {26, 30}},
      {"mask, below and above broken",
       '2',
       0,
       '2',
       0x6,
       {},
       {},
       {},
       {{100, 450, DRAWXY_NONE, N + 300 - 500, 0},
        {450, 550, N + 300, N + 2000, 1},
        {550, 900, DRAWXY_NONE, N + 300 - 700, 0}},
       {N0, QStringLiteral("In range")},
       {26, 30}},
      {"threshold, within", '3', 1, '3', 0, {}, {}, {}, {{0, 1000, N, N + 1200, 0}}, {N0}, {30}},
      {"threshold, two results",
       '3',
       0,
       '3',
       0,
       {390200000, 390600000},
       {20000, 100000},
       {-60, -70},
       {{190, 210, N + 1200, -5000, 0}, {550, 650, N + 1200, -5000, 1}},
       {QStringLiteral("Ev:Max RSSI peak"), QStringLiteral("Ev:Max bandwidth peak")},
       {26, 27}},
      {"threshold, one result twice",
       '3',
       0,
       '3',
       0,
       {390200000, 390200000},
       {20000, 20000},
       {-60, -60},
       {{190, 210, N + 1200, -5000, 0}},
       {N0},
       {26}},
  };
  // All rows share one view, so a row also shows that SetData_SetEvent replaces the previous
  // overlay entirely, with its bars and names.
  for (const Case &c : clCases)
  {
    SCOPED_TRACE(c.pszCase);
    StructEventTriggeredData stEvent;
    stEvent.lFlags = c.lFlags;
    stEvent.lEventCode = c.lCode;
    stEvent.ucViolation = c.ucViolation;
    for (int i = 0; i < 2; ++i)
    {
      stEvent.aullCentre[i] = c.aullCentre[i];
      stEvent.alBandwidth[i] = c.alBandwidth[i];
      stEvent.asLevel[i] = c.asLevel[i];
    }
    StructMonitorEventCfg &stCfg = stEvent.stEventCfg;
    std::strcpy(stCfg.szName, "Ev");
    stCfg.EventCfgType = quint8(c.cType);
    if (c.cType == '2')
    {
      stCfg.stSnr = {};
      stCfg.stSnr.ullOpen1 = 390100000;
      stCfg.stSnr.ullOpen2 = 390900000;
      stCfg.stSnr.ullChannelCentre = 390500000;
      stCfg.stSnr.lChannelBandwidth = 100000;
      stCfg.stSnr.lLowerLimit = 3;
      stCfg.stSnr.lUpperLimit = 20;
      stCfg.stSnr.lLeftDistance = 5;
      stCfg.stSnr.lRightDistance = 7;
    }
    else
    {
      stCfg.stLevel = {};
      // Equal start and stop mark a single frequency; 390.5002 MHz is 500.2 bins and lands on bin
      // 500. The other types leave both at 0.
      if (c.cType == '1')
        stCfg.stLevel.ullFreqStart = stCfg.stLevel.ullFreqStop = 390500200;
      // For a threshold the lower limit is a distance above the noise, 12 dB, while the other
      // types take it as a level.
      stCfg.stLevel.lLowerLimit = c.cType == '3' ? 12 : -90;
      stCfg.stLevel.lUpperLimit = -80;
    }
    pView->SetData_SetEvent(stEvent);
    // The counts are checked first because the loops below index the view's arrays by the expected
    // sizes.
    ASSERT_EQ(pView->ulEventBarCount, c.clBars.size());
    ASSERT_EQ(pView->ulEventTraceCount, c.clNames.size());
    for (size_t i = 0; i < c.clBars.size(); ++i)
    {
      const StructDrawXyBar &stBar = pView->EventBar(int(i));
      EXPECT_EQ(stBar.iX0, c.clBars[i].iX0) << i;
      EXPECT_EQ(stBar.iX1, c.clBars[i].iX1) << i;
      EXPECT_EQ(stBar.iY0, c.clBars[i].iY0) << i;
      EXPECT_EQ(stBar.iY1, c.clBars[i].iY1) << i;
      EXPECT_EQ(stBar.ucTrace, c.clBars[i].ucTrace) << i;
    }
    for (size_t i = 0; i < c.clNames.size(); ++i)
    {
      EXPECT_EQ(pView->EventName(int(i)), c.clNames[i]);
      // Compares addresses: a trace points into the view's colour table, so the table has to live
      // as long as the overlay.
      EXPECT_EQ(pView->EventTrace(int(i)).pclBar, &pView->aclColour[c.clBarColours[i]]) << i;
    }
  }

  // A threshold event names itself in the marker-text colour; another
  // character removes the overlay, and cleaning an empty overlay is harmless.
  EXPECT_EQ(pView->EventTrace(0).pclName, &pView->aclColour[41]);
  // '9' is none of the four types drawn above.
  StructEventTriggeredData stOther;
  stOther.stEventCfg.EventCfgType = '9';
  pView->SetData_SetEvent(stOther);
  EXPECT_EQ(pView->ulEventBarCount, 0u);
  EXPECT_EQ(pView->ulEventTraceCount, 0u);
  pView->SetData_CleanEvent();
  EXPECT_EQ(pView->ulEventBarCount, 0u);
}
} // namespace test_widget_spectrum_cpp
