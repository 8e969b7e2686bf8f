// The record stream over a file: measurement files (and, through subclasses,
// device configuration files and the TCP link).
//
// File layout: 28-byte magic ("MONITORFILEFORMAT_V2_______" and a zero byte),
// one plain header frame (type 8), then record frames and block frames in the
// order written. A block frame (type 0) carries a sequence of record frames:
// flags 1 as one zstd frame, flags 0 as they are. No trailer, no index.
//
// Each side (read, write) has its own StructCardevoStreamState. The write side
// encodes records straight into a staging buffer, packs blocks into the output
// buffer and hands the output buffer to Raw_Write_Device. The read side's
// decoder (Raw_Decode_Next) works on the state's raw buffer and refills it with
// Raw_Read_Device; a subclass that feeds the decoder from elsewhere (a socket)
// overrides Raw_Read_Device and moves its bytes in with Raw_Feed_Bytes, and
// replaces Raw_Write_Device to take the output buffer's bytes.
#pragma once

#include "CVirtualMonitorFileFormat.h"
#include "RecordCodec.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>
#include <zstd.h>

class QFile;
class CCardevoFileFormat;

// Sizes shared by every side of every stream.
constexpr uint32_t CARDEVO_BUFFER_SIZE = 0x120000;       // each of the three buffers of a side
constexpr uint32_t CARDEVO_BLOCK_RESERVE = 11850;        // staging stops with this much left
constexpr uint32_t CARDEVO_MAX_RECORD_PAYLOAD = 0x20000; // a non-block frame's payload
constexpr uint32_t CARDEVO_MAX_BLOCK_PAYLOAD = 0x11FFF6; // a block frame's payload
constexpr uint32_t CARDEVO_MAGIC_LENGTH = 28;            // both magics, zero byte included
constexpr int64_t CARDEVO_MAX_COMPRESS_INTERVAL = 60000; // ms between blocks at most
constexpr int CARDEVO_DEFAULT_ZSTD_LEVEL = 3;

// Open flags.
constexpr uint32_t CARDEVO_FLAG_TIMED_FLUSH = 0x01; // write: flush every 5 s of record time
constexpr uint32_t CARDEVO_FLAG_WAIT = 0x01;        // read: the end gives 1 (no data yet), not 2
constexpr uint32_t CARDEVO_FLAG_FOLLOW = 0x02;      // read: follow a growing file (implies wait)
constexpr uint32_t CARDEVO_FLAG_BLOCKS = 0x08;      // write: zstd block frames
// write: a new file only (an existing name, a symbolic link included, is
// refused), created readable by all and writable by its owner alone.
constexpr uint32_t CARDEVO_FLAG_NEW_FILE = 0x10;
// read: a symbolic link under the name is refused, not followed. Whatever
// the flags, only a regular file is read, and opening it never waits.
constexpr uint32_t CARDEVO_FLAG_NO_LINK = 0x20;

// Status bits of the read side; they accumulate until the side is reopened.
constexpr uint64_t CARDEVO_STATUS_END = 0x01;     // the device reported the end with the buffer empty
constexpr uint64_t CARDEVO_STATUS_DAMAGED = 0x02; // a resynchronisation ran, or a block did not unpack
constexpr uint64_t CARDEVO_STATUS_SKIPPED = 0x04; // unsupported content skipped

// Write options.
constexpr int CARDEVO_OPTION_TIMED_FLUSH = 1;
constexpr int CARDEVO_OPTION_FOLLOW = 2;
constexpr int CARDEVO_OPTION_COMPRESSION = 8;
constexpr int CARDEVO_OPTION_OLD_MEASUREMENTS = 32;
// Read option: the caller keeps measurement frames as they are
// (Get_Read_Frame), so a measurement in the form the encoder writes comes
// without its levels (the record's value arrays keep what they held); any
// other record comes whole. Non-zero switches it on, for every later open.
constexpr int CARDEVO_OPTION_FRAMES_KEPT = 64;

// Decoder phases.
constexpr uint8_t CARDEVO_PHASE_HEADER = 0;  // a frame header is expected
constexpr uint8_t CARDEVO_PHASE_PAYLOAD = 1; // header parsed; waiting for the whole frame
constexpr uint8_t CARDEVO_PHASE_RESYNC = 2;  // damage met; resynchronise first

