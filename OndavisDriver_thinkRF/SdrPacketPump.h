// The data channel's packets, read apart from the device thread: the socket
// thread reads the stream into this pump in large reads, and the pump frames
// its VITA-49 packets and hands each complete one on at once (into the
// packet ring), so that a device thread busy with spectra never holds the
// stream up. What only the device thread may do about a packet (reconnect
// the channel, end the session) ends the pump's reading; the device thread
// is told and takes the reason with Take_Stop.
#pragma once

#include "QTcpSocketEx.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

class CSdrPacketPump : public ISocketDrain
{
public:
  enum EnumStop : int
  {
    Stop_None = 0,
    Stop_Reconnect = 1,    // unknown stream, wrong type or impossible size
    Stop_Incompatible = 2, // a packet the data path cannot take
  };
  // One complete packet (bytes, length, stream identifier), on the reading
  // thread: Stop_None to go on.
  using FnPacket = std::function<EnumStop(const char *, uint32_t, uint32_t)>;

  // fnStopped runs on the reading thread when reading ends with a reason.
  CSdrPacketPump(FnPacket fnPacket, std::function<void()> fnStopped);
  ~CSdrPacketPump() override;
  CSdrPacketPump(const CSdrPacketPump &) = delete;
  CSdrPacketPump &operator=(const CSdrPacketPump &) = delete;

  // Makes the buffer and touches its pages; false when it cannot be had.
  bool Prepare();
  // A fresh stream: nothing buffered, no reason. Only while no thread reads.
  void Reset();
  // Bytes read before the reading was handed over, framed like the rest;
  // false when they ended it (Take_Stop tells why).
  bool Take(const char *pData, qsizetype iBytes);
  // Why reading ended, once; Stop_None while it goes on.
  EnumStop Take_Stop();

  char *Drain_Room(qsizetype &iRoom) override;
  bool Drain_Received(qsizetype iBytes) override;

  // What the reading thread has done, for a watchdog on another thread: the
  // bytes it took from the socket, the bytes of those it has finished framing
  // (fewer while it is between a read and its packets), and when (monotonic
  // ms) it last took any.
  struct StructReadState
  {
    uint64_t ullTaken = 0;
    uint64_t ullFramed = 0;
    int64_t tLastTaken = 0; // 0: none yet
  };
  StructReadState Read_State() const;

  // The largest VITA-49 packet, and the most one read takes.
  static constexpr qsizetype kMaxPacketBytes = 4 * 65535;
  static constexpr qsizetype kReadBytes = 2 * 1024 * 1024;

private:
  bool Raw_Frame();
  bool Raw_End(EnumStop eStop);

  FnPacket m_fnPacket;
  std::function<void()> m_fnStopped;
  std::unique_ptr<char[]> m_pBuffer; // kReadBytes + kMaxPacketBytes
  qsizetype m_iUsed = 0;             // bytes in the buffer, a packet's start first
  std::atomic<int> m_iStop{Stop_None};
  std::atomic<uint64_t> m_ullTaken{0};
  std::atomic<uint64_t> m_ullFramed{0};
  std::atomic<int64_t> m_tLastTaken{0};
};
