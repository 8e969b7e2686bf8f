// A small real volume for the tests of the saver's clean-up and the record
// folder's room: the tmpfs that isolate.sh --volume mounts, real hourly
// measurement files planted in it, and a filler that takes its free space.
#pragma once

#include "CCardevoFileFormat.h"
#include "COndavisSaveResult.h"
#include "MeasurementRecords.h"
#include "OndavisPlatform.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QString>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>

namespace SmallVolume
{
// The volume's folder; empty (with the reason in clstrWhy) when the test
// runs without one.
inline QString Folder(QString &clstrWhy)
{
  clstrWhy = qEnvironmentVariable("ONDAVIS_TEST_VOLUME_MISSING");
  const QString clstrFolder = qEnvironmentVariable("ONDAVIS_TEST_VOLUME");
  if (clstrFolder.isEmpty() && clstrWhy.isEmpty())
    clstrWhy = QStringLiteral("the test runs without isolate.sh --volume");
  return clstrFolder;
}

// A finished hourly file of the saver's form for location "Roof", started at
// clStart: the header and iMeasurements spectra of 4096 noisy levels in
// plain frames (about 8 KB each). Its path.
inline QString PlantHourlyFile(const QString &clstrFolder, const QDateTime &clStart, int iMeasurements,
                               quint32 ulLocationNr)
{
  const QString clstrPath = QDir(clstrFolder)
                                .filePath(clStart.toString(QStringLiteral("yyyy-MM-dd_hh.mm")) +
                                          COndavisSaveResult::Raw_File_Suffix(QString(), false));
  StructMonitorHeader stHeader{};
  stHeader.ulVersion = 1;
  stHeader.LocationNr = ulLocationNr;
  std::strcpy(stHeader.LocationName, "Roof");
  stHeader.tCreateTime = clStart.toMSecsSinceEpoch();
  CCardevoFileFormat clWriter;
  EXPECT_EQ(clWriter.Open_Write(clstrPath, &stHeader, CARDEVO_FLAG_NEW_FILE), QString());
  const MeasurementRecords::RecordPtr pstRecord = MeasurementRecords::NewRecord(MonitorFileFormat_Measurement);
  StructMonitorMeasurement &st = pstRecord->stMeasurement;
  quint32 ulNoise = quint32(clStart.toSecsSinceEpoch());
  for (int i = 0; i < iMeasurements; ++i)
  {
    MeasurementRecords::FmSpectrum(st, clStart.toMSecsSinceEpoch() + qint64(i) * 60000, 4096);
    for (quint32 j = 0; j < 4096; ++j)
    {
      ulNoise = ulNoise * 1664525u + 1013904223u;
      st.stSpectrum.afValues[j] = -95.0f + float(ulNoise >> 20) / 1024.0f;
    }
    EXPECT_EQ(clWriter.Write_Object(*pstRecord), MONITOR_STREAM_OK);
  }
  EXPECT_EQ(clWriter.Close_Write(), MONITOR_STREAM_OK);
  return clstrPath;
}

// Fills the volume of clstrPath's folder with clstrPath until the volume
// takes nothing more, then gives back llLeave bytes (whole pages). False
// when the volume never refused.
inline bool Fill(const QString &clstrPath, qint64 llLeave = 0)
{
  QFile clFiller(clstrPath);
  if (!clFiller.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered))
    return false;
  const QByteArray clChunk(64 * 1024, 'f');
  bool bRefused = false;
  for (int i = 0; i < 100000 && !bRefused; ++i)
  {
    qint64 llDone = 0;
    while (llDone < clChunk.size())
    {
      const qint64 llCount = clFiller.write(clChunk.constData() + llDone, clChunk.size() - llDone);
      if (llCount <= 0)
      {
        bRefused = true;
        break;
      }
      llDone += llCount;
    }
  }
  if (bRefused && llLeave > 0)
    bRefused = clFiller.resize(std::max<qint64>(0, clFiller.size() - llLeave));
  return bRefused && OndavisPlatform::FreeBytes(clstrPath) == llLeave;
}
} // namespace SmallVolume
