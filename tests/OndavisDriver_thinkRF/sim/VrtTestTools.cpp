#include "VrtTestTools.h"

#include <QtEndian>
#include <cmath>

namespace
{
uint32_t Word(const QByteArray &baPacket, int iWord)
{
  return qFromBigEndian<uint32_t>(baPacket.constData() + 4 * iWord);
}

void Fft(std::vector<std::complex<double>> &vecData)
{
  const size_t uiN = vecData.size();
  for (size_t i = 1, j = 0; i < uiN; ++i)
  {
    size_t uiBit = uiN >> 1;
    for (; j & uiBit; uiBit >>= 1)
      j ^= uiBit;
    j ^= uiBit;
    if (i < j)
      std::swap(vecData[i], vecData[j]);
  }
  for (size_t uiLen = 2; uiLen <= uiN; uiLen <<= 1)
  {
    const double dAngle = -2.0 * M_PI / static_cast<double>(uiLen);
    const std::complex<double> clStep(std::cos(dAngle), std::sin(dAngle));
    for (size_t i = 0; i < uiN; i += uiLen)
    {
      std::complex<double> clTwiddle(1.0, 0.0);
      for (size_t k = 0; k < uiLen / 2; ++k)
      {
        const std::complex<double> clU = vecData[i + k];
        const std::complex<double> clV = vecData[i + k + uiLen / 2] * clTwiddle;
        vecData[i + k] = clU + clV;
        vecData[i + k + uiLen / 2] = clU - clV;
        clTwiddle *= clStep;
      }
    }
  }
}
} // namespace

QString ParseVrtPacket(const QByteArray &baPacket, StructVrtTestPacket &sPacket)
{
  if (baPacket.size() < 4 || baPacket.size() % 4 != 0)
    return QStringLiteral("packet of %1 bytes").arg(baPacket.size());
  const uint32_t uiHeader = Word(baPacket, 0);
  sPacket.uiType = uiHeader >> 28;
  sPacket.bClassId = (uiHeader >> 27) & 1u;
  sPacket.bTrailer = sPacket.uiType <= 3 && ((uiHeader >> 26) & 1u);
  sPacket.uiTsi = (uiHeader >> 22) & 3u;
  sPacket.uiTsf = (uiHeader >> 20) & 3u;
  sPacket.uiCount = (uiHeader >> 16) & 0xFu;
  sPacket.uiWords = uiHeader & 0xFFFFu;
  if (sPacket.uiWords * 4u != static_cast<uint32_t>(baPacket.size()))
    return QStringLiteral("size field %1 words, packet %2 bytes").arg(sPacket.uiWords).arg(baPacket.size());
  if (sPacket.bClassId)
    return QStringLiteral("unexpected class identifier");
  if (sPacket.uiTsi == 0 || sPacket.uiTsf == 0)
    return QStringLiteral("time stamps missing");
  const uint32_t uiFixed = 5 + (sPacket.bTrailer ? 1u : 0u);
  if (sPacket.uiWords < uiFixed)
    return QStringLiteral("too short for its header: %1 words").arg(sPacket.uiWords);
  sPacket.uiStreamId = Word(baPacket, 1);
  sPacket.uiSeconds = Word(baPacket, 2);
  sPacket.ullFraction = static_cast<uint64_t>(Word(baPacket, 3)) << 32 | Word(baPacket, 4);
  sPacket.vecBody.clear();
  const int iBodyEnd = static_cast<int>(sPacket.uiWords) - (sPacket.bTrailer ? 1 : 0);
  for (int i = 5; i < iBodyEnd; ++i)
    sPacket.vecBody.push_back(Word(baPacket, i));
  sPacket.uiTrailer = sPacket.bTrailer ? Word(baPacket, iBodyEnd) : 0u;
  return QString();
}

