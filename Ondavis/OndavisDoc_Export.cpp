// The shown spectrum as a ";"-separated text file: a header block that
// describes the measurement, an empty line, then one row per bin with the
// current level and the hold and average levels that belong to it.
//
// The file is written beside the target under a temporary name and moved
// over it only when every byte reached the disk, so a failed export never
// costs the file that was there before.
#include "CLoadSaveCsv.h"
#include "MonitorRecords_SdrInfo.h"
#include "OndavisDocData.h"
#include "RecordTexts.h"

#include <QDateTime>
#include <QFileInfo>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr qint16 CSV_VALUE_NONE_LOW = qint16(-32768); // 0x8000
constexpr qint16 CSV_VALUE_NONE_HIGH = 0x7FFF;
constexpr int CSV_MAX_COLUMNS = 4;

bool ValueSet(qint16 sValue)
{
  return sValue != CSV_VALUE_NONE_LOW && sValue != CSV_VALUE_NONE_HIGH;
}

QString FixedText(const char *pszText, size_t nSize)
{
  return QString::fromUtf8(pszText, qsizetype(qstrnlen(pszText, nSize)));
}

// The bins of a spectrum measurement: first bin, end of the range, point
// count, flags and levels; false for sub-kinds without bins.
struct StructBins
{
  quint64 ullStart = 0;
  quint64 ullEnd = 0;
  quint32 ulCount = 0;
  quint32 ulFlags = 0;
  const float *pfLevels = nullptr;
};

bool BinsOf(const StructMonitorMeasurement &stMeasurement, StructBins &stBins)
{
  if (stMeasurement.ucSubKind >= MeasurementSubKind_SpectrumAvg &&
      stMeasurement.ucSubKind <= MeasurementSubKind_SpectrumFind)
  {
    const StructMeasurementSpectrum &stSpectrum = stMeasurement.stSpectrum;
    stBins = {stSpectrum.ullSegmentStart, stSpectrum.ullSegmentStop,
              quint32(qMin<size_t>(stSpectrum.ulValueCount, MEASUREMENT_SPECTRUM_VALUES)), stSpectrum.ulFlags,
              stSpectrum.afValues};
    return true;
  }
  if (stMeasurement.ucSubKind == MeasurementSubKind_Carrier)
  {
    const StructMeasurementCarrierPart &stCarrier = stMeasurement.stCarrier;
    stBins = {stCarrier.ullSegmentStart, stCarrier.ullSegmentStop,
              quint32(qMin<size_t>(stCarrier.ulValueCount, MEASUREMENT_CARRIER_VALUES)), 0, stCarrier.afValues};
    return true;
  }
  return false;
}

// A hold or average spectrum belongs to the current one when it has the same
// bins.
const float *MatchingLevels(const StructMonitorFileFormat &stItem, const StructBins &stCurrent)
{
  StructBins stBins;
  if (stItem.eKind != MonitorFileFormat_Measurement || !BinsOf(stItem.stMeasurement, stBins))
    return nullptr;
  if (stBins.ullStart != stCurrent.ullStart || stBins.ullEnd != stCurrent.ullEnd ||
      stBins.ulCount != stCurrent.ulCount || stBins.ulFlags != stCurrent.ulFlags)
    return nullptr;
  return stBins.pfLevels;
}

// Permissions for a new file: the old file's when there is one, else what
// the user's mask leaves of rw-rw-rw-.
mode_t TargetMode(const QByteArray &clTarget)
{
  struct stat stInfo;
  if (::stat(clTarget.constData(), &stInfo) == 0)
    return stInfo.st_mode & 07777;
  const mode_t eMask = ::umask(0);
  ::umask(eMask);
  return 0666 & ~eMask;
}
} // namespace

