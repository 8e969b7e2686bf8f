// The data channel's packets read apart from the device thread (see
// SdrPacketPump.h).
#include "SdrPacketPump.h"

#include "HiSlipFrame.h"
#include "SystemClock.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
constexpr qsizetype kBufferBytes = CSdrPacketPump::kReadBytes + CSdrPacketPump::kMaxPacketBytes;
}

CSdrPacketPump::CSdrPacketPump(FnPacket fnPacket, std::function<void()> fnStopped)
    : m_fnPacket(std::move(fnPacket)), m_fnStopped(std::move(fnStopped))
{
}

CSdrPacketPump::~CSdrPacketPump() = default;

bool CSdrPacketPump::Prepare()
{
  if (!m_pBuffer)
    // Zeroed, so that no read of a running stream waits on page faults.
    m_pBuffer.reset(new (std::nothrow) char[size_t(kBufferBytes)]());
  return m_pBuffer != nullptr;
}

void CSdrPacketPump::Reset()
{
  m_iUsed = 0;
  m_iStop = Stop_None;
}

bool CSdrPacketPump::Take(const char *pData, qsizetype iBytes)
{
  while (iBytes > 0)
  {
    qsizetype iRoom = 0;
    char *pRoom = Drain_Room(iRoom);
    if (!pRoom)
      return false;
    const qsizetype iCopy = std::min(iRoom, iBytes);
    std::memcpy(pRoom, pData, size_t(iCopy));
    if (!Drain_Received(iCopy))
      return false;
    pData += iCopy;
    iBytes -= iCopy;
  }
  return true;
}

CSdrPacketPump::EnumStop CSdrPacketPump::Take_Stop()
{
  return EnumStop(m_iStop.exchange(Stop_None));
}

char *CSdrPacketPump::Drain_Room(qsizetype &iRoom)
{
  // Framing leaves less than one packet behind, so there is always room for
  // a read of kReadBytes.
  if (!Prepare() || m_iStop.load() != Stop_None)
    return nullptr;
  iRoom = kBufferBytes - m_iUsed;
  return m_pBuffer.get() + m_iUsed;
}

bool CSdrPacketPump::Drain_Received(qsizetype iBytes)
{
  m_tLastTaken = SystemClock::Steady_Ms();
  m_ullTaken += uint64_t(iBytes);
  m_iUsed += iBytes;
  const bool bGoOn = Raw_Frame();
  m_ullFramed += uint64_t(iBytes);
  return bGoOn;
}

CSdrPacketPump::StructReadState CSdrPacketPump::Read_State() const
{
  StructReadState sState;
  // Framed first: read the other way round, a read in between would look
  // framed before it was.
  sState.ullFramed = m_ullFramed.load();
  sState.ullTaken = m_ullTaken.load();
  sState.tLastTaken = m_tLastTaken.load();
  return sState;
}

// Hands on every complete packet, then moves the start of the next one to
// the front.
bool CSdrPacketPump::Raw_Frame()
{
  const auto *pStart = reinterpret_cast<const uint8_t *>(m_pBuffer.get());
  qsizetype iPos = 0;
  bool bGoOn = true;
  while (bGoOn)
  {
    uint32_t uiBytes = 0, uiStreamId = 0;
    const Vrt::EnumVrtFrame eFrame = Vrt::Frame(pStart + iPos, size_t(m_iUsed - iPos), uiBytes, uiStreamId);
    if (eFrame == Vrt::Frame_NeedMore)
      break;
    if (eFrame == Vrt::Frame_Reconnect)
      return Raw_End(Stop_Reconnect);
    if (eFrame == Vrt::Frame_Packet)
    {
      const EnumStop eStop = m_fnPacket(m_pBuffer.get() + iPos, uiBytes, uiStreamId);
      if (eStop != Stop_None)
        return Raw_End(eStop);
    }
    iPos += qsizetype(uiBytes);
  }
  if (iPos > 0)
  {
    m_iUsed -= iPos;
    std::memmove(m_pBuffer.get(), m_pBuffer.get() + iPos, size_t(m_iUsed));
  }
  return true;
}

bool CSdrPacketPump::Raw_End(EnumStop eStop)
{
  m_iUsed = 0;
  m_iStop = eStop;
  if (m_fnStopped)
    m_fnStopped();
  return false;
}
