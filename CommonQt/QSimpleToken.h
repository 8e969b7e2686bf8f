// Trace tokens: a black-box recorder for field diagnosis. Code paths record
// 32-bit codes (bits 31-24 source module, 23-16 trace point, 15-0 line or a
// small value); the codes go to up to two sinks:
//  - a RAM buffer of 65536 codes appended to a token file every 5 s and when
//    full (raw codes, 4 bytes each in machine byte order, no header);
//  - a ring in named shared memory that outlives the process, so another
//    process can dump it after a crash.
// Recording never changes behaviour and never fails.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CNamedSharedMemory;

// One named shared-memory ring held by this process.
struct StructTokenMemory
{
  QString clstrKey;
  std::unique_ptr<CNamedSharedMemory> pclMemory;
};

class QSimpleToken : public QObject
{
  Q_OBJECT
public:
  // Ring layout: 32-bit words in machine byte order.
  static constexpr quint32 RingMagic = 0x2129D73E;
  static constexpr quint32 RingCapacity = 65536;
  static constexpr int RingWordMagic = 0;
  static constexpr int RingWordCapacity = 1;
  static constexpr int RingWordCount = 2;      // valid entries, grows to the capacity
  static constexpr int RingWordWriteIndex = 3; // entry written next
  static constexpr int RingWordVersion = 4;    // version of the writing program
  static constexpr int RingHeaderWords = 5;
  static constexpr int RingHeaderBytes = RingHeaderWords * 4;
  static constexpr int RingBytes = RingHeaderBytes + 4 * int(RingCapacity); // 262164

  // Longest wait for a ring's lock (or for a ring being let go). A ring whose
  // lock does not come in that time is no longer used by this object, which
  // says so once: tracing never holds up the work it traces.
  static constexpr int RingWaitMs = 2000;

  static constexpr quint32 BufferCapacity = 65536;
  static constexpr int FlushIntervalMs = 5000;

  QSimpleToken();
  ~QSimpleToken() override; // Stop, then detach every ring

  // The process's trace-token object (a plug-in has its own).
  static QSimpleToken &Global();

  // Switches the RAM buffer on with an emptied token file. true when the
  // periodic flush runs; when only that failed the buffer still works and is
  // written when full and at Stop.
  bool Start(const QString &clstrFileName);
  // Writes what is buffered and switches the RAM buffer off; harmless when off.
  void Stop();
  // Records one code in every active sink; any thread.
  void Add(quint32 ulToken);

  // Named rings. Attaching or creating publishes the ring as the target of
  // Add; both return true at once for a key this object holds already. No
  // ring operation waits longer than RingWaitMs.
  bool Raw_AttachToken(const QString &clstrKey);
  bool Raw_CreateToken(const QString &clstrKey);
  // Attaches the ring, else creates it, else attaches the one another
  // program made meanwhile (both starting at once); says once why it goes
  // without a ring, or that it replaced one it could not use.
  bool Raw_AttachOrCreateToken(const QString &clstrKey);
  // Marks the start of a run: count and write index 0, version word set; the
  // old entries stay but fall outside the count.
  void Raw_ResetToken(const QString &clstrKey, quint32 ulVersion);
  void Raw_RemoveToken(const QString &clstrKey);
  void Raw_RemoveAllTokens();
  int Raw_FindToken(const QString &clstrKey) const; // -1 when not held
  // Writes the ring's whole image (header and entries in slot order) to a
  // file; false when the ring is empty or writing failed, and an earlier
  // file of that name is then left as it was.
  bool Raw_SaveToken(const QString &clstrKey, const QString &clstrFileName);

public slots:
  void Slot_Write(); // appends the buffered codes to the token file

private:
  void Raw_Flush();                    // caller holds m_clLock
  bool Raw_WriteRing(quint32 ulToken); // caller holds m_clLock; false when the ring failed
  // Runs fnAccess on the ring under its lock; a lock that does not come in
  // time, or a ring cut short, gives the ring up (m_clstrGiveUpReason tells
  // why). Caller holds m_clLock.
  template <typename Fn> bool Raw_UseRing(CNamedSharedMemory &clMemory, Fn &&fnAccess);
  void Raw_GiveUp(CNamedSharedMemory &clMemory); // caller holds m_clLock
  // Says once that the ring is not used and why; with bReplaced that one
  // that could not be used was replaced (each time).
  void Raw_Tell(const QString &clstrKey, const QString &clstrWhy, bool bReplaced = false);
  // Attaching and creating without a word; caller holds m_clControlLock.
  // iError: the CNamedSharedMemory::EnumError of the failure.
  bool Raw_Attach(const QString &clstrKey, int &iError, QString &clstrWhy);
  bool Raw_Create(const QString &clstrKey, int &iError, QString &clstrWhy);
  void Raw_FlushLoop();
  void Raw_StopFlushThread();
  int Raw_FindTokenUnlocked(const QString &clstrKey) const;
  bool Raw_Publish(std::unique_ptr<CNamedSharedMemory> pclMemory, const QString &clstrKey, quint32 ulCapacity);

  // Lock order: m_clControlLock, m_clLock, a ring's own system-wide lock.
  mutable std::mutex m_clControlLock; // Start/Stop and the ring list
  std::mutex m_clLock;                // the token lock: buffer, token file, write target, ring locking

  std::unique_ptr<quint32[]> m_pulBuffer;
  quint32 m_ulCapacity = 0;
  quint32 m_ulCount = 0;
  QString m_clstrFileName;

  std::thread m_clFlushThread;
  std::mutex m_clFlushLock;
  std::condition_variable m_clFlushWake;
  bool m_bFlushStop = false;

  std::vector<StructTokenMemory> m_clRings;
  quint32 *m_pulRing = nullptr; // published write target
  CNamedSharedMemory *m_pclRingMemory = nullptr;
  QString m_clstrRingKey;
  quint32 m_ulRingSlots = 0; // entries the mapping can hold
  // The ring whose lock did not come in time, or that was cut short:
  // neither written, reset nor dumped any more (under m_clLock).
  const CNamedSharedMemory *m_pclGivenUp = nullptr;
  QString m_clstrGiveUpReason;
  std::atomic<bool> m_bTold{false}; // going without a ring was said (since the last ring was published)
};