// One side of a stream. Plain data: the stream object owns it and frees the
// buffers and contexts in Raw_Close / Raw_Reset_State.
struct StructCardevoStreamState
{
  uint32_t ulBufferSize = 0;
  // Write: output buffer. Read: raw input, consumed up to ulOutputPos.
  uint8_t *pucOutput = nullptr;
  uint32_t ulOutputFill = 0;
  uint32_t ulOutputPos = 0;
  // Write: records staged for the next block. Read: the unpacked open block.
  uint8_t *pucBlock = nullptr;
  uint32_t ulBlockPos = 0;
  uint32_t ulBlockLength = 0;
  uint8_t *pucWork = nullptr;
  bool bCompress = false;
  uint8_t ucRetryCount = 0;
  uint8_t ucRetryLimit = 0;
  int64_t llSavedFilePos = 0; // read: where a followed file is reopened
  bool bOpen = false;         // the side has a device
  QFile *pclFile = nullptr;   // file streams; closed for a while when following
  QString clstrFileName;      // read: the name pclFile was opened by (an open by descriptor keeps none)
  uint32_t ulTag = 0;         // CARDEVO_STATE_TAG while the state is valid for the compression hooks
  CCardevoFileFormat *pclOwner = nullptr;
  int iZstdLevel = CARDEVO_DEFAULT_ZSTD_LEVEL;
  ZSTD_CCtx *pZstdCCtx = nullptr;
  ZSTD_DCtx *pZstdDCtx = nullptr;
  uint32_t ulFlags = 0;
  bool bTimedFlush = false; // write
  bool bWait = false;       // read: running out of data gives 1
  bool bFollow = false;     // read
  int64_t tNextFlush = 0;   // ms, compared with record times
  int64_t tFlushArmed = 0;  // steady ms when tNextFlush was armed: a flush falls due by elapsed time too
  int64_t llFlushInterval = 0;
  int64_t llMaxCompressInterval = CARDEVO_MAX_COMPRESS_INTERVAL;
  uint64_t ullByteCount = 0; // bytes written to / read from the device since opening
  // Write: records staged for the next block, and records packed into the
  // output buffer but not yet on the device.
  uint32_t ulBlockRecords = 0;
  uint32_t ulOutputRecords = 0;
  uint64_t ullStatus = 0; // CARDEVO_STATUS_*
  int64_t llFileSize = 0; // read: size at opening, for the progress
  uint8_t ucPhase = CARDEVO_PHASE_HEADER;
  StructFrameHeader stFrame{}; // header of the frame being decoded
  // Read: the whole frame of the record last delivered, where it stands in
  // the block or raw buffer; null once those bytes may have moved.
  const uint8_t *pucReadFrame = nullptr;
  uint32_t ulReadFrameLength = 0;
  std::unique_ptr<StructMonitorFileFormat> pstScratch;
  QString clstrError;                   // last error of a link side; file streams leave it empty
  std::unique_ptr<uint8_t[]> pucMemory; // the three buffers in one allocation
};

constexpr uint32_t CARDEVO_STATE_TAG = 0x43415244u;

class CCardevoFileFormat : public CVirtualMonitorFileFormat
{
  Q_OBJECT
public:
  explicit CCardevoFileFormat(QObject *pclParent = nullptr);
  ~CCardevoFileFormat() override;

