#pragma once
// Frequency-grid accumulator: the fixed output grid of one job. Spectra of
// any bin spacing are added onto it (linear-power average, minimum or
// maximum) and read back at the end of a measurement period. A grid belongs
// to one device thread.

#include <QObject>
#include <cstdint>

enum EnumGridMode : int32_t
{
  GridMode_None = 0,
  GridMode_Average = 1, // mean of the linear powers
  GridMode_Minimum = 2,
  GridMode_Maximum = 3,
};

class CCardevoHelper : public QObject
{
public:
  static constexpr uint32_t kMaxBins = 32768;
  static constexpr float kAverageFloorDb = -167.0f;
  static constexpr float kAverageCeilDb = 87.0f;
  // Whole hertz in the bands leave the bin ratios this far off exact.
  static constexpr double kJoinSlack = 1e-6;

  CCardevoHelper();
  ~CCardevoHelper() override;

  // Configures and clears the grid over [start, stop) with uiBins bins; false
  // (and unconfigured) for an invalid band, bin count or mode, or no memory.
  bool SetGrid(uint64_t ullStartHz, uint64_t ullStopHz, uint32_t uiBins, int32_t iMode);
  // Empties the grid for a new period.
  bool Clear();
  // Adds uiCount levels (dB) spread evenly over [start, stop). An input with
  // the grid's bin width is placed one to one and refused whole when it does
  // not fit; an input of half the grid's bin width or finer is joined, each
  // grid bin taking the input bins centred on it; any other is placed bin by
  // bin at the nearest grid frequency.
  bool AddSpectrum(uint64_t ullStartHz, uint64_t ullStopHz, uint32_t uiCount, const float *pfDb);
  void Free();
  // Writes one value per bin (FLT_MIN where no data arrived) and returns the
  // number of bins with data; -1 when not configured.
  int32_t GetValues(float *pfOut);

private:
  // fShare: the part of the input bin that falls on this grid bin (average).
  void Raw_Combine(uint32_t uiBin, float fDb, float fShare = 1.0f);
  void Raw_Clear_Fields();

  int32_t m_iMode = GridMode_None;
  int32_t m_iReserved = 0;
  uint64_t m_ullStartHz = 0;
  uint64_t m_ullStopHz = 0;
  uint32_t m_uiBins = 0;
  double m_dBinHz = 0.0;
  float *m_pfValues = nullptr;
  float *m_pfWeights = nullptr;
  uint32_t m_uiCapacity = 0;
};
