#include "CardevoHelper.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>

CCardevoHelper::CCardevoHelper() = default;

CCardevoHelper::~CCardevoHelper()
{
  Free();
}

void CCardevoHelper::Raw_Clear_Fields()
{
  m_iMode = GridMode_None;
  m_iReserved = 0;
  m_ullStartHz = m_ullStopHz = 0;
  m_uiBins = 0;
  m_dBinHz = 0.0;
  m_uiCapacity = 0;
}

void CCardevoHelper::Free()
{
  delete[] m_pfValues;
  delete[] m_pfWeights;
  m_pfValues = m_pfWeights = nullptr;
  Raw_Clear_Fields();
}

bool CCardevoHelper::SetGrid(uint64_t ullStartHz, uint64_t ullStopHz, uint32_t uiBins, int32_t iMode)
{
  if (iMode < GridMode_Average || iMode > GridMode_Maximum)
  {
    Free();
    return false;
  }
  if (iMode != m_iMode && m_iMode != GridMode_None)
    Free();
  m_iMode = iMode;
  m_ullStartHz = ullStartHz;
  m_ullStopHz = ullStopHz;
  if (ullStartHz >= ullStopHz || uiBins < 1 || uiBins > kMaxBins)
  {
    Free();
    return false;
  }
  m_uiBins = uiBins;
  m_dBinHz = static_cast<double>(ullStopHz - ullStartHz) / uiBins;
  if (m_uiCapacity < uiBins || !m_pfValues || !m_pfWeights)
  {
    delete[] m_pfValues;
    delete[] m_pfWeights;
    m_pfValues = new (std::nothrow) float[uiBins];
    m_pfWeights = new (std::nothrow) float[uiBins];
    m_uiCapacity = uiBins;
  }
  if (!m_pfValues || !m_pfWeights)
  {
    Free();
    return false;
  }
  return Clear();
}

bool CCardevoHelper::Clear()
{
  float fStart;
  switch (m_iMode)
  {
  case GridMode_None:
    return true;
  case GridMode_Average:
    fStart = 0.0f;
    break;
  case GridMode_Minimum:
    fStart = FLT_MAX;
    break;
  case GridMode_Maximum:
    fStart = -FLT_MAX;
    break;
  default:
    Free();
    return false;
  }
  for (uint32_t k = 0; k < m_uiBins; ++k)
  {
    m_pfValues[k] = fStart;
    m_pfWeights[k] = 0.0f;
  }
  return true;
}

void CCardevoHelper::Raw_Combine(uint32_t uiBin, float fDb, float fShare)
{
  float &fValue = m_pfValues[uiBin];
  switch (m_iMode)
  {
  case GridMode_Average:
    // Milliwatts from dBm; the factor cancels when the mean is read back.
    fValue += std::pow(10.0f, fDb / 10.0f) * 0.001f * fShare;
    m_pfWeights[uiBin] += fShare;
    return;
  case GridMode_Minimum:
    fValue = fValue <= fDb ? fValue : fDb; // a NaN level is taken as it is
    break;
  default:
    fValue = fValue >= fDb ? fValue : fDb;
    break;
  }
  m_pfWeights[uiBin] = 1.0f;
}

