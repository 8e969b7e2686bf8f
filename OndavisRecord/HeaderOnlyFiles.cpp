#include "HeaderOnlyFiles.h"

#include "CCardevoFileFormat.h"
#include "COndavisSaveResult.h"
#include "OndavisPlatform.h"
#include "RecordCodec.h"

#include <QDir>
#include <QFileInfo>
#include <memory>
#include <vector>

namespace HeaderOnlyFiles
{
namespace
{
enum EnumContent
{
  Content_HeaderOnly,  // a whole header of the location, nothing behind it
  Content_Empty,       // no byte at all: nothing cut off, nothing damaged
  Content_CutInHeader, // fewer bytes than a whole header
  Content_Damaged,     // unreadable, or damaged or cut off behind the header
  Content_Records,     // a readable record behind the header
  Content_Elsewhere,   // a header of another location
};

// The bytes a file holds once its magic and header are written.
qint64 Raw_Whole_Header_Bytes()
{
  std::vector<uint8_t> clFrame(RECORD_FRAME_MAX_ENCODED);
  const uint32_t ulLength = Record_Encode_Header(StructMonitorHeader{}, clFrame.data(), uint32_t(clFrame.size()));
  return Record_Result_IsOk(ulLength) ? qint64(CARDEVO_MAGIC_LENGTH) + ulLength : 0;
}

// The read side's own status bits (damage met, content skipped).
class CReader : public CCardevoFileFormat
{
public:
  uint64_t ReadBits() const { return m_stReadState.ullStatus; }
};

EnumContent Raw_Content(const QString &clstrPath, qint64 llSize, quint32 ulLocationNr)
{
  const qint64 llWholeHeader = Raw_Whole_Header_Bytes();
  if (llSize == 0)
    return Content_Empty;
  if (llSize < llWholeHeader)
    return Content_CutInHeader;
  CReader clReader;
  StructMonitorHeader stHeader{};
  if (!clReader.Open_Read(clstrPath, &stHeader, CARDEVO_FLAG_NO_LINK).isEmpty())
    return Content_Damaged;
  if (stHeader.LocationNr != ulLocationNr)
    return Content_Elsewhere;
  auto pstRecord = std::make_unique<StructMonitorFileFormat>();
  const uint8_t ucRead = clReader.Read_Next(*pstRecord);
  const bool bDamaged = (clReader.ReadBits() & (CARDEVO_STATUS_DAMAGED | CARDEVO_STATUS_SKIPPED)) != 0;
  clReader.Close_Read();
  if (ucRead == MONITOR_STREAM_OK)
    return Content_Records;
  // Anything behind the header that yields no record may be a measurement
  // the reader can not reach: a damaged or cut-off first block.
  if (ucRead == MONITOR_STREAM_END && !bDamaged && llSize == llWholeHeader)
    return Content_HeaderOnly;
  return Content_Damaged;
}
} // namespace

StructOutcome Raw_Clean(const StructFolder &stFolder)
{
  StructOutcome stOutcome;
  const QDir clDir(stFolder.clstrFolder);
  const QStringList clstrlNames = clDir.entryList({COndavisSaveResult::Raw_File_Suffix(stFolder.clstrBaseName, true)},
                                                  QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
  for (const QString &clstrName : clstrlNames)
  {
    if (!COndavisSaveResult::Raw_Own_File_Time(clstrName, stFolder.clstrBaseName, stFolder.clZone).isValid())
      continue;
    const QString clstrPath = clDir.filePath(clstrName);
    const QFileInfo clInfo(clstrPath);
    if (clInfo.isSymLink() || clInfo.size() > MaxLookedAtBytes)
      continue;
    // Busy: its writer has it open.
    CFileClaim clClaim;
    if (clClaim.Take(clstrPath) != CFileClaim::Take_Held)
      continue;
    const CFileClaim::StructFacts stFacts = clClaim.Facts();
    if (!stFacts.bRegular || stFacts.llSize > MaxLookedAtBytes)
      continue;
    // Changed lately (or stamped ahead of the clock): a copy may be growing.
    if (stFacts.tModified > stFolder.tNow - QuietMs)
      continue;
    const EnumContent eContent = Raw_Content(clstrPath, stFacts.llSize, stFolder.ulLocationNr);
    if (!clClaim.Unchanged())
      continue;
    switch (eContent)
    {
    case Content_HeaderOnly:
    {
      if (!stFacts.bOwnUser || !stFacts.bOwnerWritable)
        break;
      QString clstrReason;
      if (clClaim.Remove(clstrReason))
        stOutcome.clstrlRemoved << clstrName;
      else if (!clstrReason.isEmpty() && stOutcome.iFailures++ == 0)
      {
        stOutcome.clstrFirstFailure = clstrPath;
        stOutcome.clstrFirstReason = clstrReason;
      }
      break;
    }
    case Content_Empty:
      stOutcome.clstrlEmpty << clstrName;
      break;
    case Content_CutInHeader:
      stOutcome.clstrlCutInHeader << clstrName;
      break;
    case Content_Damaged:
      stOutcome.clstrlDamaged << clstrName;
      break;
    case Content_Records:
    case Content_Elsewhere:
      break;
    }
  }
  return stOutcome;
}
} // namespace HeaderOnlyFiles
