// Measurement files: records per second written and read for 4096-level
// spectra at zstd levels 1, 3 and 19 (0: plain frames, no blocks), next to
// plain ZSTD_compressCCtx / ZSTD_decompressDCtx over the very block contents
// the writer produced, in the same run. Every benchmark counts records, so
// items_per_second of BM_FileWrite/N against BM_RawZstdCompress/N (and of
// BM_FileRead/N against BM_RawZstdDecompress/N) is the figure: what encoding,
// CRCs and the file cost on top of zstd. bytes_per_record is the size on disk
// (for the plain calls: of the zstd output alone).
#include "CCardevoFileFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include "BenchSpectra.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstring>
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

void BM_FileWrite(benchmark::State &state)
{
  QTemporaryDir clDir;
  Spectra();
  QString clstrPath;
  for (auto _ : state)
    clstrPath = WriteFile(clDir, int(state.range(0)));
  Finish(state, double(QFileInfo(clstrPath).size()));
}

void BM_FileRead(benchmark::State &state)
{
  QTemporaryDir clDir;
  const QString clstrPath = WriteFile(clDir, int(state.range(0)));
  auto pRecord = std::make_unique<StructMonitorFileFormat>();
  for (auto _ : state)
  {
    CCardevoFileFormat clStream;
    StructMonitorHeader stHeader;
    clStream.Open_Read(clstrPath, &stHeader, 0);
    int iCount = 0;
    while (clStream.Read_Next(*pRecord) == MONITOR_STREAM_OK)
      ++iCount;
    if (iCount != kRecords)
      state.SkipWithError("records lost");
    benchmark::DoNotOptimize(pRecord->stMeasurement.tMeasureTime);
  }
  Finish(state, double(QFileInfo(clstrPath).size()));
}

void BM_RawZstdCompress(benchmark::State &state)
{
  QTemporaryDir clDir;
  const std::vector<std::vector<uint8_t>> clBlocks = StagedBlocks(Load(WriteFile(clDir, int(state.range(0)))));
  std::vector<uint8_t> clOut(ZSTD_compressBound(CARDEVO_BUFFER_SIZE));
  ZSTD_CCtx *pContext = ZSTD_createCCtx();
  size_t nPacked = 0;
  for (auto _ : state)
  {
    nPacked = 0;
    for (const std::vector<uint8_t> &clBlock : clBlocks)
    {
      const size_t nResult =
          ZSTD_compressCCtx(pContext, clOut.data(), clOut.size(), clBlock.data(), clBlock.size(), int(state.range(0)));
      if (ZSTD_isError(nResult))
        state.SkipWithError(ZSTD_getErrorName(nResult));
      nPacked += nResult;
    }
  }
  ZSTD_freeCCtx(pContext);
  Finish(state, double(nPacked));
}

void BM_RawZstdDecompress(benchmark::State &state)
{
  QTemporaryDir clDir;
  const std::vector<std::vector<uint8_t>> clPacked = PackedBlocks(Load(WriteFile(clDir, int(state.range(0)))));
  size_t nPacked = 0;
  for (const std::vector<uint8_t> &clBlock : clPacked)
    nPacked += clBlock.size();
  std::vector<uint8_t> clUnpacked(CARDEVO_BUFFER_SIZE);
  ZSTD_DCtx *pContext = ZSTD_createDCtx();
  for (auto _ : state)
  {
    for (const std::vector<uint8_t> &clBlock : clPacked)
    {
      const size_t nResult =
          ZSTD_decompressDCtx(pContext, clUnpacked.data(), clUnpacked.size(), clBlock.data(), clBlock.size());
      if (ZSTD_isError(nResult))
        state.SkipWithError(ZSTD_getErrorName(nResult));
      benchmark::DoNotOptimize(clUnpacked.data());
    }
  }
  ZSTD_freeDCtx(pContext);
  Finish(state, double(nPacked));
}
} // namespace

BENCHMARK(BM_FileWrite)->Arg(0)->Arg(1)->Arg(3)->Arg(19)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawZstdCompress)->Arg(1)->Arg(3)->Arg(19)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FileRead)->Arg(0)->Arg(1)->Arg(3)->Arg(19)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawZstdDecompress)->Arg(1)->Arg(3)->Arg(19)->Unit(benchmark::kMillisecond);
