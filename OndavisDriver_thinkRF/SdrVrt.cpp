// VITA-49 packets of the data channel: context fields and the packet ring.
#include "SdrDataPath.h"
#include "SdrSamples.h"

#include <QMutexLocker>
#include <QtEndian>
#include <algorithm>
#include <cstring>

namespace
{
constexpr uint32_t kTypeIfData = 1;
constexpr uint32_t kTypeContext = 4;
constexpr uint32_t kTypeExtContext = 5;
constexpr uint32_t kTrailerFlag = 1u << 26;
// Trailer: sample-loss and over-range indicators with their enable bits.
constexpr uint32_t kTrailerSampleLoss = (1u << 24) | (1u << 12);
constexpr uint32_t kTrailerOverRange = (1u << 25) | (1u << 13);
constexpr uint32_t kContextHeaderBytes = 24; // header, stream id, time stamps, indicator
constexpr uint32_t kIfHeaderBytes = 20;      // header, stream id, time stamps

uint32_t Be32(const uint8_t *p)
{
  return qFromBigEndian<quint32>(p);
}

// Walks the indicated fields of a context packet; every field must fit.
class CContextFields
{
public:
  CContextFields(const uint8_t *pPacket, uint32_t ulLength)
      : m_pNext(pPacket + kContextHeaderBytes), m_ulWords((ulLength - kContextHeaderBytes) / 4)
  {
  }
  bool Skip(uint32_t ulWords)
  {
    if (m_ulWords < ulWords)
      return false;
    m_pNext += 4 * ulWords;
    m_ulWords -= ulWords;
    return true;
  }
  bool Read(uint32_t &ulWord)
  {
    if (m_ulWords < 1)
      return false;
    ulWord = Be32(m_pNext);
    return Skip(1);
  }
  bool Remains() const { return m_ulWords >= 1; }

private:
  const uint8_t *m_pNext;
  uint32_t m_ulWords;
};

bool IsIgnoredDataStream(uint32_t ulStreamId)
{
  return ulStreamId == 0x90000005 || ulStreamId == 0x90000006 || (ulStreamId >= 0x90000009 && ulStreamId <= 0x9000000E);
}
} // namespace

EnumVrtResult CSdrDataPath::Parse_Vrt(const char *pPacket, uint32_t ulLength, uint32_t ulStreamId, bool *pbDataReady)
{
  if (pbDataReady)
    *pbDataReady = false;
  if (!pPacket || ulLength < 4)
    return Vrt_Ignored;
  const uint8_t *p = reinterpret_cast<const uint8_t *>(pPacket);
  const uint32_t ulType = Be32(p) >> 28;
  switch (ulStreamId)
  {
  case kStreamIdReceiver:
  case kStreamIdDigitizer:
    return ulType == kTypeContext ? Raw_Parse_Context(p, ulLength, ulStreamId) : Vrt_Reconnect;
  case kStreamIdExtension:
    return ulType == kTypeExtContext ? Raw_Parse_Context(p, ulLength, ulStreamId) : Vrt_Reconnect;
  case kStreamIdIfData:
    return ulType == kTypeIfData ? Raw_Store_Samples(p, ulLength, pbDataReady) : Vrt_Reconnect;
  default:
    if (IsIgnoredDataStream(ulStreamId))
      return ulType == kTypeIfData ? Vrt_Ignored : Vrt_Reconnect;
    return Vrt_Reconnect;
  }
}

