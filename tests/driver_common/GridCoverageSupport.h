// Whether a sweep measures every bin of its job's grid: the steps' spectra
// added onto a grid exactly as a plug-in's data path adds them, then read
// back. Shared by the planning tables of the three driver plug-ins.
#pragma once

#include "CardevoHelper.h"
#include "RecordCfgRules.h"
#include "ZynDriver.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace GridCoverage
{
// One step's usable bins: uiCount levels over [ullStartHz, ullStopHz).
struct StructStep
{
  uint64_t ullStartHz;
  uint64_t ullStopHz;
  uint32_t uiCount;
};

// A grid and its sweep, as a plug-in planned them.
struct StructSweep
{
  uint64_t ullGridStartHz = 0;
  uint64_t ullGridStopHz = 0;
  uint32_t uiBins = 0;
  std::vector<StructStep> clSteps;
};

// Tallies over the geometries walked, and the first that failed.
struct StructTally
{
  uint64_t ullPlanned = 0; // geometries that plan
  uint64_t ullSwept = 0;   // of those, with more than one step
  uint64_t ullFailed = 0;  // with a bin no step reaches
  std::string clstrFirstFailure;
  uint64_t ullOffBand = 0; // whose results a viewer would not take for the job's
  std::string clstrFirstOffBand;
};

class CChecker
{
public:
  // Bins of the grid no step fills (the grid refuses nothing it can place).
  uint32_t Unmeasured(const StructSweep &stSweep)
  {
    if (!m_clGrid.SetGrid(stSweep.ullGridStartHz, stSweep.ullGridStopHz, stSweep.uiBins, GridMode_Maximum))
      return stSweep.uiBins == 0 ? 1 : stSweep.uiBins;
    for (const StructStep &stStep : stSweep.clSteps)
    {
      if (m_clLevels.size() < stStep.uiCount)
        m_clLevels.resize(stStep.uiCount, -50.0f);
      m_clGrid.AddSpectrum(stStep.ullStartHz, stStep.ullStopHz, stStep.uiCount, m_clLevels.data());
    }
    m_clOut.resize(stSweep.uiBins);
    const int32_t iFilled = m_clGrid.GetValues(m_clOut.data());
    return iFilled < 0 ? stSweep.uiBins : stSweep.uiBins - uint32_t(iFilled);
  }

  // True the first time a geometry is met: each is checked once, whichever
  // receiver, span or configured count led to it.
  bool First(float fRateHz, float fMaxSpanHz, float fResHz, const StructSweep &stSweep)
  {
    return m_clSeen
        .emplace(fRateHz, fMaxSpanHz, fResHz, stSweep.uiBins, stSweep.ullGridStopHz - stSweep.ullGridStartHz,
                 stSweep.clSteps.size())
        .second;
  }

  // Counts a job's results whose band the viewer would not take for the
  // job's (they name the grid's band): every job, not once a geometry.
  void Band(StructTally &stTally, const StructZynRecordCfg &sCfg, const StructSweep &stSweep)
  {
    const int64_t llFirst = sCfg.llCentreHz - int64_t(sCfg.ullSpanHz / 2);
    const int64_t llLast = llFirst + int64_t(sCfg.ullSpanHz);
    if (RecordCfgRules::Is_JobBand(stSweep.ullGridStartHz, stSweep.ullGridStopHz, stSweep.uiBins, llFirst, llLast) ||
        stTally.ullOffBand++ != 0)
      return;
    std::ostringstream clText;
    clText << "resolution code " << sCfg.usResolution << ", span " << sCfg.ullSpanHz << ", configured "
           << sCfg.usPoints << ": " << stSweep.uiBins << " points over " << stSweep.ullGridStartHz << " to "
           << stSweep.ullGridStopHz << " for the job's " << llFirst << " to " << llLast;
    stTally.clstrFirstOffBand = clText.str();
  }

  // Counts one planned geometry; szWhat names it for the first failure.
  void Count(StructTally &stTally, const StructSweep &stSweep, const std::string &clstrWhat)
  {
    ++stTally.ullPlanned;
    if (stSweep.clSteps.size() > 1)
      ++stTally.ullSwept;
    const uint32_t uiMissing = Unmeasured(stSweep);
    if (uiMissing == 0)
      return;
    if (stTally.ullFailed++ == 0)
    {
      std::ostringstream clText;
      clText << clstrWhat << ": " << uiMissing << " of " << stSweep.uiBins << " bins never measured ("
             << stSweep.clSteps.size() << " steps)";
      stTally.clstrFirstFailure = clText.str();
    }
  }

private:
  std::set<std::tuple<float, float, float, uint32_t, uint64_t, size_t>> m_clSeen;
  CCardevoHelper m_clGrid;
  std::vector<float> m_clLevels;
  std::vector<float> m_clOut;
};
// Every job a receiver's descriptor allows at llCentreHz: each resolution of
// each row, each point count from 3 to 4096 reached from the narrowest and
// the widest span that gives it, for each count of joined segments and each
// configured point count offset (0: automatic). fnPlan(cfg, sweep) plans
// sCfg (filled but for those fields from fnJob()) into the sweep, false when
// the plug-in refuses it. Geometries clChecker met before are not checked
// again; stTally counts the rest. Every job's band is checked.
template <typename FJob, typename FPlan>
void Walk(CChecker &clChecker, StructTally &stTally, const StructZynSdrDevice &stDevice, int64_t llCentreHz,
          std::initializer_list<uint32_t> clSegments, std::initializer_list<int> clConfigured, FJob fnJob,
          FPlan fnPlan)
{
  for (int iRow = 0; iRow < 16; ++iRow)
  {
    const StructZynFftRow &stRow = stDevice.aFftRow[iRow];
    if (stRow.sFlags == 0)
      continue;
    for (int iColumn = 0; iColumn < 16; ++iColumn)
    {
      const float fRes = stRow.afResolutionHz[iColumn];
      if (!(fRes > 0.0f))
        continue;
      for (const uint32_t uiSegments : clSegments)
        for (uint32_t uiPoints = 3; uiPoints <= 4096; ++uiPoints)
          for (const uint64_t ullSpan : {uint64_t(std::llround(double(uiPoints) * fRes * uiSegments)),
                                         uint64_t(std::floor((double(uiPoints) - 1.0) * fRes * uiSegments)) + 1})
            for (const int iConfigured : clConfigured)
            {
              StructZynRecordCfg stCfg = fnJob();
              stCfg.llCentreHz = llCentreHz;
              stCfg.ullSpanHz = ullSpan;
              stCfg.usResolution = uint16_t(iRow << 4 | iColumn);
              stCfg.usPoints = iConfigured == 0 ? 0 : uint16_t(int(uiPoints) + iConfigured);
              StructSweep stSweep;
              if (!fnPlan(stCfg, stSweep))
                continue;
              clChecker.Band(stTally, stCfg, stSweep);
              if (!clChecker.First(stRow.fSampleRateHz, stRow.fMaxSpanHz, fRes, stSweep))
                continue;
              std::ostringstream clWhat;
              clWhat << "row " << iRow << " (" << stRow.fSampleRateHz << " S/s) column " << iColumn << " (" << fRes
                     << " Hz), span " << ullSpan << ", configured " << stCfg.usPoints << ", " << stSweep.uiBins
                     << " points";
              clChecker.Count(stTally, stSweep, clWhat.str());
            }
    }
  }
}

// One job as a plug-in's sweep plan has it: the joined segments, the steps,
// the planned time of one result (what the plug-in's plan export gives), the
// grid's band and the band its first and last step measure.
struct StructPlanned
{
  uint32_t uiSegments = 0;
  uint64_t ullSteps = 0;
  uint32_t uiResultMs = 0;
  uint64_t ullGridStartHz = 0;
  uint64_t ullGridStopHz = 0;
  uint64_t ullFirstStepStartHz = 0;
  uint64_t ullLastStepStopHz = 0;
};

struct StructSegmentTally
{
  uint64_t ullPlanned = 0;
  std::set<uint32_t> clSegments; // the counts of joined segments planned
  uint64_t ullFailed = 0;
  std::string clstrFirstFailure;

  // Every count from 1 to the most planned was planned.
  bool NoCountMissed() const { return !clSegments.empty() && *clSegments.rbegin() == clSegments.size(); }
};

// Every count of joined segments a job can make on a receiver: for each
// resolution of each row, the spans of the fewest, a middle and the most
// points that still give s segments (a span of more than 4096.5 points is
// split into floor(points / 4096) + 1 segments), for s from 1 as long as the
// span fits the receiver's frequency ranges, about their middle. fnPlan(cfg,
// planned) plans sCfg (from fnJob(), geometry set), false when the plug-in
// refuses it. Each planned job must plan a result time of at least its
// steps' measuring time, and its first and last step must reach the grid's
// ends. The segments a plug-in joins are tallied (it may count the points in
// single precision, one segment more than s for the widest spans).
template <typename FJob, typename FPlan>
void WalkSegmentCounts(StructSegmentTally &stTally, const StructZynSdrDevice &stDevice, FJob fnJob, FPlan fnPlan)
{
  uint64_t ullLow = UINT64_MAX, ullHigh = 0;
  for (int i = 0; i < stDevice.iRangeCount && i < 4; ++i)
  {
    ullLow = std::min(ullLow, stDevice.aRange[i].ullMinHz);
    ullHigh = std::max(ullHigh, stDevice.aRange[i].ullMaxHz);
  }
  if (ullHigh <= ullLow)
    return;
  const int64_t llCentre = int64_t(ullLow + (ullHigh - ullLow) / 2);
  const auto Fail = [&](const std::string &clstrText)
  {
    if (stTally.ullFailed++ == 0)
      stTally.clstrFirstFailure = clstrText;
  };
  for (int iRow = 0; iRow < 16; ++iRow)
  {
    const StructZynFftRow &stRow = stDevice.aFftRow[iRow];
    if (stRow.sFlags == 0)
      continue;
    for (int iColumn = 0; iColumn < 16; ++iColumn)
    {
      const double dRes = stRow.afResolutionHz[iColumn];
      if (!(dRes > 0.0))
        continue;
      for (uint32_t uiSegments = 1;; ++uiSegments)
      {
        const uint64_t ullFirst = uiSegments == 1 ? 3 : 4096ull * (uiSegments - 1) + 1;
        const uint64_t ullLast = uiSegments == 1 ? 4096 : 4096ull * uiSegments - 1;
        if (double(ullFirst) * dRes > double(ullHigh - ullLow))
          break;
        for (const uint64_t ullPoints : {ullFirst, (ullFirst + ullLast) / 2, ullLast})
        {
          StructZynRecordCfg stCfg = fnJob();
          stCfg.llCentreHz = llCentre;
          stCfg.ullSpanHz = uint64_t(std::llround(double(ullPoints) * dRes));
          if (stCfg.ullSpanHz > ullHigh - ullLow)
            continue;
          stCfg.usResolution = uint16_t(iRow << 4 | iColumn);
          StructPlanned stPlanned;
          if (!fnPlan(stCfg, stPlanned))
            continue;
          ++stTally.ullPlanned;
          stTally.clSegments.insert(stPlanned.uiSegments);
          std::ostringstream clWhat;
          clWhat << "row " << iRow << " column " << iColumn << " (" << dRes << " Hz), span " << stCfg.ullSpanHz << " ("
                 << ullPoints << " points, " << uiSegments << " segments): ";
          if (stPlanned.ullSteps == 0 ||
              uint64_t(stPlanned.uiResultMs) < stPlanned.ullSteps * uint64_t(stCfg.uiMeasureTimeMs))
            Fail(clWhat.str() + std::to_string(stPlanned.ullSteps) + " steps of " +
                 std::to_string(stCfg.uiMeasureTimeMs) + " ms planned as " + std::to_string(stPlanned.uiResultMs) +
                 " ms a result");
          else if (double(stPlanned.ullFirstStepStartHz) > double(stPlanned.ullGridStartHz) + dRes ||
                   double(stPlanned.ullLastStepStopHz) + dRes < double(stPlanned.ullGridStopHz))
            Fail(clWhat.str() + "steps measure " + std::to_string(stPlanned.ullFirstStepStartHz) + " to " +
                 std::to_string(stPlanned.ullLastStepStopHz) + " of the grid's " +
                 std::to_string(stPlanned.ullGridStartHz) + " to " + std::to_string(stPlanned.ullGridStopHz));
        }
      }
    }
  }
}
} // namespace GridCoverage
