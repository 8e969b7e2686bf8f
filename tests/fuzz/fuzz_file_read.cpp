// Fuzz target of the measurement file reader: the input as a whole file
// (opened by name and read to its end, by the configuration reader when it
// has the configuration magic), and
// the input fed in pieces to a waiting decoder as a socket feeds the link.
// Every delivered record must encode into a frame that decodes again.
#include "CCardevoConfig.h"
#include "CCardevoFileFormat.h"

#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace
{
void CheckRecord(const StructMonitorFileFormat &stRecord)
{
  static uint8_t s_aucFrame[RECORD_FRAME_MAX_ENCODED];
  static StructMonitorFileFormat s_stAgain;
  if (stRecord.eKind == MonitorFileFormat_None)
    std::abort();
  const uint32_t ulLength = Record_Encode_ByKind(stRecord, s_aucFrame, sizeof(s_aucFrame));
  if (Record_Result_IsOk(ulLength) && Record_Decode_Frame(s_stAgain, s_aucFrame, ulLength) != ulLength)
    std::abort();
}

void ReadWhole(CCardevoFileFormat &clStream, const QString &clstrPath, StructMonitorFileFormat &stRecord)
{
  StructMonitorHeader stHeader;
  if (!clStream.Open_Read(clstrPath, &stHeader, 0).isEmpty())
    return;
  uint8_t ucResult;
  while ((ucResult = clStream.Read_Next(stRecord)) == MONITOR_STREAM_OK)
    CheckRecord(stRecord);
  if (ucResult != MONITOR_STREAM_END || clStream.Get_Read_Progress() != 100.0)
    std::abort();
}

// The decoder fed from memory, in pieces whose sizes the input's own bytes
// choose.
class CFedStream : public CCardevoFileFormat
{
public:
  void Run(const uint8_t *pData, uint32_t ulSize, StructMonitorFileFormat &stRecord)
  {
    if (!Raw_Init_Read_State(CARDEVO_FLAG_WAIT, m_stReadState).isEmpty())
      std::abort();
    m_pData = pData;
    m_ulSize = ulSize;
    m_ulArrived = 0;
    m_ulTaken = 0;
    for (;;)
    {
      const uint8_t ucResult = Raw_Read_Object(stRecord, m_stReadState);
      if (ucResult == MONITOR_STREAM_OK)
        CheckRecord(stRecord);
      else if (ucResult != MONITOR_STREAM_NO_DATA)
        std::abort(); // a waiting decoder never ends by itself
      else if (m_ulArrived < m_ulSize)
        m_ulArrived += 1 + m_pData[m_ulArrived] % 97u % (m_ulSize - m_ulArrived);
      else
        break;
    }
    Raw_Reset_State(m_stReadState);
  }

protected:
  uint8_t Raw_Read_Device(StructCardevoStreamState &stState) override
  {
    m_ulTaken += Raw_Feed_Bytes(stState, m_pData + m_ulTaken, m_ulArrived - m_ulTaken);
    return MONITOR_STREAM_OK;
  }

private:
  const uint8_t *m_pData = nullptr;
  uint32_t m_ulSize = 0;
  uint32_t m_ulArrived = 0;
  uint32_t m_ulTaken = 0;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *pData, size_t nSize)
{
  static const int s_iFile = memfd_create("fuzz_file_read", 0);
  static const QString s_clstrPath = QStringLiteral("/proc/self/fd/%1").arg(s_iFile);
  static StructMonitorFileFormat s_stRecord;
  if (s_iFile < 0 || nSize > 0x400000)
    return 0;
  if (ftruncate(s_iFile, 0) != 0 || pwrite(s_iFile, pData, nSize, 0) != ssize_t(nSize))
    std::abort();

  // One reader of each kind for the whole run: a reader keeps its buffers
  // from open to open, so an input costs no large allocation.
  static CCardevoFileFormat s_clFile;
  static CCardevoConfig s_clConfig;
  static CFedStream s_clFed;
  ReadWhole(s_clFile, s_clstrPath, s_stRecord);
  // The configuration reader only reads what its own magic marks.
  if (nSize >= 3 && std::memcmp(pData, "MONITORCFG", nSize < 10 ? nSize : 10) == 0)
    ReadWhole(s_clConfig, s_clstrPath, s_stRecord);
  s_clFed.Run(pData, uint32_t(nSize), s_stRecord);
  return 0;
}
