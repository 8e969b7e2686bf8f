// Test side of the libairspy stand-in: its control file and its counters.
#pragma once

#include "AirspyStandin.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <dlfcn.h>
#include <map>
#include <string>

namespace AirspyStandin
{
// The control file of this process's stand-in (in the test's own TMPDIR);
// set before the stand-in is first used.
inline QString ControlFile()
{
  const QByteArray clPath = qgetenv("ONDAVIS_AIRSPY_CONTROL");
  if (!clPath.isEmpty())
    return QString::fromLocal8Bit(clPath);
  const QString clstrPath = QDir(QDir::tempPath()).filePath(QStringLiteral("airspy_control.txt"));
  qputenv("ONDAVIS_AIRSPY_CONTROL", clstrPath.toLocal8Bit());
  return clstrPath;
}

// Replaces the whole script; a new file under the name every time, so the
// stand-in sees the change at once.
inline bool Script(const std::map<std::string, std::string> &clEntries, const QString &clstrPath = ControlFile())
{
  const QString clstrTemp = clstrPath + QStringLiteral(".new");
  QFile clFile(clstrTemp);
  if (!clFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return false;
  for (const auto &[clstrKey, clstrValue] : clEntries)
    clFile.write((clstrKey + "=" + clstrValue + "\n").c_str());
  clFile.close();
  return ::rename(qPrintable(clstrTemp), qPrintable(clstrPath)) == 0;
}

// The stand-in's counters; all zero when it is not loaded.
inline StructAirspyStandinStats Stats()
{
  StructAirspyStandinStats stStats{};
  void *pHandle = ::dlopen("libairspy.so.0", RTLD_NOW | RTLD_NOLOAD);
  if (!pHandle)
    return stStats;
  if (auto pfnStats = reinterpret_cast<PfnOndavisAirspyStandin_Stats>(::dlsym(pHandle, "OndavisAirspyStandin_Stats")))
    pfnStats(&stStats);
  ::dlclose(pHandle);
  return stStats;
}
} // namespace AirspyStandin