  // ---- CVirtualMonitorFileFormat ----
  void Set_Address(const QString &clstrAddress) override;
  QString Open_Write(const QString &clstrName, const StructMonitorHeader *pstHeader, uint32_t ulFlags) override;
  uint8_t Write_Object(const StructMonitorFileFormat &stRecord, QString *pclstrError = nullptr) override;
  uint8_t Write_RecordCfg(const StructMonitorRecordCfg &stRecord, QString *pclstrError = nullptr) override;
  uint8_t Write_EventCfg(const StructMonitorEventCfg &stRecord, QString *pclstrError = nullptr) override;
  uint8_t Write_SdrInfo(const StructMonitorSdrInfo &stRecord, QString *pclstrError = nullptr) override;
  uint8_t Write_AssignRecord(const StructMonitorAssignRecord &stRecord, QString *pclstrError = nullptr) override;
  uint8_t Write_AssignEvent(const StructMonitorAssignEvent &stRecord, QString *pclstrError = nullptr) override;
  uint8_t Write_Measurement(const StructMonitorMeasurement &stRecord, QString *pclstrError = nullptr) override;
  uint8_t Write_Event(const StructMonitorEvent &stRecord, QString *pclstrError = nullptr) override;
  uint8_t Write_Event_Debug(const StructMonitorEvent &stRecord, QString *pclstrError = nullptr) override;
  uint8_t Write_Block(const StructMonitorBlock &stRecord, QString *pclstrError = nullptr) override;
  uint8_t Write_File(const StructMonitorFile &stRecord, QString *pclstrError = nullptr) override;
  uint8_t Write_Cmd(const StructMonitorCmd &stRecord, QString *pclstrError = nullptr) override;
  uint8_t Delete_Object(const StructMonitorFileFormat &stRecord, QString *pclstrError, int iMode) override;
  QString Get_Write_Device_Name() const override;
  QString Set_Write_Option(int iOption, int64_t llValue) override;
  QString Set_Write_Control(int iControl, uint64_t ullValue) override;
  uint32_t Get_Write_Flags() const override;
  uint32_t Get_Write_Status() const override;
  uint8_t Read_From_Peer(StructMonitorFileFormat &stRecord, QString *pclstrError = nullptr) override;
  QString Get_Write_Error() const override;
  uint8_t Close_Write(QString *pclstrError = nullptr) override;

  QString Open_Read(const QString &clstrName, StructMonitorHeader *pstHeader, uint32_t ulFlags) override;
  uint8_t Read_Next(StructMonitorFileFormat &stRecord, QString *pclstrError = nullptr) override;
  uint32_t Get_Read_Status() const override;
  QString Set_Read_Option(int iOption, int64_t llValue) override;
  QString Set_Read_Control(int iControl, uint64_t ullValue) override;
  uint32_t Get_Read_Flags() const override;
  double Get_Read_Progress() const override;
  QString Get_Read_Device_Name() const override;
  uint8_t Write_To_Peer(const StructMonitorFileFormat &stRecord, QString *pclstrError = nullptr) override;
  QString Get_Read_Error() const override;
  void Close_Read() override;

  // Tests stand in for a full disk: every write of the output buffer to a
  // file goes through fnWrite (bytes taken, or -1). Empty: the file's own
  // write. Kept across opens.
  using DeviceWriteFunction = std::function<qint64(QFile &clFile, const char *pData, qint64 llSize)>;
  void Set_Write_Device_Function(DeviceWriteFunction fnWrite) { m_fnDeviceWrite = std::move(fnWrite); }
  // When the name of the open file no longer leads to it (another program
  // put a file of its own under the name, a copy renamed over it, or removed
  // the name), nothing more is written into it: fnName gives the name of a
  // new file (created as CARDEVO_FLAG_NEW_FILE creates one), which receives
  // everything the file holds and then what follows; fnMoved hears of each
  // such move. Without fnName (or an empty name from it), or when the new
  // file cannot be made, a file that still has a name elsewhere (its folder
  // moved away) is written on, which fnMoved hears once with an empty new
  // name; otherwise the write fails and its records stay held. The name is
  // looked at whenever the output buffer goes to the device. Kept across
  // opens.
  using NameLostFunction = std::function<QString(const QString &clstrLost)>;
  using MovedFunction = std::function<void(const QString &clstrLost, const QString &clstrNew)>;
  void Set_Name_Lost_Functions(NameLostFunction fnName, MovedFunction fnMoved)
  {
    m_fnNameLost = std::move(fnName);
    m_fnMoved = std::move(fnMoved);
  }
  // When the open file is found shorter than what was written into it
  // (another program emptied it in place, as log rotation's copytruncate
  // does), nothing more is written at its old end, which would leave a hole
  // without a header: fnStart gives the name of a new file (created as
  // CARDEVO_FLAG_NEW_FILE creates one) and the frames it begins with behind
  // the format magic (a header and what every file holds), and writing goes
  // on there; fnMoved hears of each such move. Without fnStart (or an empty
  // name from it), or when the new file cannot be made, the write fails and
  // its records stay held. Looked at as the name is. Kept across opens.
  struct StructFreshStart
  {
    QString clstrName;
    QByteArray clFrames;
  };
  using FreshStartFunction = std::function<StructFreshStart(const QString &clstrEmptied)>;
  void Set_Emptied_Functions(FreshStartFunction fnStart, MovedFunction fnMoved)
  {
    m_fnFreshStart = std::move(fnStart);
    m_fnEmptiedMoved = std::move(fnMoved);
  }
  // Records written to the open write side that have not reached the device:
  // lost if the side is closed while the device refuses them.
  uint32_t Get_Unwritten_Records() const;
  // The bytes those records take before compression (an upper bound of what
  // the next flush writes).
  uint64_t Get_Unwritten_Bytes() const;
  // Hands everything written so far to the device; after a refusal the side
  // stays open with the records kept, so a later flush can try again.
  uint8_t Flush_Write(QString *pclstrError = nullptr);

