#pragma once
// Spectra for the carrier-label tests, made as the device threads make them:
// I/Q samples through the real spectrum engine and, where a job's grid is
// the point, onto the real frequency-grid accumulator; then the product's
// carrier search over them.
#include "CardevoHelper.h"
#include "MeasSpectrum.h"
#include "SpectrumStatistics.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace carrier_label_support
{
constexpr double kPi = 3.14159265358979323846;

struct StructTone
{
  double dBin;     // place among the engine's output bins, fractions between bins
  double dLevelDb; // power at scale 1
};

// Complex white noise, kNoiseDb per engine bin at scale 1 (the noise's power
// spread over the bins, times the window's noise bandwidth the engine's gain
// takes out again), the same for one seed.
inline std::vector<float> Noise(uint32_t uiPoints, uint32_t uiAverages, double dNoiseDb, uint32_t uiSeed)
{
  std::vector<float> clIq(2 * size_t(uiPoints) * uiAverages);
  std::mt19937 clRandom(uiSeed);
  std::normal_distribution<double> clNormal(0.0, std::sqrt(std::pow(10.0, dNoiseDb / 10.0) * uiPoints / 2.0));
  for (float &f : clIq)
    f = float(clNormal(clRandom));
  return clIq;
}

inline void AddTone(std::vector<float> &clIq, uint32_t uiPoints, const StructTone &stTone)
{
  const double dAmplitude = std::pow(10.0, stTone.dLevelDb / 20.0);
  const double dCycles = (stTone.dBin - uiPoints / 2) / uiPoints; // per sample
  for (size_t n = 0; n < clIq.size() / 2; ++n)
  {
    const std::complex<double> clZ = std::polar(dAmplitude, 2.0 * kPi * dCycles * double(n));
    clIq[2 * n] += float(clZ.real());
    clIq[2 * n + 1] += float(clZ.imag());
  }
}

// A wide signal: in each block of uiPoints samples, uiPerBin components per
// bin at random places over [first bin, last bin + 1) with random complex
// Gaussian amplitudes (noise-like, as a modulated signal), of dLevelDb per bin
// as the engine reads it (as Noise's level). The engine's window shapes its
// skirt.
inline void AddBand(std::vector<float> &clIq, uint32_t uiPoints, double dFirstBin, double dLastBin, double dLevelDb,
                    uint32_t uiSeed, uint32_t uiPerBin = 4)
{
  std::mt19937 clRandom(uiSeed);
  std::uniform_real_distribution<double> clPlace(dFirstBin, dLastBin + 1.0);
  const uint32_t uiComponents = uint32_t((dLastBin + 1.0 - dFirstBin) * uiPerBin);
  std::normal_distribution<double> clNormal(0.0,
                                            std::sqrt(std::pow(10.0, dLevelDb / 10.0) * uiPoints / uiPerBin / 2.0));
  const size_t ulBlocks = clIq.size() / 2 / uiPoints;
  // Four components at a time, each sample taking them in turn as one at a
  // time would: the same sums, without waiting on one rotation after another.
  constexpr uint32_t kGroup = 4;
  for (size_t b = 0; b < ulBlocks; ++b)
    for (uint32_t c = 0; c < uiComponents; c += kGroup)
    {
      const uint32_t uiGroup = std::min(kGroup, uiComponents - c);
      std::complex<double> aZ[kGroup], aStep[kGroup];
      for (uint32_t g = 0; g < uiGroup; ++g)
      {
        const double dCycles = (clPlace(clRandom) - uiPoints / 2) / uiPoints;
        aZ[g] = std::complex<double>(clNormal(clRandom), clNormal(clRandom));
        aStep[g] = std::polar(1.0, 2.0 * kPi * dCycles);
      }
      for (size_t n = b * uiPoints; n < (b + 1) * uiPoints; ++n)
        for (uint32_t g = 0; g < uiGroup; ++g)
        {
          clIq[2 * n] += float(aZ[g].real());
          clIq[2 * n + 1] += float(aZ[g].imag());
          aZ[g] *= aStep[g];
        }
    }
}

// How far above its power a tone on a bin reads in the engine's spectrum,
// against Noise's per-bin level: the window's coherent gain over its noise
// bandwidth (1.3628 bins).
inline double ToneGainDb(uint32_t uiPoints)
{
  return 10.0 * std::log10(uiPoints / 1.3628);
}

// The engine's spectrum of the samples (uiAverages blocks of uiPoints).
inline std::vector<float> Engine(const std::vector<float> &clIq, uint32_t uiPoints, uint32_t uiAverages)
{
  CMeasSpectrum clEngine;
  clEngine.Configure(uiPoints * uiAverages, uiPoints, uiAverages, false);
  std::vector<float> clDb(uiPoints);
  EXPECT_EQ(clEngine.Compute(clIq.data(), uiPoints * uiAverages, 1, clDb.data(), uiPoints, nullptr, 0),
            Spectrum_Complete);
  return clDb;
}

inline std::vector<float> EngineSpectrum(uint32_t uiPoints, uint32_t uiAverages, double dNoiseDb,
                                         const std::vector<StructTone> &clTones, uint32_t uiSeed)
{
  std::vector<float> clIq = Noise(uiPoints, uiAverages, dNoiseDb, uiSeed);
  for (const StructTone &stTone : clTones)
    AddTone(clIq, uiPoints, stTone);
  return Engine(clIq, uiPoints, uiAverages);
}

// An engine spectrum of uiCount bins over [start, start + count x bin) put
// onto a grid of uiGridBins over [grid start, grid stop) by the average
// grid, as a device thread puts its spectra onto a job's grid.
inline std::vector<float> OnGrid(const std::vector<float> &clDb, uint64_t ullStartHz, uint64_t ullStopHz,
                                 uint64_t ullGridStartHz, uint64_t ullGridStopHz, uint32_t uiGridBins)
{
  CCardevoHelper clGrid;
  EXPECT_TRUE(clGrid.SetGrid(ullGridStartHz, ullGridStopHz, uiGridBins, GridMode_Average));
  EXPECT_TRUE(clGrid.AddSpectrum(ullStartHz, ullStopHz, uint32_t(clDb.size()), clDb.data()));
  std::vector<float> clOut(uiGridBins);
  EXPECT_EQ(clGrid.GetValues(clOut.data()), int32_t(uiGridBins));
  return clOut;
}

// The product's search as the viewer's peak finder runs it: noise level of
// the spectrum, a table of uiCapacity entries.
inline std::vector<StructCarrier> Labels(const std::vector<float> &clDb, double dBinHz, float fThreshold,
                                         uint32_t uiCapacity = 64, uint64_t ullFirstHz = 0)
{
  const StructFloatArray stArray{clDb.data(), uint32_t(clDb.size()), dBinHz};
  std::vector<StructCarrier> clCarriers(uiCapacity);
  StructCarrierList stList{fThreshold, 0, clCarriers.data(), 0, uiCapacity};
  stArray.FindCarriers(ullFirstHz, stArray.NoiseLevel(), stList);
  clCarriers.resize(stList.ulFound);
  return clCarriers;
}

// The labels within dWithin bins of a place (bins of dBinHz from ullFirstHz).
inline std::vector<StructCarrier> LabelsNear(const std::vector<StructCarrier> &clCarriers, double dBin, double dBinHz,
                                             double dWithin, uint64_t ullFirstHz = 0)
{
  std::vector<StructCarrier> clAt;
  for (const StructCarrier &stCarrier : clCarriers)
    if (std::fabs((double(stCarrier.ullCenter) - double(ullFirstHz)) / dBinHz - dBin) <= dWithin)
      clAt.push_back(stCarrier);
  return clAt;
}
} // namespace carrier_label_support
