// Reads a database file with the sqlite3 command-line tool, as a program
// outside Ondavis would.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

// Output lines of one statement, columns joined by '|'. Fails the test when
// the tool cannot run or reports an error.
inline QStringList Sqlite3_Lines(const QString &clstrFile, const QString &clstrSql)
{
  QProcess clProcess;
  clProcess.start(QStringLiteral("sqlite3"),
                  {QStringLiteral("-batch"), QStringLiteral("-bail"), QStringLiteral("-noheader"),
                   QStringLiteral("-list"), QStringLiteral("-separator"), QStringLiteral("|"), clstrFile, clstrSql});
  if (!clProcess.waitForFinished(60000))
  {
    ADD_FAILURE() << "sqlite3 did not run: " << clProcess.errorString().toStdString();
    return {};
  }
  const QString clstrError = QString::fromUtf8(clProcess.readAllStandardError()).trimmed();
  EXPECT_EQ(clProcess.exitCode(), 0) << clstrError.toStdString();
  EXPECT_TRUE(clstrError.isEmpty()) << clstrError.toStdString();
  const QString clstrOut = QString::fromUtf8(clProcess.readAllStandardOutput());
  QStringList clLines = clstrOut.split(QLatin1Char('\n'));
  while (!clLines.isEmpty() && clLines.last().isEmpty())
    clLines.removeLast();
  return clLines;
}