  // A header record in the middle of the stream (flushed at once).
  virtual uint8_t Write_Header(const StructMonitorHeader &stRecord, QString *pclstrError = nullptr);

  // 1 or 2 for the file being read (2 until one is opened).
  int Get_Read_Version() const { return m_iFileVersion; }

  // The frame the last Read_Next delivered its record from, byte for byte as
  // the stream holds it, so that a caller can keep it without encoding the
  // record again. Valid until the next read, feed or close of the read side;
  // false (and null) when there is none, or when the record is not exactly
  // what the frame holds (the times of a first-version file are converted).
  bool Get_Read_Frame(const uint8_t *&pucFrame, uint32_t &ulLength) const;

protected:
  // ---- shared ----
  virtual bool Raw_Is_Open(int iSide) const; // 0 read, 1 write
  virtual void Raw_Clear_Counters(StructCardevoStreamState &stState);

  // ---- write side ----
  virtual QString Raw_Open_Write(const QString &clstrName, const StructMonitorHeader *pstHeader, uint32_t ulFlags,
                                 StructCardevoStreamState &stState);
  virtual QString Raw_Init_Write_State(int64_t tTime, uint32_t ulFlags, StructCardevoStreamState &stState);
  virtual bool Raw_Is_Flush_Due(StructCardevoStreamState &stState, int64_t tTime);
  virtual void Raw_Set_Next_Flush(StructCardevoStreamState &stState, int64_t tTime);
  // The interval of the next timed flush, and the monotonic clock it is
  // measured on (ms from any origin; a test may replace it).
  static int64_t Raw_Flush_Interval(const StructCardevoStreamState &stState);
  virtual int64_t Raw_Steady_Ms() const;
  virtual uint8_t Raw_Write_Header(const StructMonitorHeader &stRecord, QString *pclstrError,
                                   StructCardevoStreamState &stState);
  virtual uint8_t Raw_Write_RecordCfg(const StructMonitorRecordCfg &stRecord, QString *pclstrError,
                                      StructCardevoStreamState &stState);
  virtual uint8_t Raw_Write_EventCfg(const StructMonitorEventCfg &stRecord, QString *pclstrError,
                                     StructCardevoStreamState &stState);
  virtual uint8_t Raw_Write_SdrInfo(const StructMonitorSdrInfo &stRecord, QString *pclstrError,
                                    StructCardevoStreamState &stState);
  virtual uint8_t Raw_Write_AssignRecord(const StructMonitorAssignRecord &stRecord, QString *pclstrError,
                                         StructCardevoStreamState &stState);
  virtual uint8_t Raw_Write_AssignEvent(const StructMonitorAssignEvent &stRecord, QString *pclstrError,
                                        StructCardevoStreamState &stState);
  virtual uint8_t Raw_Write_Measurement(const StructMonitorMeasurement &stRecord, QString *pclstrError,
                                        StructCardevoStreamState &stState);
  virtual uint8_t Raw_Write_Event(const StructMonitorEvent &stRecord, QString *pclstrError,
                                  StructCardevoStreamState &stState);
  virtual uint8_t Raw_Write_Event_Debug(const StructMonitorEvent &stRecord, QString *pclstrError,
                                        StructCardevoStreamState &stState);
  virtual uint8_t Raw_Write_Block(const StructMonitorBlock &stRecord, QString *pclstrError,
                                  StructCardevoStreamState &stState);
  virtual uint8_t Raw_Write_File(const StructMonitorFile &stRecord, QString *pclstrError,
                                 StructCardevoStreamState &stState);
  virtual uint8_t Raw_Write_Cmd(const StructMonitorCmd &stRecord, QString *pclstrError,
                                StructCardevoStreamState &stState);
  virtual uint8_t Raw_Flush(StructCardevoStreamState &stState, QString *pclstrError, bool bForce);
  virtual uint8_t Raw_Pack_Block(StructCardevoStreamState &stState, QString *pclstrError);
  // Hands the whole output buffer to the device; 9 when it cannot.
  virtual uint8_t Raw_Write_Device(StructCardevoStreamState &stState, QString *pclstrError);
  virtual uint8_t Raw_Close(StructCardevoStreamState &stState, QString *pclstrError);

