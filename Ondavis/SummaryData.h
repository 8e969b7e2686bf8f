// A summary of one stored job over a chosen time and frequency range, built
// from its stored spectra: minimum, maximum and average hold, levels over
// time (maximum, mean of the power, minimum) and the traces of a level
// density. One pass over the measurements feeds all three; the results are
// made on demand in the document's result records. A missing level counts
// in none of them; the density's traces are thinned as they come so that
// its memory stays bounded whatever the range.
#pragma once

#include "MonitorRecords.h"
#include "ViewData.h"

#include <QByteArray>
#include <QString>
#include <vector>

struct StructSummaryRange
{
  quint32 ulLocationNr = 0;
  quint32 ulAssignRecordNr = 0;
  qint64 tStart = 0; // ms since the epoch, UTC, both ends included
  qint64 tEnd = 0;
  quint64 ullFreqStart = 0; // Hz, both ends included
  quint64 ullFreqStop = 0;
  QString clstrRecordName; // for the title
};

class CSummaryAccumulator
{
public:
  explicit CSummaryAccumulator(const StructSummaryRange &stRange);

  // Takes one stored measurement. Only whole spectra inside the time range
  // on the frequency axis of the first one taken count; the rest is skipped.
  bool Add(const StructMonitorMeasurement &stMeasurement);

  quint32 Taken() const { return quint32(m_atTime.size()); }
  quint32 Skipped() const { return m_ulSkipped; }
  // Traces the density keeps: every measurement taken while they fit in
  // DensityBytes, then every second, fourth, ... one; a spectrum with a
  // missing level in the range gives none.
  quint32 DensityTraces() const { return m_ulPoints ? quint32(m_clLevels.size() / m_ulPoints) : 0; }
  quint32 DensityStride() const { return m_ulDensityStride; }
  static constexpr qsizetype DensityBytes = 64 * 1024 * 1024;
  const StructSummaryRange &Range() const { return m_stRange; }
  // Bins of the first spectrum that fall in the frequency range.
  quint32 FirstBin() const { return m_ulFirstBin; }
  quint32 Points() const { return m_ulPoints; }

  // Kind 1: minimum hold, maximum hold and the power average as the shown
  // spectrum, over the bins of the range.
  bool MakeHold(StructMeasResult &stOut) const;
  // Kind 2: one entry per measurement; more measurements than the result
  // holds are taken together in runs of equal time (maximum of the maxima,
  // mean of the power, minimum of the minima, time of the first). A run
  // without a measurement gives no entry, so a pause stays a gap.
  bool MakeLevelOverTime(StructMeasResult &stOut) const;
  // Kind 4: every measurement a trace of whole-dB levels. The levels stay in
  // clLevels, which must outlive the result.
  bool MakeDensity(StructMeasResult &stOut, QByteArray &clLevels) const;

  // "<record>: <kind>, <from> - <to> UTC, <f1> - <f2> MHz"
  CDeferredText Title(int iKind) const;

  // How many runs of measurements the level over time takes together.
  static quint32 RunCount(quint32 ulMeasurements);

private:
  void Raw_Fill_Common(StructMeasResult &stOut, qint32 lKind) const;

  StructSummaryRange m_stRange;
  bool m_bStarted = false;
  quint32 m_ulSkipped = 0;
  // Axis of the first spectrum taken.
  quint64 m_ullAxisStart = 0;
  quint64 m_ullAxisStop = 0;
  quint32 m_ulAxisCount = 0;
  quint32 m_ulFirstBin = 0;
  quint32 m_ulPoints = 0;
  StructMonitorMeasurement m_stFirst{}; // header of the first one taken
  bool m_bDbm = false;
  std::vector<float> m_afMin;
  std::vector<float> m_afMax;
  std::vector<double> m_adPower; // summed, mW
  std::vector<quint32> m_aulCount; // levels summed per bin
  std::vector<qint64> m_atTime;
  std::vector<float> m_afTimeMax;
  std::vector<float> m_afTimeMin;
  std::vector<double> m_adTimePower; // mean over the bins, mW; negative: no level
  quint32 m_ulDensityStride = 1;      // every how many-th measurement gives a trace
  quint32 m_ulDensitySeen = 0;        // measurements offered to the density
  // Traces × points, whole dB less m_iLevelBase. Shared with the density
  // result as it is: an hour's traces are not copied on the GUI thread.
  QByteArray m_clLevels;
  int m_iLevelBase = 0;
  void Raw_Rebase_Levels(float fMax);
  void Raw_Add_Trace(const float *pfValues, float fMax);
};

// True for a level without a value: the missing-level marker, or what no
// number is.
bool Summary_IsMissing(float fLevel);
