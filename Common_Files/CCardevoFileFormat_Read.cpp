// CCardevoFileFormat, read side: the phased frame decoder with block
// unpacking and resynchronisation, and the file device with follow mode.
//
// The decoder works on the raw buffer of a read state and asks
// Raw_Read_Device for more bytes, so the same decoder serves a file and a
// socket (whose stream overrides Raw_Read_Device).
//
// Recovery rules: a frame whose header, CRC or payload is bad costs that frame
// and no more. The decoder keeps a frame's header in the buffer until the
// whole frame has been checked, so after damage the scan for the next frame
// starts one byte after the damaged frame's start and never skips good frames
// a damaged length field claimed.
#include "CCardevoFileFormat.h"
#include "OndavisPlatform.h"

#include <QFile>
#include <QFileInfo>
#include <cstring>
#include <new>

namespace
{
constexpr uint8_t RAW_RETRY_LIMIT = 12;
constexpr uint8_t RAW_ERROR_RETRIES = 10; // read errors tolerated beyond the retry limit

uint32_t PayloadLimit(uint8_t ucFrameType)
{
  return ucFrameType == RECORD_FRAME_TYPE_BLOCK ? CARDEVO_MAX_BLOCK_PAYLOAD : CARDEVO_MAX_RECORD_PAYLOAD;
}

// A header the decoder may act on: known type, length within the limits.
bool ParseHeader(StructFrameHeader &stHeader, const uint8_t *pucBytes, uint32_t ulAvailable)
{
  return Record_Parse_FrameHeader(stHeader, pucBytes, ulAvailable) == RECORD_FRAME_HEADER_SIZE &&
         stHeader.ulPayloadLength <= PayloadLimit(stHeader.ucFrameType);
}
} // namespace

// ---- public read operations -------------------------------------------------------

QString CCardevoFileFormat::Open_Read(const QString &clstrName, StructMonitorHeader *pstHeader, uint32_t ulFlags)
{
  Raw_Reset_State(m_stReadState);
  return Raw_Open_Read(clstrName, pstHeader, ulFlags, m_stReadState);
}

uint8_t CCardevoFileFormat::Read_Next(StructMonitorFileFormat &stRecord, QString *pclstrError)
{
  if (!m_stReadState.bOpen)
  {
    stRecord.eKind = MonitorFileFormat_None;
    SetText(pclstrError, m_clstrErrReadNotOpen);
    return MONITOR_STREAM_NOT_OPEN;
  }
  const uint8_t ucResult = Raw_Read_Object(stRecord, m_stReadState);
  Raw_Set_Read_Text(ucResult, pclstrError);
  return ucResult;
}

void CCardevoFileFormat::Raw_Set_Read_Text(uint8_t ucResult, QString *pclstrError) const
{
  switch (ucResult)
  {
  case MONITOR_STREAM_OK:
    SetText(pclstrError, QString());
    break;
  case MONITOR_STREAM_NO_DATA:
    SetText(pclstrError, m_clstrErrNoNewData);
    break;
  case MONITOR_STREAM_END:
    SetText(pclstrError, m_clstrErrEof);
    break;
  case MONITOR_STREAM_NOT_OPEN:
    SetText(pclstrError, m_clstrErrReadNotOpen);
    break;
  default:
    SetText(pclstrError, m_clstrErrReadDisk);
    break;
  }
}

uint32_t CCardevoFileFormat::Get_Read_Status() const
{
  return m_stReadState.bOpen ? uint32_t(m_stReadState.ullStatus) | 3u : 0u;
}

uint32_t CCardevoFileFormat::Get_Read_Flags() const
{
  return m_stReadState.ulFlags;
}

double CCardevoFileFormat::Get_Read_Progress() const
{
  const StructCardevoStreamState &stState = m_stReadState;
  if (!stState.bOpen)
    return -1.0;
  const uint64_t ullRead = stState.ullByteCount;
  int64_t llSize = stState.llFileSize;
  if (ullRead > uint64_t(llSize))
  {
    // The file grew since it was opened.
    if (stState.pclFile)
      llSize = QFileInfo(stState.clstrFileName).size();
    if (ullRead > uint64_t(llSize))
      return 100.0;
  }
  // Equal counts give exactly 100, whatever the division would round to.
  if (llSize <= 0 || ullRead == uint64_t(llSize))
    return 100.0;
  return double(ullRead) / (double(llSize) / 100.0);
}