QString COndavisDoc::Raw_Export_Csv(QString clstrFileName)
{
  const auto Failed = [&clstrFileName](const QString &clstrWhy)
  { return tr("Can not save file:\n<%1>\nError: '%2'").arg(clstrFileName, clstrWhy); };
  const auto SystemError = [](int iError) { return QString::fromLocal8Bit(std::strerror(iError)); };

  const StructDocData *pstData = Data();
  if (pstData == nullptr)
    return Failed(tr("No measurement present!"));
  const StructViewData &stView = pstData->astView[qBound(0, int(pstData->lActiveView), 1)];
  StructBins stCurrent;
  if (stView.stRecord.eKind != MonitorFileFormat_Measurement || !BinsOf(stView.stRecord.stMeasurement, stCurrent))
    return Failed(tr("No measurement present!"));
  const StructMonitorMeasurement &stMeasurement = stView.stRecord.stMeasurement;

  // The column table.
  const QString clstrUnit = (stCurrent.ulFlags & MEASUREMENT_FLAG_DBM) ? QStringLiteral("dBm") : QStringLiteral("dB");
  QString aclstrHeader[CSV_MAX_COLUMNS];
  const float *apfColumn[CSV_MAX_COLUMNS] = {};
  int iColumns = 0;
  aclstrHeader[iColumns] = tr("Current [%1]").arg(clstrUnit);
  apfColumn[iColumns++] = stCurrent.pfLevels;
  const StructMeasResult &stResult = stView.astResult[VIEW_DATA_SPECTRUM];
  if (stResult.lKind == MeasResult_Spectrum)
  {
    const StructMeasResultSpectrum &stSpectrum = stResult.uPayload.stSpectrum;
    const bool bHold = pstData->stSettings.bMinMaxHold != 0;
    const bool bAverage = pstData->stSettings.bAvgMinMax != 0;
    const struct
    {
      bool bWanted;
      const StructMonitorFileFormat &stItem;
      QString clstrHeader;
    } astOptional[] = {
        {bHold, stSpectrum.stMinHold, tr("Minimum [%1]").arg(clstrUnit)},
        {bHold, stSpectrum.stMaxHold, tr("Maximum [%1]").arg(clstrUnit)},
        {bAverage, stSpectrum.stShown, tr("Average [%1]").arg(clstrUnit)},
    };
    for (const auto &stColumn : astOptional)
    {
      const float *pfLevels = stColumn.bWanted ? MatchingLevels(stColumn.stItem, stCurrent) : nullptr;
      if (pfLevels == nullptr)
        continue;
      aclstrHeader[iColumns] = stColumn.clstrHeader;
      apfColumn[iColumns++] = pfLevels;
    }
  }

  // A private file beside the target.
  const QFileInfo clTarget(clstrFileName);
  const QByteArray clTargetPath = QFile::encodeName(clTarget.absoluteFilePath());
  QByteArray clTempPath = QFile::encodeName(clTarget.absolutePath() + QStringLiteral("/.") + clTarget.fileName() +
                                            QStringLiteral(".XXXXXX"));
  const int iHandle = ::mkstemp(clTempPath.data());
  if (iHandle < 0)
    return Failed(SystemError(errno));
  if (::fchmod(iHandle, TargetMode(clTargetPath)) != 0)
  {
    const int iError = errno;
    ::close(iHandle);
    ::unlink(clTempPath.constData());
    return Failed(SystemError(iError));
  }
  FILE *pFile = ::fdopen(iHandle, "w");
  if (pFile == nullptr)
  {
    const int iError = errno;
    ::close(iHandle);
    ::unlink(clTempPath.constData());
    return Failed(SystemError(iError));
  }

  CLoadSaveCsv clCsv;
  int iError = 0;
  bool bOk = clCsv.Open_Write(pFile, QLatin1Char(';'), iError);
  const auto Row = [&clCsv, &bOk](const QString &clstrLabel, const QString &clstrValue)
  {
    bOk = clCsv.WriteString(clstrLabel, false) && bOk;
    bOk = clCsv.WriteString(clstrValue, true) && bOk;
  };

  bOk = clCsv.WriteString(tr("Legend"), true) && bOk;
  const StructJobCfg &stJob = stView.stJobCfg;
  // The record's own name wherever it is exported from (the Measurement tab or
  // its replay); the record time tells the versions of an edited job apart.
  if (stJob.stRecordCfg.ulVersion == 1)
    Row(tr("Record name:"), FixedText(stJob.stRecordCfg.szName, sizeof stJob.stRecordCfg.szName));
  Row(tr("Record time:"), QDateTime::fromMSecsSinceEpoch(stMeasurement.tMeasureTime, Qt::UTC)
                              .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz t")));
  Row(tr("Duration:"), tr("%1 [ms]").arg(stMeasurement.ulDuration));
  const float fResolution =
      stMeasurement.ucSubKind == MeasurementSubKind_Carrier || stCurrent.ulCount == 0
          ? FLT_MIN
          : float((double(stMeasurement.ullFreqStop) - double(stMeasurement.ullFreqStart)) / double(stCurrent.ulCount));
  Row(tr("Record description:"), Record_Text_RecordCfg_Spectrum(stMeasurement.ucSubKind, stMeasurement.ullFreqStart,
                                                                stMeasurement.ullFreqStop, fResolution));
  const StructMonitorSdrInfo &stSdr = stJob.stSdrInfo;
  if (stSdr.ulVersion == 2)
  {
    Row(tr("SDR type:"), FixedText(stSdr.SdrHw, sizeof stSdr.SdrHw));
    Row(tr("SDR serial number:"), FixedText(stSdr.SdrSer, sizeof stSdr.SdrSer));
    if (SdrInfo_ReceiverCount(stSdr) > 1)
      Row(tr("Receiver number:"), QString::number(stMeasurement.ucSdrReceiver));
    if (SdrInfo_StreamCount(stSdr) > 1)
      Row(tr("Stream number:"), QString::number(stMeasurement.ucSdrStream));
  }
  if (ValueSet(stMeasurement.sSdrGain))
    Row(tr("Gain Level:"), QString::number(stMeasurement.sSdrGain));
  if (ValueSet(stMeasurement.sAttenuator))
    Row(tr("Attenuator:"), QString::number(stMeasurement.sAttenuator));
  if (ValueSet(stMeasurement.sLevelOffset))
    Row(tr("Insertion Loss:"), tr("%1 [dB]").arg(double(stMeasurement.sLevelOffset) / 100.0, 0, 'f', 2));
  // A bare empty line: the writer would quote an empty cell.
  bOk = std::fputc('\n', pFile) != EOF && bOk;

  bOk = clCsv.WriteString(tr("Frequency [Hz]"), false) && bOk;
  for (int i = 0; i < iColumns; ++i)
    bOk = clCsv.WriteString(aclstrHeader[i], i + 1 == iColumns) && bOk;

  const double dSpan = double(stCurrent.ullEnd - stCurrent.ullStart);
  for (quint32 ul = 0; ul < stCurrent.ulCount && bOk; ++ul)
  {
    const quint64 ullFrequency = stCurrent.ullStart + quint64(std::llround(double(ul) * dSpan / stCurrent.ulCount));
    bOk = clCsv.WriteUInt64(ullFrequency, false) && bOk;
    for (int i = 0; i < iColumns; ++i)
      bOk = clCsv.WriteFloat(apfColumn[i][ul], i + 1 == iColumns) && bOk;
  }

  // The writer only borrows the stream: its close flushes, fclose writes out.
  int iWriteError = bOk ? 0 : (errno != 0 ? errno : EIO);
  if (!clCsv.Close() && iWriteError == 0)
    iWriteError = errno != 0 ? errno : EIO;
  if (std::ferror(pFile) && iWriteError == 0)
    iWriteError = EIO;
  if (::fsync(::fileno(pFile)) != 0 && iWriteError == 0)
    iWriteError = errno;
  if (std::fclose(pFile) != 0 && iWriteError == 0)
    iWriteError = errno != 0 ? errno : EIO;
  if (iWriteError == 0 && ::rename(clTempPath.constData(), clTargetPath.constData()) != 0)
    iWriteError = errno;
  if (iWriteError != 0)
  {
    ::unlink(clTempPath.constData());
    return Failed(SystemError(iWriteError));
  }
  return QString();
}
