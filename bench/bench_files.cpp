// Measurement files: records per second written and read for 4096-level
// spectra at zstd levels 1, 3 and 19 (0: plain frames, no blocks), next to a
// plain writer and reader that do the file's own work with the libraries
// bare: the writer's frames (their bytes taken from the file it wrote) get
// their CRCs (libdeflate's CRC-32, which the format's frame CRC is), each
// block is packed by ZSTD_compressCCtx at the level, gets its block frame
// header and CRC, and goes to a real file by one write() as the writer
// flushes it; the plain reader read()s the file, checks every frame's CRC,
// unpacks each block by ZSTD_decompressDCtx and checks the CRCs of the
// frames inside. Each level's writer and plain writer (and reader and plain
// reader) run as a pair, alternating round by round in one run and timed by
// the thread's CPU time (the system calls included), so both see the same
// machine load; x_zstd = the plain side's time / the file's: how close the
// file comes to bare zstd, CRC and file I/O (goal: at least 0.85 at level
// 3), with its lowest and highest round. The plain writer's file must equal
// the writer's byte for byte, and the plain reader must find every record.
// bytes_per_record is the size on disk.
#include "CCardevoFileFormat.h"
#include "RecordCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include "BenchPairs.h"
#include "BenchSpectra.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>
#include <random>
#include <vector>
#include <fcntl.h>
#include <libdeflate.h>
#include <unistd.h>
#include <zstd.h>

