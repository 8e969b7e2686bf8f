// The one interface of every record stream: measurement files, device
// configuration files and the TCP link between viewer and recorder. Users hold
// a pointer to this class. Each stream has two independent sides (read and
// write); opening a side closes and resets that side first.
//
// Operations that write, read or delete return a stream result code (below)
// and store the matching message in an optional text; operations that open or
// set options return the message itself, empty on success.
#pragma once

#include "MonitorRecords.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <cstdint>

// Stream result codes (5 is not used).
constexpr uint8_t MONITOR_STREAM_OK = 0;
constexpr uint8_t MONITOR_STREAM_NO_DATA = 1;     // reading: nothing yet, the stream may still grow
constexpr uint8_t MONITOR_STREAM_END = 2;         // end of file, or the link closed
constexpr uint8_t MONITOR_STREAM_BAD_HEADER = 3;  // the stream header could not be encoded
constexpr uint8_t MONITOR_STREAM_NOT_OPEN = 4;    // the side is not open
constexpr uint8_t MONITOR_STREAM_UNSUPPORTED = 6; // kind or sub-kind not supported, or not encodable
constexpr uint8_t MONITOR_STREAM_DAMAGED = 7;     // damage met while resynchronisation was not allowed
constexpr uint8_t MONITOR_STREAM_BAD_DELETE = 8;  // delete mode not supported
constexpr uint8_t MONITOR_STREAM_WRITE_FAILED = 9;
constexpr uint8_t MONITOR_STREAM_NOT_SUPPORTED = 10;

// Block compressor: (user object, source, source length, destination,
// destination capacity in / compressed length out, enable, context) -> true
// when a block shorter than the source was produced. False stores the block
// as it is. The decompressor has the same shape and returns true with the
// decompressed length. pContext is the stream's side state.
using MonitorCompressCallback = bool (*)(QObject *pclUser, const uint8_t *pucSource, uint32_t ulSourceLength,
                                         uint8_t *pucDestination, uint32_t *pulDestinationLength, bool bEnable,
                                         void *pContext);
using MonitorDecompressCallback = MonitorCompressCallback;

class CVirtualMonitorFileFormat : public QObject
{
  Q_OBJECT
public:
  explicit CVirtualMonitorFileFormat(QObject *pclParent = nullptr);
  ~CVirtualMonitorFileFormat() override;

  // Replaces the block compressor and decompressor.
  virtual void Set_Compress_Callbacks(MonitorCompressCallback pfnCompress, MonitorDecompressCallback pfnDecompress,
                                      QObject *pclUser);
  // Address of a link stream; files ignore it.
  virtual void Set_Address(const QString &clstrAddress) = 0;

  // ---- write side ----
  // Closes the write side, opens it on the named file or link and writes the
  // header record first. A null header fails.
  virtual QString Open_Write(const QString &clstrName, const StructMonitorHeader *pstHeader, uint32_t ulFlags) = 0;
  // Dispatches by kind to the writers below; unknown kinds give 6.
  virtual uint8_t Write_Object(const StructMonitorFileFormat &stRecord, QString *pclstrError = nullptr) = 0;
  virtual uint8_t Write_RecordCfg(const StructMonitorRecordCfg &stRecord, QString *pclstrError = nullptr) = 0;
  virtual uint8_t Write_EventCfg(const StructMonitorEventCfg &stRecord, QString *pclstrError = nullptr) = 0;
  virtual uint8_t Write_SdrInfo(const StructMonitorSdrInfo &stRecord, QString *pclstrError = nullptr) = 0;
  virtual uint8_t Write_AssignRecord(const StructMonitorAssignRecord &stRecord, QString *pclstrError = nullptr) = 0;
  virtual uint8_t Write_AssignEvent(const StructMonitorAssignEvent &stRecord, QString *pclstrError = nullptr) = 0;
  virtual uint8_t Write_Measurement(const StructMonitorMeasurement &stRecord, QString *pclstrError = nullptr) = 0;
  virtual uint8_t Write_Event(const StructMonitorEvent &stRecord, QString *pclstrError = nullptr) = 0;
  virtual uint8_t Write_Event_Debug(const StructMonitorEvent &stRecord, QString *pclstrError = nullptr) = 0;
  virtual uint8_t Write_Block(const StructMonitorBlock &stRecord, QString *pclstrError = nullptr) = 0;
  virtual uint8_t Write_File(const StructMonitorFile &stRecord, QString *pclstrError = nullptr) = 0;
  virtual uint8_t Write_Cmd(const StructMonitorCmd &stRecord, QString *pclstrError = nullptr) = 0;
  // Removes records a link keeps for replay; files give 10.
  virtual uint8_t Delete_Object(const StructMonitorFileFormat &stRecord, QString *pclstrError, int iMode) = 0;
  virtual QString Get_Write_Device_Name() const = 0;
  virtual QString Set_Write_Option(int iOption, int64_t llValue) = 0;
  virtual QString Set_Write_Control(int iControl, uint64_t ullValue) = 0;
  virtual uint32_t Get_Write_Flags() const = 0;
  // 0 when the side is not open, else its status bits with bits 0 and 1 set.
  virtual uint32_t Get_Write_Status() const = 0;
  // Next record the peer sent back over the write side's link; files give 6.
  virtual uint8_t Read_From_Peer(StructMonitorFileFormat &stRecord, QString *pclstrError = nullptr) = 0;
  virtual QString Get_Write_Error() const = 0;
  // Flushes and closes the write side.
  virtual uint8_t Close_Write(QString *pclstrError = nullptr) = 0;

  // ---- read side ----
  // Closes the read side, opens it and reads the stream's header record.
  virtual QString Open_Read(const QString &clstrName, StructMonitorHeader *pstHeader, uint32_t ulFlags) = 0;
  // 0 a record was delivered, 1 nothing yet, 2 end, 4 not open.
  virtual uint8_t Read_Next(StructMonitorFileFormat &stRecord, QString *pclstrError = nullptr) = 0;
  virtual uint32_t Get_Read_Status() const = 0;
  virtual QString Set_Read_Option(int iOption, int64_t llValue) = 0;
  virtual QString Set_Read_Control(int iControl, uint64_t ullValue) = 0;
  virtual uint32_t Get_Read_Flags() const = 0;
  // Percentage consumed: -1 when the side is not open, 100 at its end.
  virtual double Get_Read_Progress() const = 0;
  virtual QString Get_Read_Device_Name() const = 0;
  // Sends a record back to the peer over the read side's link; files give 6.
  virtual uint8_t Write_To_Peer(const StructMonitorFileFormat &stRecord, QString *pclstrError = nullptr) = 0;
  virtual QString Get_Read_Error() const = 0;
  virtual void Close_Read() = 0;

signals:
  // Bytes for the read side arrived; fetch them with Read_Next.
  void Signal_Read_NewData();
  // The peer sent bytes over the write side's link; fetch them with Read_From_Peer.
  void Signal_Write_Received_Data();
  void Signal_Error_Occured(bool bWrite, QString clstrError);
  // ulStatus: 0 connected, 1 disconnected, 2 everything queued was written.
  void Signal_Status(bool bWrite, uint ulStatus);

protected:
  MonitorCompressCallback m_pfnCompress = nullptr;
  MonitorDecompressCallback m_pfnDecompress = nullptr;
  QObject *m_pclCallbackUser = nullptr;
  // Write option 32: measurements go in the older 8-bit frame types 26 to 28.
  bool m_bOldMeasurementFrames = false;
};

Q_DECLARE_METATYPE(CVirtualMonitorFileFormat *)
