// Files sent over the link in segments (file records, kind 14), shared by
// both ends: cutting a file into segments, and reassembling them with the
// limits per file type, the order of the segments and the CRC-32 over the
// whole file. Knows nothing of where a file is stored.
#pragma once

#include "MonitorRecords.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

// The segments of one file of type ucType: 4096 bytes each, the last one
// shorter, all with the CRC-32/JAMCRC of the whole file. No segment for an
// empty file.
std::vector<std::unique_ptr<StructMonitorFileFormat>> Raw_Build_File_Segments(quint8 ucType, const QByteArray &clData);

class CFileTransfer
{
public:
  enum EnumResult
  {
    Transfer_Ignored,  // not a segment to take; the transfer is unchanged
    Transfer_Accepted, // taken, more segments to come
    Transfer_Complete, // the whole file is here: FileType() and Data()
    Transfer_Dropped,  // refused; the transfer is gone, Message() says why
  };

  CFileTransfer();

  // Segments of one file at most by file type; 0 for types not taken.
  static quint16 MaxSegments(quint8 ucFileType);

  // Takes one segment. After Complete the data stay until the next call.
  EnumResult Raw_Segment(const StructMonitorFile &stSegment);
  void Raw_Drop();

  bool InProgress() const { return m_stLast.usSegmentCount != 0; }
  quint8 FileType() const { return m_ucCompleteType; }
  const QByteArray &Data() const { return m_clCompleteData; }
  const QString &Message() const { return m_clstrMessage; }

private:
  EnumResult Raw_Refuse(const QString &clstrMessage);

  StructMonitorFile m_stLast; // the last accepted segment; all zero when idle
  QByteArray m_clData;
  quint8 m_ucCompleteType = 0;
  QByteArray m_clCompleteData;
  QString m_clstrMessage;
};
