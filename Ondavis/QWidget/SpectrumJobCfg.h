// The per-job level-axis and waterfall entries of the settings record as the
// diagram views look them up: a found job moves to the front, a new job takes
// the front place as a copy of the previous front entry, job 0 is the front.
#pragma once

#include "SettingsData.h"

template <typename T> T *SpectrumJobCfg_Find(T (&astTable)[SETTINGS_JOB_SLOTS], quint32 ulJob)
{
  if (ulJob == 0)
    return &astTable[0];
  int iFound = SETTINGS_JOB_SLOTS - 1;
  T stEntry = astTable[0];
  stEntry.ulJob = ulJob;
  for (int i = 0; i < SETTINGS_JOB_SLOTS; ++i)
    if (astTable[i].ulJob == ulJob)
    {
      iFound = i;
      stEntry = astTable[i];
      break;
    }
  for (int i = iFound; i > 0; --i)
    astTable[i] = astTable[i - 1];
  astTable[0] = stEntry;
  return &astTable[0];
}

inline StructPowerJobCfg *SpectrumJobCfg_Power(StructSettingsData &stSettings, quint32 ulJob)
{
  return SpectrumJobCfg_Find(stSettings.stPowerJob, ulJob);
}

inline StructWaterFallJobCfg *SpectrumJobCfg_WaterFall(StructSettingsData &stSettings, quint32 ulJob)
{
  return SpectrumJobCfg_Find(stSettings.stWaterFallJob, ulJob);
}
