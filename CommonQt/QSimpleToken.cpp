/*
 * Records 32-bit codes in a RAM buffer that is flushed to a file and in a ring in shared memory.
 * Add feeds both under m_clLock; Raw_Flush empties the buffer when it is full, when the flush
 * thread wakes, on Slot_Write and in Stop, while Raw_WriteRing writes to the ring that Raw_Publish
 * made the target. m_clRings owns the rings under m_clControlLock, and m_pclRingMemory and
 * m_pclGivenUp merely point at its objects, so removal clears them before the mapping goes. A
 * failed ring access ends in Raw_GiveUp, and Raw_Tell reports the reason once the token lock is
 * free.
 */
#include "QSimpleToken.h"

#include "CNamedSharedMemory.h"

#include <QFile>
#include <QSaveFile>
#include <chrono>
#include <cstring>
#include <new>
#include <system_error>

namespace
{
// Entries a mapping of lSize bytes can hold beyond the header.
quint32 SlotsInMapping(qsizetype lSize)
{
  // Tested before the unsigned subtraction, which would wrap to a huge slot count for a mapping
  // shorter than the header.
  if (lSize < QSimpleToken::RingHeaderBytes)
    return 0;
  // A part of an entry does not count: 262164 bytes give (262164 - 20) / 4 = 65536 slots, 30 bytes
  // give 2.
  return quint32((quint64(lSize) - QSimpleToken::RingHeaderBytes) / 4);
}
} // namespace

QSimpleToken::QSimpleToken() = default;

QSimpleToken::~QSimpleToken()
{
  Stop();
  Raw_RemoveAllTokens();
}

QSimpleToken &QSimpleToken::Global()
{
  static QSimpleToken clToken;
  return clToken;
}