EnumVrtResult CSdrDataPath::Raw_Parse_Context(const uint8_t *pPacket, uint32_t ulLength, uint32_t ulStreamId)
{
  if (ulLength < kContextHeaderBytes)
    return Vrt_Ignored; // no indicator field: nothing to take
  const uint32_t ulIndicator = Be32(pPacket + 20);
  CContextFields clFields(pPacket, ulLength);

  if (ulStreamId == kStreamIdReceiver)
  {
    if ((ulIndicator & (1u << 27)) && !clFields.Skip(2)) // RF reference frequency
      return Vrt_Incompatible;
    if ((ulIndicator & (1u << 23)) && !clFields.Remains()) // gain
      return Vrt_Incompatible;
    return Vrt_Accepted;
  }
  if (ulStreamId == kStreamIdDigitizer)
  {
    if ((ulIndicator & (1u << 29)) && !clFields.Skip(2)) // bandwidth
      return Vrt_Incompatible;
    if ((ulIndicator & (1u << 26)) && !clFields.Skip(2)) // RF reference frequency offset
      return Vrt_Incompatible;
    float fLevel = Reference_Level();
    if (ulIndicator & (1u << 24))
    {
      uint32_t ulWord = 0;
      if (!clFields.Read(ulWord))
        return Vrt_Incompatible;
      fLevel = float(int16_t(uint16_t(ulWord & 0xFFFF))) / 128.0f; // 7 fractional bits
    }
    if ((ulIndicator & (1u << 23)) && !clFields.Skip(1)) // gain
      return Vrt_Incompatible;
    QMutexLocker clLock(&m_mtxSamples);
    m_fReferenceLevel = fLevel;
    return Vrt_Accepted;
  }

  // Extension context: only the lowest byte of the indicator is ours.
  uint32_t ulSwap = 0, ulStreamStart = 0;
  const bool bSwap = ulIndicator & (1u << 3);
  const bool bStreamStart = ulIndicator & (1u << 1);
  if (bSwap && !clFields.Read(ulSwap))
    return Vrt_Incompatible;
  if (bStreamStart && !clFields.Read(ulStreamStart))
    return Vrt_Incompatible;
  if ((ulIndicator & 1u) && !clFields.Remains())
    return Vrt_Incompatible;
  QMutexLocker clLock(&m_mtxSamples);
  if (bSwap)
    m_ucSwapIq = ulSwap != 0;
  if (bStreamStart)
    m_uiExtStreamId = ulStreamStart;
  return Vrt_Accepted;
}

