// CCardevoFileFormat, write side: staging, flushing by record time and by
// space, zstd block packing and the file device.
#include "CCardevoFileFormat.h"
#include "OndavisPlatform.h"
#include "SystemClock.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <utility>
#include <new>
#include <vector>

namespace
{
constexpr int64_t TIMED_FLUSH_INTERVAL = 5000;      // ms, with open flag 1
constexpr int64_t UNTIMED_FLUSH_INTERVAL = 3600000; // ms, without it
// A clean-up that found the file holds its lock for a moment only.
constexpr int FILE_LOCK_WAIT_MS = 5000;
} // namespace

// ---- public write operations ------------------------------------------------

QString CCardevoFileFormat::Open_Write(const QString &clstrName, const StructMonitorHeader *pstHeader, uint32_t ulFlags)
{
  Raw_Close(m_stWriteState, nullptr);
  m_bWritingOn = false;
  return Raw_Open_Write(clstrName, pstHeader, ulFlags, m_stWriteState);
}

uint8_t CCardevoFileFormat::Write_Object(const StructMonitorFileFormat &stRecord, QString *pclstrError)
{
  switch (stRecord.eKind)
  {
  case MonitorFileFormat_Header:
    return Write_Header(stRecord.stHeader, pclstrError);
  case MonitorFileFormat_RecordCfg:
    return Write_RecordCfg(stRecord.stRecordCfg, pclstrError);
  case MonitorFileFormat_EventCfg:
    return Write_EventCfg(stRecord.stEventCfg, pclstrError);
  case MonitorFileFormat_SdrInfo:
    return Write_SdrInfo(stRecord.stSdrInfo, pclstrError);
  case MonitorFileFormat_AssignRecord:
    return Write_AssignRecord(stRecord.stAssignRecord, pclstrError);
  case MonitorFileFormat_AssignEvent:
    return Write_AssignEvent(stRecord.stAssignEvent, pclstrError);
  case MonitorFileFormat_Measurement:
    return Write_Measurement(stRecord.stMeasurement, pclstrError);
  case MonitorFileFormat_Event:
    return Write_Event(stRecord.stEvent, pclstrError);
  case MonitorFileFormat_Event_Debug:
    return Write_Event_Debug(stRecord.stEvent, pclstrError);
  case MonitorFileFormat_Block:
    return Write_Block(stRecord.stBlock, pclstrError);
  case MonitorFileFormat_File:
    return Write_File(stRecord.stFile, pclstrError);
  case MonitorFileFormat_Cmd:
    return Write_Cmd(stRecord.stCmd, pclstrError);
  default:
    SetText(pclstrError, m_clstrErrUnsupported);
    return MONITOR_STREAM_UNSUPPORTED;
  }
}

#define CARDEVO_WRITE_OPEN_SIDE(Raw)                                                                                   \
  if (!m_stWriteState.bOpen)                                                                                           \
  {                                                                                                                    \
    SetText(pclstrError, m_clstrErrWriteNotOpen);                                                                      \
    return MONITOR_STREAM_NOT_OPEN;                                                                                    \
  }                                                                                                                    \
  return Raw(stRecord, pclstrError, m_stWriteState)

uint8_t CCardevoFileFormat::Write_Header(const StructMonitorHeader &stRecord, QString *pclstrError)
{
  CARDEVO_WRITE_OPEN_SIDE(Raw_Write_Header);
}
uint8_t CCardevoFileFormat::Write_RecordCfg(const StructMonitorRecordCfg &stRecord, QString *pclstrError)
{
  CARDEVO_WRITE_OPEN_SIDE(Raw_Write_RecordCfg);
}
uint8_t CCardevoFileFormat::Write_EventCfg(const StructMonitorEventCfg &stRecord, QString *pclstrError)
{
  CARDEVO_WRITE_OPEN_SIDE(Raw_Write_EventCfg);
}
uint8_t CCardevoFileFormat::Write_SdrInfo(const StructMonitorSdrInfo &stRecord, QString *pclstrError)
{
  CARDEVO_WRITE_OPEN_SIDE(Raw_Write_SdrInfo);
}
uint8_t CCardevoFileFormat::Write_AssignRecord(const StructMonitorAssignRecord &stRecord, QString *pclstrError)
{
  CARDEVO_WRITE_OPEN_SIDE(Raw_Write_AssignRecord);
}
uint8_t CCardevoFileFormat::Write_AssignEvent(const StructMonitorAssignEvent &stRecord, QString *pclstrError)
{
  CARDEVO_WRITE_OPEN_SIDE(Raw_Write_AssignEvent);
}
uint8_t CCardevoFileFormat::Write_Measurement(const StructMonitorMeasurement &stRecord, QString *pclstrError)
{
  CARDEVO_WRITE_OPEN_SIDE(Raw_Write_Measurement);
}
uint8_t CCardevoFileFormat::Write_Event(const StructMonitorEvent &stRecord, QString *pclstrError)
{
  CARDEVO_WRITE_OPEN_SIDE(Raw_Write_Event);
}
uint8_t CCardevoFileFormat::Write_Event_Debug(const StructMonitorEvent &stRecord, QString *pclstrError)
{
  CARDEVO_WRITE_OPEN_SIDE(Raw_Write_Event_Debug);
}
uint8_t CCardevoFileFormat::Write_Block(const StructMonitorBlock &stRecord, QString *pclstrError)
{
  CARDEVO_WRITE_OPEN_SIDE(Raw_Write_Block);
}
uint8_t CCardevoFileFormat::Write_File(const StructMonitorFile &stRecord, QString *pclstrError)
{
  CARDEVO_WRITE_OPEN_SIDE(Raw_Write_File);
}
uint8_t CCardevoFileFormat::Write_Cmd(const StructMonitorCmd &stRecord, QString *pclstrError)
{
  CARDEVO_WRITE_OPEN_SIDE(Raw_Write_Cmd);
}
#undef CARDEVO_WRITE_OPEN_SIDE

