// Reading VITA-49 packets and measuring a tone in I/Q samples, written from
// the standard for the simulator's tests (independent of the fixture's writer).
#pragma once

#include <QByteArray>
#include <QString>
#include <complex>
#include <cstdint>
#include <vector>

struct StructVrtTestPacket
{
  uint32_t uiType = 0;
  bool bClassId = false;
  bool bTrailer = false;
  uint32_t uiTsi = 0;
  uint32_t uiTsf = 0;
  uint32_t uiCount = 0;
  uint32_t uiWords = 0;
  uint32_t uiStreamId = 0;
  uint32_t uiSeconds = 0;
  uint64_t ullFraction = 0;
  std::vector<uint32_t> vecBody; // words after the time stamps, trailer excluded
  uint32_t uiTrailer = 0;
};

// Context fields of the standard indicator field used by the receiver.
struct StructVrtContext
{
  uint32_t uiIndicators = 0;
  double dBandwidthHz = 0.0;
  double dRfHz = 0.0;
  double dRfOffsetHz = 0.0;
  float fRefLevelDbm = 0.0f;
  float fGain1Db = 0.0f;
  float fGain2Db = 0.0f;
};

// Empty on success, else what is wrong with the packet. Expects the stream
// identifier and both time stamps, and no class identifier.
QString ParseVrtPacket(const QByteArray &baPacket, StructVrtTestPacket &sPacket);
// Fields of an IF context packet in indicator-bit order; false when they do not fit.
bool ParseVrtContext(const StructVrtTestPacket &sPacket, StructVrtContext &sContext);
// I/Q samples of an IF data packet (upper half I, lower half Q; swapped when bSwap).
void AppendSamples(const StructVrtTestPacket &sPacket, bool bSwap, std::vector<std::complex<double>> &vecSamples);

struct StructToneMeasurement
{
  int iPeakBin = -1;           // 0..N-1, zero frequency at N/2
  double dPeakAmplitude = 0.0; // in counts (coherent gain removed)
  double dNoisePower = 0.0;    // mean |x|^2 of the noise (counts^2), tone bins excluded
};

// Hann-windowed spectrum of vecSamples (a power of two), zero frequency in the middle.
StructToneMeasurement MeasureTone(const std::vector<std::complex<double>> &vecSamples);