QString CCardevoFileFormat::Get_Read_Device_Name() const
{
  return m_stReadState.bOpen && m_stReadState.pclFile ? m_stReadState.clstrFileName : QString();
}

bool CCardevoFileFormat::Get_Read_Frame(const uint8_t *&pucFrame, uint32_t &ulLength) const
{
  pucFrame = m_stReadState.bOpen ? m_stReadState.pucReadFrame : nullptr;
  ulLength = pucFrame ? m_stReadState.ulReadFrameLength : 0;
  return pucFrame != nullptr;
}

void CCardevoFileFormat::Close_Read()
{
  Raw_Reset_State(m_stReadState);
}

// ---- opening ----------------------------------------------------------------------

QString CCardevoFileFormat::Raw_Init_Read_State(uint32_t ulFlags, StructCardevoStreamState &stState)
{
  Raw_Clear_State(stState);
  if (!Raw_Allocate_State(stState))
  {
    Raw_Free_State(stState);
    return m_clstrErrOutOfMemory;
  }
  stState.ulFlags = ulFlags;
  stState.bWait = (ulFlags & (CARDEVO_FLAG_WAIT | CARDEVO_FLAG_FOLLOW)) != 0;
  stState.bFollow = (ulFlags & CARDEVO_FLAG_FOLLOW) != 0;
  stState.ucRetryLimit = RAW_RETRY_LIMIT;
  stState.ucPhase = CARDEVO_PHASE_HEADER;
  stState.bOpen = true;
  return QString();
}

QString CCardevoFileFormat::Raw_Open_Read(const QString &clstrName, StructMonitorHeader *pstHeader, uint32_t ulFlags,
                                          StructCardevoStreamState &stState)
{
  auto Fail = [&](const QString &clstrText)
  {
    Raw_Reset_State(stState);
    return clstrText;
  };
  const QString clstrInit = Raw_Init_Read_State(ulFlags, stState);
  if (!clstrInit.isEmpty())
    return Fail(clstrInit);

  stState.pclFile = new (std::nothrow) QFile(clstrName);
  if (!stState.pclFile)
    return Fail(m_clstrErrOutOfMemory);
  // Another program's FIFO under a file's name must not hold the reader.
  stState.clstrFileName = clstrName;
  const QString clstrDevice =
      OndavisPlatform::OpenRegularFile(*stState.pclFile, clstrName, (ulFlags & CARDEVO_FLAG_NO_LINK) == 0);
  if (!clstrDevice.isEmpty())
    return Fail(m_clstrErrOpenText.arg(clstrDevice));

  uint32_t ulMagic = 0;
  while (ulMagic < CARDEVO_MAGIC_LENGTH)
  {
    const qint64 llCount =
        stState.pclFile->read(reinterpret_cast<char *>(stState.pucOutput) + ulMagic, CARDEVO_MAGIC_LENGTH - ulMagic);
    if (llCount <= 0)
      return Fail(m_clstrErrOpenFailed);
    ulMagic += uint32_t(llCount);
  }
  if (std::memcmp(stState.pucOutput, m_clMagicV2.constData(), CARDEVO_MAGIC_LENGTH) == 0)
    m_iFileVersion = 2;
  else if (std::memcmp(stState.pucOutput, m_clMagicV1.constData(), CARDEVO_MAGIC_LENGTH) == 0)
    m_iFileVersion = 1;
  else
    return Fail(m_clstrErrFormat);
  stState.ulOutputFill = CARDEVO_MAGIC_LENGTH;
  stState.ulOutputPos = CARDEVO_MAGIC_LENGTH;
  stState.ullByteCount = CARDEVO_MAGIC_LENGTH;

  StructMonitorFileFormat &stFirst = *stState.pstScratch;
  if (Raw_Decode_Next(stFirst, stState, false) != MONITOR_STREAM_OK)
    return Fail(m_clstrErrOpenFailed);
  if (stFirst.eKind != MonitorFileFormat_Header)
    return Fail(m_clstrErrFormat);

  const QByteArray clName = clstrName.toUtf8().left(int(MONITOR_TEXT_FILENAME) - 1);
  std::memset(stFirst.stHeader.szFileName, 0, sizeof(stFirst.stHeader.szFileName));
  std::memcpy(stFirst.stHeader.szFileName, clName.constData(), size_t(clName.size()));
  if (pstHeader)
    *pstHeader = stFirst.stHeader;
  stState.llFileSize = stState.pclFile->size();
  return QString();
}