QString CCardevoFileFormat::Get_Write_Device_Name() const
{
  return m_stWriteState.bOpen && m_stWriteState.pclFile ? m_stWriteState.pclFile->fileName() : QString();
}

uint32_t CCardevoFileFormat::Get_Write_Flags() const
{
  return m_stWriteState.ulFlags;
}

uint32_t CCardevoFileFormat::Get_Write_Status() const
{
  return m_stWriteState.bOpen ? uint32_t(m_stWriteState.ullStatus) | 3u : 0u;
}

uint32_t CCardevoFileFormat::Get_Unwritten_Records() const
{
  return m_stWriteState.bOpen ? m_stWriteState.ulBlockRecords + m_stWriteState.ulOutputRecords : 0;
}

uint64_t CCardevoFileFormat::Get_Unwritten_Bytes() const
{
  return m_stWriteState.bOpen ? uint64_t(m_stWriteState.ulOutputFill) + m_stWriteState.ulBlockLength : 0;
}

uint8_t CCardevoFileFormat::Flush_Write(QString *pclstrError)
{
  if (!m_stWriteState.bOpen)
  {
    SetText(pclstrError, m_clstrErrWriteDisk);
    return MONITOR_STREAM_WRITE_FAILED;
  }
  return Raw_Flush(m_stWriteState, pclstrError, true);
}

uint8_t CCardevoFileFormat::Close_Write(QString *pclstrError)
{
  return Raw_Close(m_stWriteState, pclstrError);
}

// ---- opening ------------------------------------------------------------------

QString CCardevoFileFormat::Raw_Init_Write_State(int64_t tTime, uint32_t ulFlags, StructCardevoStreamState &stState)
{
  Raw_Clear_State(stState);
  if (!Raw_Allocate_State(stState))
  {
    Raw_Free_State(stState);
    return m_clstrErrOutOfMemory;
  }
  stState.ulFlags = ulFlags;
  stState.bTimedFlush = (ulFlags & CARDEVO_FLAG_TIMED_FLUSH) != 0;
  stState.bCompress = (ulFlags & CARDEVO_FLAG_BLOCKS) != 0;
  stState.iZstdLevel = CARDEVO_DEFAULT_ZSTD_LEVEL;
  stState.llFlushInterval = stState.bTimedFlush ? TIMED_FLUSH_INTERVAL : UNTIMED_FLUSH_INTERVAL;
  stState.llMaxCompressInterval = CARDEVO_MAX_COMPRESS_INTERVAL;
  stState.tNextFlush = tTime + (stState.bCompress ? std::min(stState.llFlushInterval, stState.llMaxCompressInterval)
                                                  : stState.llFlushInterval);
  stState.tFlushArmed = Raw_Steady_Ms();
  stState.bOpen = true;
  return QString();
}