EnumVrtResult CSdrDataPath::Raw_Store_Samples(const uint8_t *pPacket, uint32_t ulLength, bool *pbDataReady)
{
  if (!m_psSamples || ulLength < kIfHeaderBytes)
    return Vrt_Ignored;
  const uint32_t ulHeader = Be32(pPacket);
  int64_t llSamples = int64_t((ulLength - kIfHeaderBytes) / 4);
  if (ulHeader & kTrailerFlag)
    --llSamples;
  // A packet too short for its trailer carries no samples (and must not wrap
  // around to a huge count); one larger than the buffer cannot be real.
  if (llSamples <= 0 || llSamples >= int64_t(kBufferSamples))
    return Vrt_Ignored;
  const uint32_t uiS = uint32_t(llSamples);

  QMutexLocker clLock(&m_mtxSamples);
  // Losses before the ring: packets missing by their count, samples the
  // receiver reports lost.
  ++m_sCounters.ullPackets;
  const int32_t iCount = int32_t((ulHeader >> 16) & 0xF);
  bool bLost = false;
  if (m_iLastPacketCount >= 0)
  {
    const uint32_t uiMissed = uint32_t(iCount - m_iLastPacketCount - 1) & 0xF;
    m_sCounters.ullMissedPackets += uiMissed;
    bLost = uiMissed != 0;
  }
  m_iLastPacketCount = iCount;
  const uint32_t ulTrailer = (ulHeader & kTrailerFlag) ? Be32(pPacket + kIfHeaderBytes + 4 * size_t(uiS)) : 0;
  if ((ulTrailer & kTrailerSampleLoss) == kTrailerSampleLoss)
  {
    ++m_sCounters.ullLossPackets;
    bLost = true;
  }
  if (m_uiExtStreamId != m_uiStreamStartId)
    return Vrt_Ignored; // data of an older programming
  m_bBreak = m_bBreak || bLost;
  // The measurement these samples go into is not valid: the receiver's input
  // went beyond its range. The ring runs ahead of the measurement, so the
  // indication stays with the samples until they are taken.
  const bool bOverRange = (ulTrailer & kTrailerOverRange) == kTrailerOverRange;

  StructSlot &sCurrent = m_pSlots[m_uiCurrentSlot];
  const bool bExtend = !m_bGap && !m_bBreak && sCurrent.uiCount >= 1 && sCurrent.uiCount < kSlotSamples &&
                       sCurrent.uiConsumed == 0 && sCurrent.uiStreamId == m_uiStreamStartId &&
                       sCurrent.bOverRange == bOverRange && uint64_t(m_uiWriteIndex) + uiS < kBufferSamples;
  uint32_t uiFirst = m_uiWriteIndex;
  uint64_t ullAbs = m_ullAbsWrite;
  if (!bExtend && uint64_t(m_uiWriteIndex) + uiS >= kBufferSamples)
  {
    ullAbs += kBufferSamples - m_uiWriteIndex; // the tail stays unused
    uiFirst = 0;
  }
  const uint32_t uiNewSlot = (m_uiCurrentSlot + 1) % kSlots;
  if (Raw_Ring_Full(ullAbs, uiS, bExtend ? kSlots : uiNewSlot))
  {
    m_sCounters.ullRingFull += uiS;
    m_bGap = true;
    m_bBreak = true;
    return Vrt_Ignored;
  }
  m_bGap = false;
  Raw_Invalidate_Overwritten(ullAbs, uiS);
  if (bExtend)
  {
    sCurrent.uiCount += uiS;
  }
  else
  {
    m_ullAbsWrite = ullAbs;
    m_uiWriteIndex = uiFirst;
    const uint64_t ullSeconds = Be32(pPacket + 8);
    const uint64_t ullPicoseconds = qFromBigEndian<quint64>(pPacket + 12);
    StructSlot &sSlot = m_pSlots[uiNewSlot];
    // The oldest slot is reused: samples the job had not taken are no longer
    // found, and the slot after it is now the oldest.
    if (sSlot.uiStreamId == m_uiStreamStartId && sSlot.uiConsumed < sSlot.uiCount)
    {
      m_sCounters.ullOverwritten += sSlot.uiCount - sSlot.uiConsumed;
      Raw_Mark_Break_After(uiNewSlot);
    }
    // The stream went round the slots to where the consumer stopped: it goes
    // on from the oldest slot, not from the newest data.
    if (m_uiReadSlot == uiNewSlot && sSlot.uiCount != 0)
      m_uiReadSlot = (uiNewSlot + 1) % kSlots;
    sSlot.tPacket = int64_t(ullSeconds * 1000 + ullPicoseconds / 1000000000ull);
    sSlot.tArrival = m_fnNow();
    sSlot.uiStreamId = m_uiStreamStartId;
    sSlot.uiCount = uiS;
    sSlot.uiConsumed = 0;
    sSlot.uiFirst = uiFirst;
    sSlot.ullAbsFirst = m_ullAbsWrite;
    sSlot.bOverRange = bOverRange;
    sSlot.bBreak = m_bBreak;
    m_bBreak = false;
    m_uiCurrentSlot = uiNewSlot;
    if (uiNewSlot % 4 == 0)
      m_tLastData = m_fnNow();
  }

  // Upper half I, lower half Q (the other way round when swapped).
  SdrSamples::ConvertSamples(pPacket + kIfHeaderBytes, uiS, m_ucSwapIq != 0, m_psSamples + 2 * size_t(m_uiWriteIndex));
  m_uiWriteIndex += uiS;
  m_ullAbsWrite += uiS;
  m_sCounters.ullSamples += uiS;

  if (m_uiNotifyThreshold != 0)
  {
    m_uiNotify += uiS;
    if (m_uiNotify >= m_uiNotifyThreshold)
    {
      m_uiNotify = 0;
      if (pbDataReady)
        *pbDataReady = true;
    }
  }
  return Vrt_Accepted;
}

bool CSdrDataPath::Raw_Ring_Full(uint64_t ullAbsFrom, uint32_t uiCount, uint32_t uiNewSlot) const
{
  // Without a planned job nobody takes samples: the oldest make room.
  if (m_uiNotifyThreshold == 0)
    return false;
  if (uiNewSlot < kSlots)
  {
    const StructSlot &sSlot = m_pSlots[uiNewSlot];
    if (sSlot.uiStreamId == m_uiStreamStartId && sSlot.uiConsumed < sSlot.uiCount)
      return true;
  }
  if (ullAbsFrom + uiCount <= kBufferSamples)
    return false;
  const uint64_t ullLimit = ullAbsFrom + uiCount - kBufferSamples;
  if (m_bHold && m_ullHoldFirst < ullLimit)
    return true;
  uint32_t uiSlot = (m_uiCurrentSlot + 1) % kSlots;
  if (m_pSlots[uiSlot].uiCount == 0)
    uiSlot = 0;
  for (; uiSlot != m_uiCurrentSlot; uiSlot = (uiSlot + 1) % kSlots)
  {
    const StructSlot &sSlot = m_pSlots[uiSlot];
    if (sSlot.uiCount == 0 || sSlot.ullAbsFirst >= ullLimit)
      break;
    if (sSlot.uiStreamId == m_uiStreamStartId && sSlot.uiConsumed < sSlot.uiCount)
      return true;
  }
  return false;
}