// ---- decoder ------------------------------------------------------------------------

uint8_t CCardevoFileFormat::Raw_Read_Object(StructMonitorFileFormat &stRecord, StructCardevoStreamState &stState)
{
  const uint8_t ucResult = Raw_Decode_Next(stRecord, stState, false);
  if (ucResult != MONITOR_STREAM_OK)
    stRecord.eKind = MonitorFileFormat_None;
  return ucResult;
}

void CCardevoFileFormat::Raw_Drop_Block(StructCardevoStreamState &stState)
{
  stState.ulBlockLength = 0;
  stState.ulBlockPos = 0;
}

uint8_t CCardevoFileFormat::Raw_Decode_Next(StructMonitorFileFormat &stRecord, StructCardevoStreamState &stState,
                                            bool bNoResync)
{
  // Damage: the open block goes, and the raw bytes are scanned for the next
  // frame from the current position (the damaged frame's start, or the end of
  // the block that held it).
  auto Damage = [&stState]()
  {
    Raw_Drop_Block(stState);
    stState.ucPhase = CARDEVO_PHASE_RESYNC;
  };
  stState.pucReadFrame = nullptr;
  stState.ulReadFrameLength = 0;

  for (;;)
  {
    if (stState.ucPhase == CARDEVO_PHASE_RESYNC)
    {
      stState.ullStatus |= CARDEVO_STATUS_DAMAGED;
      if (bNoResync)
        return MONITOR_STREAM_DAMAGED;
      const uint8_t ucResult = Raw_Resync(stState);
      if (ucResult != MONITOR_STREAM_OK)
        return ucResult;
      stState.ucPhase = CARDEVO_PHASE_HEADER;
    }

    const uint8_t *pucFrame = nullptr;
    if (stState.ucPhase == CARDEVO_PHASE_HEADER)
    {
      const uint8_t ucResult = Raw_Want(stState, RECORD_FRAME_HEADER_SIZE + 1, pucFrame);
      if (ucResult != MONITOR_STREAM_OK)
        return ucResult;
      if (!ParseHeader(stState.stFrame, pucFrame, RECORD_FRAME_HEADER_SIZE + 1))
      {
        Damage();
        continue;
      }
      // Blocks are unpacked whole: a frame that runs past its block's end
      // means a broken block, whose rest is dropped.
      if (stState.ulBlockLength > 0 &&
          stState.ulBlockLength - stState.ulBlockPos < RECORD_FRAME_HEADER_SIZE + stState.stFrame.ulPayloadLength)
      {
        stState.ullStatus |= CARDEVO_STATUS_SKIPPED;
        Raw_Drop_Block(stState);
        continue;
      }
      stState.ucPhase = CARDEVO_PHASE_PAYLOAD;
    }

    const StructFrameHeader &stFrame = stState.stFrame;
    const uint32_t ulTotal = RECORD_FRAME_HEADER_SIZE + stFrame.ulPayloadLength;
    const uint8_t ucResult = Raw_Want(stState, ulTotal, pucFrame);
    if (ucResult != MONITOR_STREAM_OK)
    {
      // A finished stream that ends inside a frame: the frame is lost, but
      // its length may have been damaged, so the bytes behind its start are
      // still searched for frames.
      if (ucResult == MONITOR_STREAM_END && !stState.bWait && stState.ulOutputPos < stState.ulOutputFill)
      {
        Damage();
        continue;
      }
      return ucResult;
    }
    stState.ucPhase = CARDEVO_PHASE_HEADER;

    const uint8_t *pucPayload = pucFrame + RECORD_FRAME_HEADER_SIZE;
    if (Record_Crc32(pucPayload, stFrame.ulPayloadLength) != stFrame.ulCrc)
    {
      Damage();
      continue;
    }

    if (stFrame.ucFrameType == RECORD_FRAME_TYPE_BLOCK)
    {
      if (stState.ulBlockLength > 0)
      {
        // Blocks never nest.
        stState.ullStatus |= CARDEVO_STATUS_SKIPPED;
        Raw_Drop_Block(stState);
        continue;
      }
      // The payload stays where it is while the raw position moves past it.
      Raw_Consume(stState, ulTotal);
      if (!Raw_Unpack_Block(stState, pucPayload, stFrame.ulPayloadLength))
      {
        stState.ullStatus |= CARDEVO_STATUS_DAMAGED;
        Raw_Drop_Block(stState);
      }
      continue;
    }

    if (Record_FrameType_Kind(stFrame.ucFrameType) == MonitorFileFormat_None)
    {
      stState.ullStatus |= CARDEVO_STATUS_SKIPPED;
      Raw_Consume(stState, ulTotal);
      continue;
    }

    // A first-version file hands out no frames (its times are converted), so
    // its records always come whole.
    const uint32_t ulUsed =
        m_bReadFramesKept && m_iFileVersion != 1
            ? Record_Decode_Payload_FrameKept(stRecord, stFrame.ucFrameType, pucFrame, ulTotal)
            : Record_Decode_Payload(stRecord, stFrame.ucFrameType, pucPayload, stFrame.ulPayloadLength);
    Raw_Consume(stState, ulTotal);
    if (!Record_Result_IsOk(ulUsed) || ulUsed < stFrame.ulPayloadLength)
    {
      // The CRC held, so the frame's length is right and the next frame
      // starts behind it: only this record is lost, no scan is needed.
      stState.ullStatus |= CARDEVO_STATUS_DAMAGED;
      continue;
    }
    if (m_iFileVersion == 1)
      Raw_Convert_V1_Times(stRecord, stFrame.ucFrameType);
    else
    {
      // Consumed, but the bytes stay where they are until the next read
      // refills or compacts the buffer.
      stState.pucReadFrame = pucFrame;
      stState.ulReadFrameLength = ulTotal;
    }
    return MONITOR_STREAM_OK;
  }
}