QString CCardevoFileFormat::Raw_Open_Write(const QString &clstrName, const StructMonitorHeader *pstHeader,
                                           uint32_t ulFlags, StructCardevoStreamState &stState)
{
  // Nothing staged may reach the file on a failed open, and a file this open
  // created is not left behind (a full disk would leave an empty one a minute).
  bool bCreated = false;
  auto Fail = [&](const QString &clstrText)
  {
    stState.ulOutputFill = 0;
    stState.ulBlockLength = 0;
    Raw_Close(stState, nullptr);
    if (bCreated)
      QFile::remove(clstrName);
    return clstrText;
  };
  if (!pstHeader)
    return Fail(m_clstrErrDataValue);
  const QString clstrInit = Raw_Init_Write_State(pstHeader->tCreateTime, ulFlags, stState);
  if (!clstrInit.isEmpty())
    return Fail(clstrInit);

  stState.pclFile = new (std::nothrow) QFile(clstrName);
  if (!stState.pclFile)
    return Fail(m_clstrErrOutOfMemory);
  // Unbuffered: the output buffer is the only buffer, so a failed write shows
  // at once and not at some later flush. Readable as well: a file whose name
  // another program takes is copied from here into a new one.
  // A new file is created exclusively, never through a link, with its mode
  // stated (a umask can only take bits away from it). An existing one is
  // emptied only once its lock is held (below), never while another writer
  // writes it; one that may be written but not read is still written.
  const bool bNew = (ulFlags & CARDEVO_FLAG_NEW_FILE) != 0;
  QFile &clFile = *stState.pclFile;
  const bool bOpened = bNew ? clFile.open(QIODevice::ReadWrite | QIODevice::NewOnly | QIODevice::Unbuffered,
                                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                              QFileDevice::ReadOther)
                            : clFile.open(QIODevice::ReadWrite | QIODevice::Unbuffered) ||
                                  clFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
  const auto fnOpenText = [&](const QString &clstrDevice)
  {
    const QString clstrText = clstrDevice.isEmpty() ? m_clstrErrOpenFailed : m_clstrErrOpenText.arg(clstrDevice);
    return clstrText + QStringLiteral(" '%1'").arg(clstrName);
  };
  if (!bOpened)
    return Fail(fnOpenText(clFile.errorString().left(79)));
  bCreated = bNew;
  // Held until the file is closed (or the process dies), before a byte is
  // written: a clean-up of another recorder on the same folder never takes
  // a file while it is being written. A filesystem without locks still
  // gets its file.
  const OndavisPlatform::EnumFileLock eLock = OndavisPlatform::HoldFileLock(int(clFile.handle()), FILE_LOCK_WAIT_MS);
  if (!bNew && eLock == OndavisPlatform::FileLock_Busy)
    return Fail(fnOpenText(m_clstrErrInUse));
  if (!bNew && clFile.size() > 0 && !clFile.resize(0))
    return Fail(fnOpenText(clFile.errorString().left(79)));

  // Magic and header go out as one plain piece, also in block mode.
  std::memcpy(stState.pucOutput, m_clMagicV2.constData(), CARDEVO_MAGIC_LENGTH);
  const uint32_t ulLength = Record_Encode_Header(*pstHeader, stState.pucOutput + CARDEVO_MAGIC_LENGTH,
                                                 stState.ulBufferSize - CARDEVO_MAGIC_LENGTH);
  if (!Record_Result_IsOk(ulLength))
    return Fail(m_clstrErrWriteDisk);
  stState.ulOutputFill = CARDEVO_MAGIC_LENGTH + ulLength;

  QString clstrFlush;
  if (Raw_Flush(stState, &clstrFlush, true) != MONITOR_STREAM_OK)
    return Fail(clstrFlush);
  return QString();
}

// ---- flushing -------------------------------------------------------------------

int64_t CCardevoFileFormat::Raw_Steady_Ms() const
{
  return SystemClock::Steady_Ms();
}

int64_t CCardevoFileFormat::Raw_Flush_Interval(const StructCardevoStreamState &stState)
{
  if (stState.bTimedFlush && stState.bCompress)
    return std::min(stState.llFlushInterval, stState.llMaxCompressInterval);
  if (stState.bTimedFlush)
    return stState.llFlushInterval;
  if (stState.bCompress)
    return stState.llMaxCompressInterval;
  return TIMED_FLUSH_INTERVAL;
}

bool CCardevoFileFormat::Raw_Is_Flush_Due(StructCardevoStreamState &stState, int64_t tTime)
{
  if (!stState.bTimedFlush && !stState.bCompress)
    return false;
  // Record times alone would wait for ever once the clock is set back; the
  // interval also falls due when it has passed on the monotonic clock.
  return tTime >= stState.tNextFlush || Raw_Steady_Ms() - stState.tFlushArmed >= Raw_Flush_Interval(stState);
}

void CCardevoFileFormat::Raw_Set_Next_Flush(StructCardevoStreamState &stState, int64_t tTime)
{
  stState.tNextFlush = tTime + Raw_Flush_Interval(stState);
  stState.tFlushArmed = Raw_Steady_Ms();
}

uint8_t CCardevoFileFormat::Raw_Flush_Test(StructCardevoStreamState &stState, QString *pclstrError, int64_t tRecordTime)
{
  if (!Raw_Is_Flush_Due(stState, tRecordTime))
    return MONITOR_STREAM_OK;
  Raw_Set_Next_Flush(stState, tRecordTime);
  return Raw_Flush(stState, pclstrError, true);
}

