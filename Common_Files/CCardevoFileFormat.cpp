// CCardevoFileFormat: construction, side states, options, the operations a
// file does not support, and the zstd pair behind the compression hooks.
#include "CCardevoFileFormat.h"

#include <QFile>
#include <algorithm>
#include <new>

namespace
{
// The terminating zero of the literal belongs to the magic: 27 characters and the zero make the 28
// bytes checked below.
constexpr char MAGIC_V1[] = "MONITORFILEFORMAT_V1_______";
constexpr char MAGIC_V2[] = "MONITORFILEFORMAT_V2_______";
static_assert(sizeof(MAGIC_V1) == CARDEVO_MAGIC_LENGTH && sizeof(MAGIC_V2) == CARDEVO_MAGIC_LENGTH,
              "27 characters and the zero byte");
} // namespace

// The length is passed explicitly because a QByteArray made from the pointer alone would stop at
// the zero byte and hold 27 bytes instead of 28.
CCardevoFileFormat::CCardevoFileFormat(QObject *pclParent)
    : CVirtualMonitorFileFormat(pclParent), m_clMagicV1(MAGIC_V1, CARDEVO_MAGIC_LENGTH),
      m_clMagicV2(MAGIC_V2, CARDEVO_MAGIC_LENGTH)
{
  // Translated here once, so a language change later does not reach an object that already exists.
  // Texts with %1 or %2 are patterns to be filled with arg() when they are used.
  m_clstrErrDataValue = tr("Can not write data: Error in data value!");
  m_clstrErrUnsupported = tr("Can not write data: Error unsupported data!");
  m_clstrErrWriteText = tr("Can not write data: %1!");
  m_clstrErrWriteDisk = tr("Can not write data: Write to disk failed!");
  m_clstrErrWriteNotOpen = tr("Can not write data: File not open!");
  m_clstrErrOutOfMemory = tr("Can not open File: Out of memory!");
  m_clstrErrOpenFailed = tr("Can not open File: File open failed!");
  m_clstrErrOpenText = tr("Can not open File: %1!");
  m_clstrErrFormat = tr("Can not open File: No supported fileformat!");
  m_clstrErrReadNotOpen = tr("Can not read data: File not open");
  m_clstrErrReadDisk = tr("Can not read data: Read from disk failed!");
  m_clstrErrReadUnsupported = tr("Can not read data: Error unsupported data!");
  m_clstrErrReadCorrupt = tr("Can not read data: Corrupt or undecrypted data!");
  m_clstrErrNoNewData = tr("Can not read data: No new data yet!");
  m_clstrErrEof = tr("Can not read data: End of File (EOF)!");
  m_clstrErrOption = tr("Option: is not supported!");
  m_clstrErrCompression = tr("Option: Compression is not supported!");
  m_clstrErrInUse = tr("File is being written by another program");
  m_clstrErrNameLost = tr("Another program replaced or deleted the file");
  m_clstrErrEmptied = tr("Another program emptied the file");
  m_clstrErrEmptiedMove = tr("Another program emptied the file, and '%1' could not be begun: %2");
  m_clstrErrCopyShort = tr("%1 of %2 bytes could be written");
  m_clstrErrNameLostMove = tr("Another program replaced or deleted the file, and '%1' could not take its records: %2");

  // The hooks are static, so they can be passed as plain function pointers; "this" goes along and
  // comes back to them as pclUser.
  Set_Compress_Callbacks(&CCardevoFileFormat::Hook_Compress, &CCardevoFileFormat::Hook_Decompress, this);
}

CCardevoFileFormat::~CCardevoFileFormat()
{
  // Own versions on purpose: a subclass has closed its sides already.
  CCardevoFileFormat::Raw_Close(m_stWriteState, nullptr);
  // Resetting deletes the file object but keeps buffers and contexts for a next open, which is why
  // both sides still need Raw_Free_State afterwards.
  CCardevoFileFormat::Raw_Reset_State(m_stReadState);
  Raw_Free_State(m_stWriteState);
  Raw_Free_State(m_stReadState);
}

// ---- side states ------------------------------------------------------------

