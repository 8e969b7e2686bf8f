#include "FileTransfer.h"

#include "RecordCodec.h"

#include <QCoreApplication>
#include <algorithm>
#include <cstring>

std::vector<std::unique_ptr<StructMonitorFileFormat>> Raw_Build_File_Segments(quint8 ucType, const QByteArray &clData)
{
  std::vector<std::unique_ptr<StructMonitorFileFormat>> clSegments;
  const qsizetype nSize = clData.size();
  const qsizetype nCount = (nSize + MONITOR_FILE_SEGMENT_SIZE - 1) / MONITOR_FILE_SEGMENT_SIZE;
  // The segment counter is 16 bits wide; a longer file cannot be described.
  if (nCount == 0 || nCount > 0xFFFF)
    return clSegments;
  const quint32 ulCrc = Record_Crc32(clData.constData(), size_t(nSize));
  for (qsizetype i = 0; i < nCount; ++i)
  {
    auto pstRecord = std::make_unique<StructMonitorFileFormat>();
    std::memset(pstRecord.get(), 0, sizeof(StructMonitorFileFormat));
    pstRecord->eKind = MonitorFileFormat_File;
    StructMonitorFile &stFile = pstRecord->stFile;
    stFile.ulVersion = 1;
    stFile.ucFileType = ucType;
    stFile.ulCrc = ulCrc;
    stFile.usSegmentIndex = quint16(i);
    stFile.usSegmentCount = quint16(nCount);
    const qsizetype nOffset = i * MONITOR_FILE_SEGMENT_SIZE;
    stFile.usDataSize = quint16(std::min<qsizetype>(MONITOR_FILE_SEGMENT_SIZE, nSize - nOffset));
    std::memcpy(stFile.aucData, clData.constData() + nOffset, stFile.usDataSize);
    clSegments.push_back(std::move(pstRecord));
  }
  return clSegments;
}

CFileTransfer::CFileTransfer()
{
  std::memset(&m_stLast, 0, sizeof(m_stLast));
}

quint16 CFileTransfer::MaxSegments(quint8 ucFileType)
{
  switch (ucFileType)
  {
  case MonitorFileType_LocationSettings:
  case MonitorFileType_DeviceConfig:
    return 30;
  case MonitorFileType_Alignment:
    return 256;
  default:
    return 0;
  }
}

void CFileTransfer::Raw_Drop()
{
  std::memset(&m_stLast, 0, sizeof(m_stLast));
  m_clData.clear();
}

CFileTransfer::EnumResult CFileTransfer::Raw_Refuse(const QString &clstrMessage)
{
  m_clstrMessage = clstrMessage;
  Raw_Drop();
  return Transfer_Dropped;
}

CFileTransfer::EnumResult CFileTransfer::Raw_Segment(const StructMonitorFile &stSegment)
{
  m_clstrMessage.clear();
  m_ucCompleteType = 0;
  m_clCompleteData.clear();
  if (stSegment.ulVersion != 1 || stSegment.usSegmentCount == 0 || stSegment.usDataSize > MONITOR_FILE_SEGMENT_SIZE)
    return Transfer_Ignored;

  if (stSegment.usSegmentIndex == 0)
  {
    Raw_Drop();
    const quint16 usMax = MaxSegments(stSegment.ucFileType);
    // The texts are the recorder's own words of old; viewers and logs
    // match them as they are.
    if (usMax == 0)
      return Raw_Refuse(QCoreApplication::translate("COndavisScheduler", "Error: File transmission: LocalCfg to big."));
    if (stSegment.usSegmentCount > usMax)
      return Raw_Refuse(
          QCoreApplication::translate("COndavisScheduler", "Error: File transmission: Unsupported usDataSize %1.")
              .arg(stSegment.usDataSize));
  }
  else
  {
    if (!InProgress())
      return Transfer_Ignored;
    if (stSegment.ucFileType != m_stLast.ucFileType || stSegment.usSegmentCount != m_stLast.usSegmentCount ||
        stSegment.usSegmentIndex != m_stLast.usSegmentIndex + 1)
      return Raw_Refuse(QCoreApplication::translate("COndavisScheduler", "File transmission: Segment not expected."));
  }

  m_stLast = stSegment;
  m_clData.append(reinterpret_cast<const char *>(stSegment.aucData), stSegment.usDataSize);
  if (stSegment.usSegmentIndex + 1 < stSegment.usSegmentCount)
    return Transfer_Accepted;

  if (Record_Crc32(m_clData.constData(), size_t(m_clData.size())) != stSegment.ulCrc)
    return Raw_Refuse(QCoreApplication::translate("COndavisScheduler", "File transmission: CRC error"));
  m_ucCompleteType = stSegment.ucFileType;
  m_clCompleteData = m_clData;
  Raw_Drop();
  return Transfer_Complete;
}
