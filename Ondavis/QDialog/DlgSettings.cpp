#include "DlgSettings.h"

#include <cstring>

const quint32 WaterFallJobColours[WATERFALL_JOB_COLOURS] = {
    0x202020, 0x000000, 0x000000, 0x000000, 0x000000, 0x444098,
    0x326A8B, 0xCECDF4, 0xFFE9A2, 0xFFDF78, 0xDA5E47, 0xECBB4B,
};

void QDlgSettings::Raw_InitSettingsData(StructSettingsData *pstSettings)
{
  Q_ASSERT(pstSettings);
  StructSettingsData &st = *pstSettings;

  std::memset(st.stPowerJob, 0, sizeof(st.stPowerJob));
  st.stPowerJob[0] = {SETTINGS_NO_JOB, -130, -50};
  st.fFontSize = 7.0f;
  st.ucShowSdrArea = 1;
  st.ucShowNoiseLevel = 1;
  FillDefaultColorTable(st.aulSpectrumColor);

  static const quint32 aulXyDefault[SETTINGS_XY_COLOURS] = {
      0x000000, 0x000000, 0x000000, 0xA0A0A0, 0x000000, 0xFFFFFF,
      0xA71313, 0xD1F3A1, 0xC98E39, 0x0000C9, 0x202020, 0x000000,
  };
  std::memcpy(st.aulXyColor, aulXyDefault, sizeof(st.aulXyColor));

  std::memset(st.stWaterFallJob, 0, sizeof(st.stWaterFallJob));
  StructWaterFallJobCfg &stFirst = st.stWaterFallJob[0];
  stFirst.ulJob = SETTINGS_NO_JOB;
  stFirst.lView = 0;
  stFirst.bFollow = 1;
  stFirst.lContrast = -120;
  stFirst.lDynamic = 50;
  std::memcpy(stFirst.aulColor, WaterFallJobColours, sizeof(stFirst.aulColor));

  st.stDensity = {0, 1, 1, -128, -50};
  std::memset(st.aulDensityColor, 0, sizeof(st.aulDensityColor));

  st.lSpectrumStyle = 0;
  st.lActiveTool = 1;
  st.bAvgMinMax = 0;
  st.lAvgTime = 0;
  st.bMinMaxHold = 0;
  st.lMinMaxHoldTime = 0;
  st.lPeakFinder = 0;
  st.lPeakMinSnr = 10;
  st.lPeakMinBw = 10000;
  st.lCarrierMinSnr = 3;
  st.lCarrierMinBandwidth = 1;

  // The line set's own defaults (visible colours, width 1): a zeroed set
  // would draw every auxiliary line invisible.
  st.stLineSet = StructSpectrumLineSet();
  st.stSearch = StructSearchEventData();

  st.lListSelectFromResultTool = 0;
  st.bExtendedKeyUpDown = 1;
}
