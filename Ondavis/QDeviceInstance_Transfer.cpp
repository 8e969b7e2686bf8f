// QDeviceInstance: files and commands on the record stream. Files go out as
// segments (FileTransfer.h, shared with the recorder); the recorder's location
// settings file and status text come back the same way.
#include "FileTransfer.h"
#include "QDeviceInstance.h"
#include "QDeviceInstancePrivate.h"
#include "QOndavisNetCom.h"
#include "RecordCodec.h"

#include <QDateTime>
#include <QMutexLocker>

namespace
{
// Segments of a file the recorder sends: its location settings and status text.
constexpr quint16 MaxReceivedSegments = 30;
} // namespace

// Keeps the data and raises a request bit; nothing is written to the link here. Queuing the same
// type again before it is sent replaces the earlier data, though both calls count in
// ulUploadsQueued. An unknown type or an oversized file returns false and leaves the queue as it
// was.
bool QDeviceInstance::Queue_Upload(uchar ucType, const QByteArray &clData)
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  quint16 usBit = 0;
  uchar ucFileType = 0;
  switch (ucType)
  {
  case State_sendRecordCfg:
    usBit = Request_SendRecordCfg;
    ucFileType = MonitorFileType_DeviceConfig;
    break;
  case State_sendLocalCfg:
    usBit = Request_SendLocalCfg;
    ucFileType = MonitorFileType_LocationSettings;
    break;
  case State_sendAlignment:
    usBit = Request_SendAlignment;
    ucFileType = MonitorFileType_Alignment;
    break;
  default:
    return false;
  }
  // The recorder refuses a file longer than its type allows; say so here
  // instead of sending it in vain.
  const qsizetype nSegments = (clData.size() + MONITOR_FILE_SEGMENT_SIZE - 1) / MONITOR_FILE_SEGMENT_SIZE;
  // The segment count is rounded up: a file of exactly one segment size gives 1, one byte more
  // gives 2, and an empty file gives 0.
  if (nSegments > CFileTransfer::MaxSegments(ucFileType))
  {
    d.clErrorText =
        Raw_Message(QStringLiteral("<ERROR>"),
                    DeviceInstance_Phrase(
                        QT_TR_NOOP("The file is too large to send (%1 bytes, at most %2)."),
                        {QString::number(clData.size()),
                         QString::number(int(CFileTransfer::MaxSegments(ucFileType)) * MONITOR_FILE_SEGMENT_SIZE)}));
    return false;
  }
  // The slot is the distance from State_sendRecordCfg, so that state uses slot 0. Changing the
  // order of these states in the enum would move the slots.
  d.aclUpload[ucType - State_sendRecordCfg] = clData;
  ++d.ulUploadsQueued;
  d.usRequest |= usBit;
  // In any other state the request bit simply waits for a later poll.
  if (d.eState == State_connected)
    Raw_Poll();
  return true;
}

bool QDeviceInstance::Raw_Send_File(const QByteArray &clData, uchar ucFileType)
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  // Stops at the first segment that cannot be written and keeps that error; segments written
  // before it are not taken back.
  for (const auto &pstSegment : Raw_Build_File_Segments(ucFileType, clData))
  {
    QString clstrError;
    if (d.pclLink->Write_To_Peer(*pstSegment, &clstrError) != MONITOR_STREAM_OK)
    {
      d.clErrorText = Raw_Message(QStringLiteral("<ERROR>"), clstrError);
      return false;
    }
  }
  // An empty file counts as not sent, even though no write failed.
  return !clData.isEmpty();
}

bool QDeviceInstance::Queue_ClearError(bool bSend)
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  d.stCommand = DeviceItems::Raw_Make_Item(MonitorFileFormat_Cmd);
  d.stCommand.stCmd.ulVersion = 1;
  d.stCommand.stCmd.ucCommand = MONITOR_CMD_CLEAR_ERROR;
  // Without bSend the command is prepared but no request bit is raised, and the caller gets false.
  if (!bSend)
    return false;
  d.usRequest |= Request_SendCommand;
  return true;
}