uint8_t CCardevoFileFormat::Raw_Flush(StructCardevoStreamState &stState, QString *pclstrError, bool bForce)
{
  SetText(pclstrError, QString());
  if (stState.ulBlockLength > 0)
  {
    const uint8_t ucResult = Raw_Pack_Block(stState, pclstrError);
    if (ucResult != MONITOR_STREAM_OK)
      return ucResult;
  }
  if (!bForce && stState.ulBufferSize - stState.ulOutputFill > CARDEVO_BLOCK_RESERVE)
    return MONITOR_STREAM_OK;
  // The next timed flush stays armed from record times only: re-arming it
  // from the clock here would mix two time bases, and records stamped behind
  // the clock would then never be flushed by time.
  return Raw_Write_Device(stState, pclstrError);
}

uint8_t CCardevoFileFormat::Raw_Pack_Block(StructCardevoStreamState &stState, QString *pclstrError)
{
  const uint32_t ulStaged = stState.ulBlockLength;
  if (ulStaged == 0)
    return MONITOR_STREAM_OK;
  // Room for the block frame, or at least for the staged frames as they are.
  if (stState.ulBufferSize - stState.ulOutputFill < ulStaged + RECORD_FRAME_HEADER_SIZE + 1 && stState.ulOutputFill > 0)
  {
    const uint8_t ucResult = Raw_Write_Device(stState, pclstrError);
    if (ucResult != MONITOR_STREAM_OK)
      return ucResult;
  }
  const uint32_t ulFree = stState.ulBufferSize - stState.ulOutputFill;

  if (stState.bCompress)
  {
    if (!m_pfnCompress)
    {
      SetText(pclstrError, m_clstrErrCompression);
      return MONITOR_STREAM_NOT_SUPPORTED;
    }
    // The limit keeps a block's payload within what readers accept
    // (CARDEVO_MAX_BLOCK_PAYLOAD with the full-size buffer).
    static_assert(CARDEVO_BUFFER_SIZE - RECORD_FRAME_HEADER_SIZE == CARDEVO_MAX_BLOCK_PAYLOAD,
                  "a block frame fills at most one buffer");
    if (ulFree > RECORD_FRAME_HEADER_SIZE)
    {
      uint8_t *pucFrame = stState.pucOutput + stState.ulOutputFill;
      uint32_t ulPacked = ulFree - RECORD_FRAME_HEADER_SIZE;
      if (m_pfnCompress(m_pclCallbackUser, stState.pucBlock, ulStaged, pucFrame + RECORD_FRAME_HEADER_SIZE, &ulPacked,
                        true, &stState) &&
          ulPacked > 0 && ulPacked < ulStaged && ulPacked <= ulFree - RECORD_FRAME_HEADER_SIZE)
      {
        Record_Write_FrameHeader(RECORD_FRAME_TYPE_BLOCK, RECORD_FRAME_FLAG_ZSTD, pucFrame, ulPacked);
        stState.ulOutputFill += ulPacked + RECORD_FRAME_HEADER_SIZE;
        stState.ulBlockLength = 0;
        stState.ulOutputRecords += stState.ulBlockRecords;
        stState.ulBlockRecords = 0;
        return MONITOR_STREAM_OK;
      }
    }
  }
  // Not worth compressing (or compression off): the frames as they are.
  if (ulFree < ulStaged)
  {
    // Only a device that kept bytes back (a link without peer) gets here.
    SetText(pclstrError, m_clstrErrWriteDisk);
    return MONITOR_STREAM_WRITE_FAILED;
  }
  std::memcpy(stState.pucOutput + stState.ulOutputFill, stState.pucBlock, ulStaged);
  stState.ulOutputFill += ulStaged;
  stState.ulBlockLength = 0;
  stState.ulOutputRecords += stState.ulBlockRecords;
  stState.ulBlockRecords = 0;
  return MONITOR_STREAM_OK;
}