uint8_t CCardevoFileFormat::Raw_Want(StructCardevoStreamState &stState, uint32_t ulWanted, const uint8_t *&pucBytes)
{
  for (;;)
  {
    uint32_t ulAvailable = 0;
    bool bEnough = false;
    pucBytes = Raw_Get_Bytes(ulWanted, stState, ulAvailable, bEnough);
    if (bEnough)
      return MONITOR_STREAM_OK;
    const uint32_t ulBefore = stState.ulOutputFill - stState.ulOutputPos;
    const uint8_t ucResult = Raw_Read_Device(stState);
    if (ucResult != MONITOR_STREAM_OK)
    {
      if (ucResult == MONITOR_STREAM_END && stState.ulOutputFill == stState.ulOutputPos)
        stState.ullStatus |= CARDEVO_STATUS_END;
      return ucResult;
    }
    if (stState.ulOutputFill - stState.ulOutputPos <= ulBefore)
      return stState.bWait ? MONITOR_STREAM_NO_DATA : MONITOR_STREAM_END;
  }
}

const uint8_t *CCardevoFileFormat::Raw_Get_Bytes(uint32_t ulWanted, StructCardevoStreamState &stState,
                                                 uint32_t &ulAvailable, bool &bEnough)
{
  if (stState.ulBlockLength > 0)
  {
    const uint32_t ulLeft = stState.ulBlockLength - stState.ulBlockPos;
    if (ulLeft >= ulWanted)
    {
      ulAvailable = ulLeft;
      bEnough = true;
      return stState.pucBlock + stState.ulBlockPos;
    }
    if (ulLeft > 0)
      stState.ullStatus |= CARDEVO_STATUS_SKIPPED;
    Raw_Drop_Block(stState);
  }
  ulAvailable = stState.ulOutputFill - stState.ulOutputPos;
  bEnough = ulAvailable >= ulWanted;
  return stState.pucOutput + stState.ulOutputPos;
}