namespace
{
constexpr int kRecords = 600; // ten minutes of one spectrum a second: about 5 MB of frames
constexpr int64_t kStart = 1700000000000;

const std::vector<std::unique_ptr<StructMonitorFileFormat>> &Spectra()
{
  static const auto s_clSpectra = MakeBenchSpectra(kRecords, kStart);
  return s_clSpectra;
}

// Level 0: plain frames. Blocks close every 60 s of record time (60 records)
// or when full, as the recorder's files do.
QString WriteFile(const QTemporaryDir &clDir, int iLevel)
{
  const QString clstrPath = clDir.filePath(QStringLiteral("bench_%1.mf").arg(iLevel));
  CCardevoFileFormat clStream;
  StructMonitorHeader stHeader{};
  stHeader.ulVersion = 1;
  stHeader.tCreateTime = kStart;
  clStream.Open_Write(clstrPath, &stHeader, iLevel > 0 ? CARDEVO_FLAG_BLOCKS : 0);
  if (iLevel > 0)
    clStream.Set_Write_Option(CARDEVO_OPTION_COMPRESSION, iLevel);
  for (const auto &pRecord : Spectra())
    clStream.Write_Measurement(pRecord->stMeasurement);
  clStream.Close_Write();
  return clstrPath;
}

QByteArray Load(const QString &clstrPath)
{
  QFile clFile(clstrPath);
  return clFile.open(QIODevice::ReadOnly) ? clFile.readAll() : QByteArray();
}

uint32_t Be32(const uint8_t *p)
{
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

// Calls fnFrame(frame, length) for the frames from nPos to nEnd while it
// returns true; false when it did not, or a frame's length is damaged.
template <class TByte, class FFrame> bool ForEachFrame(TByte *p, size_t nPos, size_t nEnd, FFrame &&fnFrame)
{
  while (nPos < nEnd)
  {
    if (nEnd - nPos < RECORD_FRAME_HEADER_SIZE)
      return false;
    const uint32_t ulLength = Be32(p + nPos);
    if (ulLength <= RECORD_FRAME_HEADER_SIZE || ulLength > nEnd - nPos || !fnFrame(p + nPos, ulLength))
      return false;
    nPos += ulLength;
  }
  return true;
}

// The zstd payloads of a file's block frames.
std::vector<std::vector<uint8_t>> PackedBlocks(const QByteArray &clFile)
{
  std::vector<std::vector<uint8_t>> clBlocks;
  ForEachFrame(reinterpret_cast<const uint8_t *>(clFile.constData()), CARDEVO_MAGIC_LENGTH, size_t(clFile.size()),
               [&](const uint8_t *pFrame, uint32_t ulLength)
               {
                 if (pFrame[4] == RECORD_FRAME_TYPE_BLOCK)
                   clBlocks.emplace_back(pFrame + RECORD_FRAME_HEADER_SIZE, pFrame + ulLength);
                 return true;
               });
  return clBlocks;
}

// The frame sequences the writer compressed, taken out of the file it wrote:
// the same bytes for the plain writer.
std::vector<std::vector<uint8_t>> StagedBlocks(const QByteArray &clFile)
{
  std::vector<std::vector<uint8_t>> clBlocks;
  for (const std::vector<uint8_t> &clPacked : PackedBlocks(clFile))
  {
    std::vector<uint8_t> clStaged(CARDEVO_BUFFER_SIZE);
    const size_t nSize = ZSTD_decompress(clStaged.data(), clStaged.size(), clPacked.data(), clPacked.size());
    clStaged.resize(ZSTD_isError(nSize) ? 0 : nSize);
    clBlocks.push_back(std::move(clStaged));
  }
  return clBlocks;
}

void PutBe32(uint8_t *p, uint32_t ul)
{
  for (int i = 0; i < 4; ++i)
    p[i] = uint8_t(ul >> (24 - 8 * i));
}

// The frame CRC: the common CRC-32 without its final complement.
uint32_t FrameCrc(const uint8_t *pFrame, uint32_t ulLength)
{
  return ~uint32_t(libdeflate_crc32(0, pFrame + RECORD_FRAME_HEADER_SIZE, ulLength - RECORD_FRAME_HEADER_SIZE));
}

bool FrameCrcHolds(const uint8_t *pFrame, uint32_t ulLength)
{
  return FrameCrc(pFrame, ulLength) == Be32(pFrame + 6);
}

bool WriteAll(int iFile, const uint8_t *p, size_t nCount)
{
  while (nCount > 0)
  {
    const ssize_t nDone = ::write(iFile, p, nCount);
    if (nDone <= 0)
      return false;
    p += nDone;
    nCount -= size_t(nDone);
  }
  return true;
}

// The plain writer: the file's magic and header frame as they are, then per
// block the frames' CRCs, the packed block in its frame with its CRC, and
// one write().
struct StructPlainWriter
{
  QString clstrPath;
  QByteArray clHead; // magic and header frame
  std::vector<std::vector<uint8_t>> clBlocks;
  std::vector<uint8_t> clOut = std::vector<uint8_t>(RECORD_FRAME_HEADER_SIZE + ZSTD_compressBound(CARDEVO_BUFFER_SIZE));
  ZSTD_CCtx *pContext = ZSTD_createCCtx();
  int iLevel = 0;

  ~StructPlainWriter() { ZSTD_freeCCtx(pContext); }

  bool Write()
  {
    const int iFile = ::open(QFile::encodeName(clstrPath).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (iFile < 0)
      return false;
    bool bOk = WriteAll(iFile, reinterpret_cast<const uint8_t *>(clHead.constData()), size_t(clHead.size()));
    for (std::vector<uint8_t> &clBlock : clBlocks)
    {
      if (!ForEachFrame(clBlock.data(), 0, clBlock.size(),
                        [](uint8_t *pFrame, uint32_t ulLength)
                        {
                          PutBe32(pFrame + 6, FrameCrc(pFrame, ulLength));
                          return true;
                        }))
        return ::close(iFile), false;
      const size_t nPacked = ZSTD_compressCCtx(pContext, clOut.data() + RECORD_FRAME_HEADER_SIZE,
                                               clOut.size() - RECORD_FRAME_HEADER_SIZE, clBlock.data(), clBlock.size(),
                                               iLevel);
      if (ZSTD_isError(nPacked))
        return ::close(iFile), false;
      PutBe32(clOut.data(), uint32_t(nPacked + RECORD_FRAME_HEADER_SIZE));
      clOut[4] = RECORD_FRAME_TYPE_BLOCK;
      clOut[5] = RECORD_FRAME_FLAG_ZSTD;
      PutBe32(clOut.data() + 6, FrameCrc(clOut.data(), uint32_t(nPacked + RECORD_FRAME_HEADER_SIZE)));
      bOk = bOk && WriteAll(iFile, clOut.data(), nPacked + RECORD_FRAME_HEADER_SIZE);
    }
    return ::close(iFile) == 0 && bOk;
  }
};

// The plain reader: read()s the whole file, checks every frame's CRC and
// unpacks the blocks; the number of frames found in blocks, -1 on damage.
struct StructPlainReader
{
  std::vector<uint8_t> clFile;
  std::vector<uint8_t> clUnpacked = std::vector<uint8_t>(CARDEVO_BUFFER_SIZE);
  ZSTD_DCtx *pContext = ZSTD_createDCtx();

  explicit StructPlainReader(qint64 llFileSize) : clFile(size_t(llFileSize) + 1) {}
  ~StructPlainReader() { ZSTD_freeDCtx(pContext); }

  int Read(const QString &clstrPath)
  {
    const int iFile = ::open(QFile::encodeName(clstrPath).constData(), O_RDONLY | O_CLOEXEC);
    if (iFile < 0)
      return -1;
    size_t nSize = 0;
    for (;;)
    {
      const ssize_t nDone =
          ::read(iFile, clFile.data() + nSize, std::min<size_t>(CARDEVO_BUFFER_SIZE, clFile.size() - nSize));
      if (nDone <= 0)
        break;
      nSize += size_t(nDone);
    }
    ::close(iFile);
    int iRecords = 0;
    const bool bWhole = ForEachFrame(
        clFile.data(), CARDEVO_MAGIC_LENGTH, nSize,
        [&](const uint8_t *pFrame, uint32_t ulLength)
        {
          if (!FrameCrcHolds(pFrame, ulLength))
            return false;
          if (pFrame[4] != RECORD_FRAME_TYPE_BLOCK)
            return true;
          const size_t nUnpacked = ZSTD_decompressDCtx(pContext, clUnpacked.data(), clUnpacked.size(),
                                                       pFrame + RECORD_FRAME_HEADER_SIZE,
                                                       ulLength - RECORD_FRAME_HEADER_SIZE);
          return !ZSTD_isError(nUnpacked) && ForEachFrame(clUnpacked.data(), 0, nUnpacked,
                                                          [&](const uint8_t *pInner, uint32_t ulInner)
                                                          {
                                                            ++iRecords;
                                                            return FrameCrcHolds(pInner, ulInner);
                                                          });
        });
    return bWhole ? iRecords : -1;
  }
};

void Finish(benchmark::State &state, double dFileBytes)
{
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.counters["bytes_per_record"] = dFileBytes / kRecords;
}

constexpr int kRounds = 7;

void ReadFile(const QString &clstrPath, StructMonitorFileFormat &stRecord, bool &bLost)
{
  CCardevoFileFormat clStream;
  StructMonitorHeader stHeader;
  clStream.Open_Read(clstrPath, &stHeader, 0);
  int iCount = 0;
  while (clStream.Read_Next(stRecord) == MONITOR_STREAM_OK)
    ++iCount;
  bLost = bLost || iCount != kRecords;
  benchmark::DoNotOptimize(stRecord.stMeasurement.tMeasureTime);
}

// One level's pair: the round times, the file sizes of both sides, and why
// the pair counts for nothing, if it does.
struct StructFilePair
{
  StructPairTimes stTimes;
  double dBytesA = 0.0;
  double dBytesB = 0.0;
  std::string clstrError;
};

// A: the file writer; B: the plain writer of the same blocks.
StructFilePair MeasureWrite(int iLevel)
{
  StructFilePair stPair;
  QTemporaryDir clDir;
  const QString clstrPath = WriteFile(clDir, iLevel);
  const QByteArray clFile = Load(clstrPath);
  StructPlainWriter stPlain;
  stPlain.clstrPath = clDir.filePath(QStringLiteral("plain_%1.mf").arg(iLevel));
  stPlain.clBlocks = StagedBlocks(clFile);
  stPlain.iLevel = iLevel;
  if (clFile.size() >= qsizetype(CARDEVO_MAGIC_LENGTH + RECORD_FRAME_HEADER_SIZE))
    stPlain.clHead = clFile.left(
        CARDEVO_MAGIC_LENGTH + qsizetype(Be32(reinterpret_cast<const uint8_t *>(clFile.constData()) + CARDEVO_MAGIC_LENGTH)));
  bool bWritten = true;
  stPair.stTimes = TimePair(
      kRounds, [&] { WriteFile(clDir, iLevel); }, [&] { bWritten = stPlain.Write() && bWritten; },
      EnumPairClock::ThreadCpu);
  const QByteArray clPlainFile = Load(stPlain.clstrPath);
  stPair.dBytesA = double(QFileInfo(clstrPath).size());
  stPair.dBytesB = double(clPlainFile.size());
  if (stPlain.clBlocks.empty() || !bWritten)
    stPair.clstrError = "the plain writer failed";
  else if (clPlainFile != Load(clstrPath))
    stPair.clstrError = "the plain writer's file differs from the writer's";
  return stPair;
}

// A: the file reader; B: the plain reader of the same file.
StructFilePair MeasureRead(int iLevel)
{
  StructFilePair stPair;
  QTemporaryDir clDir;
  const QString clstrPath = WriteFile(clDir, iLevel);
  stPair.dBytesA = stPair.dBytesB = double(QFileInfo(clstrPath).size());
  StructPlainReader stPlain(qint64(stPair.dBytesA));
  auto pRecord = std::make_unique<StructMonitorFileFormat>();
  bool bLost = false;
  int iPlainRecords = kRecords;
  stPair.stTimes = TimePair(
      kRounds, [&] { ReadFile(clstrPath, *pRecord, bLost); },
      [&]
      {
        const int iFound = stPlain.Read(clstrPath);
        iPlainRecords = iFound != kRecords ? iFound : iPlainRecords;
      },
      EnumPairClock::ThreadCpu);
  if (bLost)
    stPair.clstrError = "records lost";
  else if (iPlainRecords != kRecords)
    stPair.clstrError = "the plain reader found " + std::to_string(iPlainRecords) + " records, not " +
                        std::to_string(kRecords);
  return stPair;
}

void ReportSide(benchmark::State &state, const StructFilePair &stPair, bool bSideA, int iLevel)
{
  if (!stPair.clstrError.empty())
  {
    state.SkipWithError(stPair.clstrError.c_str());
    return;
  }
  state.SetLabel("thread CPU time");
  ReportPairSide(state, stPair.stTimes, bSideA, "x_zstd", iLevel == 3 ? 0.85 : 0.0);
  Finish(state, bSideA ? stPair.dBytesA : stPair.dBytesB);
}

void BM_FileWrite(benchmark::State &state)
{
  const int iLevel = int(state.range(0));
  ReportSide(state, BenchPair("write/" + std::to_string(iLevel), true, [&] { return MeasureWrite(iLevel); }), true,
             iLevel);
}

void BM_BareZstdFileWrite(benchmark::State &state)
{
  const int iLevel = int(state.range(0));
  ReportSide(state, BenchPair("write/" + std::to_string(iLevel), false, [&] { return MeasureWrite(iLevel); }), false,
             iLevel);
}

void BM_FileRead(benchmark::State &state)
{
  const int iLevel = int(state.range(0));
  ReportSide(state, BenchPair("read/" + std::to_string(iLevel), true, [&] { return MeasureRead(iLevel); }), true,
             iLevel);
}

void BM_BareZstdFileRead(benchmark::State &state)
{
  const int iLevel = int(state.range(0));
  ReportSide(state, BenchPair("read/" + std::to_string(iLevel), false, [&] { return MeasureRead(iLevel); }), false,
             iLevel);
}

// Plain frames: no zstd to compare with.
void BM_FileWritePlain(benchmark::State &state)
{
  QTemporaryDir clDir;
  Spectra();
  QString clstrPath;
  for (auto _ : state)
    clstrPath = WriteFile(clDir, 0);
  Finish(state, double(QFileInfo(clstrPath).size()));
}

void BM_FileReadPlain(benchmark::State &state)
{
  QTemporaryDir clDir;
  const QString clstrPath = WriteFile(clDir, 0);
  auto pRecord = std::make_unique<StructMonitorFileFormat>();
  bool bLost = false;
  for (auto _ : state)
    ReadFile(clstrPath, *pRecord, bLost);
  if (bLost)
    state.SkipWithError("records lost");
  Finish(state, double(QFileInfo(clstrPath).size()));
}
} // namespace

// Each pair: the file side first (it runs the pair), the plain side reports
// the times of that same run.
#define ONDAVIS_PAIR(name) BENCHMARK(name)->Arg(1)->Arg(3)->Arg(19)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond)
ONDAVIS_PAIR(BM_FileWrite);
ONDAVIS_PAIR(BM_BareZstdFileWrite);
ONDAVIS_PAIR(BM_FileRead);
ONDAVIS_PAIR(BM_BareZstdFileRead);
#undef ONDAVIS_PAIR
BENCHMARK(BM_FileWritePlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileReadPlain)->Unit(benchmark::kMillisecond);