void CSdrDataPath::Raw_Invalidate_Overwritten(uint64_t ullAbsFrom, uint32_t uiCount)
{
  // Writing [from, from + count) replaces what lay one buffer length before.
  if (ullAbsFrom + uiCount <= kBufferSamples)
    return;
  const uint64_t ullLimit = ullAbsFrom + uiCount - kBufferSamples;
  // Oldest slot first: the one after the current slot, or slot 0 while the
  // slots after the current one were never used since the ring was emptied.
  uint32_t uiSlot = (m_uiCurrentSlot + 1) % kSlots;
  if (m_pSlots[uiSlot].uiCount == 0)
    uiSlot = 0;
  uint32_t uiLastLost = kSlots;
  for (; uiSlot != m_uiCurrentSlot; uiSlot = (uiSlot + 1) % kSlots)
  {
    StructSlot &sSlot = m_pSlots[uiSlot];
    if (sSlot.uiCount == 0 || sSlot.ullAbsFirst >= ullLimit)
      break; // this and every newer slot survive
    if (sSlot.uiStreamId == m_uiStreamStartId && sSlot.uiConsumed < sSlot.uiCount)
    {
      m_sCounters.ullOverwritten += sSlot.uiCount - sSlot.uiConsumed;
      uiLastLost = uiSlot;
    }
    sSlot.uiConsumed = sSlot.uiCount; // its samples are about to be overwritten
  }
  if (uiLastLost != kSlots)
    Raw_Mark_Break_After(uiLastLost);
}

void CSdrDataPath::Raw_Mark_Break_After(uint32_t uiLost)
{
  // The consumer takes the oldest samples left next: the correction is told
  // of the hole before them, as of packets that never came. Without such a
  // slot the next packet's slot is the first after the hole.
  const uint32_t uiNext = (uiLost + 1) % kSlots;
  const StructSlot &sLost = m_pSlots[uiLost];
  StructSlot &sNext = m_pSlots[uiNext];
  if (uiLost != m_uiCurrentSlot && sNext.uiCount != 0 && sNext.uiConsumed == 0 &&
      sNext.uiStreamId == m_uiStreamStartId && sNext.ullAbsFirst > sLost.ullAbsFirst)
    sNext.bBreak = true;
  else
    m_bBreak = true;
}

void CSdrDataPath::Raw_Empty_Ring()
{
  if (m_pSlots)
    std::memset(m_pSlots.get(), 0, sizeof(StructSlot) * kSlots);
  m_uiWriteIndex = 0;
  m_ullAbsWrite = 0;
  m_uiCurrentSlot = kSlots - 1;
  m_uiReadSlot = 0;
  m_uiNotify = 0;
  m_tLastData = 0;
  m_iLastPacketCount = -1;
  m_bHold = false;
  m_bGap = false;
  m_bBreak = false;
}

void CSdrDataPath::Restart_Stream()
{
  QMutexLocker clLock(&m_mtxSamples);
  ++m_uiStreamStartId;
  Raw_Empty_Ring();
  // Another tuning: the DC and the imbalance its step had before.
  m_clCorrection.Start_Dwell(m_sStep.ullIndex);
}

void CSdrDataPath::Reset_Stream()
{
  QMutexLocker clLock(&m_mtxSamples);
  m_uiStreamStartId = 0;
  m_uiExtStreamId = 0xFFFFFFFFu;
  Raw_Empty_Ring();
  m_clCorrection.Reset();
}

StructSdrStreamCounters CSdrDataPath::Stream_Counters()
{
  QMutexLocker clLock(&m_mtxSamples);
  return m_sCounters;
}

float CSdrDataPath::Reference_Level() const
{
  QMutexLocker clLock(&m_mtxSamples);
  return m_fReferenceLevel;
}

bool CSdrDataPath::Iq_Swapped() const
{
  QMutexLocker clLock(&m_mtxSamples);
  return m_ucSwapIq != 0;
}

int64_t CSdrDataPath::Last_Data_Time()
{
  QMutexLocker clLock(&m_mtxSamples);
  return m_tLastData;
}

bool CSdrDataPath::Is_Data_Lost(int64_t tNowMs)
{
  QMutexLocker clLock(&m_mtxSamples);
  return SdrDataLost(m_tLastData, tNowMs);
}
