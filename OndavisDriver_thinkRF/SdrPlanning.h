// Record validation and measurement planning of the ThinkRF driver: whether a
// job fits the receiver, and the numbers the programming and the data path
// work from (points, FFT size, decimation, sweep steps, block and result
// times). Pure functions: they read their arguments and change nothing else.
#pragma once

#include "SdrTypes.h"

#include <algorithm>

// Failure texts (exact; "segements" and "to high" are spelled as users know them).
extern const char *const kSdrTextRecordType;
extern const char *const kSdrTextInvalidFft;
extern const char *const kSdrTextMinPoints;
extern const char *const kSdrTextJoining;
extern const char *const kSdrTextFrequency;
extern const char *const kSdrTextGain;
extern const char *const kSdrTextAttenuator;
extern const char *const kSdrTextHardwareCentre;
extern const char *const kSdrTextReceiverStream;
extern const char *const kSdrTextCallbacks;
extern const char *const kSdrTextSamplerate;
extern const char *const kSdrTextOldFirmware;
extern const char *const kSdrTextSamplerateHigh;
extern const char *const kSdrTextSetFft;
extern const char *const kSdrTextJoinOption;
extern const char *const kSdrTextOutOfMemory;
extern const char *const kSdrTextJoinType;
extern const char *const kSdrTextNoRange;
extern const char *const kSdrTextShiftRange;

// Join types (the configuration's iDetector).
enum EnumSdrJoin : int32_t
{
  SdrJoin_Minimum = 0,
  SdrJoin_Maximum = 1,
  SdrJoin_Average = 2,
  SdrJoin_All = 3,
  SdrJoin_Hdr = 4,
  SdrJoin_AverageRaw = 5, // average without level calibration
};

// Input mode index: ":INPut:MODE ZIF", "SH", "SHN", "HDR", "DD".
enum EnumSdrInputMode : int32_t
{
  SdrInput_Zif = 0,
  SdrInput_Sh = 1,
  SdrInput_Shn = 2,
  SdrInput_Hdr = 3,
  SdrInput_Dd = 4,
};

// The measurement parameters of one job.
struct StructSdrPlan
{
  int32_t iJoinType;
  uint32_t uiRow;
  float fRowRateHz;    // the row's exact sample rate
  float fRowMaxSpanHz; // usable width of one capture
  uint16_t usRetuneMs;
  float fResolutionHz;
  uint16_t usPoints;      // t
  uint32_t uiSegments;    // k (always 1 for a job that runs)
  uint64_t ullGridWidth;  // K
  int64_t llGridStart;    // B
  uint64_t ullSampleRate; // D
  int32_t iDecimation;
  int32_t iDataSize;
  int32_t iInputMode; // EnumSdrInputMode
  int32_t iGain;
  int32_t iAttenuator;
  uint32_t uiFftSize;  // N
  uint32_t uiEdgeBins; // e: FFT bins at each end outside the usable band
  uint64_t ullEdgeWidth;
  uint32_t uiStepBins;   // u
  uint64_t ullStepWidth; // W
  int64_t llFirstStepCentre;
  // The receiver is tuned this much above each step's centre (half a bin,
  // rate / 2N rounded): the zero frequency, where the sample correction takes
  // out the DC offset, then lies between two bins, never on a measured one.
  uint64_t ullDcOffset;
  uint64_t ullSteps;       // L
  uint32_t uiBlockSamples; // Q
  uint32_t uiBlockMs;      // m
  uint32_t uiTotalMs;      // U: planned time of one result
};

// One sweep step and how the receiver is tuned for it.
struct StructSdrStep
{
  uint64_t ullIndex;
  int64_t llCentre;      // where the step's usable band is centred by plan
  int64_t llCapture;     // where the receiver is tuned: llCentre + the plan's DC offset
  int64_t llTunedCentre; // ":SENSe:FREQuency:CENTer"
  int64_t llShift;       // ":SENSe:FREQuency:SHIFt" (tuned centre - capture centre)
  // The receiver's zero frequency (tuned centre - shift): the capture centre
  // on the receiver's tuning grid. The spectrum is turned by llZero - llCentre
  // to place its bins on the step's.
  int64_t llZero;
  uint64_t ullTuningStep;
  // Band of the step's usable FFT bins; the first step starts on the grid.
  int64_t llStart;
  int64_t llStop;
};

class CSdrPlanning
{
public:
  // True when the job can run on the receiver; otherwise false and, when
  // ppszMessage is given, the first failure's text. Changes nothing.
  static bool Check_RecordCfg(const StructZynRecordCfg *pCfg, const StructZynSdrDevice *pDevice,
                              const char **ppszMessage);

  // Plans the job up to its block and result times. Returns null on success,
  // otherwise the failure text (sPlan is then partly filled).
  static const char *Plan_Measurement(const StructZynRecordCfg &sCfg, const StructZynSdrDevice &sDevice,
                                      const StructSdrIdentity &sIdentity, StructSdrPlan &sPlan);

  // Plans step ullIndex (taken modulo the number of steps). Null on success,
  // otherwise kSdrTextNoRange.
  static const char *Plan_Step(const StructSdrPlan &sPlan, const StructZynRecordCfg &sCfg,
                               const StructZynSdrDevice &sDevice, const StructSdrIdentity &sIdentity, uint64_t ullIndex,
                               StructSdrStep &sStep);

  // FFT values of one step that go onto the grid, from the edge bins on.
  static uint32_t Step_Values(const StructSdrPlan &sPlan)
  {
    return std::min(sPlan.uiStepBins, sPlan.uiFftSize - std::min(sPlan.uiEdgeBins, sPlan.uiFftSize));
  }

  // Points and joined segments for a span at a resolution (single precision).
  static void Raw_Points(uint64_t ullSpanHz, float fResolutionHz, float fMaxSpanHz, uint32_t &uiPoints,
                         uint32_t &uiSegments);

  // Half away from zero.
  static int32_t Round32(float fValue);
  static int64_t Round64(float fValue);
};