bool CCardevoFileFormat::Raw_Keep_Name(StructCardevoStreamState &stState, QString *pclstrError)
{
  QFile *pclFile = stState.pclFile;
  const QString clstrLost = pclFile->fileName();
  if (OndavisPlatform::CheckFileName(int(pclFile->handle()), clstrLost) != OndavisPlatform::FileName_Lost)
  {
    // Emptied or cut short in place: what follows would land behind a hole
    // of zeros, past a header no longer there, where no reader finds it.
    if (pclFile->size() >= pclFile->pos())
      return true;
    const StructFreshStart stStart = m_fnFreshStart ? m_fnFreshStart(clstrLost) : StructFreshStart();
    if (stStart.clstrName.isEmpty())
    {
      SetText(pclstrError, m_clstrErrWriteText.arg(m_clstrErrEmptied));
      return false;
    }
    const QString clstrBegin = Raw_Begin_Anew(stState, stStart.clstrName, stStart.clFrames);
    if (!clstrBegin.isEmpty())
    {
      SetText(pclstrError, m_clstrErrWriteText.arg(m_clstrErrEmptiedMove.arg(stStart.clstrName, clstrBegin)));
      return false;
    }
    if (m_fnEmptiedMoved)
      m_fnEmptiedMoved(clstrLost, stStart.clstrName);
    return true;
  }
  // What is written into a file no name leads to is lost with it: a backup
  // or sync program that renamed its copy over the file, or a removal. The
  // bytes stay held; the new file gets all the lost one holds, also what
  // reached it after the other program had read it.
  const QString clstrNew = m_fnNameLost ? m_fnNameLost(clstrLost) : QString();
  const QString clstrMove = clstrNew.isEmpty() ? QString() : Raw_Move_File(stState, clstrNew);
  if (!clstrNew.isEmpty() && clstrMove.isEmpty())
  {
    m_bWritingOn = false;
    if (m_fnMoved)
      m_fnMoved(clstrLost, clstrNew);
    return true;
  }
  // No new file to be had (a full disk, a folder that takes none): a file
  // whose folder moved away, so that it still has a name there, keeps what is
  // written on into it, and a later flush moves it all once it can. A file
  // renamed inside a folder still in place is another program's now and gets
  // nothing more.
  if (!QFileInfo(QFileInfo(clstrLost).absolutePath()).isDir() &&
      OndavisPlatform::HasAnyName(int(stState.pclFile->handle())))
  {
    if (!std::exchange(m_bWritingOn, true) && m_fnMoved)
      m_fnMoved(clstrLost, QString());
    return true;
  }
  SetText(pclstrError, m_clstrErrWriteText.arg(clstrNew.isEmpty() ? m_clstrErrNameLost
                                                                  : m_clstrErrNameLostMove.arg(clstrNew, clstrMove)));
  return false;
}

// A file of that name made new (never one that is there already), locked.
QString CCardevoFileFormat::Raw_Open_New(const QString &clstrNew, std::unique_ptr<QFile> &pclNew)
{
  pclNew.reset(new (std::nothrow) QFile(clstrNew));
  if (!pclNew)
    return m_clstrErrOutOfMemory;
  if (!pclNew->open(QIODevice::ReadWrite | QIODevice::NewOnly | QIODevice::Unbuffered,
                    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther))
    return pclNew->errorString();
  OndavisPlatform::HoldFileLock(int(pclNew->handle()), FILE_LOCK_WAIT_MS);
  return QString();
}

QString CCardevoFileFormat::Raw_Move_File(StructCardevoStreamState &stState, const QString &clstrNew)
{
  std::unique_ptr<QFile> pclNew;
  const QString clstrOpen = Raw_Open_New(clstrNew, pclNew);
  if (!clstrOpen.isEmpty())
    return clstrOpen;
  QFile *pclOld = stState.pclFile;
  // Should the name come back, the old file goes on where it ended.
  const qint64 llEnd = pclOld->pos();
  const auto fnFail = [&](const QString &clstrReason)
  {
    pclNew->close();
    QFile::remove(clstrNew);
    pclOld->seek(llEnd);
    return clstrReason;
  };
  const qint64 llSize = pclOld->size();
  if (!pclOld->seek(0))
    return fnFail(pclOld->errorString());
  std::vector<char> clChunk(256 * 1024);
  qint64 llCopied = 0;
  while (llCopied < llSize)
  {
    const qint64 llRead = pclOld->read(clChunk.data(), std::min(qint64(clChunk.size()), llSize - llCopied));
    if (llRead <= 0)
      return fnFail(pclOld->errorString());
    for (qint64 llDone = 0; llDone < llRead;)
    {
      const qint64 llCount = m_fnDeviceWrite ? m_fnDeviceWrite(*pclNew, clChunk.data() + llDone, llRead - llDone)
                                             : pclNew->write(clChunk.data() + llDone, llRead - llDone);
      // A short write without a system error (a full disk) says how far it got.
      if (llCount <= 0)
        return fnFail(pclNew->error() != QFileDevice::NoError ? pclNew->errorString()
                                                              : m_clstrErrCopyShort.arg(llCopied + llDone).arg(llSize));
      llDone += llCount;
    }
    llCopied += llRead;
  }
  // The lost file is given up without another byte.
  delete pclOld;
  stState.pclFile = pclNew.release();
  return QString();
}

