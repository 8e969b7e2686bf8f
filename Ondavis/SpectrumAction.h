// Command codes of COndavisDoc::Signal_Spectrum_Action: the spectrum view runs
// 0 to 13, the measurement view 14 to 27, the result tool view 28 and 29.
#pragma once

// Gives the commands of three views separate number ranges, so that one int signal can serve them
// all and the value alone tells whose command it is. The ranges join without a gap: a command
// numbered 14 or 28 to extend the range before it would collide with the next view's first.
enum EnumSpectrumAction : int
{
  SpectrumAction_Line_Add_V = 0,
  SpectrumAction_Line_Add_H = 1,
  SpectrumAction_Line_Edit_Next = 2,
  SpectrumAction_Line_Edit_Last = 3,
  SpectrumAction_Line_Edit_Cancel = 4,
  SpectrumAction_Line_Edit_Ok = 5,
  SpectrumAction_Line_Move_Up = 6,
  SpectrumAction_Line_Move_Down = 7,
  SpectrumAction_Line_Move_Left = 8,
  SpectrumAction_Line_Move_Right = 9,
  SpectrumAction_Line_Color_Next = 10,
  SpectrumAction_Line_Color_Last = 11,
  SpectrumAction_Line_Delete = 12,
  SpectrumAction_Rssi = 13,
  SpectrumAction_Freeze_Togle = 14,
  SpectrumAction_Clear = 15,
  SpectrumAction_PeakFinder_Togle = 16,
  SpectrumAction_PeakFinder_SNR = 17,
  SpectrumAction_PeakFinder_BW = 18,
  SpectrumAction_MinMaxHold_Togle = 19,
  SpectrumAction_MinMaxHold_Time = 20,
  SpectrumAction_Average_Togle = 21,
  SpectrumAction_Average_Time = 22,
  SpectrumAction_Spectrum_Line = 23,
  SpectrumAction_Spectrum_Filled = 24,
  // 25 to 27 follow the order of lActiveTool: none, waterfall, level over time.
  SpectrumAction_Tool_None = 25,
  SpectrumAction_Tool_WaterFall = 26,
  SpectrumAction_Tool_RssiTime = 27,
  SpectrumAction_WaterFall_Start = 28,
  SpectrumAction_WaterFall_Range = 29,
};