bool CCardevoFileFormat::Raw_Allocate_State(StructCardevoStreamState &stState)
{
  // A side that was open before keeps its buffers and contexts: a reader
  // opened file after file allocates them once.
  stState.ulBufferSize = CARDEVO_BUFFER_SIZE;
  // The nothrow form gives null instead of an exception, so running out of memory reaches the
  // common check below.
  if (!stState.pucMemory)
    stState.pucMemory.reset(new (std::nothrow) uint8_t[3 * size_t(CARDEVO_BUFFER_SIZE)]);
  if (!stState.pstScratch)
    stState.pstScratch.reset(new (std::nothrow) StructMonitorFileFormat);
  if (!stState.pZstdCCtx)
    stState.pZstdCCtx = ZSTD_createCCtx();
  if (!stState.pZstdDCtx)
    stState.pZstdDCtx = ZSTD_createDCtx();
  // On failure, whatever was obtained stays in the state: a later call only makes up what is
  // missing, and Raw_Free_State releases the rest.
  if (!stState.pucMemory || !stState.pstScratch || !stState.pZstdCCtx || !stState.pZstdDCtx)
    return false;
  // Three consecutive slices of the one allocation, at offsets 0, 0x120000 and 0x240000. These
  // pointers own nothing; pucMemory does, and they must not be freed or outlive it.
  stState.pucOutput = stState.pucMemory.get();
  stState.pucBlock = stState.pucOutput + CARDEVO_BUFFER_SIZE;
  stState.pucWork = stState.pucBlock + CARDEVO_BUFFER_SIZE;
  // Tag and owner are what Raw_Compress and Raw_Decompress check before they use the state, so
  // they are set only once everything is allocated.
  stState.ulTag = CARDEVO_STATE_TAG;
  stState.pclOwner = this;
  return true;
}

void CCardevoFileFormat::Raw_Free_State(StructCardevoStreamState &stState)
{
  // The file and the contexts are raw pointers and must be released before the assignment below
  // overwrites them. That assignment frees the buffers and the scratch record through their
  // unique_ptrs and leaves nulls, so a second call does no harm.
  delete stState.pclFile;
  ZSTD_freeCCtx(stState.pZstdCCtx); // both accept null
  ZSTD_freeDCtx(stState.pZstdDCtx);
  stState = StructCardevoStreamState();
}

void CCardevoFileFormat::Raw_Clear_State(StructCardevoStreamState &stState)
{
  // Everything but the buffers and the contexts, which the next open of this
  // side reuses (the one-shot zstd calls keep nothing between frames).
  delete stState.pclFile;
  // Moved out first, because the assignment of a fresh state would free these two and lose the raw
  // context pointers.
  std::unique_ptr<uint8_t[]> pucMemory = std::move(stState.pucMemory);
  std::unique_ptr<StructMonitorFileFormat> pstScratch = std::move(stState.pstScratch);
  ZSTD_CCtx *pCCtx = stState.pZstdCCtx;
  ZSTD_DCtx *pDCtx = stState.pZstdDCtx;
  // Everything else returns to its default, including bCompress, iZstdLevel and the flush
  // settings. ulTag becomes 0 and the slice pointers null, so the hooks refuse this state until
  // Raw_Allocate_State has run again.
  stState = StructCardevoStreamState();
  stState.pucMemory = std::move(pucMemory);
  stState.pstScratch = std::move(pstScratch);
  stState.pZstdCCtx = pCCtx;
  stState.pZstdDCtx = pDCtx;
}

bool CCardevoFileFormat::Raw_Is_Open(int iSide) const
{
  // Any value other than 0 means the write side.
  return (iSide == 0 ? m_stReadState : m_stWriteState).bOpen;
}

void CCardevoFileFormat::Raw_Clear_Counters(StructCardevoStreamState &stState)
{
  // Empties the buffers by their counters alone: the bytes, the device, the flags and ullStatus
  // are not touched.
  stState.ucPhase = CARDEVO_PHASE_HEADER;
  stState.ulBlockPos = 0;
  stState.ulBlockLength = 0;
  stState.ulOutputFill = 0;
  stState.ulOutputPos = 0;
  stState.ullByteCount = 0;
  stState.ulBlockRecords = 0;
  stState.ulOutputRecords = 0;
  stState.ucRetryCount = 0;
  // The frame pointer refers to bytes in the buffers just declared empty, so Get_Read_Frame must
  // not hand it out any more.
  stState.pucReadFrame = nullptr;
  stState.ulReadFrameLength = 0;
}