QString CCardevoFileFormat::Raw_Begin_Anew(StructCardevoStreamState &stState, const QString &clstrNew,
                                           const QByteArray &clFrames)
{
  std::unique_ptr<QFile> pclNew;
  const QString clstrOpen = Raw_Open_New(clstrNew, pclNew);
  if (!clstrOpen.isEmpty())
    return clstrOpen;
  const QByteArray clStart = m_clMagicV2.left(int(CARDEVO_MAGIC_LENGTH)) + clFrames;
  for (qint64 llDone = 0; llDone < clStart.size();)
  {
    const qint64 llCount = m_fnDeviceWrite
                               ? m_fnDeviceWrite(*pclNew, clStart.constData() + llDone, clStart.size() - llDone)
                               : pclNew->write(clStart.constData() + llDone, clStart.size() - llDone);
    if (llCount <= 0)
    {
      const QString clstrReason = pclNew->error() != QFileDevice::NoError
                                      ? pclNew->errorString()
                                      : m_clstrErrCopyShort.arg(llDone).arg(clStart.size());
      pclNew->close();
      QFile::remove(clstrNew);
      return clstrReason;
    }
    llDone += llCount;
  }
  // The emptied file is given up as it is: another program's now.
  delete stState.pclFile;
  stState.pclFile = pclNew.release();
  return QString();
}

uint8_t CCardevoFileFormat::Raw_Write_Device(StructCardevoStreamState &stState, QString *pclstrError)
{
  SetText(pclstrError, QString());
  if (stState.pclFile && stState.pclFile->isOpen() && !Raw_Keep_Name(stState, pclstrError))
    return MONITOR_STREAM_WRITE_FAILED;
  if (stState.ulOutputFill == 0)
    return MONITOR_STREAM_OK;
  QFile *pclFile = stState.pclFile;
  if (!pclFile || !pclFile->isOpen())
  {
    SetText(pclstrError, m_clstrErrWriteDisk);
    return MONITOR_STREAM_WRITE_FAILED;
  }
  // A short write is followed up until the device takes everything or
  // refuses: a flush that returns 0 has put every byte on the device.
  pclFile->unsetError();
  const qint64 llStart = pclFile->pos();
  uint32_t ulWritten = 0;
  while (ulWritten < stState.ulOutputFill)
  {
    const char *pData = reinterpret_cast<const char *>(stState.pucOutput) + ulWritten;
    const qint64 llSize = stState.ulOutputFill - ulWritten;
    const qint64 llCount = m_fnDeviceWrite ? m_fnDeviceWrite(*pclFile, pData, llSize) : pclFile->write(pData, llSize);
    if (llCount <= 0)
      break;
    ulWritten += uint32_t(llCount);
  }
  if (ulWritten == stState.ulOutputFill && pclFile->flush())
  {
    stState.ullByteCount += ulWritten;
    stState.ulOutputFill = 0;
    stState.ulOutputRecords = 0;
    return MONITOR_STREAM_OK;
  }

  // The device refused a part (a full disk): what it took of this buffer is
  // cut off again, so the file ends at its last complete frame and stays
  // readable to there; the buffer is kept whole for a later attempt.
  const QString clstrDevice = pclFile->error() != QFileDevice::NoError ? pclFile->errorString() : QString();
  if (ulWritten > 0 && (!pclFile->resize(llStart) || !pclFile->seek(llStart)))
  {
    // The file can not be cut back: what did reach it stays, the rest goes.
    stState.ullByteCount += ulWritten;
    std::memmove(stState.pucOutput, stState.pucOutput + ulWritten, stState.ulOutputFill - ulWritten);
    stState.ulOutputFill -= ulWritten;
  }
  SetText(pclstrError, clstrDevice.isEmpty() ? m_clstrErrWriteDisk : m_clstrErrWriteText.arg(clstrDevice));
  return MONITOR_STREAM_WRITE_FAILED;
}

uint8_t CCardevoFileFormat::Raw_Close(StructCardevoStreamState &stState, QString *pclstrError)
{
  SetText(pclstrError, QString());
  uint8_t ucResult = MONITOR_STREAM_OK;
  if (stState.bOpen)
    ucResult = Raw_Flush(stState, pclstrError, true);
  Raw_Free_State(stState);
  return ucResult;
}

// ---- staging ----------------------------------------------------------------------