  // ---- read side ----
  virtual QString Raw_Open_Read(const QString &clstrName, StructMonitorHeader *pstHeader, uint32_t ulFlags,
                                StructCardevoStreamState &stState);
  virtual QString Raw_Init_Read_State(uint32_t ulFlags, StructCardevoStreamState &stState);
  virtual uint8_t Raw_Read_Object(StructMonitorFileFormat &stRecord, StructCardevoStreamState &stState);
  // 0 a record delivered; 1 no complete record yet; 2 end; 7 damage while
  // bNoResync; else what Raw_Read_Device returned.
  virtual uint8_t Raw_Decode_Next(StructMonitorFileFormat &stRecord, StructCardevoStreamState &stState, bool bNoResync);
  // Adds bytes to the raw buffer: 0 some were added, 1 none yet, 2 end or failure.
  virtual uint8_t Raw_Read_Device(StructCardevoStreamState &stState);
  // The unread bytes: those of the open block, else those of the raw buffer.
  // A block with fewer bytes left than wanted is dropped first.
  virtual const uint8_t *Raw_Get_Bytes(uint32_t ulWanted, StructCardevoStreamState &stState, uint32_t &ulAvailable,
                                       bool &bEnough);
  virtual bool Raw_Unpack_Block(StructCardevoStreamState &stState, const uint8_t *pucPayload, uint32_t ulLength);
  virtual void Raw_Consume(StructCardevoStreamState &stState, uint32_t ulCount);
  virtual uint8_t Raw_Resync(StructCardevoStreamState &stState);
  virtual void Raw_Reset_State(StructCardevoStreamState &stState);

  // ---- zstd, reached through the compression hooks ----
  virtual bool Raw_Compress(const uint8_t *pucSource, uint32_t ulSourceLength, uint8_t *pucDestination,
                            uint32_t *pulDestinationLength, bool bEnable, void *pContext);
  virtual bool Raw_Decompress(const uint8_t *pucSource, uint32_t ulSourceLength, uint8_t *pucDestination,
                              uint32_t *pulDestinationLength, bool bEnable, void *pContext);

  // Moves bytes from elsewhere (a socket's receive buffer) into a read state's
  // raw buffer behind its unread bytes; returns how many fitted.
  uint32_t Raw_Feed_Bytes(StructCardevoStreamState &stState, const uint8_t *pucData, uint32_t ulCount);
  // Moves the unread raw bytes to the front of the buffer.
  static void Raw_Compact(StructCardevoStreamState &stState);

  static void SetText(QString *pclstrError, const QString &clstrText)
  {
    if (pclstrError)
      *pclstrError = clstrText;
  }
  // The text that goes with a read's result code.
  void Raw_Set_Read_Text(uint8_t ucResult, QString *pclstrError) const;

  // Read state first, then write state.
  StructCardevoStreamState m_stReadState;
  StructCardevoStreamState m_stWriteState;

  QByteArray m_clMagicV1; // CCardevoConfig puts its own here
  QByteArray m_clMagicV2;
  int m_iFileVersion = 2;
  bool m_bReadFramesKept = false; // CARDEVO_OPTION_FRAMES_KEPT