void CCardevoFileFormat::Raw_Reset_State(StructCardevoStreamState &stState)
{
  Raw_Clear_State(stState);
}

// ---- options and operations a file does not have -----------------------------

void CCardevoFileFormat::Set_Address(const QString &) {}

QString CCardevoFileFormat::Set_Write_Option(int iOption, int64_t llValue)
{
  StructCardevoStreamState &stState = m_stWriteState;
  switch (iOption)
  {
  case CARDEVO_OPTION_TIMED_FLUSH:
    // Timed flush and follow live in the write state, which Raw_Clear_State sets back to defaults;
    // they are therefore accepted only while the side is open.
    if (!stState.bOpen)
      return m_clstrErrWriteNotOpen;
    if (llValue == 0)
    {
      // The flag and bTimedFlush say the same thing and are changed together in both branches.
      stState.ulFlags &= ~CARDEVO_FLAG_TIMED_FLUSH;
      stState.bTimedFlush = false;
    }
    else
    {
      // Below 60 the value counts seconds.
      stState.ulFlags |= CARDEVO_FLAG_TIMED_FLUSH;
      stState.bTimedFlush = true;
      // 5 becomes 5000 ms and 59 becomes 59000 ms, but 60 is taken as 60 ms; a minute has to be
      // given as 60000. A flush time already set in tNextFlush is not moved here.
      stState.llFlushInterval = llValue >= 60 ? llValue : llValue * 1000;
    }
    return QString();
  case CARDEVO_OPTION_FOLLOW:
    if (!stState.bOpen)
      return m_clstrErrWriteNotOpen;
    if (llValue > 0)
    {
      stState.ulFlags |= CARDEVO_FLAG_FOLLOW;
      // Capped before the cast to 8 bits: 300 becomes 240, where a bare cast would make it 44.
      stState.ucRetryLimit = uint8_t(std::min<int64_t>(llValue, 240));
    }
    else
      stState.ulFlags &= ~CARDEVO_FLAG_FOLLOW;
    return QString();
  case CARDEVO_OPTION_COMPRESSION:
    // Sets both sides and asks for no open one, unlike the two options above.
    for (StructCardevoStreamState *pState : {&m_stReadState, &m_stWriteState})
    {
      pState->bCompress = llValue > 0;
      // The level is kept within 1 to 22 even when compression is switched off: 0 gives off with
      // level 1, 5 gives level 5, and 30 gives level 22. Clamping in 64 bits keeps a huge value
      // from being cut by the cast to int.
      pState->iZstdLevel = int(std::clamp<int64_t>(llValue, 1, 22));
    }
    return QString();
  case CARDEVO_OPTION_OLD_MEASUREMENTS:
    // Held in the object and not in a side's state, so Raw_Clear_State does not undo it.
    m_bOldMeasurementFrames = llValue != 0;
    return QString();
  default:
    return m_clstrErrOption;
  }
}

QString CCardevoFileFormat::Set_Write_Control(int, uint64_t)
{
  return m_clstrErrOption;
}

QString CCardevoFileFormat::Set_Read_Option(int iOption, int64_t llValue)
{
  if (iOption != CARDEVO_OPTION_FRAMES_KEPT)
    return m_clstrErrOption;
  // Also held in the object, so it can be set with no file open.
  m_bReadFramesKept = llValue != 0;
  return QString();
}

QString CCardevoFileFormat::Set_Read_Control(int, uint64_t)
{
  return m_clstrErrOption;
}

uint8_t CCardevoFileFormat::Delete_Object(const StructMonitorFileFormat &, QString *pclstrError, int)
{
  SetText(pclstrError, m_clstrErrOption);
  return MONITOR_STREAM_NOT_SUPPORTED;
}

uint8_t CCardevoFileFormat::Read_From_Peer(StructMonitorFileFormat &, QString *pclstrError)
{
  SetText(pclstrError, m_clstrErrFormat);
  return MONITOR_STREAM_UNSUPPORTED;
}

uint8_t CCardevoFileFormat::Write_To_Peer(const StructMonitorFileFormat &, QString *pclstrError)
{
  SetText(pclstrError, m_clstrErrFormat);
  return MONITOR_STREAM_UNSUPPORTED;
}