template <typename Encode>
uint8_t CCardevoFileFormat::Raw_Stage(StructCardevoStreamState &stState, QString *pclstrError, Encode pfnEncode)
{
  // Frames staged for a block before compression was switched off go first.
  if (!stState.bCompress && stState.ulBlockLength > 0)
  {
    const uint8_t ucResult = Raw_Pack_Block(stState, pclstrError);
    if (ucResult != MONITOR_STREAM_OK)
      return ucResult;
  }
  for (bool bRetried = false;; bRetried = true)
  {
    if (stState.bCompress)
    {
      const uint32_t ulFree = stState.ulBufferSize - stState.ulBlockLength;
      const uint32_t ulLength =
          pfnEncode(stState.pucBlock + stState.ulBlockLength, ulFree > CARDEVO_BLOCK_RESERVE ? ulFree : 0);
      if (Record_Result_IsOk(ulLength))
      {
        stState.ulBlockLength += ulLength;
        ++stState.ulBlockRecords;
        SetText(pclstrError, QString());
        return MONITOR_STREAM_OK;
      }
    }
    else
    {
      const uint32_t ulLength =
          pfnEncode(stState.pucOutput + stState.ulOutputFill, stState.ulBufferSize - stState.ulOutputFill);
      if (Record_Result_IsOk(ulLength))
      {
        stState.ulOutputFill += ulLength;
        ++stState.ulOutputRecords;
        SetText(pclstrError, QString());
        return MONITOR_STREAM_OK;
      }
    }
    if (bRetried || (stState.ulBlockLength == 0 && stState.ulOutputFill == 0))
    {
      SetText(pclstrError, m_clstrErrDataValue);
      return MONITOR_STREAM_UNSUPPORTED;
    }
    const uint8_t ucResult = Raw_Flush(stState, pclstrError, true);
    if (ucResult != MONITOR_STREAM_OK)
      return ucResult;
  }
}

uint8_t CCardevoFileFormat::Raw_Write_Header(const StructMonitorHeader &stRecord, QString *pclstrError,
                                             StructCardevoStreamState &stState)
{
  uint8_t ucResult = Raw_Flush(stState, pclstrError, true);
  if (ucResult != MONITOR_STREAM_OK)
    return ucResult;
  ucResult = Raw_Stage(stState, pclstrError,
                       [&](uint8_t *pucBuffer, uint32_t ulCapacity)
                       { return Record_Encode_Header(stRecord, pucBuffer, ulCapacity); });
  if (ucResult == MONITOR_STREAM_UNSUPPORTED)
  {
    SetText(pclstrError, m_clstrErrFormat);
    return MONITOR_STREAM_BAD_HEADER;
  }
  if (ucResult != MONITOR_STREAM_OK)
    return ucResult;
  return Raw_Flush(stState, pclstrError, true);
}

uint8_t CCardevoFileFormat::Raw_Write_RecordCfg(const StructMonitorRecordCfg &stRecord, QString *pclstrError,
                                                StructCardevoStreamState &stState)
{
  return Raw_Stage(stState, pclstrError,
                   [&](uint8_t *pucBuffer, uint32_t ulCapacity) -> uint32_t
                   {
                     switch (stRecord.RecordCfgType)
                     {
                     case RecordCfgType_Stop:
                       return Record_Encode_RecordCfg9(stRecord, pucBuffer, ulCapacity);
                     case RecordCfgType_Spectrum:
                     case RecordCfgType_Scan:
                     case RecordCfgType_SpectrumCentre:
                     case RecordCfgType_ScanCentre:
                       return Record_Encode_RecordCfg10(stRecord, pucBuffer, ulCapacity);
                     case RecordCfgType_Carrier:
                     case RecordCfgType_Tetra:
                     case RecordCfgType_Dmr:
                       return Record_Encode_RecordCfg11(stRecord, pucBuffer, ulCapacity);
                     default:
                       return RECORD_RESULT_NEED_MORE;
                     }
                   });
}

uint8_t CCardevoFileFormat::Raw_Write_EventCfg(const StructMonitorEventCfg &stRecord, QString *pclstrError,
                                               StructCardevoStreamState &stState)
{
  return Raw_Stage(stState, pclstrError,
                   [&](uint8_t *pucBuffer, uint32_t ulCapacity)
                   { return Record_Encode_EventCfg(stRecord, pucBuffer, ulCapacity); });
}

uint8_t CCardevoFileFormat::Raw_Write_SdrInfo(const StructMonitorSdrInfo &stRecord, QString *pclstrError,
                                              StructCardevoStreamState &stState)
{
  return Raw_Stage(stState, pclstrError,
                   [&](uint8_t *pucBuffer, uint32_t ulCapacity)
                   { return Record_Encode_SdrInfo44(stRecord, pucBuffer, ulCapacity); });
}

uint8_t CCardevoFileFormat::Raw_Write_AssignRecord(const StructMonitorAssignRecord &stRecord, QString *pclstrError,
                                                   StructCardevoStreamState &stState)
{
  return Raw_Stage(stState, pclstrError,
                   [&](uint8_t *pucBuffer, uint32_t ulCapacity)
                   { return Record_Encode_AssignRecord24(stRecord, pucBuffer, ulCapacity); });
}

