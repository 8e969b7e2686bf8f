// Whether a sweep measures every bin of its job's grid: the steps' spectra
// added onto a grid exactly as a plug-in's data path adds them, then read
// back. Shared by the planning tables of the three driver plug-ins.
#pragma once

#include "CardevoHelper.h"
#include "RecordCfgRules.h"
#include "ZynDriver.h"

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
} // namespace GridCoverage