bool ParseVrtContext(const StructVrtTestPacket &sPacket, StructVrtContext &sContext)
{
  const std::vector<uint32_t> &vecBody = sPacket.vecBody;
  if (vecBody.empty())
    return false;
  sContext.uiIndicators = vecBody[0];
  size_t uiPos = 1;
  const auto Need = [&](size_t uiWords) { return uiPos + uiWords <= vecBody.size(); };
  const auto Fixed20 = [&]()
  {
    const int64_t llRaw = static_cast<int64_t>(static_cast<uint64_t>(vecBody[uiPos]) << 32 | vecBody[uiPos + 1]);
    uiPos += 2;
    return static_cast<double>(llRaw) / 1048576.0;
  };
  const uint32_t uiCif = sContext.uiIndicators;
  if (uiCif & (1u << 30)) // reference point identifier
  {
    if (!Need(1))
      return false;
    ++uiPos;
  }
  if (uiCif & (1u << 29))
  {
    if (!Need(2))
      return false;
    sContext.dBandwidthHz = Fixed20();
  }
  if (uiCif & (1u << 28)) // IF reference frequency
  {
    if (!Need(2))
      return false;
    uiPos += 2;
  }
  if (uiCif & (1u << 27))
  {
    if (!Need(2))
      return false;
    sContext.dRfHz = Fixed20();
  }
  if (uiCif & (1u << 26))
  {
    if (!Need(2))
      return false;
    sContext.dRfOffsetHz = Fixed20();
  }
  if (uiCif & (1u << 25)) // IF band offset
  {
    if (!Need(2))
      return false;
    uiPos += 2;
  }
  if (uiCif & (1u << 24))
  {
    if (!Need(1))
      return false;
    sContext.fRefLevelDbm = static_cast<float>(static_cast<int16_t>(vecBody[uiPos] & 0xFFFFu)) / 128.0f;
    ++uiPos;
  }
  if (uiCif & (1u << 23))
  {
    if (!Need(1))
      return false;
    sContext.fGain1Db = static_cast<float>(static_cast<int16_t>(vecBody[uiPos] & 0xFFFFu)) / 128.0f;
    sContext.fGain2Db = static_cast<float>(static_cast<int16_t>(vecBody[uiPos] >> 16)) / 128.0f;
    ++uiPos;
  }
  // Fields this reader does not know would shift everything after them.
  return (uiCif & 0x007FFF00u) == 0 && uiPos == vecBody.size();
}

void AppendSamples(const StructVrtTestPacket &sPacket, bool bSwap, std::vector<std::complex<double>> &vecSamples)
{
  for (const uint32_t uiWord : sPacket.vecBody)
  {
    const double dUpper = static_cast<int16_t>(uiWord >> 16);
    const double dLower = static_cast<int16_t>(uiWord & 0xFFFFu);
    vecSamples.emplace_back(bSwap ? dLower : dUpper, bSwap ? dUpper : dLower);
  }
}

StructToneMeasurement MeasureTone(const std::vector<std::complex<double>> &vecSamples)
{
  StructToneMeasurement sResult;
  const size_t uiN = vecSamples.size();
  if (uiN < 8 || (uiN & (uiN - 1)) != 0)
    return sResult;
  std::vector<std::complex<double>> vecData(uiN);
  double dWindowSum = 0.0, dWindowSquares = 0.0;
  for (size_t i = 0; i < uiN; ++i)
  {
    const double dW = 0.5 - 0.5 * std::cos(2.0 * M_PI * static_cast<double>(i) / static_cast<double>(uiN));
    dWindowSum += dW;
    dWindowSquares += dW * dW;
    vecData[i] = vecSamples[i] * dW;
  }
  Fft(vecData);
  std::vector<double> vecPower(uiN);
  for (size_t k = 0; k < uiN; ++k)
    vecPower[(k + uiN / 2) % uiN] = std::norm(vecData[k]);
  size_t uiPeak = 0;
  for (size_t k = 1; k < uiN; ++k)
  {
    if (vecPower[k] > vecPower[uiPeak])
      uiPeak = k;
  }
  sResult.iPeakBin = static_cast<int>(uiPeak);
  sResult.dPeakAmplitude = std::sqrt(vecPower[uiPeak]) / dWindowSum;
  // White noise gives E|X|^2 = E|x|^2 * sum(w^2) in every bin.
  double dSum = 0.0;
  size_t uiCount = 0;
  for (size_t k = 0; k < uiN; ++k)
  {
    if (k + 8 >= uiPeak && k <= uiPeak + 8)
      continue;
    dSum += vecPower[k];
    ++uiCount;
  }
  sResult.dNoisePower = uiCount ? dSum / static_cast<double>(uiCount) / dWindowSquares : 0.0;
  return sResult;
}