bool QSimpleToken::Start(const QString &clstrFileName)
{
  // Called before m_clControlLock is taken, because Stop takes that lock itself and std::mutex is
  // not recursive. It also ends an earlier run, whose buffered codes must go to the old file
  // before m_clstrFileName changes.
  Stop();
  const std::lock_guard<std::mutex> clControl(m_clControlLock);
  const std::lock_guard<std::mutex> clLock(m_clLock);
  if (clstrFileName.isEmpty())
    return false;

  QFile clFile(clstrFileName);
  if (!clFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
    return false;
  clFile.close();

  m_pulBuffer.reset(new (std::nothrow) quint32[BufferCapacity]);
  if (!m_pulBuffer)
    return false;
  m_clstrFileName = clstrFileName;
  m_ulCapacity = BufferCapacity;
  m_ulCount = 0;

  // A thread of its own, so the file is written even while the program's
  // event loop hangs, which is when the trace matters most.
  {
    // Stop has left the flag true; without this the new thread would return at its first wait.
    const std::lock_guard<std::mutex> clFlush(m_clFlushLock);
    m_bFlushStop = false;
  }
  try
  {
    m_clFlushThread = std::thread(&QSimpleToken::Raw_FlushLoop, this);
  }
  catch (const std::system_error &)
  {
    return false;
  }
  return true;
}

void QSimpleToken::Raw_FlushLoop()
{
  std::unique_lock<std::mutex> clFlush(m_clFlushLock);
  for (;;)
  {
    if (m_clFlushWake.wait_for(clFlush, std::chrono::milliseconds(FlushIntervalMs), [this] { return m_bFlushStop; }))
      return;
    // Released before the file is written, so that Raw_StopFlushThread can set its flag during a
    // flush; the loop sees it at the next wait without sleeping.
    clFlush.unlock();
    {
      const std::lock_guard<std::mutex> clLock(m_clLock);
      Raw_Flush();
    }
    clFlush.lock();
  }
}

void QSimpleToken::Raw_StopFlushThread()
{
  {
    // The flag changes under the lock the loop waits with; otherwise the wake-up could fall
    // between its test of the flag and its sleep, and the join would last until the interval ran
    // out.
    const std::lock_guard<std::mutex> clFlush(m_clFlushLock);
    m_bFlushStop = true;
  }
  m_clFlushWake.notify_all();
  // False when Start never ran or its thread could not be made; joining then would throw.
  if (m_clFlushThread.joinable())
    m_clFlushThread.join();
}

void QSimpleToken::Stop()
{
  const std::lock_guard<std::mutex> clControl(m_clControlLock);
  // Before the token lock: a running flush takes that lock itself.
  Raw_StopFlushThread();
  const std::lock_guard<std::mutex> clLock(m_clLock);
  Raw_Flush();
  m_pulBuffer.reset();
  m_ulCapacity = 0;
  m_ulCount = 0;
}

void QSimpleToken::Slot_Write()
{
  const std::lock_guard<std::mutex> clLock(m_clLock);
  Raw_Flush();
}

void QSimpleToken::Raw_Flush()
{
  if (m_pulBuffer && m_ulCount != 0 && m_ulCapacity != 0)
  {
    // Codes go out in machine byte order, as the token file holds them.
    QFile clFile(m_clstrFileName);
    if (clFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
    {
      clFile.write(reinterpret_cast<const char *>(m_pulBuffer.get()), qint64(m_ulCount) * 4);
      clFile.flush();
      clFile.close();
    }
  }
  // Reset even if the file could not be opened: those codes are dropped, and Add can rely on
  // finding room after a flush.
  m_ulCount = 0;
}

void QSimpleToken::Add(quint32 ulToken)
{
  QString clstrGivenUp;
  QString clstrWhy;
  {
    const std::lock_guard<std::mutex> clLock(m_clLock);
    if (m_pulBuffer && m_ulCapacity != 0)
    {
      // The code that finds 65536 entries waiting triggers the flush and then lands at index 0, so
      // the index stays inside the buffer.
      if (m_ulCount >= m_ulCapacity)
        Raw_Flush();
      m_pulBuffer[m_ulCount++] = ulToken;
    }
    // A ring that fails is given up on the way.
    if (m_pulRing && !Raw_WriteRing(ulToken))
    {
      clstrGivenUp = m_clstrRingKey;
      clstrWhy = m_clstrGiveUpReason;
    }
  }
  // Said outside the token lock: a message handler may record tokens itself.
  if (!clstrGivenUp.isEmpty())
    Raw_Tell(clstrGivenUp, clstrWhy);
}

template <typename Fn> bool QSimpleToken::Raw_UseRing(CNamedSharedMemory &clMemory, Fn &&fnAccess)
{
  // Without this test a further call could wait the full RingWaitMs again for the same stuck lock.
  if (&clMemory == m_pclGivenUp)
    return false;
  if (clMemory.LockedAccess(RingWaitMs, fnAccess))
    return true;
  Raw_GiveUp(clMemory);
  return false;
}

// Remembers the ring and takes it out of use without detaching it: its entry stays in m_clRings
// until it is removed, so Raw_FindToken still finds the key.
void QSimpleToken::Raw_GiveUp(CNamedSharedMemory &clMemory)
{
  m_pclGivenUp = &clMemory;
  m_clstrGiveUpReason = clMemory.ErrorString();
  if (m_pclRingMemory == &clMemory)
  {
    m_pulRing = nullptr;
    m_pclRingMemory = nullptr;
    m_ulRingSlots = 0;
  }
}

void QSimpleToken::Raw_Tell(const QString &clstrKey, const QString &clstrWhy, bool bReplaced)
{
  if (bReplaced)
  {
    qWarning("%s", qUtf8Printable(tr("Trace ring %1 was replaced by a new one: %2").arg(clstrKey, clstrWhy)));
    return;
  }
  if (m_bTold.exchange(true))
    return;
  qWarning("%s", qUtf8Printable(tr("Trace ring %1 is not used: %2").arg(clstrKey, clstrWhy)));
}

// Stores one code and moves the header on. The caller has checked m_pulRing, and m_pclRingMemory
// is set and cleared together with it. Returns true as well when the header is refused: that code
// is skipped, but the ring is not given up.
bool QSimpleToken::Raw_WriteRing(quint32 ulToken)
{
  quint32 *const pulRing = m_pulRing;
  const quint32 ulSlots = m_ulRingSlots;
  return Raw_UseRing(*m_pclRingMemory,
                     [pulRing, ulSlots, ulToken](void *)
                     {
                       const quint32 ulCapacity = pulRing[RingWordCapacity];
                       // Another process may have rewritten the header: a
                       // capacity beyond the mapping would write outside it.
                       if (pulRing[RingWordMagic] != RingMagic || ulCapacity == 0 || ulCapacity > ulSlots)
                         return;
                       // The modulo brings an index found in shared memory into range. With
                       // capacity 65536 and index 65535 the code goes to word 5 + 65535 = 65540,
                       // the count becomes 65536 and the index wraps to 0; the next code
                       // overwrites word 5 and the count stays.
                       const quint32 ulIndex = pulRing[RingWordWriteIndex] % ulCapacity;
                       pulRing[RingWordWriteIndex] = ulIndex;
                       pulRing[RingHeaderWords + ulIndex] = ulToken;
                       if (ulIndex >= pulRing[RingWordCount])
                         pulRing[RingWordCount] = ulIndex + 1;
                       pulRing[RingWordWriteIndex] = (ulIndex + 1) % ulCapacity;
                     });
}

int QSimpleToken::Raw_FindToken(const QString &clstrKey) const
{
  const std::lock_guard<std::mutex> clControl(m_clControlLock);
  return Raw_FindTokenUnlocked(clstrKey);
}

int QSimpleToken::Raw_FindTokenUnlocked(const QString &clstrKey) const
{
  for (size_t i = 0; i < m_clRings.size(); ++i)
  {
    if (m_clRings[i].clstrKey == clstrKey)
      return int(i);
  }
  return -1;
}

// Makes the ring the target of Add and takes ownership of it. The newest ring replaces the former
// target, which stays in m_clRings; removing the target later does not bring the former one back.
// Caller holds m_clControlLock.
bool QSimpleToken::Raw_Publish(std::unique_ptr<CNamedSharedMemory> pclMemory, const QString &clstrKey,
                               quint32 ulCapacity)
{
  if (ulCapacity < 2)
    return false; // the memory object detaches as it goes
  {
    // Pointer, key and slot count change together under the token lock, or Add could check one
    // ring's header against another's size.
    const std::lock_guard<std::mutex> clLock(m_clLock);
    m_pulRing = static_cast<quint32 *>(pclMemory->Data());
    m_pclRingMemory = pclMemory.get();
    m_clstrRingKey = clstrKey;
    m_ulRingSlots = SlotsInMapping(pclMemory->Size());
  }
  m_bTold = false; // a ring in use again: losing it is worth a word again
  // Moving the unique_ptr leaves the object where it is, so m_pclRingMemory remains valid.
  m_clRings.push_back(StructTokenMemory{clstrKey, std::move(pclMemory)});
  return true;
}

namespace
{
// A ring found but not usable (its lock stuck, or cut short) is worth a
// word; none there, or something else under its name, is what creating
// tells about.
bool Noteworthy(int iError)
{
  return iError == CNamedSharedMemory::Error_TimedOut || iError == CNamedSharedMemory::Error_CutShort;
}
} // namespace

bool QSimpleToken::Raw_Attach(const QString &clstrKey, int &iError, QString &clstrWhy)
{
  iError = CNamedSharedMemory::Error_None;
  clstrWhy.clear();
  // A key held already is not published again, so the write target stays as it was.
  if (Raw_FindTokenUnlocked(clstrKey) >= 0)
    return true;

  auto pclMemory = std::make_unique<CNamedSharedMemory>(clstrKey);
  const auto fnFailed = [&]
  {
    iError = pclMemory->Error();
    clstrWhy = pclMemory->ErrorString();
    return false;
  };
  if (!pclMemory->Attach(RingWaitMs))
    return fnFailed();
  // At least one slot means at least 24 bytes, so the header words read below lie inside the
  // mapping.
  const quint32 ulSlots = SlotsInMapping(pclMemory->Size());
  if (ulSlots == 0)
  {
    iError = CNamedSharedMemory::Error_Foreign;
    return false;
  }
  quint32 ulMagic = 0;
  quint32 ulCapacity = 0;
  if (!pclMemory->LockedAccess(RingWaitMs,
                               [&ulMagic, &ulCapacity](void *pData)
                               {
                                 const auto *pulRing = static_cast<const quint32 *>(pData);
                                 ulMagic = pulRing[RingWordMagic];
                                 ulCapacity = pulRing[RingWordCapacity];
                               }))
    return fnFailed();
  if (ulMagic != RingMagic || ulCapacity > ulSlots || !Raw_Publish(std::move(pclMemory), clstrKey, ulCapacity))
  {
    // Set directly instead of through fnFailed, because pclMemory may have been moved away by now.
    iError = CNamedSharedMemory::Error_Foreign;
    return false;
  }
  return true;
}

bool QSimpleToken::Raw_Create(const QString &clstrKey, int &iError, QString &clstrWhy)
{
  iError = CNamedSharedMemory::Error_None;
  clstrWhy.clear();
  if (Raw_FindTokenUnlocked(clstrKey) >= 0)
    return true;

  auto pclMemory = std::make_unique<CNamedSharedMemory>(clstrKey);
  // Filled before anyone else can see it: an attacher finds a whole ring or none.
  const auto fnFill = [](void *pData)
  {
    auto *pulRing = static_cast<quint32 *>(pData);
    pulRing[RingWordMagic] = RingMagic;
    pulRing[RingWordCapacity] = RingCapacity;
  };
  if (!pclMemory->Create(RingBytes, fnFill))
  {
    iError = pclMemory->Error();
    clstrWhy = pclMemory->ErrorString();
    return false;
  }
  return Raw_Publish(std::move(pclMemory), clstrKey, RingCapacity);
}

bool QSimpleToken::Raw_AttachToken(const QString &clstrKey)
{
  const std::lock_guard<std::mutex> clControl(m_clControlLock);
  int iError = 0;
  QString clstrWhy;
  if (Raw_Attach(clstrKey, iError, clstrWhy))
    return true;
  if (Noteworthy(iError))
    Raw_Tell(clstrKey, clstrWhy);
  return false;
}

bool QSimpleToken::Raw_CreateToken(const QString &clstrKey)
{
  const std::lock_guard<std::mutex> clControl(m_clControlLock);
  int iError = 0;
  QString clstrWhy;
  if (Raw_Create(clstrKey, iError, clstrWhy))
    return true;
  Raw_Tell(clstrKey, clstrWhy);
  return false;
}

bool QSimpleToken::Raw_AttachOrCreateToken(const QString &clstrKey)
{
  const std::lock_guard<std::mutex> clControl(m_clControlLock);
  int iAttach = 0;
  QString clstrAttach;
  int iCreate = 0;
  QString clstrCreate;
  // A ring that comes and goes while two programs start and end at once
  // is tried a few times; one that stays unusable ends it at once.
  for (int iRound = 0; iRound < 3; ++iRound)
  {
    // Example: no ring is found, another program creates it, Raw_Create fails with Error_InUse,
    // and the second round attaches it.
    if (Raw_Attach(clstrKey, iAttach, clstrAttach))
      return true;
    const bool bNoteworthy = Noteworthy(iAttach);
    if (Raw_Create(clstrKey, iCreate, clstrCreate))
    {
      // The unusable one had nobody left holding it.
      if (bNoteworthy)
        Raw_Tell(clstrKey, clstrAttach, true);
      return true;
    }
    if (bNoteworthy)
    {
      Raw_Tell(clstrKey, clstrAttach);
      return false;
    }
    // Made by another program since the attempt to attach: attached next.
    if (iCreate != CNamedSharedMemory::Error_InUse)
      break;
  }
  Raw_Tell(clstrKey, clstrCreate);
  return false;
}

void QSimpleToken::Raw_ResetToken(const QString &clstrKey, quint32 ulVersion)
{
  QString clstrWhy;
  {
    const std::lock_guard<std::mutex> clControl(m_clControlLock);
    const int iEntry = Raw_FindTokenUnlocked(clstrKey);
    if (iEntry < 0)
      return;
    CNamedSharedMemory *pclMemory = m_clRings[size_t(iEntry)].pclMemory.get();
    const std::lock_guard<std::mutex> clLock(m_clLock);
    // A ring given up before is skipped here, so a false from Raw_UseRing below is a new failure
    // and worth reporting.
    if (!pclMemory->Data() || pclMemory->Size() < RingHeaderBytes || pclMemory == m_pclGivenUp)
      return;
    if (!Raw_UseRing(*pclMemory,
                     [ulVersion](void *pData)
                     {
                       auto *pulRing = static_cast<quint32 *>(pData);
                       pulRing[RingWordCount] = 0;
                       pulRing[RingWordWriteIndex] = 0;
                       pulRing[RingWordVersion] = ulVersion;
                     }))
      clstrWhy = m_clstrGiveUpReason;
  }
  if (!clstrWhy.isEmpty())
    Raw_Tell(clstrKey, clstrWhy);
}

void QSimpleToken::Raw_RemoveToken(const QString &clstrKey)
{
  // Declared outside the locked block so that the mapping is detached after both locks are
  // released, and Add does not wait for it.
  std::unique_ptr<CNamedSharedMemory> pclMemory;
  {
    const std::lock_guard<std::mutex> clControl(m_clControlLock);
    const int iEntry = Raw_FindTokenUnlocked(clstrKey);
    if (iEntry < 0)
      return;
    pclMemory = std::move(m_clRings[size_t(iEntry)].pclMemory);
    m_clRings.erase(m_clRings.begin() + iEntry);
    const std::lock_guard<std::mutex> clLock(m_clLock);
    // Cleared under the token lock before the mapping goes, or Add would write through a dangling
    // pointer.
    if (m_pclRingMemory == pclMemory.get())
    {
      m_pulRing = nullptr;
      m_pclRingMemory = nullptr;
      m_ulRingSlots = 0;
    }
    // A later ring object could be allocated at the same address and would be taken for the
    // given-up one.
    if (m_pclGivenUp == pclMemory.get())
      m_pclGivenUp = nullptr;
  }
  pclMemory.reset();
}

void QSimpleToken::Raw_RemoveAllTokens()
{
  std::vector<StructTokenMemory> clRings;
  {
    const std::lock_guard<std::mutex> clControl(m_clControlLock);
    clRings.swap(m_clRings);
    const std::lock_guard<std::mutex> clLock(m_clLock);
    m_pulRing = nullptr;
    m_pclRingMemory = nullptr;
    m_ulRingSlots = 0;
    m_pclGivenUp = nullptr;
  }
  clRings.clear();
}

bool QSimpleToken::Raw_SaveToken(const QString &clstrKey, const QString &clstrFileName)
{
  QByteArray clImage;
  QString clstrWhy;
  {
    const std::lock_guard<std::mutex> clControl(m_clControlLock);
    const int iEntry = Raw_FindTokenUnlocked(clstrKey);
    if (iEntry < 0 || !m_clRings[size_t(iEntry)].pclMemory)
      return false;
    CNamedSharedMemory *pclMemory = m_clRings[size_t(iEntry)].pclMemory.get();
    const qsizetype lSize = pclMemory->Size();
    if (!pclMemory->Data() || lSize < RingHeaderBytes)
      return false;
    // A copy taken under the locks, written afterwards: the ring's writers
    // never wait for the disk.
    clImage.resize(lSize);
    char *const pImage = clImage.data();
    bool bEmpty = true;
    const std::lock_guard<std::mutex> clLock(m_clLock);
    if (pclMemory == m_pclGivenUp)
      return false;
    if (!Raw_UseRing(*pclMemory,
                     [pImage, lSize, &bEmpty](void *pData)
                     {
                       // Judged under the ring's lock together with the copy, so that count and
                       // entries belong to the same moment.
                       bEmpty = static_cast<const quint32 *>(pData)[RingWordCount] == 0;
                       if (!bEmpty)
                         std::memcpy(pImage, pData, size_t(lSize));
                     }))
      clstrWhy = m_clstrGiveUpReason;
    else if (bEmpty)
      clImage.clear();
  }
  if (!clstrWhy.isEmpty())
  {
    Raw_Tell(clstrKey, clstrWhy);
    return false;
  }
  if (clImage.isEmpty())
    return false;

  // Written aside and renamed at the end: a dump that fails (empty ring,
  // full disk) leaves an earlier file of the same name as it was.
  QSaveFile clFile(clstrFileName);
  if (!clFile.open(QIODevice::WriteOnly) || clFile.write(clImage) != clImage.size())
    return false;
  return clFile.commit();
}
