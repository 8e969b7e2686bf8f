// Shared steps of the document tests: a clean settings store for the
// document's own QSettings and INI files in a temporary folder.
#pragma once

#include "OndavisDoc.h"
#include "OndavisDocData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace DocTest
{
// The document's own store ("Lorquist", this program), emptied.
inline void ClearOwnSettings()
{
  QSettings clSettings(QStringLiteral("Lorquist"), QCoreApplication::applicationName());
  clSettings.clear();
  clSettings.sync();
}

inline QString OwnSettingsFile()
{
  return QSettings(QStringLiteral("Lorquist"), QCoreApplication::applicationName()).fileName();
}

// Writes key/value pairs ("Group/Key") into an INI file.
inline void WriteIni(const QString &clstrPath, const QList<QPair<QString, QVariant>> &clValues)
{
  QFile::remove(clstrPath);
  QSettings clIni(clstrPath, QSettings::IniFormat);
  for (const auto &clEntry : clValues)
    clIni.setValue(clEntry.first, clEntry.second);
  clIni.sync();
  ASSERT_EQ(clIni.status(), QSettings::NoError);
}

// Runs the event loop until fnDone is true or iWaitMs passed.
inline bool WaitUntil(const std::function<bool()> &fnDone, int iWaitMs = 30000)
{
  QElapsedTimer clTimer;
  clTimer.start();
  while (!fnDone())
  {
    if (clTimer.elapsed() > iWaitMs)
      return false;
    QTest::qWait(10);
  }
  return true;
}

// A document on a clean store; its temporary database lives in the test's
// own runtime folder.
inline std::unique_ptr<COndavisDoc> NewDoc()
{
  ClearOwnSettings();
  return std::make_unique<COndavisDoc>();
}
} // namespace DocTest