void CCardevoFileFormat::Raw_Consume(StructCardevoStreamState &stState, uint32_t ulCount)
{
  if (stState.ulBlockLength > 0)
  {
    stState.ulBlockPos += ulCount;
    if (stState.ulBlockPos >= stState.ulBlockLength)
      Raw_Drop_Block(stState);
  }
  else
    stState.ulOutputPos += ulCount;
}

bool CCardevoFileFormat::Raw_Unpack_Block(StructCardevoStreamState &stState, const uint8_t *pucPayload,
                                          uint32_t ulLength)
{
  uint32_t ulUnpacked = stState.ulBufferSize;
  if (stState.stFrame.ucFlags & RECORD_FRAME_FLAG_ZSTD)
  {
    if (!m_pfnDecompress ||
        !m_pfnDecompress(m_pclCallbackUser, pucPayload, ulLength, stState.pucBlock, &ulUnpacked, true, &stState) ||
        ulUnpacked > stState.ulBufferSize)
      return false;
  }
  else
  {
    if (ulLength > stState.ulBufferSize)
      return false;
    std::memcpy(stState.pucBlock, pucPayload, ulLength);
    ulUnpacked = ulLength;
  }
  stState.ulBlockLength = ulUnpacked;
  stState.ulBlockPos = 0;
  return true;
}

uint8_t CCardevoFileFormat::Raw_Resync(StructCardevoStreamState &stState)
{
  Raw_Drop_Block(stState);
  for (;;)
  {
    const uint8_t *pucBytes = nullptr;
    uint8_t ucResult = Raw_Want(stState, RECORD_FRAME_HEADER_SIZE + 1, pucBytes);
    if (ucResult != MONITOR_STREAM_OK)
      return ucResult;
    // Block frames as large as the writer makes them count too: with the
    // record limit alone every later block of a damaged file would be lost.
    StructFrameHeader stHeader;
    if (!ParseHeader(stHeader, pucBytes, stState.ulOutputFill - stState.ulOutputPos))
    {
      ++stState.ulOutputPos;
      continue;
    }
    const uint32_t ulTotal = RECORD_FRAME_HEADER_SIZE + stHeader.ulPayloadLength;
    ucResult = Raw_Want(stState, ulTotal, pucBytes);
    if (ucResult != MONITOR_STREAM_OK)
    {
      // In a finished stream a frame that would run past the end is none.
      if (ucResult == MONITOR_STREAM_END && !stState.bWait && stState.ulOutputPos < stState.ulOutputFill)
      {
        ++stState.ulOutputPos;
        continue;
      }
      return ucResult;
    }
    if (Record_Crc32(pucBytes + RECORD_FRAME_HEADER_SIZE, stHeader.ulPayloadLength) == stHeader.ulCrc)
      return MONITOR_STREAM_OK; // the decoder parses this frame again
    ++stState.ulOutputPos;
  }
}

void CCardevoFileFormat::Raw_Convert_V1_Times(StructMonitorFileFormat &stRecord, uint8_t ucFrameType) const
{
  // Unsigned, so that a nonsense time from the file wraps instead of
  // overflowing.
  auto ToMs = [](int64_t &tTime) { tTime = int64_t(uint64_t(tTime) * 1000u); };
  switch (ucFrameType)
  {
  case 8:
    ToMs(stRecord.stHeader.tCreateTime);
    break;
  case 9:
  case 10:
  case 11:
    ToMs(stRecord.stRecordCfg.tCfgTime);
    break;
  case 24:
    ToMs(stRecord.stAssignRecord.AddTime);
    break;
  case 25:
    ToMs(stRecord.stAssignEvent.AddTime);
    break;
  case 26:
  case 27:
  case 28:
  case 29:
  case 30:
    ToMs(stRecord.stMeasurement.tMeasureTime);
    break;
  case 31:
  case 32:
    ToMs(stRecord.stEvent.tEventStart);
    ToMs(stRecord.stEvent.tEventEnd);
    ToMs(stRecord.stEvent.tEventFirstTrigger);
    break;
  default: // 41 to 43 were never written with times in seconds
    break;
  }
}