  // Message texts, translated once.
  DeviceWriteFunction m_fnDeviceWrite;
  NameLostFunction m_fnNameLost;
  MovedFunction m_fnMoved;
  bool m_bWritingOn = false; // the open file's name is lost, and it is written on (fnMoved heard it)
  FreshStartFunction m_fnFreshStart;
  MovedFunction m_fnEmptiedMoved;
  QString m_clstrErrEmptied;         // "Another program emptied the file"
  QString m_clstrErrEmptiedMove;     // ... "and '%1' could not be begun: %2"
  QString m_clstrErrInUse;           // "File is being written by another program"
  QString m_clstrErrNameLost;        // "Another program replaced or deleted the file"
  QString m_clstrErrNameLostMove;    // ... "and '%1' could not take its records: %2"
  QString m_clstrErrCopyShort;       // "%1 of %2 bytes could be written"
  QString m_clstrErrDataValue;       // "Can not write data: Error in data value!"
  QString m_clstrErrUnsupported;     // "Can not write data: Error unsupported data!"
  QString m_clstrErrWriteText;       // "Can not write data: %1!"
  QString m_clstrErrWriteDisk;       // "Can not write data: Write to disk failed!"
  QString m_clstrErrWriteNotOpen;    // "Can not write data: File not open!"
  QString m_clstrErrOutOfMemory;     // "Can not open File: Out of memory!"
  QString m_clstrErrOpenFailed;      // "Can not open File: File open failed!"
  QString m_clstrErrOpenText;        // "Can not open File: %1!"
  QString m_clstrErrFormat;          // "Can not open File: No supported fileformat!"
  QString m_clstrErrReadNotOpen;     // "Can not read data: File not open"
  QString m_clstrErrReadDisk;        // "Can not read data: Read from disk failed!"
  QString m_clstrErrReadUnsupported; // "Can not read data: Error unsupported data!"
  QString m_clstrErrReadCorrupt;     // "Can not read data: Corrupt or undecrypted data!"
  QString m_clstrErrNoNewData;       // "Can not read data: No new data yet!"
  QString m_clstrErrEof;             // "Can not read data: End of File (EOF)!"
  QString m_clstrErrOption;          // "Option: is not supported!"
  QString m_clstrErrCompression;     // "Option: Compression is not supported!"

private:
  // Allocates a side's buffers, scratch record and zstd contexts.
  bool Raw_Allocate_State(StructCardevoStreamState &stState);
  static void Raw_Free_State(StructCardevoStreamState &stState);
  // Resets a side for its next open, keeping its buffers and contexts.
  static void Raw_Clear_State(StructCardevoStreamState &stState);
  // Encodes one record into the staging buffer with pfnEncode(buffer,
  // capacity) -> frame length; flushes and retries once when it does not fit.
  template <typename Encode>
  uint8_t Raw_Stage(StructCardevoStreamState &stState, QString *pclstrError, Encode pfnEncode);
  // Before the device is written: false (with the text) when the open
  // file's name leads elsewhere and writing cannot go on in a new file.
  bool Raw_Keep_Name(StructCardevoStreamState &stState, QString *pclstrError);
  // Copies the open file into the new file clstrNew and writes on there; the
  // system's reason when it could not.
  QString Raw_Open_New(const QString &clstrNew, std::unique_ptr<QFile> &pclNew);
  QString Raw_Move_File(StructCardevoStreamState &stState, const QString &clstrNew);
  // Begins the new file clstrNew with the magic and clFrames and writes on
  // there; the system's reason when it could not.
  QString Raw_Begin_Anew(StructCardevoStreamState &stState, const QString &clstrNew, const QByteArray &clFrames);
  // The flush test after a measurement or event with the record's own time.
  uint8_t Raw_Flush_Test(StructCardevoStreamState &stState, QString *pclstrError, int64_t tRecordTime);
  // Makes ulWanted unread bytes available (refilling the raw buffer); 0 or
  // the reason they are not there.
  uint8_t Raw_Want(StructCardevoStreamState &stState, uint32_t ulWanted, const uint8_t *&pucBytes);
  void Raw_Convert_V1_Times(StructMonitorFileFormat &stRecord, uint8_t ucFrameType) const;
  static void Raw_Drop_Block(StructCardevoStreamState &stState);

  static bool Hook_Compress(QObject *pclUser, const uint8_t *pucSource, uint32_t ulSourceLength,
                            uint8_t *pucDestination, uint32_t *pulDestinationLength, bool bEnable, void *pContext);
  static bool Hook_Decompress(QObject *pclUser, const uint8_t *pucSource, uint32_t ulSourceLength,
                              uint8_t *pucDestination, uint32_t *pulDestinationLength, bool bEnable, void *pContext);
};