bool QDeviceInstance::Raw_Send_Command()
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  if (d.stCommand.eKind != MonitorFileFormat_Cmd)
    return false;
  QString clstrError;
  const bool bSent = d.pclLink->Write_To_Peer(d.stCommand, &clstrError) == MONITOR_STREAM_OK;
  // The command is used up by one attempt, whether or not the write succeeded.
  d.stCommand = DeviceItems::Blank();
  if (!bSent)
    d.clErrorText = Raw_Message(QStringLiteral("<ERROR>"), clstrError);
  return bSent;
}

// Puts a file together from segments that must arrive in order, one slot per file type. For a
// count of 3, indexes 0, 1 and 2 are appended in turn, and 2 + 1 == 3 starts the checksum test. A
// gap, a repeat or a changed count empties the slot, and the file has to start again at index 0.
void QDeviceInstance::Raw_Receive_File()
{
  StructDeviceInstancePrivate &d = *m_pPrivate;
  const StructMonitorFile &stSegment = d.stReceive.stFile;
  // The size is checked before anything is copied, as it later sets how many bytes are appended
  // from the segment.
  if (stSegment.ulVersion != 1 || stSegment.usDataSize > MONITOR_FILE_SEGMENT_SIZE)
    return;
  StructReceivedFile *pstSlot = nullptr;
  quint8 ucFlag = 0;
  if (stSegment.ucFileType == MonitorFileType_LocationSettings)
  {
    pstSlot = &d.stLocalFile;
    ucFlag = Loaded_LocalFile;
  }
  else if (stSegment.ucFileType == MonitorFileType_StatusText)
  {
    pstSlot = &d.stStatusFile;
    ucFlag = Loaded_StatusText;
  }
  else
    return;

  if (stSegment.usSegmentIndex == 0)
  {
    pstSlot->Clear();
    // The loaded flag falls as soon as a new file begins, so Get_CfgFileData returns nothing while
    // the file is half received.
    d.ucLoaded &= quint8(~ucFlag);
    if (stSegment.usDataSize == 0 || stSegment.usSegmentCount < 1 || stSegment.usSegmentCount > MaxReceivedSegments)
      return;
  }
  else
  {
    if (stSegment.usSegmentCount == 0)
      return;
    if (!pstSlot->bHasLast || stSegment.ucFileType != pstSlot->stLast.ucFileType ||
        stSegment.usSegmentCount != pstSlot->stLast.usSegmentCount ||
        stSegment.usSegmentIndex != pstSlot->stLast.usSegmentIndex + 1)
    {
      pstSlot->Clear();
      return;
    }
  }
  pstSlot->stLast = stSegment;
  pstSlot->bHasLast = true;
  pstSlot->clData.append(reinterpret_cast<const char *>(stSegment.aucData), stSegment.usDataSize);
  if (stSegment.usSegmentIndex + 1 != stSegment.usSegmentCount)
    return;

  // The checksum covers the whole file, not one segment, and the value compared is the one carried
  // by the last segment.
  if (Record_Crc32(pstSlot->clData.constData(), size_t(pstSlot->clData.size())) != stSegment.ulCrc)
  {
    pstSlot->Clear();
    return;
  }
  // Forgetting the last segment makes a stray follow-up segment fail the order check. The
  // collected data stays, since readers take it from the slot.
  pstSlot->stLast = StructMonitorFile{};
  pstSlot->bHasLast = false;
  d.ucLoaded |= ucFlag;
  if (ucFlag == Loaded_StatusText)
  {
    d.clStatusText = QString::fromUtf8(pstSlot->clData);
    // Sent with an unchanged state so that receivers pick up the new text.
    if (d.eState != State_getCfg)
      emit Signal_NewState(d.clstrIpAddress, d.eState);
  }
}

void QDeviceInstance::Get_CfgFileData(QByteArray &clData, uchar ucType)
{
  clData.clear();
  if (ucType != State_sendLocalCfg)
    return;
  QMutexLocker clLock(&m_clMutex);
  if (m_pPrivate->ucLoaded & Loaded_LocalFile)
    clData = m_pPrivate->stLocalFile.clData;
}