// ---- devices ------------------------------------------------------------------------

void CCardevoFileFormat::Raw_Compact(StructCardevoStreamState &stState)
{
  stState.pucReadFrame = nullptr;
  stState.ulReadFrameLength = 0;
  const uint32_t ulUnread = stState.ulOutputFill - stState.ulOutputPos;
  if (ulUnread > 0 && stState.ulOutputPos > 0)
    std::memmove(stState.pucOutput, stState.pucOutput + stState.ulOutputPos, ulUnread);
  stState.ulOutputFill = ulUnread;
  stState.ulOutputPos = 0;
}

uint32_t CCardevoFileFormat::Raw_Feed_Bytes(StructCardevoStreamState &stState, const uint8_t *pucData, uint32_t ulCount)
{
  Raw_Compact(stState);
  const uint32_t ulFree = stState.ulBufferSize - stState.ulOutputFill;
  const uint32_t ulTaken = ulCount < ulFree ? ulCount : ulFree;
  if (ulTaken > 0)
    std::memcpy(stState.pucOutput + stState.ulOutputFill, pucData, ulTaken);
  stState.ulOutputFill += ulTaken;
  stState.ullByteCount += ulTaken;
  stState.ucRetryCount = 0;
  return ulTaken;
}

uint8_t CCardevoFileFormat::Raw_Read_Device(StructCardevoStreamState &stState)
{
  Raw_Compact(stState);
  QFile *pclFile = stState.pclFile;
  if (!pclFile)
    return MONITOR_STREAM_END;

  qint64 llCount = 0;
  const uint32_t ulFree = stState.ulBufferSize - stState.ulOutputFill;
  if (pclFile->isOpen() && ulFree > 0)
  {
    pclFile->unsetError();
    llCount = pclFile->read(reinterpret_cast<char *>(stState.pucOutput) + stState.ulOutputFill, ulFree);
    if (llCount > 0)
    {
      stState.ulOutputFill += uint32_t(llCount);
      stState.ullByteCount += uint64_t(llCount);
      stState.ucRetryCount = 0;
      return MONITOR_STREAM_OK;
    }
  }
  if (!stState.bWait)
    return MONITOR_STREAM_END;

  const QFileDevice::FileError eError = pclFile->isOpen() ? pclFile->error() : QFileDevice::NoError;
  if (llCount < 0 && eError != QFileDevice::NoError)
  {
    if (eError != QFileDevice::ReadError && eError != QFileDevice::TimeOutError && eError != QFileDevice::PositionError)
      return MONITOR_STREAM_END;
    if (++stState.ucRetryCount >= stState.ucRetryLimit + RAW_ERROR_RETRIES)
      return MONITOR_STREAM_END;
    return MONITOR_STREAM_NO_DATA;
  }

  if (!stState.bFollow)
  {
    stState.ucRetryCount = 0;
    return MONITOR_STREAM_NO_DATA;
  }
  // Following: at the end the file is closed for a number of polls and then
  // opened again where reading stopped, so a writer can replace or grow it.
  if (stState.ucRetryCount == 0 && pclFile->isOpen())
  {
    stState.llSavedFilePos = pclFile->pos();
    pclFile->close();
  }
  if (stState.ucRetryCount <= stState.ucRetryLimit)
  {
    ++stState.ucRetryCount;
    return MONITOR_STREAM_NO_DATA;
  }
  if (!OndavisPlatform::OpenRegularFile(*pclFile, stState.clstrFileName, (stState.ulFlags & CARDEVO_FLAG_NO_LINK) == 0)
           .isEmpty() ||
      !pclFile->seek(stState.llSavedFilePos))
  {
    pclFile->close();
    return MONITOR_STREAM_END;
  }
  stState.ucRetryCount = 0;
  return MONITOR_STREAM_NO_DATA;
}