uint8_t CCardevoFileFormat::Raw_Write_AssignEvent(const StructMonitorAssignEvent &stRecord, QString *pclstrError,
                                                  StructCardevoStreamState &stState)
{
  return Raw_Stage(stState, pclstrError,
                   [&](uint8_t *pucBuffer, uint32_t ulCapacity)
                   { return Record_Encode_AssignEvent25(stRecord, pucBuffer, ulCapacity); });
}

uint8_t CCardevoFileFormat::Raw_Write_Measurement(const StructMonitorMeasurement &stRecord, QString *pclstrError,
                                                  StructCardevoStreamState &stState)
{
  using Encoder = uint32_t (*)(const StructMonitorMeasurement &, uint8_t *, uint32_t);
  Encoder pfnEncode = nullptr;
  switch (stRecord.ucSubKind)
  {
  case MeasurementSubKind_SpectrumAvg:
  case MeasurementSubKind_SpectrumMin:
  case MeasurementSubKind_SpectrumMax:
  case MeasurementSubKind_SpectrumHdr:
    pfnEncode = m_bOldMeasurementFrames ? &Record_Encode_Measurement26 : &Record_Encode_Measurement41;
    break;
  case MeasurementSubKind_SpectrumFind:
    pfnEncode = m_bOldMeasurementFrames ? &Record_Encode_Measurement27 : &Record_Encode_Measurement42;
    break;
  case MeasurementSubKind_Carrier:
    pfnEncode = m_bOldMeasurementFrames ? &Record_Encode_Measurement28 : &Record_Encode_Measurement43;
    break;
  case MeasurementSubKind_Tetra:
    pfnEncode = &Record_Encode_Measurement29;
    break;
  case MeasurementSubKind_Dmr:
    pfnEncode = &Record_Encode_Measurement30;
    break;
  default:
    SetText(pclstrError, m_clstrErrUnsupported);
    return MONITOR_STREAM_UNSUPPORTED;
  }
  const uint8_t ucResult =
      Raw_Stage(stState, pclstrError,
                [&](uint8_t *pucBuffer, uint32_t ulCapacity) { return pfnEncode(stRecord, pucBuffer, ulCapacity); });
  if (ucResult != MONITOR_STREAM_OK)
    return ucResult;
  return Raw_Flush_Test(stState, pclstrError, stRecord.tMeasureTime);
}

uint8_t CCardevoFileFormat::Raw_Write_Event(const StructMonitorEvent &stRecord, QString *pclstrError,
                                            StructCardevoStreamState &stState)
{
  const uint8_t ucResult = Raw_Stage(stState, pclstrError,
                                     [&](uint8_t *pucBuffer, uint32_t ulCapacity)
                                     { return Record_Encode_EventData31(stRecord, pucBuffer, ulCapacity); });
  if (ucResult != MONITOR_STREAM_OK)
    return ucResult;
  return Raw_Flush_Test(stState, pclstrError, stRecord.tEventEnd);
}

uint8_t CCardevoFileFormat::Raw_Write_Event_Debug(const StructMonitorEvent &stRecord, QString *pclstrError,
                                                  StructCardevoStreamState &stState)
{
  const uint8_t ucResult = Raw_Stage(stState, pclstrError,
                                     [&](uint8_t *pucBuffer, uint32_t ulCapacity)
                                     { return Record_Encode_EventDebug32(stRecord, pucBuffer, ulCapacity); });
  if (ucResult != MONITOR_STREAM_OK)
    return ucResult;
  return Raw_Flush_Test(stState, pclstrError, stRecord.tEventEnd);
}

uint8_t CCardevoFileFormat::Raw_Write_Block(const StructMonitorBlock &stRecord, QString *pclstrError,
                                            StructCardevoStreamState &stState)
{
  return Raw_Stage(stState, pclstrError,
                   [&](uint8_t *pucBuffer, uint32_t ulCapacity)
                   { return Record_Encode_Block38(stRecord, pucBuffer, ulCapacity); });
}

uint8_t CCardevoFileFormat::Raw_Write_File(const StructMonitorFile &stRecord, QString *pclstrError,
                                           StructCardevoStreamState &stState)
{
  return Raw_Stage(stState, pclstrError,
                   [&](uint8_t *pucBuffer, uint32_t ulCapacity)
                   { return Record_Encode_File39(stRecord, pucBuffer, ulCapacity); });
}

uint8_t CCardevoFileFormat::Raw_Write_Cmd(const StructMonitorCmd &stRecord, QString *pclstrError,
                                          StructCardevoStreamState &stState)
{
  return Raw_Stage(stState, pclstrError,
                   [&](uint8_t *pucBuffer, uint32_t ulCapacity)
                   { return Record_Encode_Cmd40(stRecord, pucBuffer, ulCapacity); });
}
