// Spectrum view tests: measurement records of every sub-kind, a hold triple
// of receiver-like spectra, the real document with a known level axis, and a
// probe that opens the view's internals. Needs a QApplication.
#pragma once

#include "../../bench/BenchSpectra.h"
#include "DocTestSupport.h"
#include "OndavisDocData.h"
#include "QWidget/WidgetSpectrum.h"

#include <QImage>
#include <QPainter>
#include <cstring>
#include <memory>

namespace SpectrumTest
{
// Builds the input of a spectrum view test and the view itself. Record makes a single measurement
// from given levels, to which AddCarrier can add carriers, and HoldSet makes three matching ones.
// Doc supplies a document with fixed settings; the test owns it and passes a raw pointer to
// CProbe, whose Render paints the view into an image for checking pixels. The records carry this
// one assignment number, so they belong to the same job.
constexpr quint32 JOB = 5;

// A measurement record of the sub-kind with the levels over start … stop.
inline std::unique_ptr<StructMonitorFileFormat> Record(quint8 ucSubKind, quint64 ullStart, quint64 ullStop,
                                                       const std::vector<float> &clLevels, float fNoise = -100.0f)
{
  auto pRecord = std::make_unique<StructMonitorFileFormat>();
  // Everything not set below is zero, including ulCarrierCount, which AddCarrier uses as its next
  // free index.
  std::memset(static_cast<void *>(pRecord.get()), 0, sizeof(StructMonitorFileFormat));
  pRecord->eKind = MonitorFileFormat_Measurement;
  StructMonitorMeasurement &st = pRecord->stMeasurement;
  st.ulVersion = MEASUREMENT_VERSION;
  st.ulAssignRecordNr = JOB;
  st.ullFreqStart = ullStart;
  st.ullFreqStop = ullStop;
  // Left at zero, this would look like a real level of 0.
  st.fExtraLevel = MONITOR_LEVEL_MISSING;
  st.ucSubKind = ucSubKind;
  // Carrier records keep their values in a structure of their own with its own limit; any other
  // sub-kind is filled as a spectrum.
  if (ucSubKind == MeasurementSubKind_Carrier)
  {
    st.stCarrier.ullSegmentStart = ullStart;
    st.stCarrier.ullSegmentStop = ullStop;
    st.stCarrier.fNoiseLevel = fNoise;
    // Levels beyond the array's capacity are dropped. The copy below uses the clamped count, so it
    // stays inside afValues; an empty vector gives a count of 0.
    st.stCarrier.ulValueCount = quint32(qMin<size_t>(clLevels.size(), MEASUREMENT_CARRIER_VALUES));
    std::copy(clLevels.begin(), clLevels.begin() + st.stCarrier.ulValueCount, st.stCarrier.afValues);
  }
  else
  {
    st.stSpectrum.ullSegmentStart = ullStart;
    st.stSpectrum.ullSegmentStop = ullStop;
    st.stSpectrum.fNoiseLevel = fNoise;
    st.stSpectrum.ulValueCount = quint32(qMin<size_t>(clLevels.size(), MEASUREMENT_SPECTRUM_VALUES));
    std::copy(clLevels.begin(), clLevels.begin() + st.stSpectrum.ulValueCount, st.stSpectrum.afValues);
  }
  return pRecord;
}

inline std::vector<float> Flat(size_t ulCount, float fLevel)
{
  return std::vector<float>(ulCount, fLevel);
}

// Appends a carrier of kind 6 (with its bandwidth), 7 (TETRA codes) or 8.
inline void AddCarrier(StructMonitorFileFormat &stRecord, quint8 ucKind, quint64 ullCentre, quint64 ullBandwidth = 0,
                       quint16 usMcc = 0, quint16 usMnc = 0, quint16 usLa = 0)
{
  // Carriers go into the spectrum part, so the record must not be of sub-kind
  // MeasurementSubKind_Carrier.
  StructMeasurementSpectrum &st = stRecord.stMeasurement.stSpectrum;
  StructMeasureCarrier &stCarrier = st.aCarriers[st.ulCarrierCount++];
  stCarrier.ucKind = ucKind;
  stCarrier.ullFrequency = ullCentre;
  // The bandwidth takes bytes 16 to 23 whatever the kind, and the TETRA codes bytes 0 to 5, so a
  // TETRA carrier can hold both. Copying bytes avoids any alignment demand on aucData1.
  std::memcpy(stCarrier.aucData1 + 16, &ullBandwidth, sizeof(ullBandwidth));
  const quint16 ausCode[3] = {usMcc, usMnc, usLa};
  if (ucKind == MeasurementSubKind_Tetra)
    std::memcpy(stCarrier.aucData1, ausCode, sizeof(ausCode));
}

// Minimum, maximum and current record of 4096 receiver-like levels: the
// current spectrum from the benchmarks, the holds 15 dB around it.
struct StructHoldSet
{
  std::unique_ptr<StructMonitorFileFormat> pMin;
  std::unique_ptr<StructMonitorFileFormat> pMax;
  std::unique_ptr<StructMonitorFileFormat> pCurrent;
};

inline StructHoldSet HoldSet(float fBelow = 15.0f, float fAbove = 15.0f)
{
  StructHoldSet st;
  st.pCurrent = std::move(MakeBenchSpectra(1, 0).front());
  // Set before the copies are made, so that all three records carry the same job.
  st.pCurrent->stMeasurement.ulAssignRecordNr = JOB;
  st.pMin = std::make_unique<StructMonitorFileFormat>(*st.pCurrent);
  st.pMax = std::make_unique<StructMonitorFileFormat>(*st.pCurrent);
  StructMeasurementSpectrum &stCurrent = st.pCurrent->stMeasurement.stSpectrum;
  // Only the levels move; frequencies, noise level and carriers stay those of the current record.
  // With the defaults a level of -90 becomes -105 in the minimum and -75 in the maximum.
  for (quint32 i = 0; i < stCurrent.ulValueCount; ++i)
  {
    st.pMin->stMeasurement.stSpectrum.afValues[i] = stCurrent.afValues[i] - fBelow;
    st.pMax->stMeasurement.stSpectrum.afValues[i] = stCurrent.afValues[i] + fAbove;
  }
  return st;
}

// The real document with the level axis −130 … −50 dB and font size 9.
inline std::unique_ptr<COndavisDoc> Doc()
{
  auto pDoc = DocTest::NewDoc();
  StructSettingsData &stSettings = pDoc->Settings();
  // Every slot gets the same range, so the level axis is the same whichever slot the view takes it
  // from.
  stSettings.stPowerJob[0] = {SETTINGS_NO_JOB, -130, -50};
  for (int i = 1; i < SETTINGS_JOB_SLOTS; ++i)
    stSettings.stPowerJob[i] = {0, -130, -50};
  stSettings.fFontSize = 9.0f;
  // Set explicitly, so that the picture does not depend on what NewDoc() starts with.
  stSettings.ucShowSdrArea = 0;
  stSettings.ucShowNoiseLevel = 0;
  stSettings.stLineSet.ucLineCount = 0;
  return pDoc;
}

// Makes inherited members public through using declarations, which works only while they are
// protected in CWidgetSpectrum; a private one would not compile.
class CProbe : public CWidgetSpectrum
{
public:
  explicit CProbe(COndavisDoc *pDocument) : CWidgetSpectrum(Qt::WindowFlags(), pDocument) {}
  using CWidgetSpectrum::aclColour;
  using CWidgetSpectrum::apPoints;
  using CWidgetSpectrum::aulCount;
  using CWidgetSpectrum::aulLoaded;
  using CWidgetSpectrum::bPaintOnScreen;
  using CWidgetSpectrum::bSearchValid;
  using CWidgetSpectrum::lNoiseLevel;
  using CWidgetSpectrum::pDraw;
  using CWidgetSpectrum::pLayout;
  using CWidgetSpectrum::pSelectionCache;
  using CWidgetSpectrum::pSettings;
  using CWidgetSpectrum::Raw_BinToFrequency;
  using CWidgetSpectrum::Raw_FrequencyToBin;
  using CWidgetSpectrum::Raw_Update_MarkerText;
  using CWidgetSpectrum::stCarrier;
  using CWidgetSpectrum::ulCarrierCount;
  using CWidgetSpectrum::ulEventBarCount;
  using CWidgetSpectrum::ulEventTraceCount;
  using CWidgetSpectrum::ullSelectionKey;
  using CWidgetSpectrum::ullStartFrequency;
  using CWidgetSpectrum::ullStopFrequency;
  using CWidgetSpectrum::ulMode;
  // Interaction state.
  using CWidgetSpectrum::lLevelBottom;
  using CWidgetSpectrum::lLevelTop;
  using CWidgetSpectrum::Raw_LevelColumn;
  using CWidgetSpectrum::stLineSet;
  // The frame as painted for the screen and the texture it went to.
  using CWidgetSpectrum::imgFrame;
  using CWidgetSpectrum::uiUploadTexture;
  // The caller keeps the index within the bars the view currently holds; the same goes for the
  // accessors below.
  const StructDrawXyBar &EventBar(int i) const { return pstEventBar[i]; }
  const StructDrawXyTrace &EventTrace(int i) const { return pstEventTrace[i]; }
  QString EventName(int i) const { return DrawXy_Text(pstEventTrace[i].wszName); }
  QString AreaName(int i) const { return DrawXy_Text(pSettings->stArea[i].wszName); }
  // Drops the alpha byte: opaque red 0xFFFF0000 becomes 0x00FF0000. A pixel read from a Render
  // image has alpha 0xFF and needs the same mask before the two are compared.
  QRgb Colour(int i) const { return aclColour[i].rgb() & 0xFFFFFFu; }

  // One paint pass onto a white image.
  QImage Render(bool bFilled, QSize size = QSize(900, 450))
  {
    QImage clImage(size, QImage::Format_RGB32);
    clImage.fill(Qt::white);
    QPainter clPainter(&clImage);
    // Without smoothing, edges keep their plain colour instead of a blend with the white ground,
    // unless Raw_Paint sets the hint itself.
    clPainter.setRenderHint(QPainter::Antialiasing, false);
    // Render returns the image, so the paint result is kept aside; each call overwrites it.
    bPaintResult = Raw_Paint(&clPainter, clImage.rect(), bFilled);
    // The painter lets go of the image before it is handed to the caller.
    clPainter.end();
    return clImage;
  }
  bool bPaintResult = false;
};
} // namespace SpectrumTest
