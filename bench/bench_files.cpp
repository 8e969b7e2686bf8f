// Measurement files: records per second written and read for 4096-level
// spectra at zstd levels 1, 3 and 19 (0: plain frames, no blocks), next to
// plain ZSTD_compressCCtx / ZSTD_decompressDCtx over the very block contents
// the writer produced. Each level's writer and plain compression (and reader
// and plain decompression) run as a pair, alternating round by round in one
// run and timed by the thread's CPU time, so both see the same machine load;
// x_zstd = the plain call's time / the file's: how close the file comes to
// bare zstd (goal: at least 0.85 at level 3), with its lowest and highest
// round. bytes_per_record is the size on disk (for the plain calls: of the
// zstd output alone).
#include "CCardevoFileFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include "BenchPairs.h"
#include "BenchSpectra.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <memory>
#include <random>
#include <vector>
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

// The zstd payloads of a file's block frames.
std::vector<std::vector<uint8_t>> PackedBlocks(const QByteArray &clFile)
{
  std::vector<std::vector<uint8_t>> clBlocks;
  const auto *p = reinterpret_cast<const uint8_t *>(clFile.constData());
  for (qsizetype nPos = CARDEVO_MAGIC_LENGTH; nPos + 10 <= clFile.size();)
  {
    const uint32_t ulLength =
        (uint32_t(p[nPos]) << 24) | (uint32_t(p[nPos + 1]) << 16) | (uint32_t(p[nPos + 2]) << 8) | p[nPos + 3];
    if (p[nPos + 4] == RECORD_FRAME_TYPE_BLOCK)
      clBlocks.emplace_back(p + nPos + 10, p + nPos + ulLength);
    nPos += ulLength;
  }
  return clBlocks;
}

// The frame sequences the writer compressed, taken out of the file it wrote:
// the same bytes for the plain zstd calls.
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

void Finish(benchmark::State &state, double dFileBytes)
{
  state.SetItemsProcessed(state.iterations() * kRecords);
  state.counters["bytes_per_record"] = dFileBytes / kRecords;
}

constexpr int kRounds = 7;

// Bytes per level: on disk (A) and of the zstd output alone (B).
std::map<int, std::pair<double, double>> &Sizes()
{
  static std::map<int, std::pair<double, double>> s_clSizes;
  return s_clSizes;
}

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

// A: the file writer; B: ZSTD_compressCCtx over the blocks it compressed.
StructPairTimes MeasureWrite(int iLevel)
{
  QTemporaryDir clDir;
  const QString clstrPath = WriteFile(clDir, iLevel);
  const std::vector<std::vector<uint8_t>> clBlocks = StagedBlocks(Load(clstrPath));
  std::vector<uint8_t> clOut(ZSTD_compressBound(CARDEVO_BUFFER_SIZE));
  ZSTD_CCtx *pContext = ZSTD_createCCtx();
  size_t nPacked = 0;
  const StructPairTimes st = TimePair(
      kRounds, [&] { WriteFile(clDir, iLevel); },
      [&]
      {
        nPacked = 0;
        for (const std::vector<uint8_t> &clBlock : clBlocks)
        {
          const size_t nResult =
              ZSTD_compressCCtx(pContext, clOut.data(), clOut.size(), clBlock.data(), clBlock.size(), iLevel);
          nPacked += ZSTD_isError(nResult) ? 0 : nResult;
        }
      },
      EnumPairClock::ThreadCpu);
  ZSTD_freeCCtx(pContext);
  Sizes()[iLevel] = {double(QFileInfo(clstrPath).size()), double(nPacked)};
  return st;
}

// A: the file reader; B: ZSTD_decompressDCtx over the file's blocks.
StructPairTimes MeasureRead(int iLevel)
{
  QTemporaryDir clDir;
  const QString clstrPath = WriteFile(clDir, iLevel);
  const std::vector<std::vector<uint8_t>> clPacked = PackedBlocks(Load(clstrPath));
  size_t nPacked = 0;
  for (const std::vector<uint8_t> &clBlock : clPacked)
    nPacked += clBlock.size();
  std::vector<uint8_t> clUnpacked(CARDEVO_BUFFER_SIZE);
  ZSTD_DCtx *pContext = ZSTD_createDCtx();
  auto pRecord = std::make_unique<StructMonitorFileFormat>();
  bool bLost = false;
  const StructPairTimes st = TimePair(
      kRounds, [&] { ReadFile(clstrPath, *pRecord, bLost); },
      [&]
      {
        for (const std::vector<uint8_t> &clBlock : clPacked)
        {
          const size_t nResult =
              ZSTD_decompressDCtx(pContext, clUnpacked.data(), clUnpacked.size(), clBlock.data(), clBlock.size());
          benchmark::DoNotOptimize(nResult);
          benchmark::DoNotOptimize(clUnpacked.data());
        }
      },
      EnumPairClock::ThreadCpu);
  ZSTD_freeDCtx(pContext);
  Sizes()[-iLevel] = {double(QFileInfo(clstrPath).size()), double(nPacked)};
  if (bLost)
    return {};
  return st;
}

void ReportSide(benchmark::State &state, const StructPairTimes &st, bool bSideA, int iSizeKey)
{
  if (st.adA.empty())
  {
    state.SkipWithError("records lost");
    return;
  }
  ReportPairSide(state, st, bSideA, "x_zstd", std::abs(iSizeKey) == 3 ? 0.85 : 0.0);
  const std::pair<double, double> &clSize = Sizes()[iSizeKey];
  Finish(state, bSideA ? clSize.first : clSize.second);
}

void BM_FileWrite(benchmark::State &state)
{
  const int iLevel = int(state.range(0));
  ReportSide(state, BenchPair("write/" + std::to_string(iLevel), true, [&] { return MeasureWrite(iLevel); }), true,
             iLevel);
}

void BM_RawZstdCompress(benchmark::State &state)
{
  const int iLevel = int(state.range(0));
  ReportSide(state, BenchPair("write/" + std::to_string(iLevel), false, [&] { return MeasureWrite(iLevel); }), false,
             iLevel);
}

void BM_FileRead(benchmark::State &state)
{
  const int iLevel = int(state.range(0));
  ReportSide(state, BenchPair("read/" + std::to_string(iLevel), true, [&] { return MeasureRead(iLevel); }), true,
             -iLevel);
}

void BM_RawZstdDecompress(benchmark::State &state)
{
  const int iLevel = int(state.range(0));
  ReportSide(state, BenchPair("read/" + std::to_string(iLevel), false, [&] { return MeasureRead(iLevel); }), false,
             -iLevel);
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

// Each pair: the file side first (it runs the pair), the plain zstd side
// reports the times of that same run.
#define ONDAVIS_PAIR(name) BENCHMARK(name)->Arg(1)->Arg(3)->Arg(19)->Iterations(kRounds)->UseManualTime()->Unit(benchmark::kMillisecond)
ONDAVIS_PAIR(BM_FileWrite);
ONDAVIS_PAIR(BM_RawZstdCompress);
ONDAVIS_PAIR(BM_FileRead);
ONDAVIS_PAIR(BM_RawZstdDecompress);
#undef ONDAVIS_PAIR
BENCHMARK(BM_FileWritePlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileReadPlain)->Unit(benchmark::kMillisecond);