QString CCardevoFileFormat::Get_Write_Error() const
{
  return m_stWriteState.clstrError;
}

QString CCardevoFileFormat::Get_Read_Error() const
{
  return m_stReadState.clstrError;
}

// ---- zstd -----------------------------------------------------------------

bool CCardevoFileFormat::Hook_Compress(QObject *pclUser, const uint8_t *pucSource, uint32_t ulSourceLength,
                                       uint8_t *pucDestination, uint32_t *pulDestinationLength, bool bEnable,
                                       void *pContext)
{
  // qobject_cast gives null for a null pointer or an object of another class, and the hook then
  // reports failure. Raw_Compress is virtual, so a subclass can put its own method behind the same
  // hook.
  CCardevoFileFormat *pclStream = qobject_cast<CCardevoFileFormat *>(pclUser);
  return pclStream &&
         pclStream->Raw_Compress(pucSource, ulSourceLength, pucDestination, pulDestinationLength, bEnable, pContext);
}

bool CCardevoFileFormat::Hook_Decompress(QObject *pclUser, const uint8_t *pucSource, uint32_t ulSourceLength,
                                         uint8_t *pucDestination, uint32_t *pulDestinationLength, bool bEnable,
                                         void *pContext)
{
  CCardevoFileFormat *pclStream = qobject_cast<CCardevoFileFormat *>(pclUser);
  return pclStream &&
         pclStream->Raw_Decompress(pucSource, ulSourceLength, pucDestination, pulDestinationLength, bEnable, pContext);
}

bool CCardevoFileFormat::Raw_Compress(const uint8_t *pucSource, uint32_t ulSourceLength, uint8_t *pucDestination,
                                      uint32_t *pulDestinationLength, bool bEnable, void *pContext)
{
  const auto *pState = static_cast<const StructCardevoStreamState *>(pContext);
  // pState is tested before its fields are read. The tag turns away a state that is not set up,
  // and the owner check one that belongs to another stream object.
  if (!bEnable || !pulDestinationLength || !pState || pState->ulTag != CARDEVO_STATE_TAG || pState->pclOwner != this ||
      !pState->pZstdCCtx)
    return false;
  // Empty input succeeds with length 0 and no zstd call. A zstd frame has a header even for no
  // data, so it would fail the size test below.
  if (ulSourceLength == 0)
  {
    *pulDestinationLength = 0;
    return true;
  }
  // pulDestinationLength works both ways: on entry the room at pucDestination, on success the
  // bytes used. Each failure leaves it unchanged. The level is read from the state on each call,
  // so a new compression option applies from the next block.
  const size_t nResult = ZSTD_compressCCtx(pState->pZstdCCtx, pucDestination, *pulDestinationLength, pucSource,
                                           ulSourceLength, pState->iZstdLevel);
  // Output that saves nothing counts as failure: for 1000 source bytes a result of 999 is accepted
  // and 1000 is not.
  if (ZSTD_isError(nResult) || nResult >= ulSourceLength)
    return false;
  *pulDestinationLength = uint32_t(nResult);
  return true;
}

bool CCardevoFileFormat::Raw_Decompress(const uint8_t *pucSource, uint32_t ulSourceLength, uint8_t *pucDestination,
                                        uint32_t *pulDestinationLength, bool bEnable, void *pContext)
{
  const auto *pState = static_cast<const StructCardevoStreamState *>(pContext);
  if (!bEnable || !pulDestinationLength || !pState || pState->ulTag != CARDEVO_STATE_TAG || pState->pclOwner != this ||
      !pState->pZstdDCtx)
    return false;
  // The counterpart of Raw_Compress, which turns empty input into no bytes at all and not into an
  // empty zstd frame.
  if (ulSourceLength == 0)
  {
    *pulDestinationLength = 0;
    return true;
  }
  // An output larger than the limit is an error (dstSize_tooSmall), never a cut.
  const size_t nResult =
      ZSTD_decompressDCtx(pState->pZstdDCtx, pucDestination, *pulDestinationLength, pucSource, ulSourceLength);
  // After an error the destination may already hold part of the output; its length is not updated,
  // and the content must not be used.
  if (ZSTD_isError(nResult))
    return false;
  *pulDestinationLength = uint32_t(nResult);
  return true;
}