bool CCardevoHelper::AddSpectrum(uint64_t ullStartHz, uint64_t ullStopHz, uint32_t uiCount, const float *pfDb)
{
  if (m_iMode < GridMode_Average || m_iMode > GridMode_Maximum)
    return false;
  if (uiCount == 0)
    return true;
  // A band running backwards or missing levels cannot be placed.
  if (ullStopHz < ullStartHz || !pfDb)
    return false;
  const double dInHz = static_cast<double>(ullStopHz - ullStartHz) / uiCount;

  if (dInHz != m_dBinHz && dInHz <= 0.5 * m_dBinHz * (1.0 + kJoinSlack))
  {
    // Joined bins: each grid bin takes the input bins centred on it, each by
    // the part of it within half a grid bin, so that what a grid bin holds
    // lies around its own frequency. Rounding each input bin to the nearest
    // grid bin gave a bin joining two the pair below it (2k - 1 and 2k),
    // every carrier a quarter of a grid bin high. An input bin halfway
    // between two grid bins goes half to each (to both for the minimum and
    // the maximum).
    const double dWidth = dInHz / m_dBinHz; // an input bin in grid bins
    const double dOffset =
        ullStartHz >= m_ullStartHz ? double(ullStartHz - m_ullStartHz) : -double(m_ullStartHz - ullStartHz);
    for (uint32_t i = 0; i < uiCount; ++i)
    {
      const double dLow = (dOffset + i * dInHz) / m_dBinHz - 0.5 * dWidth;
      const double dHigh = dLow + dWidth;
      const double dFirst = std::floor(dLow + 0.5);
      for (double dK = dFirst; dK <= dFirst + 1.0; dK += 1.0)
      {
        if (dK < 0.0 || dK >= double(m_uiBins))
          continue;
        const double dShare = (std::min(dHigh, dK + 0.5) - std::max(dLow, dK - 0.5)) / dWidth;
        if (dShare <= kJoinSlack)
          continue;
        if (m_iMode == GridMode_Average)
          Raw_Combine(static_cast<uint32_t>(dK), pfDb[i], static_cast<float>(std::min(dShare, 1.0)));
        else if (dShare >= 0.5 - kJoinSlack)
          Raw_Combine(static_cast<uint32_t>(dK), pfDb[i]);
      }
    }
    return true;
  }
  if (dInHz != m_dBinHz)
  {
    for (uint32_t i = 0; i < uiCount; ++i)
    {
      const uint64_t ullF = ullStartHz + static_cast<uint64_t>(std::llround(i * dInHz));
      if (ullF < m_ullStartHz || ullF > m_ullStopHz)
        continue;
      const long long llK = std::llround(static_cast<double>(ullF - m_ullStartHz) / m_dBinHz);
      if (llK < 0 || llK >= m_uiBins)
        continue;
      Raw_Combine(static_cast<uint32_t>(llK), pfDb[i]);
    }
    return true;
  }

  // Same bin width: input bins fall on grid bins one to one.
  uint64_t ullI0 = 0;
  if (m_ullStartHz > ullStartHz)
    ullI0 = static_cast<uint64_t>(static_cast<double>(m_ullStartHz - ullStartHz) / dInHz);
  if (ullI0 > uiCount)
    return false;
  uint64_t ullN = uiCount;
  if (m_ullStopHz < ullStopHz)
  {
    if (m_ullStopHz < ullStartHz)
      return false; // wholly above the grid
    ullN = static_cast<uint64_t>(static_cast<double>(m_ullStopHz - ullStartHz) / dInHz);
    if (ullN > uiCount)
      ullN = uiCount;
  }
  if (ullN < ullI0)
    return false;
  const uint64_t ullJ0 = static_cast<uint64_t>(
      static_cast<double>((ullStartHz > m_ullStartHz ? ullStartHz : m_ullStartHz) - m_ullStartHz) / dInHz);
  if (ullJ0 + (ullN - ullI0) > m_uiBins)
    return false;
  for (uint64_t i = ullI0; i < ullN; ++i)
    Raw_Combine(static_cast<uint32_t>(ullJ0 + (i - ullI0)), pfDb[i]);
  return true;
}

int32_t CCardevoHelper::GetValues(float *pfOut)
{
  if (m_iMode < GridMode_Average || m_iMode > GridMode_Maximum || !pfOut)
    return -1;
  int32_t iFilled = 0;
  for (uint32_t k = 0; k < m_uiBins; ++k)
  {
    if (m_pfWeights[k] == 0.0f)
    {
      pfOut[k] = FLT_MIN; // missing value
      continue;
    }
    ++iFilled;
    if (m_iMode != GridMode_Average)
    {
      pfOut[k] = m_pfValues[k];
      continue;
    }
    const float fMean = m_pfValues[k] / m_pfWeights[k];
    float fLevel = fMean > 0.0f ? 10.0f * std::log10(fMean / 0.001f) : kAverageFloorDb;
    if (!(fLevel >= kAverageFloorDb))
      fLevel = kAverageFloorDb;
    else if (fLevel > kAverageCeilDb)
      fLevel = kAverageCeilDb;
    pfOut[k] = fLevel;
  }
  return iFilled;
}
